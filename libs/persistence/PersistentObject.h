#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class TAttribute;
class TBroker;
class TClassMetadata;
class TPersistentModel;

// What a store or dispose does when the stored row was changed by someone
// else since this object read it (its UpdateCount differs).
enum class TConflictAction { Fail, Ignore };

// A counted reference to a persistent object (or anything with AddRef and
// Release). Adopt() takes over a reference that is already counted.
template <class T>
class TObjectRef
{
public:
    TObjectRef() = default;
    TObjectRef(T* aObject) : fObject(aObject) { if (fObject) fObject->AddRef(); }
    TObjectRef(const TObjectRef& aOther) : TObjectRef(aOther.fObject) {}
    TObjectRef(TObjectRef&& aOther) noexcept : fObject(std::exchange(aOther.fObject, nullptr)) {}
    template <class U>
    TObjectRef(const TObjectRef<U>& aOther) : TObjectRef(static_cast<T*>(aOther.Get())) {}
    ~TObjectRef() { if (fObject) fObject->Release(); }

    TObjectRef& operator=(TObjectRef aOther) noexcept
    {
        std::swap(fObject, aOther.fObject);
        return *this;
    }

    static TObjectRef Adopt(T* aObject)
    {
        TObjectRef r;
        r.fObject = aObject;
        return r;
    }

    T* Get() const { return fObject; }
    T* operator->() const { return fObject; }
    T& operator*() const { return *fObject; }
    explicit operator bool() const { return fObject != nullptr; }
    // Hands the counted reference to the caller.
    T* Detach() { return std::exchange(fObject, nullptr); }

private:
    T* fObject = nullptr;
};

// The base of every persistent object. Its class, attributes and storage come
// from the model (TClassMetadata); the class name is the model's, never the
// C++ type's. Objects are reference counted: a new or retrieved object comes
// with one reference for the caller, and Release() frees it at zero.
class TPersistentObject
{
public:
    // Objects are made by their class (TClassMetadata::NewInstance), which
    // builds the C++ object and then creates its attributes; Create/Retrieve
    // and XML reading then run the other hooks. The constructor lays out the
    // attribute block (so a subclass may keep pointers to its attributes)
    // but gives the attributes no values yet.
    explicit TPersistentObject(const TClassMetadata* aClass);
    virtual ~TPersistentObject();
    TPersistentObject(const TPersistentObject&) = delete;
    TPersistentObject& operator=(const TPersistentObject&) = delete;

    // A new object of the class of that name in the live model (or aModel):
    // a fresh Id, Initialize, AfterCreate. Raises EPersistenceError for an
    // unknown class.
    static TObjectRef<TPersistentObject> Create(const QString& aClassName, TPersistentModel* aModel = nullptr);
    // The stored object of that class (or of a class below it) with that Id,
    // or null when there is none. aBroker defaults to TBroker::Default().
    static TObjectRef<TPersistentObject> Retrieve(const QString& aClassName, const QString& aId,
                                                  TBroker* aBroker = nullptr);

    // 32 upper-case hexadecimal digits.
    static QString GenerateId();

    QString ClassName() const;
    const TClassMetadata* ClassMetadata() const { return fClass; }
    bool IsA(const QString& aClassName) const;

    QString Id() const { return fId; }
    void SetId(const QString& aId);
    qint32 UpdateCount() const { return fUpdateCount; }
    bool IsPersistent() const { return fUpdateCount > 0; }
    // The update count the object had when it was last disposed (0 once
    // disposed, UpdateCount no longer says which version was removed); 0
    // while no stored version of it was ever disposed.
    qint32 DisposedUpdateCount() const { return fDisposedUpdateCount; }

    TPersistentObject* Owner() const { return fOwner; }
    TAttribute* OwnerAttribute() const { return fOwnerAttribute; }
    QString OwnerAttributeName() const;

    int AddRef() { return ++fRefCount; }
    int Release();
    int RefCount() const { return fRefCount; }

    // Attributes, inherited ones included, in model order.
    int AttributeCount() const { return fAttributeCount; }
    TAttribute* AttributeAt(int aIndex) const;
    TAttribute* FindAttribute(const QString& aName) const;
    // Raises EPersistenceError when the class has no such attribute.
    TAttribute* Attribute(const QString& aName) const;
    QVariant Value(const QString& aName) const;
    void SetValue(const QString& aName, const QVariant& aValue);

    // The broker that this object was read from or stored with; null until
    // then (TBroker::Default() is used).
    TBroker* Broker() const { return fBroker; }
    void SetBroker(TBroker* aBroker);

    void Store(TConflictAction aAction = TConflictAction::Fail);
    void Dispose(TConflictAction aAction = TConflictAction::Fail);
    // Reads the stored values again; raises when the row is gone.
    void Refresh();

    // Copies the attribute values (not the Id) of an object of the same class
    // or of a class above it; parts are copied, references point to the same
    // objects.
    void Assign(const TPersistentObject& aSource);
    // A new object of the same class with the same values and a new Id.
    TObjectRef<TPersistentObject> Clone() const;

