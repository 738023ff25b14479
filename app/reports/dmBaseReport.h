#pragma once

// The report framework: the settings object a report dialog fills, and the
// report data module that turns the settings and its business object into
// a banded report and sends it to the preview, the printer or a mail.

#include "kvReportEngine.h"
#include "kvReportOutput.h"
#include "MemTable.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TBroker;

class TQLReportSettings
{
public:
    TQLReportSettings() = default;
    virtual ~TQLReportSettings() = default;

    QString ReportTitle;
    QString SortedBy = QStringLiteral("UniqueListName");
};

// Where previews and printouts go. The program shows the preview window and
// the print dialog; tests put their own functions in place.
struct TkvReportTargets
{
    std::function<void(const TkvReportLayout&, const QString& aCaption)> Preview;
    std::function<void(const TkvReportLayout&)> Print;
};
TkvReportTargets& kvReportTargets();

class TBaseReportDM : public QObject
{
    Q_OBJECT
public:
    explicit TBaseReportDM(QObject* aOwner = nullptr);
    ~TBaseReportDM() override;

    TQLReportSettings* ReportSettings() const { return fReportSettings; }

    // Store the settings, fill the data, build and lay out the report, and
    // send it to the preview, the printer or a mail. Printing, mailing and
    // exporting show their progress and may be cancelled (EkvSilentAbort).
    virtual void ShowReport(TQLReportSettings* aSettings);
    virtual void PrintReport(TQLReportSettings* aSettings);
    virtual void EmailReport(TQLReportSettings* aSettings);
    // The same pages written into a PDF of that name (Save as PDF, tests).
    void ExportReport(TQLReportSettings* aSettings, const QString& aFileName);
    // The laid-out pages of a run with these settings, every page laid out.
    TkvReportLayout LayoutReport(TQLReportSettings* aSettings);
    // The same with only the first page laid out: the rest of the bands are
    // built, and the pages laid out, as they are asked for. The module and
    // the settings must outlive what is still to come (ShowReport lays out
    // the rest of what the preview target keeps).
    TkvReportLayout LayoutFirstPage(TQLReportSettings* aSettings);

    // The window that owns preview and print dialogs.
    void SetDialogParent(QWidget* aParent) { fDialogParent = aParent; }

protected:
    // Around each run (the data, the report and its layout).
    virtual void BeginRun() {}
    virtual void EndRun() {}
    // Copies the settings into the report's variables.
    virtual void ApplySettingsToReport() {}
    // Fills the report's data.
    virtual void PrepareReportData();
    // The banded report of the prepared data.
    virtual TkvReport BuildReport() = 0;
    virtual TkvPdfInfo PdfInfo() const;
    virtual TkvReportMail MailMessage() const;
    virtual QString PreviewCaption() const;

    // The report's variables: reset by each run, set by ApplySettingsToReport.
    TkvReportVariables& Variables() { return fVariables; }
    const TkvReportVariables& Variables() const { return fVariables; }

private:
    TkvReportLayout Run(TQLReportSettings* aSettings);

    TQLReportSettings* fReportSettings = nullptr;
    TkvReportVariables fVariables;
    QWidget* fDialogParent = nullptr;
};

// The base of the reports filled in code or by a query, with the common
// title band (title, company name, printing date and time, city-state-zip)
// and the page footer "[Page#] / [TotalPages#]".
class TBaseGeneralReportDM : public TBaseReportDM
{
    Q_OBJECT
public:
    using TBaseReportDM::TBaseReportDM;

    // The title row: the report title and the shop's name and town.
    QString TitleCompanyName() const { return fCompanyName; }
    QString TitleCityStateZip() const { return fCityStateZip; }

    // The sort choices a sortable report's dialog offers.
    virtual QStringList GetSortableFields() const { return {}; }

    // The engine the reports' queries run on; raises EkvReportError when no
    // database is open.
    static TBroker* ReportBroker();
    // A column name or alias as this engine's SQL writes it.
    static QString SqlName(const QString& aName);
    // Runs a query with bound values and gives its rows.
    static MemTable RunQuery(const QString& aSql, const QVariantList& aParams = {});
    // A date-time read from a query (SQLite gives ISO text).
    static QDateTime ReadDateTime(const QVariant& aValue);

protected:
    void PrepareReportData() override;
    // A report read by a query says so, and gives the query's text and its
    // values, bound to its "?" marks in order (never pasted into the text).
    // A report filled in code fills its data in FillData instead.
    virtual bool UsesQuery() const { return false; }
    virtual QString GetSQL() const { return QString(); }
    virtual void SetParams(QVariantList& aParams) const { Q_UNUSED(aParams); }
    virtual void FillData() {}
    // The query's rows while the bands are built; empty before and after, so
    // that nothing of a run stays open once its report is out.
    const MemTable& ReportRows() const { return *fReportRows; }
    // The bands of the query's rows in order, aRow's band for each, then
    // aLast: made as the layout asks for them, a few at a time, so that the
    // first page of a long report does not wait for the bands of the rest.
    void AddRowBands(TkvReport& aReport, std::function<TkvBand(int aRow)> aRow, std::optional<TkvBand> aLast);
    // Runs once the query's rows are read: a report that filters them on
    // the client drops rows here.
    virtual void FilterReportRows(MemTable& aRows) { Q_UNUSED(aRows); }
    // " ORDER BY " and the column aChoice names, empty values first, then
    // aTieBreak (so both engines give one order). aChoice must be one of
    // GetSortableFields (blanks removed where aNoBlanks); anything else is
    // refused, so that no outside text reaches the query.
    QString OrderByChoice(const QString& aChoice, const QString& aTieBreak, bool aNoBlanks = false) const;
    TkvReport BuildReport() override;
    // The bands under the title band.
    virtual void BuildBody(TkvReport& aReport) = 0;
    TkvReportMail MailMessage() const override;
    // Lets the query's rows go, however the run ended.
    void EndRun() override;

private:
    void FillTitleTable();
    void OpenQuery();

    QString fCompanyName;
    QString fCityStateZip;
    // Shared with the band source of a report whose bands are still to come.
    std::shared_ptr<MemTable> fReportRows = std::make_shared<MemTable>();
};
