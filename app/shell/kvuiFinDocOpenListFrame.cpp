/*
 * Fills the open list with estimates and jobs and adds the commands that make, copy, print and
 * time them. The constructor hangs its commands on the inherited popup menu, and
 * UpdateActionsForSelection then shows or hides them by the class of the single selected row.
 * Grouping by customer has one path: the checkable command's toggled signal leads to
 * SetGroupByCustomer, whether the user clicks it or Initialize restores the saved layout.
 * Creating, printing and job time are handed on to hooks and services, and printing and job time
 * do nothing when their service is not set.
 */
#include "kvuiFinDocOpenListFrame.h"

#include "PersistentModel.h"
#include "QLEditFormFactoryIntf.h"
#include "kvFinDocOpenListController.h"
#include "kvuiFitToText.h"
#include "kvuiGridLayoutState.h"
#include "kvuiGroupRowsProxyModel.h"
#include "kvuiGuard.h"
#include "kvuiMemTableModel.h"
#include "kvuiSortFilterProxyModel.h"
#include "qlboObject.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

TFinDocOpenListFrame::TFinDocOpenListFrame(QWidget* aParent)
    : TNewOpenListFrame(aParent)
{
    pmOpenList->addSeparator();
    AddFrameCommand(QStringLiteral("acNewEstimate"), tr("New Estimate..."),
                    [this] { NewDocument(QStringLiteral("TQLboEstimate")); });
    AddFrameCommand(QStringLiteral("acNewJob"), tr("New Job..."), [this] { NewDocument(QStringLiteral("TQLboJob")); });
    AddFrameCommand(QStringLiteral("acCopyAsNewEstimate"), tr("Copy As New Estimate..."), [this] {
        CopySelected(TPersistentModel::Live()->FindClass(QStringLiteral("TQLboEstimate")));
    });
    AddFrameCommand(QStringLiteral("acCopyAsNewJob"), tr("Copy As New Job..."), [this] {
        CopySelected(TPersistentModel::Live()->FindClass(QStringLiteral("TQLboJob")));
    });
    AddFrameCommand(QStringLiteral("acStartWorkOnThisJob"), tr("Start Work On This Job..."), [this] { JobTime(true); });
    AddFrameCommand(QStringLiteral("acViewTimesheetForThisJob"), tr("View Timesheet For This Job..."),
                    [this] { JobTime(false); });
    miReports = pmOpenList->addMenu(tr("Reports"));
    miReports->setObjectName(QStringLiteral("miReports"));
    // aName is the action's object name and aReport the name that Print hands to the print
    // service; neither is translated, only the caption is. The report name is copied into the
    // handler, which outlives this lambda's parameters.
    const auto report = [this](const char* aName, const QString& aText, const char* aReport) {
        auto* action = new QAction(aText, this);
        action->setObjectName(QString::fromLatin1(aName));
        connect(action, &QAction::triggered, this,
                kvGuarded([this, r = QString::fromLatin1(aReport)] { Print(r); }));
        miReports->addAction(action);
    };
    report("acPrintEstimate", tr("Print Estimate..."), "Estimate");
    report("acPrintInvoice", tr("Print Invoice..."), "Invoice");
    report("acPrintWorkOrder", tr("Print Work Order..."), "WorkOrder");
    report("acPrintPackingSlip", tr("Print Packing Slip..."), "PackingSlip");
    // The command's own handler is empty because the work hangs on toggled: that signal also comes
    // when Initialize calls setChecked, so a restored grouping takes the same path as a click.
    QAction* group = AddFrameCommand(QStringLiteral("acGroupByCustomer"), tr("Group by Customer"), [] {});
    group->setCheckable(true);
    connect(group, &QAction::toggled, this, kvGuarded([this](bool aOn) { SetGroupByCustomer(aOn); }));
}

TkvIntfPtr<IkvOpenList> TFinDocOpenListFrame::CreateOpenList()
{
    return TkvIntfPtr<IkvOpenList>(new TkvFinDocOpenList);
}

bool TFinDocOpenListFrame::HandlesClass(const QString& aClassName) const
{
    return aClassName == QLatin1String("TQLboEstimate") || aClassName == QLatin1String("TQLboJob");
}

void TFinDocOpenListFrame::SetUpColumns()
{
    // The Class column gets an empty caption, and NumericNumber carries the caption "Number"
    // because the text column of that name is hidden below.
    fView->Captions = {{QStringLiteral("Class"), QString()},
                       {QStringLiteral("NumericNumber"), tr("Number")},
                       {QStringLiteral("DueDate"), tr("Due Date")},
                       {QStringLiteral("CustomerPO"), tr("PO #")}};
    SetColumnHidden(QStringLiteral("Number"), true);
    // Column order as the user reads a row.
    QHeaderView* header = FinDocView->horizontalHeader();
    const QStringList order = {"Class",       "Customer", "NumericNumber", "Date",     "Description",
                               "Salesperson", "DueDate",  "CustomerPO",    "Status",   "Archived"};
    for (int i = 0; i < order.size(); ++i) {
        // moveSection takes visual positions and each move shifts other sections, so the current
        // position is looked up anew for every name. When all names are found, going from left to
        // right leaves the placed ones alone: moving Customer to 1 keeps Class at 0. A negative
        // index means no such column, and it is skipped.
        const int logical = ColumnOf(order.at(i));
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), i);
    }
    FinDocView->setColumnWidth(ColumnOf(QStringLiteral("Class")), 28);
    kvFitColumnsToCaptions(header);
    FinDocView->sortByColumn(ColumnOf(QStringLiteral("Customer")), Qt::AscendingOrder);
}

