#pragma once

// Printed listings of a named list's members (phone lists, complete
// address lists, price lists, taxes, terms, labour rates, discounts) and
// mailing labels on a chosen label stock. The data module registers the
// list reports when it is made; a print job runs one report or one sheet
// of labels for one list.

#include "dmBaseReport.h"
#include "frLabelDefs.h"

#include <QHash>

#include <optional>

class TkvCachedList;
struct TkvListReportDef;

enum class TkvListTemplate {
    ContactPhoneList,
    ContactCompleteList,
    MaterialItems,
    SalesTax,
    Terms,
    LaborRates,
    Discounts,
    MailingLabels,
};

class TQLListReportSettings : public TQLReportSettings
{
public:
    TkvCachedList* List = nullptr;
    bool ActiveOnly = false;
    TkvListTemplate Template = TkvListTemplate::ContactPhoneList;
    TLabelDef Label; // mailing labels only
};

// The members of the list, read by one query on the list's table (the
// list's name bound), printed in one of the list templates.
class TListReportDM : public TBaseGeneralReportDM
{
    Q_OBJECT
public:
    using TBaseGeneralReportDM::TBaseGeneralReportDM;

    // The query of a list's members.
    static QString ListSQL(const TkvCachedList& aList, bool aActiveOnly);

protected:
    bool UsesQuery() const override { return true; }
    QString GetSQL() const override;
    void SetParams(QVariantList& aParams) const override;
    void BuildBody(TkvReport& aReport) override;

    const TQLListReportSettings& Settings() const;
    QString Text(int aRow, const char* aColumn) const;
};

// The members' addresses on a sheet of labels: the label stock sets the
// paper, the margins, the columns and the rows.
class TMailingLabelsDM : public TListReportDM
{
    Q_OBJECT
public:
    using TListReportDM::TListReportDM;

protected:
    TkvReport BuildReport() override;
    void BuildBody(TkvReport& aReport) override { Q_UNUSED(aReport); }
};

// One report or one sheet of labels for one list; lives for one call.
class TListReportPrintJob
{
public:
    TListReportPrintJob(const TkvListReportDef& aDef, TkvListTemplate aTemplate, bool aActiveOnly,
                        TkvCachedList* aCachedList);
    TListReportPrintJob(const TLabelDef& aLabelDef, bool aActiveOnly, TkvCachedList* aCachedList);

    bool IsLabelJob() const { return fLabelDef.has_value(); }
    void Show();
    void Print();
    // The laid-out pages (tests, benchmarks).
    TkvReportLayout Layout();
    // The pages written to a PDF.
    void Export(const QString& aFileName);

private:
    TBaseReportDM& Report();

    TQLListReportSettings fSettings;
    std::optional<TLabelDef> fLabelDef;
    std::unique_ptr<TBaseReportDM> fReport;
};

class TListReportsDataModule : public QObject
{
    Q_OBJECT
public:
    // Registers the list reports (identifiers in registration order).
    TListReportsDataModule();

    void ShowReportForId(qint32 aId, TkvCachedList* aCachedList, bool aActiveOnly);
    void PrintReportForId(qint32 aId, TkvCachedList* aCachedList, bool aActiveOnly);
    void ShowMailingLabels(const TLabelDef& aLabelDef, TkvCachedList* aCachedList, bool aActiveOnly);
    void PrintMailingLabels(const TLabelDef& aLabelDef, TkvCachedList* aCachedList, bool aActiveOnly);

    // The job of a registered report; raises EkvReportError for an
    // identifier the registry did not hand out.
    std::unique_ptr<TListReportPrintJob> JobForId(qint32 aId, TkvCachedList* aCachedList, bool aActiveOnly) const;
    // The template a registered report prints with.
    TkvListTemplate TemplateFor(qint32 aId) const;

private:
    QHash<qint32, TkvListTemplate> fTemplates;
};

// Made by QuillaryReportsInitialize after the registries, freed by
// QuillaryReportsFinalize.
extern TListReportsDataModule* ListReportsDataModule;
