#pragma once

// The base of every persistent business object of the main program:
// validation messages that refuse a store, the recalculation switch with its
// hooks, the store/dispose/commit events, the guard of built-in records,
// display names taken from the class name and the CSV export.

#include "Attribute.h"
#include "PersistentObject.h"
#include "kvIntf.h"

#include <QStringList>
#include <QUuid>

#include <functional>
#include <typeinfo>
#include <vector>

class TQLboObject;

// aObject as T, null when it is none: an object made of class T itself is
// told by its type alone; the cast down the class tree (hundreds of
// instructions) is left for objects of other classes.
template <class T>
T* qlCast(TPersistentObject* aObject)
{
    if (aObject && typeid(*aObject) == typeid(T))
        return static_cast<T*>(aObject);
    return dynamic_cast<T*>(aObject);
}

using TQLboNotifyEvent = std::function<void(TQLboObject* aSender)>;

class TQLboObject : public TPersistentObject
{
public:
    explicit TQLboObject(const TClassMetadata* aClass);
    ~TQLboObject() override;

    // --- published
    bool Initialized() const;
    void SetInitialized(bool aValue);
    // True while the object has never been stored.
    bool IsNew() const { return UpdateCount() == 0; }
    const QStringList& ValidationResults() const { return FValidationResults; }
    bool CanRecalculate() const { return FCanRecalculate; }
    void SetCanRecalculate(bool aValue) { FCanRecalculate = aValue; }
    bool IsRecalculating() const { return Recalculating; }
    const TQLboNotifyEvent& BeforeRecalculate() const { return FBeforeRecalculate; }
    void SetBeforeRecalculate(TQLboNotifyEvent aHandler) { FBeforeRecalculate = std::move(aHandler); }
    const TQLboNotifyEvent& AfterRecalculate() const { return FAfterRecalculate; }
    void SetAfterRecalculate(TQLboNotifyEvent aHandler) { FAfterRecalculate = std::move(aHandler); }
    bool RecalcOnAnyChangingAttribute() const { return FRecalcOnAnyChangingAttribute; }
    void SetRecalcOnAnyChangingAttribute(bool aValue) { FRecalcOnAnyChangingAttribute = aValue; }

    // --- recalculation
    // One guarded pass: nothing while a pass runs, while switched off, or
    // before the model has been registered.
    void Recalculate();
    // Whether a value of the object changed since its last recalculation
    // pass ran (or since it was built or loaded).
    bool ChangedSinceRecalculation() const { return fChangedSinceRecalculation; }
    // A switch, not a counter: one RecalculateOn undoes any number of
    // RecalculateOff calls.
    void RecalculateOff() { FCanRecalculate = false; }
    void RecalculateOn() { FCanRecalculate = true; }

    // --- validation
    bool IsValid();
    // Appends aMessage when aCondition is false.
    void AddValidationError(bool aCondition, const QString& aMessage);

    // --- recalculation triggers and export list
    void AddRecalcTriggers(const QStringList& aAttributeNames);
    bool IsRecalcTrigger(const TAttribute* aAttribute) const;
    bool IsRecalcTrigger(const QString& aAttributeName) const;
    // Adds a plain attribute of the class to the CSV export (once); names the
    // class does not have are ignored.
    void AddExportableAttribute(const QString& aName);
    const QStringList& ExportableAttributes() const { return fAttributeNamesAvailableForExport; }

    // --- CSV: one header line and one data line; fields in double quotes,
    // a double quote inside a field doubled.
    QString CSVExportHeader(const QString& aPrependStr = QString()) const;
    QString CSVExportData() const;

    // --- names
    virtual QString SingularName() const;
    virtual QString PluralName() const;
    // Class-level: the names of a class without an instance.
    static QString SingularNameOf(const QString& aClassName);
    static QString PluralNameOf(const QString& aClassName);
    // A class whose plural is not its singular plus "s".
    static void RegisterPluralName(const QString& aClassName, const QString& aPluralName);

    QString InstantClassName() const { return ClassName(); }
    QString GetID() const { return Id(); }
    void SetID(const QString& aValue) { SetId(aValue); }
    // Stores through the framework; a store over someone else's change fails.
    void StoreMe();

    // The contract interface aIID of this object, when its class offers one.
    virtual bool QueryBoInterface(const QUuid& aIID, void** aObj);

    // Set once the business classes have been registered at start-up; no
    // object recalculates before.
    static bool ModelRegistered();
    static void SetModelRegistered(bool aValue);

protected:
    // --- introduced
    // Subclasses call the inherited Validate first, then state each rule
    // with AddValidationError.
    virtual void Validate();
    // Defaults of a new object; subclasses call the inherited one first.
    virtual void InitializeDefaults();
    virtual void DoRecalculate() {}
    virtual void DoAfterRecalculate();
    virtual void DoBeforeRecalculate();

