#pragma once

// The interface machinery of the plug-in contract.
//
// Every contract interface is a pure abstract class derived, directly or
// through its parents, from IInterface. It states its identity as
//     static constexpr QUuid IID = kvGuid("{...}");
// and its parent as
//     using ParentInterface = <parent>;
// Objects are reached only through interfaces: QueryInterface by GUID,
// AddRef and Release. Release frees the object inside the module that
// made it (the final overrider of Release and the object's destructor are
// compiled into that module), so neither side ever deletes the other's
// objects.
//
// Lifetime kinds:
//  - TkvInterfacedObject: owns its reference count, frees itself at zero.
//  - TkvCountedBy: shares the count of another object (a business object
//    shares the one of its persistent object).
//  - TkvOwnedInterfaces: held by an owner (a plug-in window whose host
//    window owns it); AddRef and Release do not count.

#include <QList>
#include <QUuid>

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------
// GUID literals checked at compile time: kvGuid("{51672FAE-8D53-47C0-A60F-C90C7466AA1F}")

namespace kvGuidDetail {

consteval unsigned HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return unsigned(c - '0');
    if (c >= 'A' && c <= 'F')
        return unsigned(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a' + 10);
    throw "invalid hexadecimal digit in GUID";
}

consteval unsigned long long Hex(const char* s, int aFrom, int aCount)
{
    unsigned long long v = 0;
    for (int i = 0; i < aCount; ++i)
        v = v * 16 + HexDigit(s[aFrom + i]);
    return v;
}

} // namespace kvGuidDetail

