#pragma once

// The exceptions of the business-object layer. Each carries the message the
// user sees.

#include "kvError.h"

class EQLboError : public EkvError
{
public:
    using EkvError::EkvError;
};

// An operation the object's state does not allow (storing an invalid object).
class EQLboInvalidOperation : public EQLboError
{
public:
    using EQLboError::EQLboError;
};


// A value outside the range an object allows (a working week without an
// open day).
class ERangeError : public EQLboError
{
public:
    using EQLboError::EQLboError;
};
