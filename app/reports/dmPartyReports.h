#pragma once

// The management reports chosen for one party or for all: a customer's
// history, the conversion of estimates into jobs, the sales of each
// salesperson, and the materials bought from each vendor.

#include "dmDocumentListReports.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

class TQLCustomerHistoryReportSettings : public TQLReportSettings
{
public:
    QDateTime StartDate;
    QDateTime EndDate;
    QString UniqueListName;
};

class TQLConversionReportSettings : public TQLReportSettings
{
public:
    QString Customer; // a customer's unique list name or cAllCustomers
    QDateTime StartDate;
    QDateTime EndDate;
};

class TQLSalesBySalespersonReportSettings : public TQLReportSettings
{
public:
    bool DetailedReport = false;
    bool IncludeEstimates = false;
    QString SalespersonName; // a salesperson's unique list name or cAllSalespeople
    QDateTime StartDate;
    QDateTime EndDate;
    QString Status; // a status flag's unique list name or cAllStatuses
};

class TQLMaterialsByVendorSettings : public TQLReportSettings
{
public:
    QStringList VendorsToPrint;
};

extern const QString cAllCustomers;
extern const QString cAllSalespeople;
extern const QString cAllStatuses;

// The conversion of a group or of the report: "Estimates 90% / Jobs 10%".
// Jobs under one unit count as none: then estimates over one unit are all
// of it, else both are nothing. Otherwise the jobs' share is rounded to a
// whole percent, a half up, and the estimates have the rest.
QString kvConversionPercentages(Currency aEstimates, Currency aJobs);

class TCustomerHistoryReportDM : public TBaseDocumentListReportDM
{
    Q_OBJECT
public:
    using TBaseDocumentListReportDM::TBaseDocumentListReportDM;

protected:
    QString GetSQL() const override;
    void SetParams(QVariantList& aParams) const override;
    bool IncludeDollarFigures() const override { return true; }
    TkvBand RowBand(int aRow, double aWidth) const override;

private:
    const TQLCustomerHistoryReportSettings* Settings() const;
};

class TConversionReportDM : public TBaseDocumentListReportDM
{
    Q_OBJECT
public:
    using TBaseDocumentListReportDM::TBaseDocumentListReportDM;

    // The report's grouping choices (the dialog's "Group Report By").
    static QStringList GroupChoices();
    // The report's totals of the last run.
    Currency EstimatesTotal() const { return fEstimatesTotal; }
    Currency JobsTotal() const { return fJobsTotal; }

protected:
    QString GetSQL() const override;
    void SetParams(QVariantList& aParams) const override;
    void ApplySettingsToReport() override;
    bool IncludeDollarFigures() const override { return true; }
    TkvBand RowBand(int aRow, double aWidth) const override;
    void BuildBody(TkvReport& aReport) override;

private:
    const TQLConversionReportSettings* Settings() const;
    bool SingleCustomer() const;

    Currency fEstimatesTotal;
    Currency fJobsTotal;
};

class TSalesBySalespersonReportDM : public TBaseDocumentListReportDM
{
    Q_OBJECT
public:
    using TBaseDocumentListReportDM::TBaseDocumentListReportDM;

protected:
    QString GetSQL() const override;
    void SetParams(QVariantList& aParams) const override;
    void FilterReportRows(MemTable& aRows) override;
    void ApplySettingsToReport() override;
    bool IncludeDollarFigures() const override { return true; }
    TkvBand RowBand(int aRow, double aWidth) const override;
    void BuildBody(TkvReport& aReport) override;

private:
    const TQLSalesBySalespersonReportSettings* Settings() const;
    bool SingleSalesperson() const;
};

// One vendor of the materials report with its items.
struct TkvVendorMaterials
{
    QString Company;
    QString Phone;
    QStringList Address; // the lines that print
    struct TItem
    {
        QString ListID;
        QString Name;
        Currency Cost;
        Currency Total;
    };
    std::vector<TItem> Items;
};

class TMaterialsByVendorReportDM : public TBaseGeneralReportDM
{
    Q_OBJECT
public:
    using TBaseGeneralReportDM::TBaseGeneralReportDM;

    const std::vector<TkvVendorMaterials>& Vendors() const { return fVendors; }
    static QString VendorSQL();
    static QString ItemSQL();

protected:
    void FillData() override;
    void BuildBody(TkvReport& aReport) override;

private:
    std::vector<TkvVendorMaterials> fVendors;
};
