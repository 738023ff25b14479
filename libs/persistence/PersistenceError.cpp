#include "PersistenceError.h"

EPersistenceError::EPersistenceError(const QString& aMessage)
    : EkvError(aMessage)
{
}

EPersistenceError::~EPersistenceError() = default;

EPersistenceConflict::~EPersistenceConflict() = default;
