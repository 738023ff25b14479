#include "kvuiAttributeText.h"

#include "Attribute.h"
#include "PersistentObject.h"
#include "kvError.h"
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
        return value.isValid() ? locale.toString(value.date(), QLocale::ShortFormat) : QString();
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

} // namespace

void kvSetAttributeText(TAttribute* aAttribute, const QString& aText)
{
    const QLocale locale;
    const QString text = aText.trimmed();
    switch (aAttribute->Kind()) {
    case TAttributeKind::Integer: {
        bool ok = text.isEmpty();
        const qint32 value = ok ? 0 : locale.toInt(text, &ok);
        if (!ok)
            throw NotA(aText, "whole number");
        aAttribute->SetAsInteger(value);
        return;
    }
    case TAttributeKind::Float: {
        const auto value = text.isEmpty() ? std::optional<double>(0) : kvParseDisplayFloat(text, locale);
        if (!value)
            throw NotA(aText, "number");
        aAttribute->SetAsFloat(*value);
        return;
    }
    case TAttributeKind::Currency: {
        const auto value = text.isEmpty() ? std::optional<Currency>(Currency()) : kvParseDisplayCurrency(text, locale);
        if (!value)
            throw NotA(aText, "amount");
        aAttribute->SetAsCurrency(*value);
        return;
    }
    case TAttributeKind::DateTime: {
        const QDate date = locale.toDate(text, QLocale::ShortFormat);
        if (!text.isEmpty() && !date.isValid())
            throw NotA(aText, "date");
        aAttribute->SetAsDateTime(date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime());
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
