#pragma once

// New business objects in tests: an object of a model class, made by the
// class's name as the model knows it, seen as the C++ class the test works
// with. A class the model does not know, or one that is not a T, fails the
// test and gives a null reference.

#include "PersistentObject.h"

#include <gtest/gtest.h>

#include <QString>

#include <typeinfo>

template <class T>
TObjectRef<T> NewObject(const QString& aClassName)
{
    const TObjectRef<TPersistentObject> object = TPersistentObject::Create(aClassName);
    TObjectRef<T> made(dynamic_cast<T*>(object.Get()));
    EXPECT_TRUE(made) << aClassName.toStdString() << " makes no " << typeid(T).name();
    return made;
}

template <class T>
TObjectRef<T> NewObject(const char* aClassName)
{
    return NewObject<T>(QString::fromLatin1(aClassName));
}
