#pragma once

// The values of a persistent object, taken at one moment and put back on
// demand: plain values, references, and owned parts (the same part objects,
// with their own values), so that cancelling an edit leaves the object as
// it was, parts and their Ids included.

#include "PersistentObject.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TAttribute;

class TkvObjectSnapshot
{
public:
    explicit TkvObjectSnapshot(TPersistentObject* aObject);
    ~TkvObjectSnapshot();
    TkvObjectSnapshot(const TkvObjectSnapshot&) = delete;
    TkvObjectSnapshot& operator=(const TkvObjectSnapshot&) = delete;

    TPersistentObject* Object() const { return fObject.Get(); }
    // Puts every value back without running change handlers, and the
    // object's changed mark as it was.
    void Restore();

private:
    struct TItem
    {
        QString ClassName;
        QString Id;
        TPersistentObjectRef Object; // held when it was in memory (always for parts)
        std::unique_ptr<TkvObjectSnapshot> Part;
    };
    struct TValue
    {
        TAttribute* Attribute = nullptr;
        QVariant Plain;
        std::vector<TItem> Items;
    };
    static void RestoreValue(TValue& aValue);

    TPersistentObjectRef fObject;
    bool fChanged = false;
    std::vector<TValue> fValues;
};
