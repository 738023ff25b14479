/*
 * Backs the settings record with named attributes of the persistence layer: getters and setters
 * keep no values in C++ fields but read and write an attribute by its name. A new record gets its
 * fixed Id and the stored default tax and status flag in AfterCreate, and its starting numbers,
 * titles and texts in InitializeDefaults; BeforeStore checks the working week. SetSystemSettings
 * swaps the global record, which is reference-counted, and tells the measure code where to find
 * it. The two free functions at the end register the class's factory and drop the global record.
 */
#include "qlboSystemSettings.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "qlboCompanyLogo.h"
#include "qlboControlData.h"
#include "qlboHRW.h"
#include "qlboJobStatusFlag.h"
#include "qlboMeasure.h"
#include "qlboSalesTax.h"
#include "qlboServices.h"
#include "qlboShopInfo.h"
#include "qlboTerms.h"
#include "qlboWorkHours.h"

#include <QCoreApplication>
#include <QDate>

#include <utility>

// Holds one counted reference, which SetSystemSettings takes and gives up. Assigning the pointer
// directly would upset the count and leave the source of the measures' units as it was.
TQLboSystemSettings* SystemSettings = nullptr;

namespace {

// Attribute names are matched at run time, so a misspelt one still compiles. Sharing a constant
// keeps a getter and its setter on the same attribute.
const QString kControlData = QStringLiteral("ControlData");
const QString kDefaultEstimateTerms = QStringLiteral("DefaultEstimateTerms");
const QString kDefaultEstimateTitle = QStringLiteral("DefaultEstimateTitle");
const QString kDefaultInvoiceTerms = QStringLiteral("DefaultInvoiceTerms");
const QString kDefaultJobTitle = QStringLiteral("DefaultJobTitle");
const QString kDefaultProductionDays = QStringLiteral("DefaultProductionDays");
const QString kDefaultSalesTax = QStringLiteral("DefaultSalesTax");
const QString kProfitLaborPercentage = QStringLiteral("ProfitLaborPercentage");
const QString kDefaultUnits = QStringLiteral("DefaultUnits");
const QString kShopInfo = QStringLiteral("ShopInfo");

// Translates at the moment of the call. The texts that InitializeDefaults puts in the record
// therefore stay in the language in use when it ran.
QString Tr(const char* aText)
{
    return QCoreApplication::translate("qlboSystemSettings", aText);
}

// The stored object of that class and Id in the open database; none when
// there is no database or no such object.
TObjectRef<TPersistentObject> StoredObject(const QString& aClassName, const QString& aId)
{
    TBroker* broker = qlBroker();
    // Lets a record be created while no database is open: the caller gets an empty reference and
    // leaves that default unset.
    if (!broker || !broker->IsConnected())
        return {};
    return TPersistentObject::Retrieve(aClassName, aId, broker);
}

} // namespace

TQLboSystemSettings::TQLboSystemSettings(const TClassMetadata* aClass) : TQLboObjectIntf(aClass)
{
}

TQLboControlData* TQLboSystemSettings::GetControlData() const { return ObjectValue<TQLboControlData>(kControlData); }
TQLboTerms* TQLboSystemSettings::GetDefaultEstimateTerms() const { return ObjectValue<TQLboTerms>(kDefaultEstimateTerms); }
QString TQLboSystemSettings::GetDefaultEstimateTitle() const { return StringValue(kDefaultEstimateTitle); }
TQLboTerms* TQLboSystemSettings::GetDefaultInvoiceTerms() const { return ObjectValue<TQLboTerms>(kDefaultInvoiceTerms); }
QString TQLboSystemSettings::GetDefaultJobTitle() const { return StringValue(kDefaultJobTitle); }
qint32 TQLboSystemSettings::GetDefaultProductionDays() const { return IntValue(kDefaultProductionDays); }
TQLboSalesTax* TQLboSystemSettings::GetDefaultSalesTax() const { return ObjectValue<TQLboSalesTax>(kDefaultSalesTax); }
void TQLboSystemSettings::SetControlData(TQLboControlData* aValue) { SetObjectValue(kControlData, aValue); }
void TQLboSystemSettings::SetDefaultEstimateTerms(TQLboTerms* aValue) { SetObjectValue(kDefaultEstimateTerms, aValue); }
void TQLboSystemSettings::SetDefaultEstimateTitle(const QString& aValue) { SetStringValue(kDefaultEstimateTitle, aValue); }
void TQLboSystemSettings::SetDefaultInvoiceTerms(TQLboTerms* aValue) { SetObjectValue(kDefaultInvoiceTerms, aValue); }
void TQLboSystemSettings::SetDefaultJobTitle(const QString& aValue) { SetStringValue(kDefaultJobTitle, aValue); }
void TQLboSystemSettings::SetDefaultProductionDays(qint32 aValue) { SetIntValue(kDefaultProductionDays, aValue); }
void TQLboSystemSettings::SetDefaultSalesTax(TQLboSalesTax* aValue) { SetObjectValue(kDefaultSalesTax, aValue); }