template <std::size_t N>
consteval QUuid kvGuid(const char (&s)[N])
{
    using namespace kvGuidDetail;
    static_assert(N == 39, "a GUID literal is written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
    if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
        throw "malformed GUID";
    return QUuid(uint(Hex(s, 1, 8)), ushort(Hex(s, 10, 4)), ushort(Hex(s, 15, 4)),
                 uchar(Hex(s, 20, 2)), uchar(Hex(s, 22, 2)),
                 uchar(Hex(s, 25, 2)), uchar(Hex(s, 27, 2)), uchar(Hex(s, 29, 2)),
                 uchar(Hex(s, 31, 2)), uchar(Hex(s, 33, 2)), uchar(Hex(s, 35, 2)));
}

// Opens an interface declaration: its GUID and its parent interface.
#define KV_INTERFACE_ID(aParent, aGuid)                                                            \
public:                                                                                            \
    static constexpr QUuid IID = kvGuid(aGuid);                                                    \
    using ParentInterface = aParent;

// ---------------------------------------------------------------------------
// The root of every interface.

class IInterface
{
public:
    static constexpr QUuid IID = kvGuid("{00000000-0000-0000-C000-000000000046}");
    using ParentInterface = void;

    // Sets *aObj to the object's interface aIID with a reference added and
    // returns true; otherwise sets *aObj to nullptr and returns false.
    virtual bool QueryInterface(const QUuid& aIID, void** aObj) = 0;
    // Both return the new count; objects that do not count return -1.
    virtual int AddRef() = 0;
    virtual int Release() = 0;

protected:
    // Nobody deletes an object through an interface: Release does.
    ~IInterface() = default;
};

template <class T>
concept kvInterfaceType = std::is_base_of_v<IInterface, T> && requires { T::IID; };

// ---------------------------------------------------------------------------
// The smart pointer: holds one reference.

template <class T>
class TkvIntfPtr
{
public:
    TkvIntfPtr() noexcept = default;
    TkvIntfPtr(std::nullptr_t) noexcept {}
    // Takes a new reference on aPtr.
    TkvIntfPtr(T* aPtr) noexcept : FPtr(aPtr)
    {
        if (FPtr)
            FPtr->AddRef();
    }
    TkvIntfPtr(const TkvIntfPtr& aOther) noexcept : TkvIntfPtr(aOther.FPtr) {}
    TkvIntfPtr(TkvIntfPtr&& aOther) noexcept : FPtr(std::exchange(aOther.FPtr, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    TkvIntfPtr(const TkvIntfPtr<U>& aOther) noexcept : TkvIntfPtr(static_cast<T*>(aOther.Get())) {}
    ~TkvIntfPtr() { Reset(); }

    TkvIntfPtr& operator=(const TkvIntfPtr& aOther) noexcept
    {
        TkvIntfPtr(aOther).Swap(*this);
        return *this;
    }
    TkvIntfPtr& operator=(TkvIntfPtr&& aOther) noexcept
    {
        TkvIntfPtr(std::move(aOther)).Swap(*this);
        return *this;
    }
    TkvIntfPtr& operator=(std::nullptr_t) noexcept
    {
        Reset();
        return *this;
    }

    // Takes over a reference that was already added (as QueryInterface and
    // the entry points of plug-in libraries hand them out).
    static TkvIntfPtr Adopt(T* aPtr) noexcept
    {
        TkvIntfPtr p;
        p.FPtr = aPtr;
        return p;
    }
    // Gives up the reference without releasing it.
    T* Detach() noexcept { return std::exchange(FPtr, nullptr); }

    void Reset() noexcept
    {
        if (T* p = std::exchange(FPtr, nullptr))
            p->Release();
    }
    void Swap(TkvIntfPtr& aOther) noexcept { std::swap(FPtr, aOther.FPtr); }

    T* Get() const noexcept { return FPtr; }
    T* operator->() const noexcept { return FPtr; }
    T& operator*() const noexcept { return *FPtr; }
    explicit operator bool() const noexcept { return FPtr != nullptr; }

    friend bool operator==(const TkvIntfPtr& a, const TkvIntfPtr& b) noexcept { return a.FPtr == b.FPtr; }
    friend bool operator==(const TkvIntfPtr& a, std::nullptr_t) noexcept { return a.FPtr == nullptr; }

private:
    T* FPtr = nullptr;
};

// ---------------------------------------------------------------------------
// The query helpers.

// The interface T of the object behind aObj, or an empty pointer when the
// object does not support it (or aObj is null).
template <kvInterfaceType T, class U>
TkvIntfPtr<T> kvQuery(U* aObj)
{
    if (!aObj)
        return {};
    void* result = nullptr;
    if (!aObj->QueryInterface(T::IID, &result) || !result)
        return {};
    return TkvIntfPtr<T>::Adopt(static_cast<T*>(result));
}

template <kvInterfaceType T, class U>
TkvIntfPtr<T> kvQuery(const TkvIntfPtr<U>& aObj)
{
    return kvQuery<T>(aObj.Get());
}

// Whether the object behind aObj answers aIID.
template <class U>
bool kvSupports(U* aObj, const QUuid& aIID)
{
    if (!aObj)
        return false;
    void* result = nullptr;
    if (!aObj->QueryInterface(aIID, &result) || !result)
        return false;
    static_cast<IInterface*>(result)->Release();
    return true;
}

// ---------------------------------------------------------------------------
// The implementation helper: a class derives from TkvInterfaces<I1, I2, ...>
// and answers QueryInterface for every listed interface and every parent of
// each along its ParentInterface chain. A query for a GUID that no listed
// interface answers goes to QueryDelegated, which a class overrides to hand
// an interface on to another object (delegation).

namespace kvInterfaceDetail {

// Walks Intf's parent chain looking for aIID; on a hit sets *aObj to the
// object seen through the interface met (still without a reference).
template <class Intf>
bool FindInChain(Intf* aSelf, const QUuid& aIID, void** aObj)
{
    if (Intf::IID == aIID) {
        *aObj = aSelf;
        return true;
    }
    using Parent = typename Intf::ParentInterface;
    if constexpr (!std::is_void_v<Parent>) {
        return FindInChain<Parent>(static_cast<Parent*>(aSelf), aIID, aObj);
    } else {
        return false;
    }
}

template <class Intf>
void CollectChain(QList<QUuid>& aIDs)
{
    if (!aIDs.contains(Intf::IID))
        aIDs.append(Intf::IID);
    using Parent = typename Intf::ParentInterface;
    if constexpr (!std::is_void_v<Parent>)
        CollectChain<Parent>(aIDs);
}

} // namespace kvInterfaceDetail

template <class... Intfs>
class TkvInterfaces : public Intfs...
{
    static_assert(sizeof...(Intfs) > 0, "name at least one interface");

public:
    bool QueryInterface(const QUuid& aIID, void** aObj) override
    {
        if (!aObj)
            return false;
        *aObj = nullptr;
        void* found = nullptr;
        if ((kvInterfaceDetail::FindInChain<Intfs>(static_cast<Intfs*>(this), aIID, &found) || ...)) {
            static_cast<IInterface*>(static_cast<FirstInterface*>(this))->AddRef();
            *aObj = found;
            return true;
        }
        return QueryDelegated(aIID, aObj);
    }

    // Every GUID an object of this class answers (without delegation).
    static QList<QUuid> SupportedInterfaceIDs()
    {
        QList<QUuid> ids;
        (kvInterfaceDetail::CollectChain<Intfs>(ids), ...);
        return ids;
    }

    // The object seen as IInterface: always the same pointer for one object.
    IInterface* AsInterface() { return static_cast<FirstInterface*>(this); }

protected:
    using FirstInterface = std::tuple_element_t<0, std::tuple<Intfs...>>;

    virtual bool QueryDelegated(const QUuid& aIID, void** aObj) { return false; }

    TkvInterfaces() = default;
    virtual ~TkvInterfaces() = default;
    TkvInterfaces(const TkvInterfaces&) = delete;
    TkvInterfaces& operator=(const TkvInterfaces&) = delete;
};

// A reference-counted object: born with count 0 (the first smart pointer
// takes the first reference) and freed by its own Release at zero.
template <class... Intfs>
class TkvInterfacedObject : public TkvInterfaces<Intfs...>
{
public:
    int AddRef() override { return ++FRefCount; }
    int Release() override
    {
        const int count = --FRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    int RefCount() const { return FRefCount.load(); }

protected:
    ~TkvInterfacedObject() override = default;

private:
    std::atomic<int> FRefCount{0};
};

// An object held by an owner that frees it: references are not counted.
template <class... Intfs>
class TkvOwnedInterfaces : public TkvInterfaces<Intfs...>
{
public:
    int AddRef() override { return -1; }
    int Release() override { return -1; }
};

// An object whose count is that of its base TCounted (which offers AddRef()
// and Release() and frees itself at zero): a business object and its
// persistent object share one count.
template <class TCounted, class... Intfs>
class TkvCountedBy : public TCounted, public TkvInterfaces<Intfs...>
{
public:
    using TCounted::TCounted;
    int AddRef() override { return int(TCounted::AddRef()); }
    int Release() override { return int(TCounted::Release()); }
};
