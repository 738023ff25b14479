#include "qlboObject.h"

#include "Attribute.h"
#include "ClassMetadata.h"
#include "kvEvents.h"
#include "kvUtils.h"
#include "qlboErrors.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

bool gModelRegistered = false;

int Depth(const TPersistentObject* aObject)
{
    int depth = 0;
    for (const TPersistentObject* o = aObject->Owner(); o; o = o->Owner())
        ++depth;
    return depth;
}

// The passes asked for by a change that is still on its way up: the
// deepest first, in the order asked within a depth. An object's depth is
// taken once, when its pass is asked, and again for every waiting pass
// after a part was added or taken out (a group asked for while it was
// being built, before it joined its document, is deeper now): run by a
// stale depth, the document above would be worked out again after every
// group.
class TAskedPasses
{
public:
    bool Empty() const { return fCount == 0; }

    // Not while the object waits already (its own flag says so); an entry
    // whose pass has run meanwhile is passed over when its turn comes.
    void Add(TQLboObject* aObject)
    {
        fByDepth[Depth(aObject)].push_back({fNextOrder++, TObjectRef<TQLboObject>(aObject)});
        ++fCount;
    }

    // The tree's shape changed: the depths are taken again before the next
    // pass runs.
    void Reshaped() { fReshaped = fCount > 0; }

    TObjectRef<TQLboObject> TakeDeepest()
    {
        if (fReshaped)
            TakeDepthsAgain();
        const auto deepest = fByDepth.begin();
        TObjectRef<TQLboObject> next = std::move(deepest->second.front().Object);
        deepest->second.pop_front();
        if (deepest->second.empty())
            fByDepth.erase(deepest);
        --fCount;
        return next;
    }

    // Calls aDropped for each object waiting, once the list is empty.
    template <class TDropped>
    void Clear(TDropped aDropped)
    {
        // The last reference of an object may go with the list: the list is
        // empty before any of them is released.
        const auto dropped = std::exchange(fByDepth, {});
        fCount = 0;
        fReshaped = false;
        for (const auto& [depth, asked] : dropped)
            for (const TAsked& a : asked)
                aDropped(a.Object.Get());
    }

private:
    struct TAsked
    {
        quint64 Order;
        TObjectRef<TQLboObject> Object;
    };

    void TakeDepthsAgain()
    {
        fReshaped = false;
        std::vector<TAsked> all;
        all.reserve(fCount);
        for (auto& [depth, asked] : fByDepth)
            for (TAsked& a : asked)
                all.push_back(std::move(a));
        fByDepth.clear();
        std::sort(all.begin(), all.end(), [](const TAsked& aLeft, const TAsked& aRight) {
            return aLeft.Order < aRight.Order;
        });
        for (TAsked& a : all)
            fByDepth[Depth(a.Object.Get())].push_back(std::move(a));
    }

    std::map<int, std::deque<TAsked>, std::greater<>> fByDepth;
    size_t fCount = 0;
    quint64 fNextOrder = 0;
    bool fReshaped = false;
};

TAskedPasses gAskedPasses;

// The depth of open batches, and whether the passes are being run: while
// they are, a pass's own batch leaves what it asks for to that one loop.
int gBatchDepth = 0;
bool gRunningPasses = false;

// Whether an object is a business object, by its class: a change on its
// way up asks this of every owner, and a cast down a deep class tree costs
// hundreds of instructions. The answer for a class is the same for all its
// objects (the business base derives from the persistent base once and not
// virtually), so each thread keeps the last few classes it cast.
const TQLboObject* AsBusinessObject(const TPersistentObject* aObject)
{
    if (!aObject)
        return nullptr;
    struct TKnownClass
    {
        const std::type_info* Type = nullptr;
        bool Business = false;
    };
    constexpr size_t kKnown = 8;
    thread_local std::array<TKnownClass, kKnown> known{};
    thread_local size_t next = 0;
    const std::type_info* type = &typeid(*aObject);
    for (const TKnownClass& k : known)
        if (k.Type == type)
            return k.Business ? static_cast<const TQLboObject*>(aObject) : nullptr;
    const auto* business = dynamic_cast<const TQLboObject*>(aObject);
    known[next] = {type, business != nullptr};
    next = (next + 1) % kKnown;
    return business;
}

TQLboObject* AsBusinessObject(TPersistentObject* aObject)
{
    return const_cast<TQLboObject*>(AsBusinessObject(static_cast<const TPersistentObject*>(aObject)));
}

QHash<QString, QString>& PluralNames()
{
    static QHash<QString, QString> names;
    return names;
}

