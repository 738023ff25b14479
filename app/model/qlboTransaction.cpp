/*
 * Keeps a transaction's number, total, date and description as named attributes, with the date cut
 * to the start of its day. A new transaction takes its day from the server, so stations whose
 * clocks differ still agree on it.
 */
#include "qlboTransaction.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "qlboServices.h"

TQLboTransaction::TQLboTransaction(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

QString TQLboTransaction::GetNumber() const { return StringValue(QStringLiteral("Number")); }
Currency TQLboTransaction::GetTotal() const { return Attribute(QStringLiteral("Total"))->AsCurrency(); }
void TQLboTransaction::SetNumber(const QString& aValue) { SetStringValue(QStringLiteral("Number"), aValue); }
void TQLboTransaction::SetTotal(Currency aValue) { Attribute(QStringLiteral("Total"))->SetAsCurrency(aValue); }
QDate TQLboTransaction::Date() const { return DateTimeValue(QStringLiteral("Date")).date(); }

// 14:30 on a day is stored as that day's start. An invalid value is stored as a null date-time,
// which clears the date.
void TQLboTransaction::SetDate(const QDateTime& aValue)
{
    SetDateTimeValue(QStringLiteral("Date"), aValue.isValid() ? aValue.date().startOfDay() : QDateTime());
}

QString TQLboTransaction::Description() const { return StringValue(QStringLiteral("Description")); }
void TQLboTransaction::SetDescription(const QString& aValue) { SetStringValue(QStringLiteral("Description"), aValue); }

void TQLboTransaction::AfterCreate()
{
    TQLboObject::AfterCreate();
    SetDate(qlServerNow());
}

void qlboTransactionRegister()
{
    // Makes the joined class, not the plain one, so that the objects also answer to
    // IkvTransaction.
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboTransaction"),
                                      MakeObjectFactory<TQLboTransactionIntf<TQLboTransaction, IkvTransaction>>());
}
