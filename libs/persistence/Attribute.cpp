#include "Attribute.h"

#include "ClassMetadata.h"
#include "IsoDateTime.h"
#include "PersistenceError.h"
#include "PersistentObject.h"
#include "kvCurrency.h"
#include "kvNumberText.h"

#include <cmath>
#include <limits>

namespace {

bool IsBlobKind(TAttributeKind k)
{
    return k == TAttributeKind::Blob || k == TAttributeKind::Graphic;
}

// A whole number that an integer attribute can hold: a text of digits, a
// number in range. Anything else is refused, never cut or made 0.
qint32 WholeNumberOf(const QVariant& aValue)
{
    if (!aValue.isValid() || aValue.isNull())
        return 0;
    bool ok = false;
    qint64 v = 0;
    switch (aValue.metaType().id()) {
    case QMetaType::QString: {
        const QString text = aValue.toString().trimmed();
        if (text.isEmpty())
            return 0;
        v = text.toInt(&ok);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = aValue.toDouble();
        ok = std::isfinite(d) && d >= std::numeric_limits<qint32>::min() && d <= std::numeric_limits<qint32>::max();
        v = ok ? aValue.toInt() : 0;
        break;
    }
    default:
        v = aValue.toLongLong(&ok);
        ok = ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    }
    if (!ok)
        throw EPersistenceError(QStringLiteral("\"%1\" is not a whole number from %2 to %3")
                                    .arg(aValue.toString())
                                    .arg(std::numeric_limits<qint32>::min())
                                    .arg(std::numeric_limits<qint32>::max()));
    return qint32(v);
}

// The amount a value stands for: a text of an amount, whole units, or a
// floating value rounded to four decimals. A value that no amount can hold
// is refused with the reason.
Currency AmountOf(const QVariant& aValue)
{
    try {
        if (aValue.metaType() == QMetaType::fromType<Currency>())
            return aValue.value<Currency>();
        if (aValue.metaType().id() == QMetaType::QString) {
            const QString text = aValue.toString();
            return text.trimmed().isEmpty() ? Currency() : Currency::Parse(text);
        }
        if (aValue.metaType().id() == QMetaType::Int || aValue.metaType().id() == QMetaType::LongLong)
            return Currency::FromUnits(aValue.toLongLong());
        return Currency::FromDouble(aValue.toDouble());
    } catch (const EkvCurrencyError& e) {
        throw EPersistenceError(e.Message());
    }
}

} // namespace

TAttribute::~TAttribute()
{
    ClearItemsQuietly();
}

void TAttribute::Bind(const TAttributeMetadata* aMetadata, TPersistentObject* aObject)
{
    fMetadata = aMetadata;
    fObject = aObject;
}

void TAttribute::CreateValue()
{
    fValue = fMetadata->DefaultValue();
    Restamp();
}

void TAttribute::Restamp()
{
    fObject->Restamp();
    if (TPersistentObject* owner = fObject->Owner())
        owner->Restamp();
}

void TAttribute::CheckKind(bool aOk, const char* aWhat) const
{
    if (!aOk)
        throw EPersistenceError(QStringLiteral("The attribute %1 of %2 is not %3")
                                    .arg(Name(), fObject->ClassName(), QLatin1String(aWhat)));
}

// The stored form of a value for this attribute's kind.
QVariant TAttribute::Normalized(const QVariant& aValue) const
{
    switch (Kind()) {
    case TAttributeKind::String:
    case TAttributeKind::Memo:
        return aValue.toString();
    case TAttributeKind::Integer:
        return WholeNumberOf(aValue);
    case TAttributeKind::Float:
        return aValue.toDouble();
    case TAttributeKind::Currency:
        return QVariant::fromValue<qint64>(AmountOf(aValue).Raw());
    case TAttributeKind::Boolean:
        return aValue.toBool();
    case TAttributeKind::DateTime:
        if (aValue.metaType().id() == QMetaType::QString)
            return QDateTime::fromString(aValue.toString(), Qt::ISODateWithMs);
        return aValue.toDateTime();
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        return aValue.toByteArray();
    default:
        CheckKind(false, "a plain value");
        return QVariant();
    }
}

const QVariant& TAttribute::Materialized() const
{
    if (Kind() == TAttributeKind::DateTime && fValue.metaType().id() == QMetaType::QString) {
        const QString text = fValue.toString();
        QDateTime read = ParseIsoDateTime(text);
        if (!read.isValid() && !text.isEmpty()) {
            // A date the program cannot hold ('infinity', a year before
            // Christ or past 9999, as the server wrote it) reads as none
            // and stays the text it was read as, so that storing the
            // object again writes it back as it was, not NULL, until
            // another date is assigned.
            static const QVariant none{QDateTime()};
            return none;
        }
        fValue = std::move(read);
    }
    return fValue;
}

