#pragma once

#include "kvError.h"

// Raised by the persistence library: the message is meant for the user.
class EPersistenceError : public EkvError
{
public:
    explicit EPersistenceError(const QString& aMessage);
    ~EPersistenceError() override;
};

// A store or dispose found the stored row changed (or gone) since it was read.
class EPersistenceConflict : public EPersistenceError
{
public:
    using EPersistenceError::EPersistenceError;
    ~EPersistenceConflict() override;
};

// A statement refused because something still holds the connection (a COPY
// still sending or reading rows), which it would cut short.
// Nothing ran: the statement can run once the holder is done.
class EConnectionBusy : public EPersistenceError
{
public:
    // aHolder names what holds the connection; aStatement (when given) is
    // the statement refused.
    explicit EConnectionBusy(const QString& aHolder, const QString& aStatement = QString());
    ~EConnectionBusy() override;

private:
    static QString Text(const QString& aHolder, const QString& aStatement);
};
