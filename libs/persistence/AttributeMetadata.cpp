/*
 * Turns an attribute's kind and default text into the typed value new objects start with, and
 * derives its column names from kind and part storage. The constructor and SetDefaultText both end
 * in UpdateDefaultValue, so the typed value follows the text. One table maps kinds to names in
 * both directions.
 */
#include "AttributeMetadata.h"

#include "PersistenceError.h"
#include "kvCurrency.h"

#include <QDateTime>

namespace {

struct TKindName
{
    TAttributeKind Kind;
    const char* Name;
};

// A kind added to the enum needs an entry here: without one KindName returns a null string and
// KindFromName raises for its name.
constexpr TKindName gKindNames[] = {
    {TAttributeKind::String, "String"},       {TAttributeKind::Memo, "Memo"},
    {TAttributeKind::Integer, "Integer"},     {TAttributeKind::Float, "Float"},
    {TAttributeKind::Currency, "Currency"},   {TAttributeKind::Boolean, "Boolean"},
    {TAttributeKind::DateTime, "DateTime"},   {TAttributeKind::Blob, "Blob"},
    {TAttributeKind::Graphic, "Graphic"},     {TAttributeKind::Reference, "Reference"},
    {TAttributeKind::References, "References"}, {TAttributeKind::Part, "Part"},
    {TAttributeKind::Parts, "Parts"},
};

} // namespace

TAttributeMetadata::TAttributeMetadata(const QString& aName, TAttributeKind aKind, int aSize)
    : fName(aName), fKind(aKind), fSize(aSize)
{
    UpdateDefaultValue();
}

void TAttributeMetadata::SetDefaultText(const QString& aDefault)
{
    fDefault = aDefault;
    UpdateDefaultValue();
}

QStringList TAttributeMetadata::ColumnNames() const
{
    const QString s = StorageName();
    // A Reference stored as Owner gives OwnerClass, then OwnerId.
    if (UsesPairColumns())
        return {s + QLatin1String("Class"), s + QLatin1String("Id")};
    if (UsesLinkTable())
        return {};
    // Embedded Part and Parts land here too, their XML filling a single column.
    return {s};
}

QString TAttributeMetadata::KindName(TAttributeKind aKind)
{
    for (const auto& k : gKindNames)
        if (k.Kind == aKind)
            return QString::fromLatin1(k.Name);
    return QString();
}

TAttributeKind TAttributeMetadata::KindFromName(const QString& aName)
{
    for (const auto& k : gKindNames)
        if (aName.compare(QLatin1String(k.Name), Qt::CaseInsensitive) == 0)
            return k.Kind;
    throw EPersistenceError(QStringLiteral("Unknown attribute kind \"%1\"").arg(aName));
}

// The typed start value of every new object, from the default text.
void TAttributeMetadata::UpdateDefaultValue()
{
    const QString& d = fDefault;
    switch (fKind) {
    case TAttributeKind::String:
    case TAttributeKind::Memo:
        fDefaultValue = d;
        break;
    case TAttributeKind::Integer:
        // toInt gives 0 for text that is no number, the same as for empty text.
        fDefaultValue = d.isEmpty() ? 0 : d.toInt();
        break;
    case TAttributeKind::Float:
        fDefaultValue = d.isEmpty() ? 0.0 : d.toDouble();
        break;
    case TAttributeKind::Currency: {
        const auto c = d.isEmpty() ? std::optional<Currency>(Currency()) : Currency::FromString(d);
        // Kept as the raw count of ten-thousandths, so "12.5" becomes 125000; text that does not
        // parse counts as zero.
        fDefaultValue = QVariant::fromValue<qint64>(c ? c->Raw() : 0);
        break;
    }
    case TAttributeKind::Boolean:
        // Anything but "true" in any case or exactly "1" is false, empty text included.
        fDefaultValue = d.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || d == QLatin1String("1");
        break;
    case TAttributeKind::DateTime:
        // Empty or unparsable text gives an invalid QDateTime.
        fDefaultValue = d.isEmpty() ? QDateTime() : QDateTime::fromString(d, Qt::ISODateWithMs);
        break;
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        fDefaultValue = QByteArray();
        break;
    default:
        fDefaultValue = QVariant();
        break;
    }
}
