#pragma once

// Ports the server chooses itself: given port 0, the server listens on a
// pair of ports that are free when it binds them (PostgreSQL's and, one
// above it, the service's, as stations expect), and says which it got.

#include "kvError.h"

#include <QHostAddress>

#include <functional>

// A port was taken by someone else before it could be bound.
class EkvPortInUse : public EkvError
{
public:
    using EkvError::EkvError;
};

// A port that is free on aAddress now, with the one above it free too when
// aPair; chosen at random below the system's range of ports for outgoing
// connections (which any connection may take at any moment). 0 when none
// was found.
quint16 kvFreePortCandidate(const QHostAddress& aAddress, bool aPair);

// Calls aStart with a free port (see kvFreePortCandidate) and again with
// another while it raises EkvPortInUse, at most aAttempts times; the port
// it started on. Any other error passes at once; the last EkvPortInUse when
// every attempt found its port taken.
quint16 kvStartOnFreePorts(const QHostAddress& aAddress, bool aPair, const std::function<void(quint16)>& aStart,
                           int aAttempts = 20);
