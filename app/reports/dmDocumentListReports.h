#pragma once

// The management reports that list documents: open estimates, transactions
// by date, and the work in progress (detailed and summary). Each reads one
// query over the stored documents; the user's sort choice names one of the
// query's columns and is checked against the report's fixed list.

#include "dmBaseReport.h"

#include <QDateTime>

#include <variant>
#include <vector>

class TQLOpenEstimatesReportSettings : public TQLReportSettings
{
public:
    bool IncludeDollarFigures = true;
};

class TQLTransactionsByDateReportSettings : public TQLReportSettings
{
public:
    bool ShowCompletedOnly = false;
    bool ShowArchives = false;
    bool IncludeDollarFigures = true;
    quint8 ShowFinDocTypes = 0; // 0 estimates and jobs, 1 estimates only, 2 jobs only
    QDateTime StartDate;
    QDateTime EndDate;
};

class TQLWipReportSettings : public TQLReportSettings
{
public:
    bool IncludeDollarFigures = true;
};

class TQLWipSummaryReportSettings : public TQLWipReportSettings
{
};

// The class names of the stored documents and the completed status.
extern const QString cEstimateClass;
extern const QString cJobClass;
extern const QString cCompletedFlagId;

// The kind of a document from its class name ("TQLboJob" gives "Job").
QString kvDocumentKind(const QString& aClassName);
// The SQL of a document's total over "FinDocs f": before the discount is
// taken off and the tax added.
extern const QString cDocumentTotalSql;

// What the document-list reports share: the rows' totals and whether they
// print.
class TBaseDocumentListReportDM : public TBaseGeneralReportDM
{
    Q_OBJECT
public:
    using TBaseGeneralReportDM::TBaseGeneralReportDM;

    // The sum of the rows' totals of the last run.
    Currency GrandTotal() const { return fGrandTotal; }

protected:
    bool UsesQuery() const override { return true; }
    virtual bool IncludeDollarFigures() const = 0;
    // One row's block of the report.
    virtual TkvBand RowBand(int aRow, double aWidth) const = 0;
    // The summary under the rows.
    virtual TkvBand SummaryBand(double aWidth) const;
    virtual void AddColumnHeader(TkvReport& aReport) const { Q_UNUSED(aReport); }
    void BuildBody(TkvReport& aReport) override;

    QString Text(int aRow, const char* aColumn) const;
    Currency Money(int aRow, const char* aColumn) const;
    QDate Date(int aRow, const char* aColumn) const;
    // A "Label: value" pair at the band's position, the value words or a
    // date.
    static void AddField(TkvBand& aBand, double aX, double aY, double aWidth, const QString& aLabel,
                         const QString& aValue);
    static void AddField(TkvBand& aBand, double aX, double aY, double aWidth, const QString& aLabel,
                         const QDate& aValue);
    // A row's block: "Total:" and the row's total at aY by the band's right
    // edge, and the width its description leaves them.
    static void AddRowTotal(TkvBand& aBand, double aY, double aWidth, Currency aTotal);
    static double DescriptionWidth(double aWidth);
    // Where the next line of a row's block begins: at aAt, or lower, under
    // the lowest text above it, when a heading or a value above wrapped.
    // The block's band keeps its least height at 0 until it is done.
    static double NextRow(const TkvBand& aBand, double aAt);
    // The "Label: value" fields of a row's block under its heading, two to
    // a line (the left half and the right), each line where NextRow puts
    // it. Returns the top of the last line.
    struct TField
    {
        QString Label;
        std::variant<QString, QDate> Value;
    };
    static double AddFields(TkvBand& aBand, double aWidth, const std::vector<TField>& aFields);

private:
    Currency fGrandTotal;
};

class TOpenEstimatesReportDM : public TBaseDocumentListReportDM
{
    Q_OBJECT
public:
    using TBaseDocumentListReportDM::TBaseDocumentListReportDM;
    QStringList GetSortableFields() const override;

protected:
    QString GetSQL() const override;
    void SetParams(QVariantList& aParams) const override;
    bool IncludeDollarFigures() const override;
    TkvBand RowBand(int aRow, double aWidth) const override;
};

class TTransactionsByDateReportDM : public TBaseDocumentListReportDM
{
    Q_OBJECT
public:
    using TBaseDocumentListReportDM::TBaseDocumentListReportDM;
    QStringList GetSortableFields() const override;

protected:
    QString GetSQL() const override;
    void SetParams(QVariantList& aParams) const override;
    bool IncludeDollarFigures() const override;
    TkvBand RowBand(int aRow, double aWidth) const override;

private:
    const TQLTransactionsByDateReportSettings* Settings() const;
};

class TWIPReportDM : public TBaseDocumentListReportDM
{
    Q_OBJECT
public:
    using TBaseDocumentListReportDM::TBaseDocumentListReportDM;
    QStringList GetSortableFields() const override;

protected:
    QString GetSQL() const override;
    void SetParams(QVariantList& aParams) const override;
    bool IncludeDollarFigures() const override;
    TkvBand RowBand(int aRow, double aWidth) const override;
};

// The same jobs, one line each under a column header.
class TWIPSummaryReportDM : public TWIPReportDM
{
    Q_OBJECT
public:
    using TWIPReportDM::TWIPReportDM;

protected:
    TkvBand RowBand(int aRow, double aWidth) const override;
    TkvBand SummaryBand(double aWidth) const override;
    void AddColumnHeader(TkvReport& aReport) const override;
};
