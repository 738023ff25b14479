#include "PersistenceLibrary.h"

void PersistenceInitialize()
{
}
