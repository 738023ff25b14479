/*
 * Creates, copies, releases and identifies persistent objects, and carries each change from an
 * attribute up through the chain of owners. Changes pass two gates: while fLoading is set they
 * leave no trace on the object, and while fDisableCount is above zero they mark it but reach no
 * handler, observer or owner. Past both gates the object's own hooks run first, then its
 * observers, then PartChanged on its owner, which repeats the sequence one level up. Reading,
 * storing and disposing are handed to a broker. TChangedMarkGuard snapshots an object with its
 * parts and later compares a second snapshot with it by position.
 */
#include "PersistentObject.h"

#include "Attribute.h"
#include "Broker.h"
#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <atomic>
#include <exception>

namespace {
std::atomic<quint64> gValueStamp{0};
}

quint64 TPersistentObject::LatestValueStamp()
{
    return gValueStamp.load(std::memory_order_relaxed);
}

void TPersistentObject::Restamp()
{
    // fetch_add returns the count before the addition, so one more is the new count: with the
    // counter at 7 the object gets 8 and LatestValueStamp() then reads 8. Relaxed order is enough
    // for distinct, rising numbers; the counter publishes no other data between threads.
    fValueStamp = gValueStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The block is allocated once and never resized, so pointers to attributes hold for the object's
// lifetime. Values wait for CreateAttributes, because a virtual hook called from this constructor
// would not reach the subclass.
TPersistentObject::TPersistentObject(const TClassMetadata* aClass) : fClass(aClass)
{
    Restamp();
    const auto& attributes = aClass->AllAttributes();
    fAttributeCount = int(attributes.size());
    if (fAttributeCount > 0) {
        fAttributes = new TAttribute[size_t(fAttributeCount)];
        for (int i = 0; i < fAttributeCount; ++i)
            fAttributes[i].Bind(attributes[size_t(i)], this);
    }
}

void TPersistentObject::CreateAttributes()
{
    // Restores the earlier flag even when a hook throws, so a failure cannot leave the object deaf
    // to later changes.
    const QScopedValueRollback loading(fLoading, true);
    BeforeCreateAttributes();
    for (int i = 0; i < fAttributeCount; ++i)
        fAttributes[i].CreateValue();
    AfterCreateAttributes();
}

TPersistentObject::~TPersistentObject()
{
    if (fInMap && fBroker)
        fBroker->ForgetObject(this);
    delete[] fAttributes;
}

namespace {

TBroker* BrokerOrFail(TBroker* aBroker)
{
    TBroker* b = aBroker ? aBroker : TBroker::Default();
    if (!b)
        throw EPersistenceError(QStringLiteral("There is no database connection"));
    return b;
}

} // namespace

TObjectRef<TPersistentObject> TPersistentObject::Create(const QString& aClassName, TPersistentModel* aModel)
{
    const TClassMetadata* c = (aModel ? aModel : TPersistentModel::Live())->ClassByName(aClassName);
    // NewInstance's object already carries the caller's reference (fRefCount starts at 1).
    // Wrapping it without Adopt would count it to 2, and it would never be freed.
    auto obj = TObjectRef<TPersistentObject>::Adopt(c->NewInstance());
    // Set before Initialize, so that hook can already read the final Id.
    obj->fId = GenerateId();
    {
        // Values set while the object is being built are no changes.
        const QScopedValueRollback loading(obj->fLoading, true);
        obj->Initialize();
    }
    // Loading is over here, so values set in AfterCreate do run change handlers. The mark they
    // leave is cleared on the next line, and a new object starts out unchanged.
    obj->AfterCreate();
    obj->fChanged = false;
    return obj;
}

TObjectRef<TPersistentObject> TPersistentObject::Retrieve(const QString& aClassName, const QString& aId,
                                                          TBroker* aBroker)
{
    return BrokerOrFail(aBroker)->RetrieveObject(aClassName, aId);
}

QString TPersistentObject::GenerateId()
{
    // Two 64-bit words give 16 digits each. The shift runs from 60 down to 0, so the highest four
    // bits come first and leading zeros are kept.
    quint64 words[2];
    QRandomGenerator::global()->fillRange(words);
    static const char digits[] = "0123456789ABCDEF";
    QString id(32, Qt::Uninitialized);
    QChar* out = id.data();
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 16; ++i)
            *out++ = QLatin1Char(digits[(words[w] >> (60 - 4 * i)) & 0xF]);
    return id;
}

QString TPersistentObject::ClassName() const
{
    return fClass->Name();
}

bool TPersistentObject::IsA(const QString& aClassName) const
{
    return fClass->IsA(aClassName);
}

