#pragma once

// A new object of a model class, made by the class's name as the model
// knows it and seen as the C++ class the benchmark works with (null when
// it is no T).

#include "PersistentObject.h"

#include <QString>

template <class T>
TObjectRef<T> NewObject(const QString& aClassName)
{
    const TObjectRef<TPersistentObject> object = TPersistentObject::Create(aClassName);
    return TObjectRef<T>(dynamic_cast<T*>(object.Get()));
}

template <class T>
TObjectRef<T> NewObject(const char* aClassName)
{
    return NewObject<T>(QString::fromLatin1(aClassName));
}
