#include "qlboHRW.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "qlboErrors.h"

#include <QCoreApplication>

#include <iterator>
#include <limits>

namespace {

// Resource texts, translated when a worksheet is first initialised.
const char* const kItemDescriptions[] = {
    QT_TRANSLATE_NOOP("qlboHRW", "Accountant"),     QT_TRANSLATE_NOOP("qlboHRW", "Advertising"),
    QT_TRANSLATE_NOOP("qlboHRW", "Alarm Service"),  QT_TRANSLATE_NOOP("qlboHRW", "Books"),
    QT_TRANSLATE_NOOP("qlboHRW", "Clerical"),       QT_TRANSLATE_NOOP("qlboHRW", "Comp. Upgrades"),
    QT_TRANSLATE_NOOP("qlboHRW", "Dues"),           QT_TRANSLATE_NOOP("qlboHRW", "Emp. Benefits"),
    QT_TRANSLATE_NOOP("qlboHRW", "Equip. Rent"),    QT_TRANSLATE_NOOP("qlboHRW", "Fees"),
    QT_TRANSLATE_NOOP("qlboHRW", "Insurance"),      QT_TRANSLATE_NOOP("qlboHRW", "Janitorial"),
    QT_TRANSLATE_NOOP("qlboHRW", "Lawyer"),         QT_TRANSLATE_NOOP("qlboHRW", "Lease Pmts"),
    QT_TRANSLATE_NOOP("qlboHRW", "Licenses"),       QT_TRANSLATE_NOOP("qlboHRW", "Loan Pmts"),
    QT_TRANSLATE_NOOP("qlboHRW", "Maintenance"),    QT_TRANSLATE_NOOP("qlboHRW", "Ofc. Supp."),
    QT_TRANSLATE_NOOP("qlboHRW", "Payroll"),        QT_TRANSLATE_NOOP("qlboHRW", "Postage"),
    QT_TRANSLATE_NOOP("qlboHRW", "Printing"),       QT_TRANSLATE_NOOP("qlboHRW", "Prof. Svcs."),
    QT_TRANSLATE_NOOP("qlboHRW", "Rent"),           QT_TRANSLATE_NOOP("qlboHRW", "Subscriptions"),
    QT_TRANSLATE_NOOP("qlboHRW", "Supplies"),       QT_TRANSLATE_NOOP("qlboHRW", "Taxes"),
    QT_TRANSLATE_NOOP("qlboHRW", "Tools"),          QT_TRANSLATE_NOOP("qlboHRW", "Trash"),
    QT_TRANSLATE_NOOP("qlboHRW", "Travel"),         QT_TRANSLATE_NOOP("qlboHRW", "Uniforms"),
    QT_TRANSLATE_NOOP("qlboHRW", "Utilities"),      QT_TRANSLATE_NOOP("qlboHRW", "Vehicle Exp."),
    QT_TRANSLATE_NOOP("qlboHRW", "Workshops"),
};
const char* const kOtherItem = QT_TRANSLATE_NOOP("qlboHRW", "Other");
const char* const kOwner = QT_TRANSLATE_NOOP("qlboHRW", "Owner");
constexpr int kDefaultEmployees = 100;

QString Text(const char* aText)
{
    return QCoreApplication::translate("qlboHRW", aText);
}

QString ItemAttributeName(int aNumber)
{
    return QStringLiteral("HRWItem") + QString::number(aNumber);
}

} // namespace

// --- TQLboHRWItem

TQLboHRWItem::TQLboHRWItem(const TClassMetadata* aClass) : TPersistentObject(aClass) {}
QString TQLboHRWItem::Description() const { return Attribute(QStringLiteral("Description"))->AsString(); }
void TQLboHRWItem::SetDescription(const QString& aValue) { Attribute(QStringLiteral("Description"))->SetAsString(aValue); }
Currency TQLboHRWItem::Amount() const { return Attribute(QStringLiteral("Amount"))->AsCurrency(); }
void TQLboHRWItem::SetAmount(Currency aValue) { Attribute(QStringLiteral("Amount"))->SetAsCurrency(aValue); }

// --- TQLboHRWEmployee

TQLboHRWEmployee::TQLboHRWEmployee(const TClassMetadata* aClass) : TPersistentObject(aClass) {}
QString TQLboHRWEmployee::Name() const { return Attribute(QStringLiteral("Name"))->AsString(); }
void TQLboHRWEmployee::SetName(const QString& aValue) { Attribute(QStringLiteral("Name"))->SetAsString(aValue); }
double TQLboHRWEmployee::Hours() const { return Attribute(QStringLiteral("Hours"))->AsFloat(); }
void TQLboHRWEmployee::SetHours(double aValue) { Attribute(QStringLiteral("Hours"))->SetAsFloat(aValue); }

// --- TQLboHRW

TQLboHRW::TQLboHRW(const TClassMetadata* aClass) : TQLboObject(aClass) {}

TQLboHRWItem* TQLboHRW::HRWItem(int aNumber) const
{
    return dynamic_cast<TQLboHRWItem*>(Attribute(ItemAttributeName(aNumber))->ValueObject());
}

void TQLboHRW::SetHRWItem(int aNumber, TQLboHRWItem* aItem)
{
    Attribute(ItemAttributeName(aNumber))->SetValueObject(aItem);
}