void Send(quint16 aCode, const TPersistentObject* aObject)
{
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(aCode, aObject);
}

// A CSV field: in double quotes, a double quote inside it doubled, so texts
// with quotes and commas survive a round trip.
QString CSVField(const QString& aText)
{
    QString t = aText;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QStringLiteral("\",");
}

} // namespace

TQLboObject::TQLboObject(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

TQLboObject::~TQLboObject() = default;

bool TQLboObject::ModelRegistered()
{
    return gModelRegistered;
}

void TQLboObject::SetModelRegistered(bool aValue)
{
    gModelRegistered = aValue;
}

// --- attribute helpers

QString TQLboObject::StringValue(const QString& aName) const
{
    return Attribute(aName)->AsString();
}

void TQLboObject::SetStringValue(const QString& aName, const QString& aValue)
{
    Attribute(aName)->SetAsString(aValue);
}

bool TQLboObject::BoolValue(const QString& aName) const
{
    return Attribute(aName)->AsBoolean();
}

void TQLboObject::SetBoolValue(const QString& aName, bool aValue)
{
    Attribute(aName)->SetAsBoolean(aValue);
}

qint32 TQLboObject::IntValue(const QString& aName) const
{
    return Attribute(aName)->AsInteger();
}

void TQLboObject::SetIntValue(const QString& aName, qint32 aValue)
{
    Attribute(aName)->SetAsInteger(aValue);
}

double TQLboObject::FloatValue(const QString& aName) const
{
    return Attribute(aName)->AsFloat();
}

void TQLboObject::SetFloatValue(const QString& aName, double aValue)
{
    Attribute(aName)->SetAsFloat(aValue);
}

QDateTime TQLboObject::DateTimeValue(const QString& aName) const
{
    return Attribute(aName)->AsDateTime();
}

void TQLboObject::SetDateTimeValue(const QString& aName, const QDateTime& aValue)
{
    Attribute(aName)->SetAsDateTime(aValue);
}

void TQLboObject::SetObjectValue(const QString& aName, TPersistentObject* aValue)
{
    Attribute(aName)->SetValueObject(aValue);
}

bool TQLboObject::Initialized() const
{
    return BoolValue(QStringLiteral("Initialized"));
}

void TQLboObject::SetInitialized(bool aValue)
{
    SetBoolValue(QStringLiteral("Initialized"), aValue);
}

// --- recalculation

void TQLboObject::Recalculate()
{
    InternalRecalculate();
}

void TQLboObject::InternalRecalculate()
{
    if (Recalculating || !FCanRecalculate || !gModelRegistered)
        return;
    // What the pass and its notification ask of other objects (a discount
    // line of a group, the owners) runs once the pass is over, each object
    // once: not from inside the pass, which would run the owners before the
    // pass has finished and again after it.
    TQLboRecalculationBatch batch;
    DoBeforeRecalculate();
    {
        RecalculateOff();
        Recalculating = true;
        // This pass answers the passes asked for it so far.
        fRecalculationAsked = false;
        DisableChanges();
        // Also when the pass fails: the object is never left with
        // recalculation off or marked as running.
        const auto restore = qScopeGuard([this] {
            EnableChanges();
            Recalculating = false;
            RecalculateOn();
        });
        DoRecalculate();
        fChangedSinceRecalculation = false;
    }
    // The pass ran with change handling off: the object's change
    // notification now tells its owners, as a value set inside it would.
    NotifyChanged();
    Send(kvecObjectRecalculated, this);
    DoAfterRecalculate();
}

void TQLboObject::DoAfterRecalculate()
{
    if (FAfterRecalculate)
        FAfterRecalculate(this);
}

void TQLboObject::DoBeforeRecalculate()
{
    if (FBeforeRecalculate)
        FBeforeRecalculate(this);
}

// --- validation

void TQLboObject::Validate()
{
    FValidationResults.clear();
}

bool TQLboObject::IsValid()
{
    Validate();
    return FValidationResults.isEmpty();
}

void TQLboObject::AddValidationError(bool aCondition, const QString& aMessage)
{
    if (!aCondition)
        FValidationResults.append(aMessage);
}

// --- triggers and export list

void TQLboObject::AddRecalcTriggers(const QStringList& aAttributeNames)
{
    fAttributesThatTriggerRecalc.append(aAttributeNames);
    for (const QString& name : aAttributeNames)
        if (const TAttribute* a = FindAttribute(name))
            fTriggerAttributes.push_back(a);
}

bool TQLboObject::IsRecalcTrigger(const TAttribute* aAttribute) const
{
    if (!aAttribute)
        return false;
    if (aAttribute->Object() == this)
        return std::find(fTriggerAttributes.cbegin(), fTriggerAttributes.cend(), aAttribute) !=
               fTriggerAttributes.cend();
    return IsRecalcTrigger(aAttribute->Name());
}

bool TQLboObject::IsRecalcTrigger(const QString& aAttributeName) const
{
    return fAttributesThatTriggerRecalc.contains(aAttributeName);
}

void TQLboObject::AddExportableAttribute(const QString& aName)
{
    if (fAttributeNamesAvailableForExport.contains(aName) || !ClassMetadata()->FindAttribute(aName))
        return;
    const auto pos = std::lower_bound(fAttributeNamesAvailableForExport.begin(),
                                      fAttributeNamesAvailableForExport.end(), aName);
    fAttributeNamesAvailableForExport.insert(pos, aName);
}

// --- CSV

QString TQLboObject::CSVWalk(bool aHeader, const QString& aPrefix) const
{
    QStringList names;
    for (const TAttributeMetadata* m : ClassMetadata()->AllAttributes())
        names << m->Name();
    names.sort();
    QString line;
    for (const QString& name : names) {
        const TAttribute* a = Attribute(name);
        const TAttributeKind kind = a->Kind();
        if (kind == TAttributeKind::Part || kind == TAttributeKind::Reference) {
            auto* nested = a->HasValueObject() ? dynamic_cast<const TQLboObject*>(a->ValueObject()) : nullptr;
            if (nested)
                line += (aHeader ? nested->CSVExportHeader(aPrefix + name) : nested->CSVExportData())
                      + QLatin1Char(',');
            continue;
        }
        if (a->Metadata()->IsContainer() || !fAttributeNamesAvailableForExport.contains(name))
            continue;
        if (aHeader) {
            line += CSVField(aPrefix + name);
        } else if (kind == TAttributeKind::Boolean) {
            line += CSVField(a->AsBoolean() ? QStringLiteral("True") : QStringLiteral("False"));
        } else {
            line += CSVField(a->AsText());
        }
    }
    line.chop(1);
    return line;
}

QString TQLboObject::CSVExportHeader(const QString& aPrependStr) const
{
    return CSVWalk(true, aPrependStr.isEmpty() ? QString() : aPrependStr + QLatin1Char('.'));
}

QString TQLboObject::CSVExportData() const
{
    return CSVWalk(false, QString());
}

// --- names

QString TQLboObject::SingularNameOf(const QString& aClassName)
{
    QString s = aClassName.mid(5);
    if (s.endsWith(QLatin1Char('s')))
        s.chop(1);
    QString result;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (i > 0 && c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            result += QLatin1Char(' ');
        result += c;
    }
    return result;
}

QString TQLboObject::PluralNameOf(const QString& aClassName)
{
    const auto it = PluralNames().constFind(aClassName);
    if (it != PluralNames().cend())
        return it.value();
    const QString s = SingularNameOf(aClassName);
    return s.endsWith(QLatin1Char('s')) ? s : s + QLatin1Char('s');
}

void TQLboObject::RegisterPluralName(const QString& aClassName, const QString& aPluralName)
{
    PluralNames().insert(aClassName, aPluralName);
}

QString TQLboObject::SingularName() const
{
    return SingularNameOf(ClassName());
}

QString TQLboObject::PluralName() const
{
    return PluralNameOf(ClassName());
}

void TQLboObject::StoreMe()
{
    Store(TConflictAction::Fail);
}

bool TQLboObject::QueryBoInterface(const QUuid&, void** aObj)
{
    if (aObj)
        *aObj = nullptr;
    return false;
}

// --- life cycle

// Defaults given to the attributes as the object is built start no
// recalculation.
void TQLboObject::BeforeCreateAttributes()
{
    TPersistentObject::BeforeCreateAttributes();
    RecalculateOff();
}

void TQLboObject::AfterCreateAttributes()
{
    TPersistentObject::AfterCreateAttributes();
    RecalculateOn();
}

void TQLboObject::Initialize()
{
    TPersistentObject::Initialize();
    RecalculateOff();
    if (!Initialized()) {
        InitializeDefaults();
        SetInitialized(true);
    }
}

void TQLboObject::InitializeDefaults()
{
    fAttributesThatTriggerRecalc.clear();
    fTriggerAttributes.clear();
    fAttributeNamesAvailableForExport.clear();
    FBeforeRecalculate = nullptr;
    FAfterRecalculate = nullptr;
    SetId(GenerateId());
}

void TQLboObject::AfterCreate()
{
    TPersistentObject::AfterCreate();
    RecalculateOn();
}

void TQLboObject::AfterRetrieve()
{
    TPersistentObject::AfterRetrieve();
    RecalculateOn();
}

void TQLboObject::BeforeAssign()
{
    TPersistentObject::BeforeAssign();
    RecalculateOff();
}

void TQLboObject::AfterAssign()
{
    TPersistentObject::AfterAssign();
    RecalculateOn();
}

void TQLboObject::BeforeStore()
{
    TPersistentObject::BeforeStore();
    if (!IsValid())
        throw EQLboInvalidOperation(QStringLiteral("Cannot save %1: %2")
                                        .arg(SingularName(), FValidationResults.join(QLatin1Char('\n'))));
}

void TQLboObject::AfterStore()
{
    TPersistentObject::AfterStore();
    Send(kvecObjectStored, this);
}

void TQLboObject::AfterCommitTransaction()
{
    TPersistentObject::AfterCommitTransaction();
    Send(kvecTransactionCommitted, this);
}

void TQLboObject::BeforeDispose()
{
    TPersistentObject::BeforeDispose();
    if (kvObjectIsBaseSystemEntity(Id()))
        throw EQLboError(QStringLiteral("This item cannot be deleted because it is a basic part of Quillary."));
}

void TQLboObject::AfterDispose()
{
    Send(kvecObjectDisposed, this);
    TPersistentObject::AfterDispose();
}

void TQLboObject::AttributeChanged(TAttribute* aAttribute)
{
    TPersistentObject::AttributeChanged(aAttribute);
    fChangedSinceRecalculation = true;
    if (FRecalcOnAnyChangingAttribute || IsRecalcTrigger(aAttribute))
        AskRecalculation();
    if (TQLboObject* owner = AsBusinessObject(Owner()))
        owner->AskRecalculation();
}

// The last business object that a change notification reaches runs the
// passes: no business object above it hears of the change (the chain stops
// at an owner whose changes are disabled).
void TQLboObject::Changed()
{
    TPersistentObject::Changed();
    if (gAskedPasses.Empty() || gBatchDepth > 0 || gRunningPasses)
        return;
    for (const TPersistentObject* o = Owner(); o && !o->ChangesDisabled(); o = o->Owner())
        if (AsBusinessObject(o))
            return;
    RunAskedRecalculations();
}

void TQLboObject::AskRecalculation()
{
    // As a pass would return at once: nothing to ask.
    if (Recalculating || !FCanRecalculate || !gModelRegistered || fRecalculationAsked)
        return;
    fRecalculationAsked = true;
    gAskedPasses.Add(this);
}

void TQLboObject::DropAskedRecalculations()
{
    gAskedPasses.Clear([](TQLboObject* aObject) { aObject->fRecalculationAsked = false; });
}

// Deepest first, from this one loop: what a pass asks for joins the list
// and runs from here, not from inside the pass.
void TQLboObject::RunAskedRecalculations()
{
    if (gRunningPasses)
        return;
    gRunningPasses = true;
    // A pass that fails leaves the rest undone: they are not run later
    // against a tree the failure left half changed.
    const int uncaught = std::uncaught_exceptions();
    const auto done = qScopeGuard([uncaught] {
        gRunningPasses = false;
        if (std::uncaught_exceptions() > uncaught)
            DropAskedRecalculations();
    });
    while (!gAskedPasses.Empty()) {
        const TObjectRef<TQLboObject> next = gAskedPasses.TakeDeepest();
        // A pass run since (directly, or from an earlier place in the list)
        // has answered it.
        if (!next->fRecalculationAsked)
            continue;
        next->fRecalculationAsked = false;
        next->Recalculate();
    }
}

TQLboRecalculationBatch::TQLboRecalculationBatch() : fUncaught(std::uncaught_exceptions())
{
    ++gBatchDepth;
}

TQLboRecalculationBatch::~TQLboRecalculationBatch() noexcept(false)
{
    if (--gBatchDepth > 0)
        return;
    if (std::uncaught_exceptions() > fUncaught) {
        TQLboObject::DropAskedRecalculations();
        return;
    }
    TQLboObject::RunAskedRecalculations();
}

void TQLboObject::AfterContentChange(TAttribute* aContainer)
{
    // A part added or taken out moves the parts below it up or down.
    if (aContainer->Metadata()->IsPartKind())
        gAskedPasses.Reshaped();
}

void TQLboObject::Finalize()
{
    FValidationResults.clear();
    fAttributeNamesAvailableForExport.clear();
    fAttributesThatTriggerRecalc.clear();
    fTriggerAttributes.clear();
    TPersistentObject::Finalize();
}