QStringList TFinDocOpenListFrame::OfferedColumns() const
{
    // The number's text stays hidden behind the number column that sorts it.
    QStringList columns = TNewOpenListFrame::OfferedColumns();
    columns.removeAll(QStringLiteral("Number"));
    return columns;
}

void TFinDocOpenListFrame::Initialize()
{
    TNewOpenListFrame::Initialize();
    // The grouping is part of the layout the user left.
    const QString grouping =
        TkvGridLayoutState::RestoreGroupColumn(FinDocView->objectName(), LayoutSection(), SharedLayoutSection());
    // setChecked emits toggled only on a change. A saved "Customer" therefore groups the rows
    // through SetGroupByCustomer, while an empty or other name leaves an unchecked command as it
    // is and saves nothing.
    Command(QStringLiteral("acGroupByCustomer"))->setChecked(grouping == QLatin1String("Customer"));
}

void TFinDocOpenListFrame::SetGroupByCustomer(bool aGroup)
{
    // Returns before the save below, so a call without a grouping model leaves the stored layout
    // untouched.
    if (!fGroups)
        return;
    // Column -1 switches the grouping off; the empty name saved next makes Initialize leave the
    // command unchecked.
    fGroups->SetGroupColumn(aGroup ? ColumnOf(QStringLiteral("Customer")) : -1, tr("Customer"));
    TkvGridLayoutState::SaveGroupColumn(FinDocView->objectName(), LayoutSection(),
                                        aGroup ? QStringLiteral("Customer") : QString());
    UpdateTasks();
}

void TFinDocOpenListFrame::UpdateActionsForSelection()
{
    // The base goes first, because the calls below override what it decided for the same commands.
    TNewOpenListFrame::UpdateActionsForSelection();
    const auto show = [this](const char* aName, bool aVisible) {
        Command(QString::fromLatin1(aName))->setVisible(aVisible);
    };
    show("acNewEstimate", true);
    show("acNewJob", true);
    const auto selection = fOpenList->GetSelection();
    // With a group row selected the class checks are skipped: the reports menu is hidden and the
    // commands not yet named here keep the visibility they had after the base call.
    if (SelectionHasGroupRows()) {
        miReports->menuAction()->setVisible(false);
        return;
    }
    const bool one = selection->GetCount() == 1;
    // The class name stays empty unless exactly one row is selected. Two selected jobs give a
    // count of 2, so cls is empty, job is false, and the reports and job commands are all hidden.
    const QString cls = one ? selection->GetItemRefs(0)->GetInstantClassName() : QString();
    const bool job = cls == QLatin1String("TQLboJob");
    miReports->menuAction()->setVisible(one);
    show("acPrintEstimate", cls == QLatin1String("TQLboEstimate"));
    show("acPrintInvoice", job);
    show("acPrintWorkOrder", job);
    show("acPrintPackingSlip", job);
    show("acStartWorkOnThisJob", job);
    show("acViewTimesheetForThisJob", job);
    show("acCopyAsNewEstimate", one);
    show("acCopyAsNewJob", one);
    if (one)
        show("acCopy", false);
}

void TFinDocOpenListFrame::NewDocument(const QString& aClassName)
{
    // A set fNewDocument takes the request over completely; only without it is a document created
    // and opened here.
    if (fNewDocument) {
        fNewDocument(aClassName);
        return;
    }
    TObjectRef<TPersistentObject> document = TPersistentObject::Create(aClassName);
    // The editor takes a TQLboObject, so an object of another kind, or a missing factory, opens
    // nothing.
    if (auto* object = dynamic_cast<TQLboObject*>(document.Get()); object && EditFormFactory)
        EditFormFactory->EditItem(object, true);
}

void TFinDocOpenListFrame::Print(const QString& aReport)
{
    // An empty reference means there is no single document to print, and the call ends quietly.
    TObjectRef<TPersistentObject> document = SingleSelectedDocument(false);
    if (document && kvOpenListServices().Print)
        kvOpenListServices().Print(aReport, document.Get());
}

void TFinDocOpenListFrame::JobTime(bool aStart)
{
    // The service gets only the job's ID and whether to start work (true) or show the timesheet
    // (false); no row or several rows do nothing.
    const auto selection = fOpenList->GetSelection();
    if (selection->GetCount() == 1 && kvOpenListServices().ShowJobTimer)
        kvOpenListServices().ShowJobTimer(selection->GetItemRefs(0)->GetID(), aStart);
}