TQLHRWFrequency TQLboHRW::HRWItemsFrequency() const { return TQLHRWFrequency(IntValue(QStringLiteral("HRWItemsFrequency"))); }
void TQLboHRW::SetHRWItemsFrequency(TQLHRWFrequency aValue) { SetIntValue(QStringLiteral("HRWItemsFrequency"), aValue); }
qint32 TQLboHRW::DaysInAWeek() const { return IntValue(QStringLiteral("DaysInAWeek")); }
void TQLboHRW::SetDaysInAWeek(qint32 aValue) { SetIntValue(QStringLiteral("DaysInAWeek"), aValue); }
qint32 TQLboHRW::WeeksInAYear() const { return IntValue(QStringLiteral("WeeksInAYear")); }
void TQLboHRW::SetWeeksInAYear(qint32 aValue) { SetIntValue(QStringLiteral("WeeksInAYear"), aValue); }
TQLHRWProfitModel TQLboHRW::ProfitModel() const { return TQLHRWProfitModel(IntValue(QStringLiteral("ProfitModel"))); }
void TQLboHRW::SetProfitModel(TQLHRWProfitModel aValue) { SetIntValue(QStringLiteral("ProfitModel"), aValue); }
double TQLboHRW::ProfitAmount() const { return FloatValue(QStringLiteral("ProfitAmount")); }
void TQLboHRW::SetProfitAmount(double aValue) { SetFloatValue(QStringLiteral("ProfitAmount"), aValue); }
TQLHRWFrequency TQLboHRW::ProfitFrequency() const { return TQLHRWFrequency(IntValue(QStringLiteral("ProfitFrequency"))); }
void TQLboHRW::SetProfitFrequency(TQLHRWFrequency aValue) { SetIntValue(QStringLiteral("ProfitFrequency"), aValue); }
double TQLboHRW::IncomeTax() const { return FloatValue(QStringLiteral("IncomeTax")); }
void TQLboHRW::SetIncomeTax(double aValue) { SetFloatValue(QStringLiteral("IncomeTax"), aValue); }
Currency TQLboHRW::HourlyRate() const { return Attribute(QStringLiteral("HourlyRate"))->AsCurrency(); }
void TQLboHRW::SetHourlyRate(Currency aValue) { Attribute(QStringLiteral("HourlyRate"))->SetAsCurrency(aValue); }

void TQLboHRW::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    SetRecalcOnAnyChangingAttribute(true);
    SetDaysInAWeek(5);
    SetWeeksInAYear(48);
    SetHRWItemsFrequency(ifMonthly);
    SetProfitFrequency(ifWeekly);
    SetProfitModel(pmFixedAmount);
    SetIncomeTax(25);
    SetProfitAmount(500);
    const int named = int(std::size(kItemDescriptions));
    for (int n = 1; n <= ItemCount; ++n)
        HRWItem(n)->SetDescription(Text(n <= named ? kItemDescriptions[n - 1] : kOtherItem));
    ClearEmployees();
    for (int i = 0; i < kDefaultEmployees; ++i) {
        auto created = TPersistentObject::Create(QStringLiteral("TQLboHRWEmployee"), ClassMetadata()->Model());
        auto* employee = static_cast<TQLboHRWEmployee*>(created.Get());
        if (i == 0) {
            employee->SetName(Text(kOwner));
            employee->SetHours(6);
        }
        AddEmployee(employee);
    }
}

void TQLboHRW::AfterCreate()
{
    TQLboObject::AfterCreate();
    Recalculate();
}

Currency TQLboHRW::AnnualOverhead() const
{
    return kvHRWAnnualOverheadOf(*this);
}

Currency TQLboHRW::AnnualProfit() const
{
    return kvHRWAnnualProfitOf(*this, TkvHRWPercentageRule::MarkupOnOverhead);
}

Currency TQLboHRW::PreTaxProfit() const
{
    return kvHRWPreTaxProfit(AnnualProfit(), IncomeTax());
}

qint32 TQLboHRW::BillableHoursPerYear() const
{
    const std::optional<qint32> perYear =
        kvHRWBillableHoursOf(*this, EmployeeCount(), [this](int aIndex) { return GetEmployees(aIndex)->Hours(); });
    if (!perYear)
        throw ERangeError(QStringLiteral("The billable hours per year (the employees' hours per day x %1 days x %2 "
                                         "weeks) are beyond the %3 hours a worksheet can count: check the hours "
                                         "entered.")
                              .arg(DaysInAWeek())
                              .arg(WeeksInAYear())
                              .arg(std::numeric_limits<qint32>::max()));
    return *perYear;
}

void TQLboHRW::Validate()
{
    TQLboObject::Validate();
    try {
        BillableHoursPerYear();
    } catch (const ERangeError& e) {
        AddValidationError(false, e.Message());
    }
}

void TQLboHRW::DoRecalculate()
{
    SetHourlyRate(kvHRWHourlyRate(AnnualOverhead(), PreTaxProfit(), BillableHoursPerYear()));
}

void qlboHRWRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHRWItem"), MakeObjectFactory<TQLboHRWItem>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHRWEmployee"), MakeObjectFactory<TQLboHRWEmployee>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHRW"), MakeObjectFactory<TQLboHRW>());
}
