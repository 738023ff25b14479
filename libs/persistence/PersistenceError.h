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
