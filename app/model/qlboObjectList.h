#pragma once

// A typed view of a list attribute (Parts or References) of a business
// object: the add, insert, delete, remove, index, clear, get and set
// operations that the owners of such lists offer under their own names.

#include "Attribute.h"
#include "PersistentObject.h"

template <class T>
class TQLboObjectList
{
public:
    explicit TQLboObjectList(TAttribute* aAttribute) : fAttribute(aAttribute) {}

    // Appends; returns the new index.
    int Add(T* aObject) { return fAttribute->Add(aObject); }
    void Insert(int aIndex, T* aObject) { fAttribute->Insert(aIndex, aObject); }
    void Delete(int aIndex) { fAttribute->RemoveAt(aIndex); }
    // Returns the index the object had, -1 when it was not in the list.
    int Remove(T* aObject)
    {
        const int index = IndexOf(aObject);
        if (index >= 0)
            fAttribute->RemoveAt(index);
        return index;
    }
    int IndexOf(const T* aObject) const { return aObject ? fAttribute->IndexOf(aObject) : -1; }
    void Clear() { fAttribute->Clear(); }
    T* Get(int aIndex) const { return dynamic_cast<T*>(fAttribute->Item(aIndex)); }
    // Replaces the object at aIndex.
    void Set(int aIndex, T* aObject)
    {
        // Held while it is taken out, in case it is the object at aIndex.
        const TObjectRef<TPersistentObject> keep(aObject);
        fAttribute->RemoveAt(aIndex);
        fAttribute->Insert(aIndex, aObject);
    }
    int Count() const { return fAttribute->Count(); }

private:
    TAttribute* fAttribute;
};
