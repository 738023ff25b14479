#include "kvuiPurchaseOrderOpenListFrame.h"

#include "QLEditFormFactoryIntf.h"
#include "kvPurchaseOrderOpenListController.h"
#include "kvSessions.h"
#include "kvuiBasicForm.h"
#include "kvuiDialogService.h"
#include "kvuiSortFilterProxyModel.h"
#include "qlboPurchaseOrder.h"
#include "qlboUser.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace {

bool GeneralUser()
{
    if (TQLboUser* user = LoggedInUser())
        return user->PermissionLevel() == plGeneralUser;
    return TBasicForm::LoggedInPermissionLevel().value_or(plGeneralUser) == plGeneralUser;
}

} // namespace

TPurchaseOrderOpenListFrame::TPurchaseOrderOpenListFrame(QWidget* aParent)
    : TNewOpenListFrame(aParent)
{
    pmOpenList->addSeparator();
    AddFrameCommand(QStringLiteral("acNewPurchaseOrder"), tr("New Purchase Order..."), [this] { NewPurchaseOrder(); });
    AddFrameCommand(QStringLiteral("acPrintPurchaseOrder"), tr("Print Purchase Order..."), [this] {
        TObjectRef<TPersistentObject> order = SingleSelectedPurchaseOrder();
        if (order && kvOpenListServices().Print)
            kvOpenListServices().Print(QStringLiteral("PurchaseOrder"), order.Get());
    });
}

TkvIntfPtr<IkvOpenList> TPurchaseOrderOpenListFrame::CreateOpenList()
{
    return TkvIntfPtr<IkvOpenList>(new TkvPurchaseOrderOpenList);
}

bool TPurchaseOrderOpenListFrame::HandlesClass(const QString& aClassName) const
{
    return aClassName == QLatin1String("TQLboPurchaseOrder");
}

void TPurchaseOrderOpenListFrame::SetUpColumns()
{
    fView->Captions = {{QStringLiteral("Class"), QString()}};
    SetColumnHidden(QStringLiteral("Description"), true);
    QHeaderView* header = FinDocView->horizontalHeader();
    const QStringList order = {"Class", "Vendor", "Number", "Date", "Status", "Archived"};
    for (int i = 0; i < order.size(); ++i) {
        const int logical = ColumnOf(order.at(i));
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), i);
    }
    FinDocView->setColumnWidth(ColumnOf(QStringLiteral("Class")), 28);
    FinDocView->sortByColumn(ColumnOf(QStringLiteral("Vendor")), Qt::AscendingOrder);
}

TObjectRef<TPersistentObject> TPurchaseOrderOpenListFrame::SingleSelectedPurchaseOrder()
{
    TObjectRef<TPersistentObject> document = SingleSelectedDocument(false);
    return dynamic_cast<TQLboPurchaseOrder*>(document.Get()) ? document : TObjectRef<TPersistentObject>();
}

void TPurchaseOrderOpenListFrame::ApplyRestrictions()
{
    TNewOpenListFrame::ApplyRestrictions();
    Command(QStringLiteral("acNewPurchaseOrder"))->setEnabled(!GeneralUser());
}

void TPurchaseOrderOpenListFrame::UpdateActionsForSelection()
{
    TNewOpenListFrame::UpdateActionsForSelection();
    const auto selection = fOpenList->GetSelection();
    const bool one = selection->GetCount() == 1 &&
                     selection->GetItemRefs(0)->GetInstantClassName() == QLatin1String("TQLboPurchaseOrder");
    Command(QStringLiteral("acPrintPurchaseOrder"))->setVisible(one);
}

void TPurchaseOrderOpenListFrame::NewPurchaseOrder()
{
    if (GeneralUser()) {
        DialogService->ShowError(QStringLiteral("You do not have permission to create purchase orders."));
        return;
    }
    if (fNewDocument) {
        fNewDocument(QStringLiteral("TQLboPurchaseOrder"));
        return;
    }
    TObjectRef<TQLboPurchaseOrder> order = TQLboPurchaseOrder::Create(LoggedInUser());
    if (order && EditFormFactory)
        EditFormFactory->EditItem(order.Get(), true);
}
