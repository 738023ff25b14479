/*
 * Registers Currency with Qt's meta-types and creates the live model, on the first call only.
 */
#include "PersistenceLibrary.h"

#include "PersistentModel.h"
#include "kvCurrency.h"

#include <QMetaType>

void PersistenceInitialize()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qRegisterMetaType<Currency>("Currency");
    TPersistentModel::Live();
}
