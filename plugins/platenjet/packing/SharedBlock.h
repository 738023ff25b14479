#pragma once

#include <algorithm>
#include <memory>

// A fixed number of objects of one class in one allocation, each of which
// can be handed out on its own as a shared pointer. Every such pointer
// shares the ownership of the whole block: the objects live until the last
// pointer to any of them, and the last copy of the block, is let go. So
// making thousands of objects costs one allocation instead of one each.
// The objects are made as copies of a prototype; T needs a default
// constructor as well, which the standard library's shared arrays ask for.
template <class T>
class TSharedBlock
{
public:
    TSharedBlock() = default;
    TSharedBlock(int aCount, const T& aPrototype)
        : fItems(aCount > 0 ? std::make_shared<T[]>(size_t(aCount), aPrototype) : nullptr), fCount(std::max(aCount, 0))
    {
    }

    int Count() const { return fCount; }
    T& operator[](int aIndex) const { return fItems[size_t(aIndex)]; }
    // The object at aIndex as a TIntf, sharing the block's ownership.
    template <class TIntf>
    std::shared_ptr<TIntf> Share(int aIndex) const
    {
        return std::shared_ptr<TIntf>(fItems, &fItems[size_t(aIndex)]);
    }

private:
    std::shared_ptr<T[]> fItems;
    int fCount = 0;
};
