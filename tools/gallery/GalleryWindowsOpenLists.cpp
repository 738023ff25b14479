// The lists of documents: "Estimates And Jobs" and "Purchase Orders" over a
// few documents of the sample database, the follow-up list's rows, and
// "Find Transactions" after a search.
#include "GalleryWindows.h"

#include "GallerySample.h"

#include "Broker.h"
#include "NewObject.h"
#include "PersistentModel.h"
#include "kvuiFinDocOpenListFrame.h"
#include "kvuiNewFinDocOpenListForm.h"
#include "kvuiPurchaseOrderOpenListForm.h"
#include "kvuiPurchaseOrderOpenListFrame.h"
#include "loDM_SearchController.h"
#include "loSearchControllerIntf.h"
#include "louiSearchForm.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboJobStatusFlag.h"
#include "qlboPurchaseOrder.h"
#include "qlboServices.h"
#include "qlboVendor.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QLineEdit>
#include <QTableView>

#include <memory>

namespace {

TObjectRef<TQLboCustomer> Customer(const char* aName)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetCompanyName(QString::fromLatin1(aName));
    customer->StoreMe();
    return customer;
}

} // namespace

void TGalleryWindows::OpenListWindows()
{
    auto flag = NewObject<TQLboJobStatusFlag>("TQLboJobStatusFlag");
    flag->SetUniqueListName(QStringLiteral("Proof Sent"));
    flag->StoreMe();
    auto harbor = Customer("Harbor Light Marina");
    auto maple = Customer("Maple Street Books");
    auto summit = Customer("Summit Valley Dental");
    const struct
    {
        const char* Class;
        TQLboCustomer* Customer;
        const char* Description;
        int DaysAgo;
        double Total;
    } documents[] = {
        {"TQLboEstimate", harbor.Get(), "Dock signs, 12 aluminium panels", 3, 1840.00},
        {"TQLboJob", harbor.Get(), "Vinyl lettering for the fuel barge", 9, 425.50},
        {"TQLboEstimate", maple.Get(), "Window graphics for the spring sale", 1, 260.00},
        {"TQLboJob", summit.Get(), "Lighted box sign, two sided", 21, 5120.75},
        {"TQLboEstimate", summit.Get(), "Door and suite plaques (ADA)", 30, 0},
    };
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto& d : documents) {
        auto doc = NewObject<TQLboFinDoc>(d.Class);
        doc->SetCustomer(d.Customer);
        doc->SetDescription(QString::fromLatin1(d.Description));
        doc->SetDate(now.addDays(-d.DaysAgo));
        doc->SetCustomerPO(d.DaysAgo > 5 ? QStringLiteral("PO-%1").arg(4400 + d.DaysAgo) : QString());
        if (auto* job = dynamic_cast<TQLboJob*>(doc.Get()))
            job->SetDueDate(now.addDays(14 - d.DaysAgo));
        doc->SetStatus(flag.Get());
        doc->StoreMe();
        // The totals of documents without lines, as if they had some.
        TBroker* broker = qlBroker();
        broker->Execute(QStringLiteral("UPDATE %1 SET Total = ? WHERE Id = ?")
                            .arg(broker->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboFinDoc")))),
                        {broker->BindCurrency(Currency::FromDouble(d.Total).Raw()), doc->Id()});
    }
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    vendor->SetCompanyName(QStringLiteral("Allied Sign Supply"));
    vendor->StoreMe();
    for (const char* what : {"Aluminium composite sheets, 4x8", "Cast vinyl, 30 in rolls"}) {
        TObjectRef<TQLboPurchaseOrder> order = TQLboPurchaseOrder::Create(nullptr);
        order->SetVendor(vendor.Get());
        order->SetDescription(QString::fromLatin1(what));
        order->SetDate(now.addDays(-2));
        order->StoreMe();
    }

    {
        auto form = std::unique_ptr<TNewFinDocOpenListForm>(kvNewForm<TNewFinDocOpenListForm>());
        form->resize(900, 420);
        form->FinDocOpenListFrame1->SelectTopRow();
        Save(QStringLiteral("EstimatesAndJobs"), form.get());
        // The menu of columns a right click on a column header opens, drawn
        // over the window.
        form->show();
        QCoreApplication::processEvents();
        QHeaderView* header = form->FinDocOpenListFrame1->Grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(header->logicalIndex(2)) + 12, header->height() / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(header->viewport(), &click);
        auto* menu = header->findChild<QMenu*>(QStringLiteral("GridColumnsMenu"));
        if (menu && menu->isVisible()) {
            QCoreApplication::processEvents();
            QImage picture = form->grab().toImage();
            {
                QPainter painter(&picture);
                painter.drawPixmap(header->viewport()->mapTo(form.get(), at), menu->grab());
            }
            menu->hide();
            SavePage(QStringLiteral("EstimatesAndJobs-column-menu"), picture);
        } else {
            fProblems << QStringLiteral("EstimatesAndJobs-column-menu: no menu opened on the column header");
        }
        form->hide();
    }
    {
        auto form = std::unique_ptr<TPurchaseOrderOpenListForm>(kvNewForm<TPurchaseOrderOpenListForm>());
        form->resize(700, 360);
        Save(QStringLiteral("PurchaseOrders"), form.get());
    }
    {
        // The program's shell makes the search controller at start; the
        // gallery does not start the shell.
        std::unique_ptr<TDM_SearchController> controller;
        if (!DM_SearchController) {
            controller = std::make_unique<TDM_SearchController>();
            DM_SearchController = controller.get();
        }
        const auto forget = qScopeGuard([&controller] {
            if (controller)
                DM_SearchController = nullptr;
        });
        auto form = std::unique_ptr<TSearchForm>(kvNewForm<TSearchForm>());
        form->resize(820, 600);
        form->show();
        form->edNameContains->setText(QStringLiteral("harbor"));
        form->cbAmount->setCurrentIndex(soGreaterThan);
        form->FindNow();
        Save(QStringLiteral("FindTransactions"), form.get());
    }
}
