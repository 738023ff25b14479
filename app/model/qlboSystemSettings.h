#pragma once

// The one system-settings record of a database: the defaults new documents
// take, the shop's own company record and logo, its working week, the
// hourly-rate worksheet, the texts printed on proofs and estimates, and a
// few state flags. Login loads it into SystemSettings; while it is loaded,
// new measures take their units from it.

#include "qlboObject.h"

class TQLboCompanyLogo;
class TQLboControlData;
class TQLboHRW;
class TQLboJobStatusFlag;
class TQLboSalesTax;
class TQLboShopInfo;
class TQLboTerms;
class TQLboWorkHours;

inline const QString kvSystemSettingsObjectID = QStringLiteral("qSystem - System Settings Object");
// The Ids of the records a new settings record takes as its defaults, when
// they are stored.
inline const QString kvDefaultSalesTaxID = QStringLiteral("Default Sales Tax");
inline const QString kvDefaultJobStatusFlagID = QStringLiteral("qSystem - InProcessFlag");

class TQLboSystemSettings : public TQLboObjectIntf<TQLboObject, IkvSystemSettings>
{
public:
    explicit TQLboSystemSettings(const TClassMetadata* aClass);

    virtual TQLboControlData* GetControlData() const;
    virtual TQLboTerms* GetDefaultEstimateTerms() const;
    virtual QString GetDefaultEstimateTitle() const;
    virtual TQLboTerms* GetDefaultInvoiceTerms() const;
    virtual QString GetDefaultJobTitle() const;
    virtual qint32 GetDefaultProductionDays() const;
    virtual TQLboSalesTax* GetDefaultSalesTax() const;
    virtual void SetControlData(TQLboControlData* aValue);
    virtual void SetDefaultEstimateTerms(TQLboTerms* aValue);
    virtual void SetDefaultEstimateTitle(const QString& aValue);
    virtual void SetDefaultInvoiceTerms(TQLboTerms* aValue);
    virtual void SetDefaultJobTitle(const QString& aValue);
    virtual void SetDefaultProductionDays(qint32 aValue);
    virtual void SetDefaultSalesTax(TQLboSalesTax* aValue);

    TQLboControlData* ControlData() const { return GetControlData(); }
    TQLboTerms* DefaultEstimateTerms() const { return GetDefaultEstimateTerms(); }
    QString DefaultEstimateTitle() const { return GetDefaultEstimateTitle(); }
    TQLboTerms* DefaultInvoiceTerms() const { return GetDefaultInvoiceTerms(); }
    QString DefaultJobTitle() const { return GetDefaultJobTitle(); }
    qint32 DefaultProductionDays() const { return GetDefaultProductionDays(); }
    TQLboSalesTax* DefaultSalesTax() const { return GetDefaultSalesTax(); }

    TQLboHRW* HourlyRateWorksheet() const;
    QString NextEstimateNumber() const;
    void SetNextEstimateNumber(const QString& aValue);
    double EstimateDefaultProductionDays() const;
    void SetEstimateDefaultProductionDays(double aValue);
    TQLboShopInfo* ShopInfo() const;
    TQLboCompanyLogo* CompanyLogo() const;
    QString EstimateSignatureLine() const;
    void SetEstimateSignatureLine(const QString& aValue);
    double ProfitLaborPercentage() const;
    bool CheckedOut() const;
    void SetCheckedOut(bool aValue);
    bool PreloadLists() const;
    void SetPreloadLists(bool aValue);
    QString CopyrightTextForProof() const;
    void SetCopyrightTextForProof(const QString& aValue);
    TQLUnit DefaultUnits() const;
    void SetDefaultUnits(TQLUnit aValue);
    bool Q1DataImported() const;
    void SetQ1DataImported(bool aValue);
    bool WelcomeWizardCompleted() const;
    void SetWelcomeWizardCompleted(bool aValue);
    TQLboWorkHours* WorkHours() const;
    TQLboJobStatusFlag* DefaultJobStatusFlag() const;
    void SetDefaultJobStatusFlag(TQLboJobStatusFlag* aValue);

    // The area and volume units of the distance unit; euUnknown when the
    // default unit is no distance unit.
    TQLUnit DefaultSquareUnits() const;
    TQLUnit DefaultCubicUnits() const;
    // The Id of the default sales tax; empty when there is none.
    QString GetDefSalesTaxID() override;

    // The notice printed on proofs, for the shop of that name, in that year.
    static QString CopyrightTextFor(const QString& aCompanyName, int aYear);

    // IkvSystemSettings
    bool GetCheckedOut() override { return CheckedOut(); }
    qint32 GetDefaultUnits() override { return DefaultUnits(); }
    double GetProfitLaborPercentage() override { return ProfitLaborPercentage(); }
    void SetProfitLaborPercentage(double aValue) override;

protected:
    void AfterCreate() override;
    void InitializeDefaults() override;
    // A working week without an open day is not stored.
    void BeforeStore() override;
};

// The record of the logged-in database; null while nobody is logged in.
extern TQLboSystemSettings* SystemSettings;
// Makes aSettings the loaded record (it keeps a reference of its own) and
// frees the one loaded before; null leaves none loaded.
void SetSystemSettings(TQLboSystemSettings* aSettings);

void qlboSystemSettingsRegister();
void qlboSystemSettingsFinalize();
