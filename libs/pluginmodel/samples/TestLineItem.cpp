/*
 * Ties the names of the three test classes to factories for their C++ classes, then loads the test
 * model into the live model.
 */
#include "TestLineItem.h"

#include "PersistentModel.h"

void RegisterTestClasses()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TTestLineItem"), MakeObjectFactory<TTestLineItem>());
    TPersistentModel::RegisterFactory(QStringLiteral("TTestMediaLine"), MakeObjectFactory<TTestMediaLine>());
    TPersistentModel::RegisterFactory(QStringLiteral("TTestVinyl"), MakeObjectFactory<TTestVinyl>());
    TPersistentModel::Live()->LoadFromFile(QStringLiteral(":/quillmods-tests/TestModel.xml"));
}