TQLboHRW* TQLboSystemSettings::HourlyRateWorksheet() const
{
    return ObjectValue<TQLboHRW>(QStringLiteral("HourlyRateWorksheet"));
}
// Kept as text, so the setter stores what it is given; nothing in this class counts the number up.
QString TQLboSystemSettings::NextEstimateNumber() const { return StringValue(QStringLiteral("NextEstimateNumber")); }
void TQLboSystemSettings::SetNextEstimateNumber(const QString& aValue)
{
    SetStringValue(QStringLiteral("NextEstimateNumber"), aValue);
}
// An attribute of its own, apart from DefaultProductionDays: this one is a floating-point number,
// the other a qint32, and setting one leaves the other alone.
double TQLboSystemSettings::EstimateDefaultProductionDays() const
{
    return FloatValue(QStringLiteral("EstimateDefaultProductionDays"));
}
void TQLboSystemSettings::SetEstimateDefaultProductionDays(double aValue)
{
    SetFloatValue(QStringLiteral("EstimateDefaultProductionDays"), aValue);
}
// Has no setter in this class, and neither have CompanyLogo, WorkHours and HourlyRateWorksheet:
// callers work on the object that is returned.
TQLboShopInfo* TQLboSystemSettings::ShopInfo() const { return ObjectValue<TQLboShopInfo>(kShopInfo); }
TQLboCompanyLogo* TQLboSystemSettings::CompanyLogo() const
{
    return ObjectValue<TQLboCompanyLogo>(QStringLiteral("CompanyLogo"));
}
QString TQLboSystemSettings::EstimateSignatureLine() const
{
    return StringValue(QStringLiteral("EstimateSignatureLine"));
}
void TQLboSystemSettings::SetEstimateSignatureLine(const QString& aValue)
{
    SetStringValue(QStringLiteral("EstimateSignatureLine"), aValue);
}
double TQLboSystemSettings::ProfitLaborPercentage() const { return FloatValue(kProfitLaborPercentage); }
void TQLboSystemSettings::SetProfitLaborPercentage(double aValue) { SetFloatValue(kProfitLaborPercentage, aValue); }
bool TQLboSystemSettings::CheckedOut() const { return BoolValue(QStringLiteral("CheckedOut")); }
void TQLboSystemSettings::SetCheckedOut(bool aValue) { SetBoolValue(QStringLiteral("CheckedOut"), aValue); }
bool TQLboSystemSettings::PreloadLists() const { return BoolValue(QStringLiteral("PreloadLists")); }
void TQLboSystemSettings::SetPreloadLists(bool aValue) { SetBoolValue(QStringLiteral("PreloadLists"), aValue); }
QString TQLboSystemSettings::CopyrightTextForProof() const
{
    return StringValue(QStringLiteral("CopyrightTextForProof"));
}
void TQLboSystemSettings::SetCopyrightTextForProof(const QString& aValue)
{
    SetStringValue(QStringLiteral("CopyrightTextForProof"), aValue);
}
// The attribute holds the enum's integer value, so renumbering TQLUnit would change what already
// stored records mean.
TQLUnit TQLboSystemSettings::DefaultUnits() const { return TQLUnit(IntValue(kDefaultUnits)); }
void TQLboSystemSettings::SetDefaultUnits(TQLUnit aValue) { SetIntValue(kDefaultUnits, aValue); }
bool TQLboSystemSettings::Q1DataImported() const { return BoolValue(QStringLiteral("Q1DataImported")); }
void TQLboSystemSettings::SetQ1DataImported(bool aValue) { SetBoolValue(QStringLiteral("Q1DataImported"), aValue); }
bool TQLboSystemSettings::WelcomeWizardCompleted() const
{
    return BoolValue(QStringLiteral("WelcomeWizardCompleted"));
}
void TQLboSystemSettings::SetWelcomeWizardCompleted(bool aValue)
{
    SetBoolValue(QStringLiteral("WelcomeWizardCompleted"), aValue);
}
TQLboWorkHours* TQLboSystemSettings::WorkHours() const { return ObjectValue<TQLboWorkHours>(QStringLiteral("WorkHours")); }
TQLboJobStatusFlag* TQLboSystemSettings::DefaultJobStatusFlag() const
{
    return ObjectValue<TQLboJobStatusFlag>(QStringLiteral("DefaultJobStatusFlag"));
}
void TQLboSystemSettings::SetDefaultJobStatusFlag(TQLboJobStatusFlag* aValue)
{
    SetObjectValue(QStringLiteral("DefaultJobStatusFlag"), aValue);
}