void TPersistentObject::SetId(const QString& aId)
{
    if (aId == fId)
        return;
    // An update count above zero means a row exists under the present Id. Setting the same Id
    // again is accepted even then, by the test above.
    if (fUpdateCount > 0)
        throw EPersistenceError(QStringLiteral("The Id of a stored %1 cannot change").arg(ClassName()));
    fId = aId;
    fChanged = true;
}

QString TPersistentObject::OwnerAttributeName() const
{
    return fOwnerAttribute ? fOwnerAttribute->Name() : QString();
}

int TPersistentObject::Release()
{
    // The count is kept in a local because the object may be gone by the return. An exception from
    // Finalize is swallowed so that the delete still happens, and because Release also runs in the
    // destructor of TObjectRef, where an escaping exception would end the program.
    const int count = --fRefCount;
    if (count == 0) {
        try {
            Finalize();
        } catch (...) {
        }
        delete this;
    }
    return count;
}

TAttribute* TPersistentObject::AttributeAt(int aIndex) const
{
    if (aIndex < 0 || aIndex >= fAttributeCount)
        throw EPersistenceError(QStringLiteral("Attribute index %1 out of range").arg(aIndex));
    return &fAttributes[aIndex];
}

TAttribute* TPersistentObject::FindAttribute(const QString& aName) const
{
    // The index from the class is used directly on the block, which the constructor filled in the
    // order of AllAttributes().
    const int i = fClass->AttributeIndex(aName);
    return i < 0 ? nullptr : &fAttributes[i];
}

TAttribute* TPersistentObject::Attribute(const QString& aName) const
{
    if (TAttribute* a = FindAttribute(aName))
        return a;
    throw EPersistenceError(QStringLiteral("The class %1 has no attribute %2").arg(ClassName(), aName));
}

QVariant TPersistentObject::Value(const QString& aName) const
{
    return Attribute(aName)->Value();
}

void TPersistentObject::SetValue(const QString& aName, const QVariant& aValue)
{
    Attribute(aName)->SetValue(aValue);
}

void TPersistentObject::SetBroker(TBroker* aBroker)
{
    if (aBroker == fBroker)
        return;
    // The old broker has to be told while fBroker still points to it.
    if (fInMap && fBroker)
        fBroker->ForgetObject(this);
    fBroker = aBroker;
}

void TPersistentObject::Store(TConflictAction aAction)
{
    // An embedded object passes the call up until an owner with a storable class is reached, so
    // storing a part stores that whole owner. The conflict action travels along unchanged.
    if (!fClass->IsStorable()) {
        if (fOwner)
            return fOwner->Store(aAction);
        throw EPersistenceError(QStringLiteral("A %1 is not stored on its own").arg(ClassName()));
    }
    BrokerOrFail(fBroker)->StoreObject(this, aAction);
}

void TPersistentObject::Dispose(TConflictAction aAction)
{
    BrokerOrFail(fBroker)->DisposeObject(this, aAction);
}

void TPersistentObject::Refresh()
{
    BrokerOrFail(fBroker)->RefreshObject(this);
    // Reached only when the broker call returns normally; after an exception no observer is
    // called.
    NotifyObservers();
}

void TPersistentObject::Assign(const TPersistentObject& aSource)
{
    if (&aSource == this)
        return;
    // Either class may be the ancestor of the other. Attributes that the source lacks, or holds in
    // another kind, are skipped below and keep their present values.
    if (!fClass->IsA(aSource.fClass) && !aSource.fClass->IsA(fClass))
        throw EPersistenceError(QStringLiteral("A %1 cannot take the values of a %2").arg(ClassName(), aSource.ClassName()));
    BeforeAssign();
    for (int i = 0; i < fAttributeCount; ++i) {
        TAttribute& dst = fAttributes[i];
        const TAttribute* src = aSource.FindAttribute(dst.Name());
        if (!src || src->Kind() != dst.Kind())
            continue;
        switch (dst.Kind()) {
        // A reference without an object in memory is copied as class name and Id, so copying does
        // not need the target to be loaded.
        case TAttributeKind::Reference:
            if (src->fItems.empty())
                dst.SetValueObject(nullptr);
            else if (src->fItems[0].Object)
                dst.SetValueObject(src->fItems[0].Object);
            else
                dst.SetReference(src->fItems[0].ClassName, src->fItems[0].Id);
            break;
        case TAttributeKind::References:
            dst.Clear();
            for (const auto& item : src->fItems)
                if (item.Object)
                    dst.Add(item.Object);
                else
                    dst.AddReference(item.ClassName, item.Id);
            break;
        case TAttributeKind::Part:
            if (src->fItems.empty()) {
                dst.Clear();
            } else {
                // A part has one owner, so the target gets a clone rather than the source's part.
                // Clone calls Assign in turn, which copies nested parts the same way at every
                // depth.
                auto copy = src->Item(0)->Clone();
                dst.SetValueObject(copy.Get());
            }
            break;
        case TAttributeKind::Parts:
            dst.Clear();
            for (int p = 0; p < src->Count(); ++p) {
                auto copy = src->Item(p)->Clone();
                dst.Add(copy.Get());
            }
            break;
        default:
            dst.Assign(src->Materialized());
        }
    }
    AfterAssign();
}

