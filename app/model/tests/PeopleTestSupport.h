#pragma once

// Small helpers of the tests of contacts, users, settings and their
// attachments: stored list members and files written for a test.

#include "NewObject.h"
#include "qlboListMember.h"

#include <QByteArray>
#include <QString>

// The name the document and purchase-order editors' tests still call
// NewObject by.
template <class T>
TObjectRef<T> NewBo(const char* aClassName)
{
    return NewObject<T>(aClassName);
}

// A new list member of that class with that unique name (and that Id,
// when one is given), stored.
template <class T>
TObjectRef<T> StoredMember(const char* aClassName, const QString& aUniqueName, const QString& aId = QString())
{
    auto member = NewBo<T>(aClassName);
    if (!aId.isEmpty())
        member->SetId(aId);
    member->SetUniqueListName(aUniqueName);
    member->StoreMe();
    return member;
}

// The stored object of that class and Id, read afresh (the caller has let
// go of every other reference to it).
template <class T>
TObjectRef<T> Reread(const char* aClassName, const QString& aId)
{
    auto object = TPersistentObject::Retrieve(QString::fromLatin1(aClassName), aId);
    return TObjectRef<T>(dynamic_cast<T*>(object.Get()));
}

// Writes aContent to a new file of that name in a fresh folder; returns its
// path.
QString WriteTestFile(const QString& aFileName, const QByteArray& aContent);
// A PNG picture of aWidth x aHeight pixels.
QByteArray TestPng(int aWidth, int aHeight);