void TAttribute::Assign(const QVariant& aValue)
{
    if (Materialized() == aValue)
        return;
    fValue = aValue;
    fModified = true;
    Restamp();
    fObject->ValueChanged(this);
}

QVariant TAttribute::Value() const
{
    if (Kind() == TAttributeKind::Currency)
        return QVariant::fromValue(AsCurrency());
    if (fMetadata->IsObjectKind())
        return fMetadata->IsContainer() ? QVariant(Count()) : QVariant(ReferenceId());
    return Materialized();
}

void TAttribute::SetValue(const QVariant& aValue)
{
    CheckKind(fMetadata->IsSimple(), "a plain value");
    Assign(Normalized(aValue));
}

QString TAttribute::AsString() const
{
    if (Kind() == TAttributeKind::String || Kind() == TAttributeKind::Memo)
        return fValue.toString();
    return AsText();
}

void TAttribute::SetAsString(const QString& aValue)
{
    if (Kind() == TAttributeKind::String || Kind() == TAttributeKind::Memo)
        Assign(aValue);
    else
        SetAsText(aValue);
}

namespace {

// The value when it is held as exactly T (as the setters store it), else
// null: read without QVariant's conversions.
template <class T>
const T* Held(const QVariant& aValue)
{
    return aValue.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(aValue.constData()) : nullptr;
}

} // namespace

qint32 TAttribute::AsInteger() const
{
    if (const int* held = Held<int>(fValue))
        return *held;
    return fValue.toInt();
}
void TAttribute::SetAsInteger(qint32 aValue)
{
    CheckKind(Kind() == TAttributeKind::Integer, "an integer");
    Assign(aValue);
}

double TAttribute::AsFloat() const
{
    if (Kind() == TAttributeKind::Currency)
        return AsCurrency().ToDouble();
    if (const double* held = Held<double>(fValue))
        return *held;
    return fValue.toDouble();
}
void TAttribute::SetAsFloat(double aValue)
{
    if (Kind() == TAttributeKind::Currency)
        return SetAsCurrency(AmountOf(aValue));
    CheckKind(Kind() == TAttributeKind::Float, "a number");
    Assign(aValue);
}

Currency TAttribute::AsCurrency() const
{
    if (Kind() != TAttributeKind::Currency)
        return AmountOf(fValue.toDouble());
    if (const qint64* held = Held<qint64>(fValue))
        return Currency::FromRaw(*held);
    return Currency::FromRaw(fValue.toLongLong());
}
void TAttribute::SetAsCurrency(Currency aValue)
{
    CheckKind(Kind() == TAttributeKind::Currency, "an amount");
    // The same amount again changes nothing.
    if (const qint64* held = Held<qint64>(fValue); held && *held == aValue.Raw())
        return;
    Assign(QVariant::fromValue<qint64>(aValue.Raw()));
}

bool TAttribute::AsBoolean() const
{
    if (const bool* held = Held<bool>(fValue))
        return *held;
    return fValue.toBool();
}
void TAttribute::SetAsBoolean(bool aValue)
{
    CheckKind(Kind() == TAttributeKind::Boolean, "a yes/no value");
    if (const bool* held = Held<bool>(fValue); held && *held == aValue)
        return;
    Assign(aValue);
}

QDateTime TAttribute::AsDateTime() const { return Materialized().toDateTime(); }
void TAttribute::SetAsDateTime(const QDateTime& aValue)
{
    CheckKind(Kind() == TAttributeKind::DateTime, "a date");
    Assign(aValue);
}

QByteArray TAttribute::AsBlob() const { return fValue.toByteArray(); }
void TAttribute::SetAsBlob(const QByteArray& aValue)
{
    CheckKind(IsBlobKind(Kind()), "a blob");
    Assign(aValue);
}

QString TAttribute::AsText() const
{
    switch (Kind()) {
    case TAttributeKind::String:
    case TAttributeKind::Memo:
        return fValue.toString();
    case TAttributeKind::Integer:
        return QString::number(fValue.toInt());
    case TAttributeKind::Float:
        return kvNumberText(fValue.toDouble());
    case TAttributeKind::Currency:
        return AsCurrency().ToString();
    case TAttributeKind::Boolean:
        return fValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case TAttributeKind::DateTime: {
        const QDateTime d = Materialized().toDateTime();
        return d.isValid() ? d.toString(Qt::ISODateWithMs) : QString();
    }
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        return QString::fromLatin1(fValue.toByteArray().toBase64());
    case TAttributeKind::Reference:
        return ReferenceId();
    default:
        return QString();
    }
}

