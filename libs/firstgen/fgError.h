#pragma once

// The error of the first generation's data: a folder that is not set or not
// there, a table that cannot be opened, the first generation still running.

#include "kvError.h"

class EFirstGenError : public EkvError
{
public:
    using EkvError::EkvError;
};
