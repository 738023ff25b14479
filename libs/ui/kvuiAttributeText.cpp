#include "kvuiAttributeText.h"

#include "Attribute.h"
#include "ClassMetadata.h"
#include "PersistentModel.h"
#include "PersistentObject.h"
#include "kvError.h"
#include "kvUtils.h"
#include "kvuiDisplayFormats.h"

#include <QCoreApplication>
#include <QLocale>

TAttribute* kvResolveAttribute(TPersistentObject* aObject, const QString& aPath)
{
    const QStringList steps = aPath.split(QLatin1Char('.'));
    TPersistentObject* object = aObject;
    for (qsizetype i = 0; object && i < steps.size(); ++i) {
        TAttribute* attribute = object->Attribute(steps.at(i));
        if (i + 1 == steps.size())
            return attribute;
        object = attribute->ValueObject();
    }
    return nullptr;
}

namespace {

// The attribute in the class or in the first class below it that has it.
const TAttributeMetadata* FindInClassOrBelow(const TClassMetadata* aClass, const QString& aName)
{
    if (const TAttributeMetadata* found = aClass->FindAttribute(aName))
        return found;
    const TPersistentModel* model = aClass->Model();
    if (!model)
        return nullptr;
    for (const TClassMetadata* other : model->Classes())
        if (other != aClass && other->IsA(aClass))
            if (const TAttributeMetadata* found = other->FindAttribute(aName))
                return found;
    return nullptr;
}

} // namespace

const TAttributeMetadata* kvAttributePathMetadata(const TClassMetadata* aClass, const QString& aPath)
{
    const auto fail = [&] {
        return EkvError(QCoreApplication::translate("kvuiAttributeText", "The class %1 has no attribute %2.")
                            .arg(aClass ? aClass->Name() : QStringLiteral("?"), aPath));
    };
    const QStringList steps = aPath.split(QLatin1Char('.'));
    const TClassMetadata* current = aClass;
    const TAttributeMetadata* attribute = nullptr;
    for (const QString& step : steps) {
        if (!current)
            throw fail();
        attribute = FindInClassOrBelow(current, step);
        if (!attribute)
            throw fail();
        current = nullptr;
        if (attribute->Kind() == TAttributeKind::Reference || attribute->Kind() == TAttributeKind::Part) {
            const TPersistentModel* model = attribute->ClassMetadata() ? attribute->ClassMetadata()->Model() : nullptr;
            current = model ? model->FindClass(attribute->TargetClassName()) : nullptr;
        }
    }
    return attribute;
}

QString kvAttributeText(const TAttribute* aAttribute, const QString& aFormat)
{
    if (!aAttribute)
        return QString();
    const QLocale locale;
    switch (aAttribute->Kind()) {
    case TAttributeKind::Integer:
        return aFormat.isEmpty() ? locale.toString(aAttribute->AsInteger())
                                 : kvFormatFloat(aFormat, aAttribute->AsInteger(), locale);
    case TAttributeKind::Float:
        return kvFormatFloat(aFormat, aAttribute->AsFloat(), locale);
    case TAttributeKind::Currency:
        return kvFormatCurrency(aFormat, aAttribute->AsCurrency(), locale);
    case TAttributeKind::DateTime: {
        const QDateTime value = aAttribute->AsDateTime();
        return value.isValid() ? kvFormatDate(value.date(), locale) : QString();
    }
    case TAttributeKind::Boolean:
        return aAttribute->AsBoolean() ? QCoreApplication::translate("kvuiAttributeText", "Yes")
                                       : QCoreApplication::translate("kvuiAttributeText", "No");
    case TAttributeKind::Reference: {
        if (aAttribute->ReferenceId().isEmpty())
            return QString();
        const TPersistentObject* object = aAttribute->ValueObject();
        if (object && object->FindAttribute(QStringLiteral("UniqueListName")))
            return object->Value(QStringLiteral("UniqueListName")).toString();
        return aAttribute->ReferenceId();
    }
    case TAttributeKind::References:
    case TAttributeKind::Part:
    case TAttributeKind::Parts:
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        return QString();
    case TAttributeKind::String:
    case TAttributeKind::Memo:
        break;
    }
    return aAttribute->AsString();
}

namespace {

EkvError NotA(const QString& aText, const char* aWhat)
{
    return EkvError(QCoreApplication::translate("kvuiAttributeText", "'%1' is not a valid %2.")
                        .arg(aText, QCoreApplication::translate("kvuiAttributeText", aWhat)));
}

// The plain text of a typed number, or the error that says what is wrong.
QString TypedNumber(const QString& aText, const char* aWhat, const QLocale& aLocale)
{
    const QString fault = kvTypedNumberFault(aText, aWhat, aLocale);
    if (!fault.isEmpty())
        throw EkvError(fault);
    return kvReadTypedNumber(aText, aLocale).Plain;
}

} // namespace

void kvSetAttributeText(TAttribute* aAttribute, const QString& aText)
{
    const QLocale locale;
    const QString text = aText.trimmed();
    switch (aAttribute->Kind()) {
    case TAttributeKind::Integer: {
        bool ok = text.isEmpty();
        const qint32 value = ok ? 0 : TypedNumber(aText, "whole number", locale).toInt(&ok);
        if (!ok)
            throw NotA(aText, "whole number"); // out of range
        aAttribute->SetAsInteger(value);
        return;
    }
    case TAttributeKind::Float: {
        bool ok = text.isEmpty();
        const double value = ok ? 0 : TypedNumber(aText, "number", locale).toDouble(&ok);
        if (!ok)
            throw NotA(aText, "number");
        aAttribute->SetAsFloat(value);
        return;
    }
    case TAttributeKind::Currency: {
        const auto value = text.isEmpty() ? std::optional<Currency>(Currency())
                                          : Currency::FromString(TypedNumber(aText, "amount", locale));
        if (!value)
            throw NotA(aText, "amount"); // out of range
        aAttribute->SetAsCurrency(*value);
        return;
    }
    case TAttributeKind::DateTime: {
        // Empty is no date; a new date keeps the time of day the value had.
        const QDate date = kvParseDate(text, locale);
        if (!text.isEmpty() && !date.isValid())
            throw NotA(aText, "date");
        const QDateTime old = aAttribute->AsDateTime();
        aAttribute->SetAsDateTime(date.isValid() ? QDateTime(date, old.isValid() ? old.time() : QTime(0, 0))
                                                 : QDateTime());
        return;
    }
    case TAttributeKind::Boolean:
        aAttribute->SetAsBoolean(text.compare(QCoreApplication::translate("kvuiAttributeText", "Yes"),
                                              Qt::CaseInsensitive)
                                 == 0);
        return;
    case TAttributeKind::String:
    case TAttributeKind::Memo:
        aAttribute->SetAsString(aText);
        return;
    default:
        throw EkvError(QCoreApplication::translate("kvuiAttributeText", "%1 cannot be typed in.").arg(aAttribute->Name()));
    }
}
