#pragma once

// A new object of a model class, made by the class's name as the model
// knows it and seen as the C++ class the caller works with: for the code
// that builds objects of a known class (the importer, the rules that copy
// documents), the tests, the benchmarks and the gallery alike. A class the
// model does not know, or one whose objects are no T, raises (never a null
// or an unchecked cast).

#include "PersistenceError.h"
#include "PersistentObject.h"

#include <QString>

template <class T>
TObjectRef<T> NewObject(const QString& aClassName, TPersistentModel* aModel = nullptr)
{
    const TObjectRef<TPersistentObject> object = TPersistentObject::Create(aClassName, aModel);
    TObjectRef<T> made(dynamic_cast<T*>(object.Get()));
    if (!made)
        throw EPersistenceError(QStringLiteral("A %1 cannot be created.").arg(aClassName));
    return made;
}

template <class T>
TObjectRef<T> NewObject(const char* aClassName, TPersistentModel* aModel = nullptr)
{
    return NewObject<T>(QString::fromLatin1(aClassName), aModel);
}