// Worked out at each call and not stored, so the area unit, like the cubic one below, follows
// SetDefaultUnits at once.
TQLUnit TQLboSystemSettings::DefaultSquareUnits() const
{
    return QLGetSquareUnitFor(DefaultUnits());
}

TQLUnit TQLboSystemSettings::DefaultCubicUnits() const
{
    return QLGetCubicUnitFor(DefaultUnits());
}

// Takes the Id from the reference itself and does not go through DefaultSalesTax(), so the answer
// does not depend on having the tax object at hand.
QString TQLboSystemSettings::GetDefSalesTaxID()
{
    return Attribute(kDefaultSalesTax)->ReferenceId();
}

QString TQLboSystemSettings::CopyrightTextFor(const QString& aCompanyName, int aYear)
{
    return Tr("This artwork is Copyright (c) ") + QString::number(aYear) + QLatin1Char(' ') + aCompanyName
         + QStringLiteral("\r\n") + Tr("Use of this artwork by any party other than ") + aCompanyName
         + QLatin1Char(' ') + Tr("for any purpose whatever is prohibited without a signed release from ")
         + aCompanyName;
}

// Every settings record gets the same Id, which is how one database comes to have one such record.
// Each default below is set only if its lookup finds an object; otherwise the attribute is left
// alone.
void TQLboSystemSettings::AfterCreate()
{
    TQLboObject::AfterCreate();
    SetId(kvSystemSettingsObjectID);
    // The stored defaults, when the open database has them. Looked up for a
    // new record only: a loaded one brings its own.
    if (auto tax = StoredObject(QStringLiteral("TQLboSalesTax"), kvDefaultSalesTaxID))
        SetDefaultSalesTax(dynamic_cast<TQLboSalesTax*>(tax.Get()));
    // The reference declared in the condition lives to the end of the if statement, so the raw
    // pointer taken from it is still good while the setter runs.
    if (auto flag = StoredObject(QStringLiteral("TQLboJobStatusFlag"), kvDefaultJobStatusFlagID))
        SetDefaultJobStatusFlag(dynamic_cast<TQLboJobStatusFlag*>(flag.Get()));
}

void TQLboSystemSettings::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    SetNextEstimateNumber(QStringLiteral("1000"));
    SetDefaultProductionDays(1);
    SetDefaultEstimateTitle(Tr("Estimate"));
    SetDefaultJobTitle(Tr("Job"));
    SetEstimateSignatureLine(Tr("By my signature, I authorize work to begin and agree to pay the above amount in "
                                "full according to the terms on this agreement."));
    SetProfitLaborPercentage(20);
    SetDefaultUnits(euInches);
    // The shop's name is not known yet on a new record; the settings editor
    // or the welcome wizard fill it in later.
    const TAttribute* shop = Attribute(kShopInfo);
    const QString companyName = shop->HasValueObject() ? ShopInfo()->CompanyName() : QString();
    SetCopyrightTextForProof(CopyrightTextFor(companyName, QDate::currentDate().year()));
}

void TQLboSystemSettings::BeforeStore()
{
    TQLboObject::BeforeStore();
    WorkHours()->CheckAtLeastOneOpenDay();
}

void SetSystemSettings(TQLboSystemSettings* aSettings)
{
    // Setting the loaded record again changes neither its count nor the source of units, so
    // repeated calls are harmless.
    if (aSettings == SystemSettings)
        return;
    // The new reference is taken before the old one is given up, so the new record cannot die if
    // the previous one held the last other reference to it.
    if (aSettings)
        aSettings->AddRef();
    // The global is switched before the release, so code that runs while the old record is being
    // freed already sees the new one, or null.
    TQLboSystemSettings* previous = std::exchange(SystemSettings, aSettings);
    if (previous)
        previous->Release();
    // New measures take their units from the loaded record.
    if (aSettings)
        qlSetSystemSettingsSource([] { return TkvIntfPtr<IkvSystemSettings>(SystemSettings); });
    else
        qlSetSystemSettingsSource(nullptr);
}

void qlboSystemSettingsRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboSystemSettings"),
                                      MakeObjectFactory<TQLboSystemSettings>());
}

void qlboSystemSettingsFinalize()
{
    // Gives up the global reference and, through the same path, clears the source of units, so
    // measures no longer ask for a record that is gone.
    SetSystemSettings(nullptr);
}