TObjectRef<TPersistentObject> TPersistentObject::Clone() const
{
    // Uses this object's own model instead of the live one, since the two may define the class
    // differently. Initialize and AfterCreate run on the copy before Assign overwrites their
    // values.
    auto copy = Create(ClassName(), fClass->Model());
    copy->fBroker = fBroker;
    copy->Assign(*this);
    return copy;
}

void TPersistentObject::DisableChanges()
{
    ++fDisableCount;
}

void TPersistentObject::EnableChanges()
{
    // A surplus call is ignored, so the count never falls below zero. Two DisableChanges calls
    // need two EnableChanges calls before handlers run again.
    if (fDisableCount > 0)
        --fDisableCount;
}

void TPersistentObject::SetOwner(TPersistentObject* aOwner, TAttribute* aAttribute)
{
    // Neither pointer is counted: a part does not keep its owner alive, which avoids a cycle of
    // references between them.
    fOwner = aOwner;
    fOwnerAttribute = aAttribute;
}

// A value set by code: the object and then its owners hear of it.
void TPersistentObject::ValueChanged(TAttribute* aAttribute)
{
    if (fLoading)
        return;
    // Marked before the disable test, so a quiet change is still known to IsChanged(). The owners
    // learn nothing of it until NotifyChanged or another change is passed up.
    fChanged = true;
    if (fDisableCount > 0)
        return;
    AttributeChanged(aAttribute);
    Changed();
    NotifyObservers();
    if (fOwner)
        fOwner->PartChanged(this, fOwnerAttribute);
}

void TPersistentObject::NotifyChanged()
{
    if (fLoading)
        return;
    fChanged = true;
    if (fDisableCount > 0)
        return;
    Changed();
    NotifyObservers();
    if (fOwner)
        fOwner->PartChanged(this, fOwnerAttribute);
}

void TPersistentObject::ContentChanging(TAttribute* aContainer)
{
    // Runs ahead of the change, so nothing is marked yet; ContentChanged does that afterwards.
    if (fLoading || fDisableCount > 0)
        return;
    BeforeContentChange(aContainer);
}

void TPersistentObject::ContentChanged(TAttribute* aContainer)
{
    if (fLoading)
        return;
    fChanged = true;
    if (fDisableCount > 0)
        return;
    AfterContentChange(aContainer);
    AttributeChanged(aContainer);
    Changed();
    NotifyObservers();
    if (fOwner)
        fOwner->PartChanged(this, fOwnerAttribute);
}

void TPersistentObject::PartChanged(TPersistentObject* aPart, TAttribute* aOwnerAttribute)
{
    if (fLoading)
        return;
    fChanged = true;
    // The part's change counts as a modification of the attribute holding it, even while this
    // object's handlers are disabled.
    if (aOwnerAttribute)
        aOwnerAttribute->fModified = true;
    if (fDisableCount > 0)
        return;
    OwnedObjectChanged(aPart);
    if (aOwnerAttribute)
        AttributeChanged(aOwnerAttribute);
    Changed();
    NotifyObservers();
    if (fOwner)
        fOwner->PartChanged(this, fOwnerAttribute);
}

int TPersistentObject::AddChangeObserver(TChangeObserver aObserver)
{
    // Handles start at 1, so 0 never names an observer and can be passed to RemoveChangeObserver
    // just to sweep out emptied entries.
    fObservers.emplace_back(++fLastObserver, std::move(aObserver));
    return fLastObserver;
}

void TPersistentObject::RemoveChangeObserver(int aHandle)
{
    for (auto& [handle, observer] : fObservers)
        if (handle == aHandle)
            observer = nullptr; // dropped below, or after the running notification
    // Erasing during a notification would shift later entries under the running loop, and one
    // could be passed over. Nested notifications are counted, so only the outermost one sweeps.
    if (fNotifying == 0)
        std::erase_if(fObservers, [](const auto& aEntry) { return !aEntry.second; });
}

void TPersistentObject::NotifyObservers()
{
    if (fObservers.empty())
        return;
    // The observers may change the list; those added now hear the next change.
    const TObjectRef<TPersistentObject> keep(this);
    ++fNotifying;
    // Declared after keep and therefore destroyed before it: the sweep still touches this object,
    // whose last reference an observer may have dropped.
    const auto done = qScopeGuard([this] {
        --fNotifying;
        RemoveChangeObserver(0);
    });
    // Fixing the count leaves out newcomers: with three observers, a fourth added by the first
    // sits at index 3 and is not reached. Each function is copied before its call, because adding
    // may reallocate the list and removing empties the entry.
    const std::size_t count = fObservers.size();
    for (std::size_t i = 0; i < count && i < fObservers.size(); ++i)
        if (const TChangeObserver observer = fObservers[i].second)
            observer(this);
}

