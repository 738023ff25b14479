/*
 * Makes document counters whose value is kept as text under an Id the caller names. AfterCreate
 * supplies the starting value and NewCounter then sets the Id; it does not store the counter, so
 * that is left to the caller.
 */
#include "qlboHighNumbers.h"

#include "PersistentModel.h"

namespace {
const QString kHighNumberClass = QStringLiteral("TQLboHighNumber");
const QString kHighNumber = QStringLiteral("HighNumber");
}

TQLboHighNumber::TQLboHighNumber(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

TObjectRef<TQLboHighNumber> TQLboHighNumber::NewCounter(const QString& aHighNumberID)
{
    auto created = TPersistentObject::Create(kHighNumberClass);
    TObjectRef<TQLboHighNumber> counter(dynamic_cast<TQLboHighNumber*>(created.Get()));
    counter->SetId(aHighNumberID);
    return counter;
}

QString TQLboHighNumber::HighNumber() const { return Value(kHighNumber).toString(); }
void TQLboHighNumber::SetHighNumber(const QString& aValue) { SetValue(kHighNumber, aValue); }

void TQLboHighNumber::AfterCreate()
{
    TPersistentObject::AfterCreate();
    // The value is the highest number already handed out, so counting on from 999 gives 1000
    // first.
    SetHighNumber(QStringLiteral("999"));
}

void qlboHighNumbersRegister()
{
    TPersistentModel::RegisterFactory(kHighNumberClass, MakeObjectFactory<TQLboHighNumber>());
}