    // Counted: change handlers run only while no DisableChanges is open.
    void DisableChanges();
    void EnableChanges();
    bool ChangesDisabled() const { return fDisableCount > 0; }
    // Whether a value was set since the object was created, loaded or stored.
    bool IsChanged() const { return fChanged; }
    // Taken from one counter for the whole program when the object is made
    // and whenever a value, an object or a list of it or of one of its
    // parts changes (set, loaded or reset; also when it is put into a list
    // or a part), quietly or not. An object whose stamp is not above
    // LatestValueStamp() as read at some moment has not changed since.
    quint64 ValueStamp() const { return fValueStamp; }
    static quint64 LatestValueStamp();
    void Restamp();
    void SetChanged(bool aChanged) { fChanged = aChanged; }
    // Raises the object's change notification as a value set by code would,
    // for changes made while change handling was off: marks the object
    // changed, runs Changed, and its owner hears OwnedObjectChanged,
    // AttributeChanged of the owning attribute and Changed, and so on up to
    // the root. Nothing runs while the object is being built or loaded, or
    // while DisableChanges is open.
    void NotifyChanged();

    // Whatever shows the object (a window's controls) hears of its changes
    // through observers: one runs after every change whose handlers run (a
    // value or content set by code, a change of an owned part, NotifyChanged)
    // and after Refresh has read the stored values again. An observer may
    // add or remove observers; one removed while the others run is not
    // called again. The handle removes it.
    using TChangeObserver = std::function<void(TPersistentObject* aObject)>;
    int AddChangeObserver(TChangeObserver aObserver);
    void RemoveChangeObserver(int aHandle);

protected:
    // Hooks, in the order the framework calls them (see the library notes in
    // PersistenceLibrary.h). The base implementations do nothing.
    // Around the creation of the attribute values, before Initialize; value
    // changes are not handled in them.
    virtual void BeforeCreateAttributes() {}
    virtual void AfterCreateAttributes() {}
    virtual void Initialize() {}
    virtual void AfterCreate() {}
    virtual void AfterRetrieve() {}
    virtual void BeforeAssign() {}
    virtual void AfterAssign() {}
    virtual void BeforeStore() {}
    virtual void AfterStore() {}
    virtual void AfterCommitTransaction() {}
    virtual void BeforeDispose() {}
    virtual void AfterDispose() {}
    virtual void AttributeChanged(TAttribute* aAttribute) {}
    virtual void Changed() {}
    virtual void BeforeContentChange(TAttribute* aContainer) {}
    virtual void AfterContentChange(TAttribute* aContainer) {}
    virtual void OwnedObjectChanged(TPersistentObject* aPart) {}
    // Runs before the object is freed.
    virtual void Finalize() {}

private:
    friend class TAttribute;
    friend class TBroker;
    friend class TChangedMarkGuard;
    friend class TClassMetadata;
    friend class TPersistentXML;

    // Gives every attribute its default value between the two hooks.
    void CreateAttributes();
    void ValueChanged(TAttribute* aAttribute);
    void ContentChanging(TAttribute* aContainer);
    void ContentChanged(TAttribute* aContainer);
    void PartChanged(TPersistentObject* aPart, TAttribute* aOwnerAttribute);
    void SetOwner(TPersistentObject* aOwner, TAttribute* aAttribute);
    void NotifyObservers();

    const TClassMetadata* fClass;
    QString fId;
    qint32 fUpdateCount = 0;
    qint32 fDisposedUpdateCount = 0;
    int fRefCount = 1;
    int fDisableCount = 0;
    bool fChanged = false;
    bool fLoading = false;
    bool fInMap = false;
    quint64 fValueStamp;
    TPersistentObject* fOwner = nullptr;
    TAttribute* fOwnerAttribute = nullptr;
    TBroker* fBroker = nullptr;
    TAttribute* fAttributes = nullptr; // one block, fAttributeCount long
    int fAttributeCount = 0;
    std::vector<std::pair<int, TChangeObserver>> fObservers;
    int fLastObserver = 0;
    int fNotifying = 0;
};

using TPersistentObjectRef = TObjectRef<TPersistentObject>;

// Keeps what an object says about its changes across work that sets values
// and then sets them back, such as a recalculation done for a while in
// another mode. When the guard ends and the object and its parts (those in
// memory) hold again the values and parts they held when it began, each of
// them gets back its changed mark and its attributes' modified marks, and
// the observers of those whose mark this puts back hear of it. When any
// value differs, the marks stay as the work left them: that was a change.
class TChangedMarkGuard
{
public:
    explicit TChangedMarkGuard(TPersistentObject* aObject);
    // Finishes unless Finish ran; an observer's error is logged here.
    ~TChangedMarkGuard();
    TChangedMarkGuard(const TChangedMarkGuard&) = delete;
    TChangedMarkGuard& operator=(const TChangedMarkGuard&) = delete;

    // Compares and puts the marks back now; the guard then does nothing
    // more. Returns whether the marks were put back.
    bool Finish();

private:
    struct TItem
    {
        QString ClassName;
        QString Id;
        const TPersistentObject* Object;
    };
    struct TAttributeState
    {
        bool Modified;
        QVariant Value;
        std::vector<TItem> Items;
        bool operator==(const TAttributeState& aOther) const;
    };
    struct TObjectState
    {
        TObjectRef<TPersistentObject> Object;
        bool Changed;
        std::vector<TAttributeState> Attributes;
    };
    // The object and, after it, its parts in memory, depth first.
    static void Capture(TPersistentObject* aObject, std::vector<TObjectState>& aStates);

    std::vector<TObjectState> fStates;
    bool fFinished = false;
};
