#include "qbError.h"

EqbError::EqbError(const QString& aMessage, int aStatusCode) : EkvError(aMessage, aStatusCode) {}

EqbError::~EqbError() = default;
