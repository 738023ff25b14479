#include "PersistenceError.h"

EPersistenceError::EPersistenceError(const QString& aMessage)
    : std::runtime_error(aMessage.toStdString()), fMessage(aMessage)
{
}

EPersistenceError::~EPersistenceError() = default;

EPersistenceConflict::~EPersistenceConflict() = default;