void TAttribute::SetAsText(const QString& aText)
{
    switch (Kind()) {
    case TAttributeKind::String:
    case TAttributeKind::Memo:
        return Assign(aText);
    case TAttributeKind::Integer:
        return Assign(WholeNumberOf(aText));
    case TAttributeKind::Float: {
        bool ok = aText.isEmpty();
        const double v = ok ? 0.0 : aText.trimmed().toDouble(&ok);
        if (!ok)
            throw EPersistenceError(QStringLiteral("\"%1\" is not a number").arg(aText));
        return Assign(v);
    }
    case TAttributeKind::Currency:
        return Assign(Normalized(aText));
    case TAttributeKind::Boolean: {
        const QString t = aText.trimmed();
        return Assign(t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"));
    }
    case TAttributeKind::DateTime: {
        if (aText.trimmed().isEmpty())
            return Assign(QDateTime());
        const QDateTime d = QDateTime::fromString(aText.trimmed(), Qt::ISODateWithMs);
        if (!d.isValid())
            throw EPersistenceError(QStringLiteral("\"%1\" is not a date").arg(aText));
        return Assign(d);
    }
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        return Assign(QByteArray::fromBase64(aText.toLatin1()));
    default:
        CheckKind(false, "a plain value");
    }
}

void TAttribute::Reset()
{
    if (fMetadata->IsObjectKind())
        Clear();
    else
        Assign(fMetadata->DefaultValue());
}

// ---- objects ----------------------------------------------------------------

TAttribute::TItem TAttribute::MakeItem(TPersistentObject* aObject, bool aOwned)
{
    const QString target = fMetadata->TargetClassName();
    if (!aObject->IsA(target))
        throw EPersistenceError(QStringLiteral("%1 is not a %2 and cannot go into %3")
                                    .arg(aObject->ClassName(), target, Name()));
    if (aOwned) {
        if (aObject->Owner())
            throw EPersistenceError(QStringLiteral("The %1 already belongs to another object").arg(aObject->ClassName()));
        for (TPersistentObject* o = fObject; o; o = o->Owner())
            if (o == aObject)
                throw EPersistenceError(QStringLiteral("An object cannot own itself"));
        aObject->SetOwner(fObject, this);
    }
    aObject->Restamp();
    Restamp();
    aObject->AddRef();
    return TItem{aObject->ClassName(), aObject->Id(), aObject};
}

void TAttribute::ReleaseItem(TItem& aItem)
{
    if (TPersistentObject* o = aItem.Object) {
        aItem.Object = nullptr;
        if (fMetadata->IsPartKind() && o->Owner() == fObject)
            o->SetOwner(nullptr, nullptr);
        o->Release();
    }
}

void TAttribute::ClearItemsQuietly()
{
    for (auto& item : fItems)
        ReleaseItem(item);
    fItems.clear();
    Restamp();
}

void TAttribute::LoadItem(const QString& aClassName, const QString& aId, TPersistentObject* aObject)
{
    TItem item{aClassName, aId, nullptr};
    Restamp();
    if (aObject) {
        aObject->Restamp();
        if (fMetadata->IsPartKind())
            aObject->SetOwner(fObject, this);
        aObject->AddRef();
        item.Object = aObject;
        item.ClassName = aObject->ClassName();
        item.Id = aObject->Id();
    }
    fItems.push_back(item);
}

void TAttribute::MarkStored()
{
    fStored.clear();
    for (const auto& item : fItems) {
        TItem s{item.ClassName, item.Id, nullptr};
        if (item.Object) {
            s.ClassName = item.Object->ClassName();
            s.Id = item.Object->Id();
        }
        fStored.push_back(s);
    }
    fModified = false;
}

QString TAttribute::ReferenceClass() const
{
    CheckKind(Kind() == TAttributeKind::Reference || Kind() == TAttributeKind::Part, "a single object");
    if (fItems.empty())
        return QString();
    return fItems[0].Object ? fItems[0].Object->ClassName() : fItems[0].ClassName;
}

QString TAttribute::ReferenceId() const
{
    CheckKind(Kind() == TAttributeKind::Reference || Kind() == TAttributeKind::Part, "a single object");
    if (fItems.empty())
        return QString();
    return fItems[0].Object ? fItems[0].Object->Id() : fItems[0].Id;
}

bool TAttribute::HasValueObject() const
{
    return !fItems.empty();
}

TPersistentObject* TAttribute::ValueObject() const
{
    CheckKind(Kind() == TAttributeKind::Reference || Kind() == TAttributeKind::Part, "a single object");
    if (fItems.empty()) {
        if (Kind() != TAttributeKind::Part)
            return nullptr;
        // A part exists as soon as someone looks at it.
        auto part = TPersistentObject::Create(fMetadata->TargetClassName(), fObject->ClassMetadata()->Model());
        auto* self = const_cast<TAttribute*>(this);
        self->fItems.push_back(self->MakeItem(part.Get(), true));
        if (fObject->Broker())
            part->SetBroker(fObject->Broker());
        return part.Get();
    }
    return Item(0);
}

void TAttribute::SetValueObject(TPersistentObject* aObject)
{
    CheckKind(Kind() == TAttributeKind::Reference || Kind() == TAttributeKind::Part, "a single object");
    if (!fItems.empty() && fItems[0].Object == aObject && aObject)
        return;
    if (fItems.empty() && !aObject)
        return;
    TItem item;
    if (aObject)
        item = MakeItem(aObject, Kind() == TAttributeKind::Part);
    ClearItemsQuietly();
    if (aObject)
        fItems.push_back(item);
    fModified = true;
    fObject->ValueChanged(this);
}

void TAttribute::SetReference(const QString& aClassName, const QString& aId)
{
    CheckKind(Kind() == TAttributeKind::Reference, "a reference");
    if (aId.isEmpty()) {
        SetValueObject(nullptr);
        return;
    }
    if (ReferenceClass() == aClassName && ReferenceId() == aId)
        return;
    ClearItemsQuietly();
    fItems.push_back(TItem{aClassName, aId, nullptr});
    fModified = true;
    fObject->ValueChanged(this);
}

TPersistentObject* TAttribute::Item(int aIndex) const
{
    if (aIndex < 0 || aIndex >= Count())
        throw EPersistenceError(QStringLiteral("Index %1 out of range in %2").arg(aIndex).arg(Name()));
    TItem& item = fItems[size_t(aIndex)];
    if (!item.Object && !item.Id.isEmpty()) {
        auto found = TPersistentObject::Retrieve(item.ClassName, item.Id, fObject->Broker());
        item.Object = found.Detach();
    }
    return item.Object;
}

QString TAttribute::ItemClass(int aIndex) const
{
    const TItem& item = fItems.at(size_t(aIndex));
    return item.Object ? item.Object->ClassName() : item.ClassName;
}

QString TAttribute::ItemId(int aIndex) const
{
    const TItem& item = fItems.at(size_t(aIndex));
    return item.Object ? item.Object->Id() : item.Id;
}

int TAttribute::IndexOf(const TPersistentObject* aObject) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].Object == aObject
            || (!fItems[i].Object && fItems[i].Id == aObject->Id() && fItems[i].ClassName == aObject->ClassName()))
            return int(i);
    return -1;
}

