#pragma once

// The list operations that a business object offers over one of its lists
// of parts or references (AddX, InsertX, DeleteX ...), done once over the
// container attribute.

#include "Attribute.h"
#include "PersistentObject.h"

template <class T>
class TQLboObjectList
{
public:
    explicit TQLboObjectList(TAttribute* aContainer) : fContainer(aContainer) {}

    // Appends; returns the new index.
    int Add(T* aObject) const { return fContainer->Add(aObject); }
    void Insert(int aIndex, T* aObject) const { fContainer->Insert(aIndex, aObject); }
    void Delete(int aIndex) const { fContainer->RemoveAt(aIndex); }
    // The index the object had; -1 when it was not in the list.
    int Remove(T* aObject) const
    {
        const int index = IndexOf(aObject);
        if (index >= 0)
            Delete(index);
        return index;
    }
    int IndexOf(const T* aObject) const { return aObject ? fContainer->IndexOf(aObject) : -1; }
    void Clear() const { fContainer->Clear(); }
    T* Get(int aIndex) const { return dynamic_cast<T*>(fContainer->Item(aIndex)); }
    // Puts aObject in the place of the one at aIndex.
    void Set(int aIndex, T* aObject) const
    {
        // Held while it is taken out, in case it is the object at aIndex.
        const TObjectRef<TPersistentObject> keep(aObject);
        Delete(aIndex);
        Insert(aIndex, aObject);
    }
    // Swaps the objects at the two places.
    void Exchange(int aIndex1, int aIndex2) const
    {
        if (aIndex1 == aIndex2)
            return;
        const int low = qMin(aIndex1, aIndex2), high = qMax(aIndex1, aIndex2);
        const TObjectRef<TPersistentObject> first(fContainer->Item(low)), second(fContainer->Item(high));
        Delete(high);
        Delete(low);
        Insert(low, static_cast<T*>(second.Get()));
        Insert(high, static_cast<T*>(first.Get()));
    }
    int Count() const { return fContainer->Count(); }

private:
    TAttribute* fContainer;
};

// The same helper under the name the item classes use.
template <class T>
using TqlObjectList = TQLboObjectList<T>;