// ---- TChangedMarkGuard

bool TChangedMarkGuard::TAttributeState::operator==(const TAttributeState& aOther) const
{
    // Modified is left out of the comparison on purpose: it is the mark to be put back, not part
    // of the content.
    if (Value != aOther.Value || Items.size() != aOther.Items.size())
        return false;
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].ClassName != aOther.Items[i].ClassName || Items[i].Id != aOther.Items[i].Id
            || Items[i].Object != aOther.Items[i].Object)
            return false;
    return true;
}

TChangedMarkGuard::TChangedMarkGuard(TPersistentObject* aObject)
{
    if (aObject)
        Capture(aObject, fStates);
}

TChangedMarkGuard::~TChangedMarkGuard()
{
    try {
        Finish();
    } catch (const std::exception& e) {
        qWarning("Putting the changed marks back: %s", e.what());
    } catch (...) {
        qWarning("Putting the changed marks back failed");
    }
}

void TChangedMarkGuard::Capture(TPersistentObject* aObject, std::vector<TObjectState>& aStates)
{
    // The counted reference keeps a removed part alive until the guard ends, so its address cannot
    // be reused by a new part and mistaken for it.
    aStates.push_back({TObjectRef<TPersistentObject>(aObject), aObject->fChanged, {}});
    const size_t index = aStates.size() - 1;
    std::vector<TPersistentObject*> parts;
    std::vector<TAttributeState> attributes;
    attributes.reserve(size_t(aObject->fAttributeCount));
    for (int i = 0; i < aObject->fAttributeCount; ++i) {
        const TAttribute& a = aObject->fAttributes[i];
        TAttributeState state{a.fModified, {}, {}};
        switch (a.Kind()) {
        case TAttributeKind::Reference:
        case TAttributeKind::References:
        case TAttributeKind::Part:
        case TAttributeKind::Parts: {
            const bool owned = a.Kind() == TAttributeKind::Part || a.Kind() == TAttributeKind::Parts;
            // A reference resolved meanwhile is the same reference.
            for (const auto& item : a.fItems) {
                const TPersistentObject* o = item.Object;
                // Owned parts are compared by identity as well, so replacing a part by an equal
                // copy is a change. For references the pointer stays null and only class name and
                // Id count.
                state.Items.push_back({o ? o->ClassName() : item.ClassName, o ? o->fId : item.Id, owned ? o : nullptr});
                if (owned && item.Object)
                    parts.push_back(item.Object);
            }
            break;
        }
        default:
            state.Value = a.Materialized();
        }
        attributes.push_back(std::move(state));
    }
    aStates[index].Attributes = std::move(attributes);
    for (TPersistentObject* part : parts)
        Capture(part, aStates);
}

bool TChangedMarkGuard::Finish()
{
    if (fFinished)
        return false;
    // Set before the work, so that if an observer throws out of an explicit Finish, the destructor
    // does not start over.
    fFinished = true;
    if (fStates.empty())
        return false;
    std::vector<TObjectState> now;
    Capture(fStates.front().Object.Get(), now);
    if (now.size() != fStates.size())
        return false;
    for (size_t i = 0; i < now.size(); ++i) {
        // The same object at the same position has the same class, which makes the attribute lists
        // below equally long.
        if (now[i].Object.Get() != fStates[i].Object.Get())
            return false;
        const auto& before = fStates[i].Attributes;
        const auto& after = now[i].Attributes;
        for (size_t k = 0; k < before.size(); ++k)
            if (!(before[k] == after[k]))
                return false;
    }
    // Nothing differs: every mark goes back, and whoever watches an object
    // whose mark moves hears of it, the parts before their owners.
    std::vector<TPersistentObject*> moved;
    // All marks are restored before any observer runs, so none of them sees a half-restored tree.
    for (const TObjectState& state : fStates) {
        TPersistentObject* o = state.Object.Get();
        if (o->fChanged != state.Changed)
            moved.push_back(o);
        o->fChanged = state.Changed;
        for (size_t k = 0; k < state.Attributes.size(); ++k)
            o->fAttributes[k].fModified = state.Attributes[k].Modified;
    }
    // Snapshots list an owner before its parts, so walking backwards reverses that: owner A, part
    // B and B's part C are notified as C, B, A. Only observers are called, not the Changed hooks.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        if (!(*it)->fLoading && (*it)->fDisableCount == 0)
            (*it)->NotifyObservers();
    return true;
}