int TAttribute::Add(TPersistentObject* aObject)
{
    Insert(Count(), aObject);
    return Count() - 1;
}

void TAttribute::Insert(int aIndex, TPersistentObject* aObject)
{
    CheckKind(fMetadata->IsContainer(), "a list");
    if (!aObject)
        throw EPersistenceError(QStringLiteral("Cannot add nothing to %1").arg(Name()));
    aIndex = qBound(0, aIndex, Count());
    TItem item = MakeItem(aObject, Kind() == TAttributeKind::Parts);
    fObject->ContentChanging(this);
    fItems.insert(fItems.begin() + aIndex, item);
    fModified = true;
    fObject->ContentChanged(this);
}

void TAttribute::AddReference(const QString& aClassName, const QString& aId)
{
    CheckKind(Kind() == TAttributeKind::References, "a list of references");
    fObject->ContentChanging(this);
    fItems.push_back(TItem{aClassName, aId, nullptr});
    fModified = true;
    Restamp();
    fObject->ContentChanged(this);
}

bool TAttribute::Remove(TPersistentObject* aObject)
{
    const int i = IndexOf(aObject);
    if (i < 0)
        return false;
    RemoveAt(i);
    return true;
}

void TAttribute::RemoveAt(int aIndex)
{
    CheckKind(fMetadata->IsContainer(), "a list");
    if (aIndex < 0 || aIndex >= Count())
        throw EPersistenceError(QStringLiteral("Index %1 out of range in %2").arg(aIndex).arg(Name()));
    fObject->ContentChanging(this);
    TItem item = fItems[size_t(aIndex)];
    fItems.erase(fItems.begin() + aIndex);
    ReleaseItem(item);
    fModified = true;
    Restamp();
    fObject->ContentChanged(this);
}

void TAttribute::Clear()
{
    if (fItems.empty())
        return;
    if (!fMetadata->IsContainer()) {
        SetValueObject(nullptr);
        return;
    }
    fObject->ContentChanging(this);
    ClearItemsQuietly();
    fModified = true;
    fObject->ContentChanged(this);
}
