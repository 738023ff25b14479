// The purchase-order dialog remembers its title and options only when it
// previews, prints or mails; the work-order dialog opens with every option
// checked and titles the run with job, due date and PO.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "dmPurchaseOrder.h"
#include "dmWorkOrder.h"
#include "frmDocumentReports.h"
#include "kvRegistry.h"
#include "qlboJob.h"
#include "qlboPurchaseOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct TCapture
{
    QStringList Texts;
    TkvReportTargets Saved = kvReportTargets();
    TCapture()
    {
        kvReportTargets().Preview = [this](const TkvReportLayout& aLayout, const QString&) {
            const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("p.pdf"));
            kvWriteReportPdf(aLayout, file, TkvPdfInfo{});
            Texts << Squeezed(PdfText(file));
        };
    }
    ~TCapture() { kvReportTargets() = Saved; }
};

TEST(PurchaseOrderDialog, CloseKeepsNothingAndPreviewRemembers)
{
    TScopedMemorySettings settings;
    RegGate->RegCU()->EraseSection(QStringLiteral("PurchaseOrderReportSettings"));
    TCapture capture;
    auto order = NewObject<TQLboPurchaseOrder>("TQLboPurchaseOrder");
    order->SetNumber(QStringLiteral("5001"));
    order->SetDescription(QStringLiteral("Call before delivery"));
    auto run = [&](std::function<void(TPurchaseOrderReportForm*)> aScript) {
        TPurchaseOrderReportForm form;
        QTimer::singleShot(0, [&] { aScript(&form); });
        form.GoModal(order.Get());
    };
    run([&](TPurchaseOrderReportForm* f) {
        EXPECT_EQ(f->edTitle->text(), QStringLiteral("Purchase Order"));
        EXPECT_EQ(f->cbHeaderFooter->currentText(), QStringLiteral("Header"));
        f->edTitle->setText(QStringLiteral("Order"));
        f->cbHeaderFooter->setCurrentIndex(1);
        Click(f, "CloseButton");
    });
    run([&](TPurchaseOrderReportForm* f) {
        EXPECT_EQ(f->edTitle->text(), QStringLiteral("Purchase Order"));
        EXPECT_EQ(f->cbHeaderFooter->currentIndex(), 0);
        f->edTitle->setText(QStringLiteral("Order"));
        f->cbHeaderFooter->setCurrentIndex(1);
        Click(f, "PreviewButton");
        Click(f, "CloseButton");
    });
    ASSERT_EQ(capture.Texts.size(), 1);
    EXPECT_TRUE(capture.Texts[0].contains(QStringLiteral("Order #5001")));
    EXPECT_GT(capture.Texts[0].indexOf(QStringLiteral("Call before delivery")), capture.Texts[0].indexOf(QStringLiteral("Subtotal")));
    EXPECT_EQ(settings->Values().value(QStringLiteral("Purchase Order Title")), QStringLiteral("Order"));
    run([&](TPurchaseOrderReportForm* f) {
        EXPECT_EQ(f->edTitle->text(), QStringLiteral("Order"));
        EXPECT_EQ(f->cbHeaderFooter->currentText(), QStringLiteral("Footer"));
        Click(f, "CancelButton");
    });
}

TEST(WorkOrderDialog, EveryOptionStartsCheckedAndTheTitleNamesTheJob)
{
    TCapture capture;
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetNumber(QStringLiteral("1001"));
    job->SetDueDate(QDateTime(QDate(2026, 12, 24), QTime()));
    job->SetCustomerPO(QStringLiteral("55"));
    TWorkOrderReportForm form;
    QTimer::singleShot(0, [&] {
        for (QCheckBox* box : {form.cbTimes, form.cbPostProductionNotes, form.cbProofImages, form.cbProofOverlay})
            EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
        form.cbPostProductionNotes->setChecked(false);
        Click(&form, "PreviewButton");
        Click(&form, "CancelButton");
    });
    form.GoModal(job.Get());
    ASSERT_EQ(capture.Texts.size(), 1);
    EXPECT_TRUE(capture.Texts[0].contains(QStringLiteral("Work Order: Job #1001 - Due 12/24/2026 - Customer PO #55")));
    EXPECT_FALSE(capture.Texts[0].contains(QStringLiteral("Job Completed By:")));
}

} // namespace