    // --- framework hooks
    void BeforeCreateAttributes() override;
    void AfterCreateAttributes() override;
    void Initialize() override;
    void AfterCreate() override;
    void AfterRetrieve() override;
    void BeforeAssign() override;
    void AfterAssign() override;
    void BeforeStore() override;
    void AfterStore() override;
    void AfterCommitTransaction() override;
    void BeforeDispose() override;
    void AfterDispose() override;
    // A trigger (or, with RecalcOnAnyChangingAttribute, any attribute) asks
    // for a pass of the object; any change asks for a pass of its owner.
    // The passes run once the change has reached the top of its owner chain
    // (see TQLboRecalculationBatch).
    void AttributeChanged(TAttribute* aAttribute) override;
    void Changed() override;
    void AfterContentChange(TAttribute* aContainer) override;
    void Finalize() override;

    // Puts the object on the list of passes waiting for the change (or the
    // batch) to end; nothing while it could not recalculate.
    void AskRecalculation();

    // Attribute helpers for the property accessors of subclasses.
    QString StringValue(const QString& aName) const;
    void SetStringValue(const QString& aName, const QString& aValue);
    bool BoolValue(const QString& aName) const;
    void SetBoolValue(const QString& aName, bool aValue);
    qint32 IntValue(const QString& aName) const;
    void SetIntValue(const QString& aName, qint32 aValue);
    double FloatValue(const QString& aName) const;
    void SetFloatValue(const QString& aName, double aValue);
    QDateTime DateTimeValue(const QString& aName) const;
    void SetDateTimeValue(const QString& aName, const QDateTime& aValue);
    // The object of a Reference or Part attribute as T (a part is made on
    // first use); null when none is set or it is of another class.
    template <class T>
    T* ObjectValue(const QString& aName) const
    {
        return qlCast<T>(Attribute(aName)->ValueObject());
    }
    void SetObjectValue(const QString& aName, TPersistentObject* aValue);

private:
    friend class TQLboRecalculationBatch;
    void InternalRecalculate();
    static void RunAskedRecalculations();
    // Forgets the passes asked for (after a failure).
    static void DropAskedRecalculations();
    QString CSVWalk(bool aHeader, const QString& aPrefix) const;

    QStringList FValidationResults;
    QStringList fAttributesThatTriggerRecalc;
    // The same triggers as the object's own attributes: a change asks this
    // of every attribute set on its way up.
    std::vector<const TAttribute*> fTriggerAttributes;
    QStringList fAttributeNamesAvailableForExport; // sorted
    bool FCanRecalculate = false;
    bool Recalculating = false;
    bool FRecalcOnAnyChangingAttribute = false;
    bool fChangedSinceRecalculation = false;
    // Waiting in the list of passes asked for.
    bool fRecalculationAsked = false;
    TQLboNotifyEvent FBeforeRecalculate;
    TQLboNotifyEvent FAfterRecalculate;
};

// How a change reaches the objects above it. A value set on an object asks
// for a pass of the object (when the attribute is a trigger) and of its
// owner; the owner's own change notification then asks for its owner, and
// so on up the tree. The passes asked for run when the change has reached
// the top of its chain, each object once, the deepest first, so that a
// group sums children that are up to date and a value changed three levels
// down recalculates each ancestor once. Inside a batch the passes wait until
// the outermost batch closes: a whole tree recalculated line by line
// recalculates each ancestor once at the end.
class TQLboRecalculationBatch
{
public:
    TQLboRecalculationBatch();
    // Runs the passes asked for, unless the batch is left by an exception
    // (they are dropped then).
    ~TQLboRecalculationBatch() noexcept(false);
    TQLboRecalculationBatch(const TQLboRecalculationBatch&) = delete;
    TQLboRecalculationBatch& operator=(const TQLboRecalculationBatch&) = delete;

private:
    int fUncaught;
};

// The contract interface T of a business object, empty when the object has
// none (or is no business object).
template <class T>
TkvIntfPtr<T> qlQueryBo(TPersistentObject* aObject)
{
    auto* bo = dynamic_cast<TQLboObject*>(aObject);
    void* result = nullptr;
    if (!bo || !bo->QueryBoInterface(T::IID, &result) || !result)
        return {};
    return TkvIntfPtr<T>::Adopt(static_cast<T*>(result));
}

// Joins a business-object class to its contract interface: the interface's
// reference count is the persistent object's, and the IkvObject operations
// map onto the class's own.
template <class TBase, class TIntf>
class TQLboObjectIntf : public TBase, public TkvInterfaces<TIntf>
{
public:
    using TBase::TBase;

    int AddRef() override { return TBase::AddRef(); }
    int Release() override { return TBase::Release(); }
    QString GetID() override { return TBase::Id(); }
    void SetID(const QString& aValue) override { TBase::SetId(aValue); }
    void StoreMe() override { TBase::StoreMe(); }
    QString InstantClassName() override { return TBase::ClassName(); }
    bool QueryBoInterface(const QUuid& aIID, void** aObj) override { return this->QueryInterface(aIID, aObj); }
};
