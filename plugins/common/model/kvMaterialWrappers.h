#pragma once

// The wrappers a line item keeps for the list members it references, one
// per row of a table of (wrapper class, list name), made on first use. A
// material counts as chosen when its ID is kept and the member it names has
// a name in its list.

#include "PersistentObject.h"
#include "kvPluginListMembers.h"

#include <vector>

class TkvMaterialWrappers
{
public:
    struct TRow
    {
        const char* Class;
        const char* List;
    };

    explicit TkvMaterialWrappers(std::vector<TRow> aRows);

    int Count() const { return int(fRows.size()); }
    TkvpboListMember* Wrapper(int aIndex);
    template <class T>
    T* As(int aIndex)
    {
        return static_cast<T*>(Wrapper(aIndex));
    }
    // Points the wrapper at aID and answers whether it names a member.
    bool Chosen(int aIndex, const QString& aID);
    // Points every wrapper at its ID, in row order.
    void Point(const QStringList& aIDs);

private:
    std::vector<TRow> fRows;
    std::vector<TPersistentObjectRef> fWrappers;
};
