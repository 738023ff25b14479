#pragma once

// The work order of a job: for the shop floor, one block per top-level line
// (and per first-level line of a group) with the production details that
// the line's pricing plug-in writes, the budgeted design and production
// minutes, a post-production notes section and the proof images.

#include "dmBaseReport.h"

#include <QList>

#include <functional>

class TQLboJob;
class TQLboLineItem;

class TQLWorkOrderReportSettings : public TQLReportSettings
{
public:
    bool IncludeDesignAndProductionTimes = true;
    bool PrintProofOverlay = true;
    bool IncludeProofImages = true;
    bool IncludePostProductionNotes = true;
    QString ProofOverlayText() const;
};

// What the reports need of the pricing plug-ins, installed by the program
// (the plug-in host lives above the reports): a plug-in's caption by name
// (empty: not registered) and a line's detail XML of one kind. Without it,
// every line prints without caption and details.
struct TkvPluginDetailsSource
{
    enum TKind { WorkOrderDetails, JobManifestDetails };
    std::function<QString(const QString& aPluginName)> Caption;
    std::function<QString(const QString& aPluginName, TQLboLineItem* aLine, TKind aKind)> Details;
};
TkvPluginDetailsSource& kvPluginDetailsSource();

// "Work Order: Job #<number> - Due <date>", and " - Customer PO #<po>" when
// the job has one.
QString kvWorkOrderTitle(const TQLboJob* aJob);

// Minutes as "%d hrs., %d min.".
QString kvBudgetedTime(qint32 aMinutes);

// The work-order details text of a detail XML: each Item's "D: V" followed
// by two blanks, a "NewLine" item ending the line; every line ends in a
// line break. Empty without a "WorkOrderDetails" node.
QString kvWorkOrderDetailsText(const QString& aXml);

// A labour line's minutes from its plug-in XML: //Quantity in minutes when
// //IsMinutes is TRUE, else in hours; rounded, halves to even. Raises
// EkvReportError when the quantity is not a number.
qint32 kvLaborItemMinutes(const QString& aPluginXml);

// Why a line's XML cannot be read, for the work order to print in place of
// what it would have read from it; empty when the text is empty or
// well-formed.
QString kvLineXmlFault(const QString& aXml);

struct TkvWorkOrderRow
{
    QString Id;
    QString ParentId;
    double Quantity = 0;
    QString Description;
    QString CopyAndColors;
    QString LineItemDetails;
    qint32 DesignTimeMin = 0;
    qint32 ProductionTimeMin = 0;
    // False when the times come from XML that cannot be read.
    bool TimesKnown = true;
    // Why the line's XML or its details cannot be read (kvLineXmlFault).
    QString DetailsFault;
    int RecNo = 0;
    QString PrettyPluginName;
};

class TWorkOrderReportDM : public TBaseGeneralReportDM
{
    Q_OBJECT
public:
    using TBaseGeneralReportDM::TBaseGeneralReportDM;

    void Initialize(TQLboJob* aJob) { fJob = aJob; }

    // A built-in labour rate's rate per minute by its Id; by default the
    // stored rate (zero when there is none).
    std::function<Currency(const QString& aRateID)> RatePerMinute;

    const QList<TkvWorkOrderRow>& LineItems() const { return fLines; }
    const QList<TkvWorkOrderRow>& SubItems() const { return fSubItems; }

protected:
    void FillData() override;
    void BuildBody(TkvReport& aReport) override;

private:
    TkvWorkOrderRow RowOf(TQLboLineItem* aLine, int aRecNo);
    void AddItemBlock(TkvReport& aReport, const TkvWorkOrderRow& aRow, bool aSubItem);

    TQLboJob* fJob = nullptr;
    QList<TkvWorkOrderRow> fLines;
    QList<TkvWorkOrderRow> fSubItems;
};
