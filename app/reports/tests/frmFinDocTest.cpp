// The estimate and invoice dialogs driven as a user would: remembered
// options stored on Preview but not on Cancel, the lines to print, custom
// messages and proof images edited in the document, and the totals that
// count printing lines only while the dialog is open.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "frmFinDoc.h"
#include "kvRegistry.h"
#include "kvuiEllipsisDelegate.h"
#include "kvuiShowProofImageForm.h"
#include "kvuiDialogScript.h"
#include "qlboEstimate.h"
#include "qlboFinDocCustomMessage.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboProofImage.h"
#include "qlboSystemSettings.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TObjectRef<TQLboLineItem> Line(const QString& aDescription, double aEach)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetSalesTax(nullptr);
    line->SetNonDiscountedEachPrice(aEach);
    line->SetEach(aEach);
    line->SetQuantity(1);
    line->SetDescription(aDescription);
    line->Recalculate();
    return line;
}

struct TCapturedPreview
{
    QStringList Texts;
    TkvReportTargets Saved = kvReportTargets();
    TCapturedPreview()
    {
        kvReportTargets().Preview = [this](const TkvReportLayout& aLayout, const QString&) {
            const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("preview.pdf"));
            kvWriteReportPdf(aLayout, file, TkvPdfInfo{});
            Texts << Squeezed(PdfText(file));
        };
        kvReportTargets().Print = [](const TkvReportLayout&) {};
    }
    ~TCapturedPreview() { kvReportTargets() = Saved; }
};

class FinDocDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSettings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
        fSettings->SetDefaultEstimateTitle(QStringLiteral("Estimate"));
        SetSystemSettings(fSettings.Get());
        RegGate->RegCU()->EraseSection(QStringLiteral("FinDocReportSettings"));
        fShown = Line(QStringLiteral("Shown banner"), 100);
        fHidden = Line(QStringLiteral("Second banner"), 40);
        fDoc = NewObject<TQLboEstimate>("TQLboEstimate");
        fDoc->SetNumber(QStringLiteral("77"));
        fDoc->LineItem()->AddLineItem(fShown.Get());
        fDoc->LineItem()->AddLineItem(fHidden.Get());
        fDoc->RecalculateAll();
    }
    void TearDown() override { SetSystemSettings(nullptr); }

    // Opens the estimate dialog, runs aScript in it, and returns the modal
    // result.
    int Run(std::function<void(TEstimateReportForm*)> aScript)
    {
        TEstimateReportForm form;
        QTimer::singleShot(0, [&] {
            aScript(&form);
        });
        return form.GoModal(fDoc.Get());
    }

    TObjectRef<TQLboSystemSettings> fSettings;
    TObjectRef<TQLboLineItem> fShown, fHidden;
    TObjectRef<TQLboEstimate> fDoc;
};

TEST_F(FinDocDialog, OptionsAreStoredOnPreviewButNotOnCancel)
{
    TCapturedPreview preview;
    Run([&](TEstimateReportForm* f) {
        EXPECT_EQ(f->edTitle->text(), QStringLiteral("Estimate"));
        EXPECT_TRUE(f->cbAppendNumberToTitle->isChecked());
        EXPECT_TRUE(f->cbPrintTotals->isChecked());
        f->cbAppendNumberToTitle->setChecked(false);
        f->cbPrintTotals->setChecked(false);
        f->edTitle->setText(QStringLiteral("Quotation"));
        Click(f, "CancelButton");
    });
    EXPECT_EQ(fSettings->DefaultEstimateTitle(), QStringLiteral("Estimate"));
    Run([&](TEstimateReportForm* f) {
        EXPECT_TRUE(f->cbAppendNumberToTitle->isChecked());
        EXPECT_TRUE(f->cbPrintTotals->isChecked());
        f->cbAppendNumberToTitle->setChecked(false);
        f->cbPrintTotals->setChecked(false);
        f->edTitle->setText(QStringLiteral("Quotation"));
        Click(f, "PreviewButton");
        Click(f, "CancelButton");
    });
    ASSERT_EQ(preview.Texts.size(), 1);
    EXPECT_TRUE(preview.Texts[0].contains(QStringLiteral("Quotation")));
    EXPECT_FALSE(preview.Texts[0].contains(QStringLiteral("Quotation #77")));
    EXPECT_FALSE(preview.Texts[0].contains(QStringLiteral("Subtotal")));
    EXPECT_EQ(fSettings->DefaultEstimateTitle(), QStringLiteral("Quotation"));
    Run([&](TEstimateReportForm* f) {
        EXPECT_EQ(f->edTitle->text(), QStringLiteral("Quotation"));
        EXPECT_FALSE(f->cbAppendNumberToTitle->isChecked());
        EXPECT_FALSE(f->cbPrintTotals->isChecked());
        EXPECT_TRUE(f->cbTodaysDate->isChecked());
        Click(f, "CancelButton");
    });
    // The invoice keeps its own remembered values.
    auto job = NewObject<TQLboJob>("TQLboJob");
    TInvoiceReportForm invoice;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(invoice.cbAppendNumberToTitle->isChecked());
        Click(&invoice, "CloseButton");
    });
    invoice.GoModal(job.Get());
}

TEST_F(FinDocDialog, UncheckedLinesLeaveThePrintoutAndItsTotalsWhileOpen)
{
    TCapturedPreview preview;
    Run([&](TEstimateReportForm* f) {
        QAbstractItemModelTester tester(f->LineItemsGrid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QAbstractItemModel* model = f->LineItemsGrid->model();
        ASSERT_EQ(model->rowCount(), 2);
        EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("Second banner"));
        model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        EXPECT_FALSE(fHidden->Print());
        EXPECT_EQ(fDoc->Subtotal(), Currency::FromUnits(100));
        Click(f, "PreviewButton");
        Click(f, "CloseButton");
    });
    ASSERT_EQ(preview.Texts.size(), 1);
    EXPECT_FALSE(preview.Texts[0].contains(QStringLiteral("Second banner")));
    EXPECT_TRUE(preview.Texts[0].contains(QStringLiteral("Subtotal $100.00")));
    // Closed: the document counts every line again.
    EXPECT_EQ(fDoc->Subtotal(), Currency::FromUnits(140));
    EXPECT_FALSE(fDoc->IgnoreNonPrintingLineItemsWhenRecalculating());
}

TEST_F(FinDocDialog, CustomMessagesAreRemovedAfterConfirmation)
{
    for (const char* title : {"First", "Second"}) {
        auto message = NewObject<TQLboFinDocCustomMessage>("TQLboFinDocCustomMessage");
        message->SetTitle(QString::fromLatin1(title));
        message->SetMessage(QStringLiteral("text"));
        fDoc->AddCustomMessage(message.Get());
    }
    Run([&](TEstimateReportForm* f) {
        f->CustomMessagesGrid->selectRow(0);
        TkvDialogScript script;
        script.Expect(QStringLiteral("Remove selected custom message from the list?"), mrCancel);
        Click(f, "RemoveMessageButton");
        EXPECT_EQ(fDoc->CustomMessageCount(), 2);
        script.Expect(QStringLiteral("Remove selected custom message from the list?"), mrOk);
        Click(f, "RemoveMessageButton");
        Click(f, "CancelButton");
    });
    ASSERT_EQ(fDoc->CustomMessageCount(), 1);
    EXPECT_EQ(fDoc->GetCustomMessages(0)->Title(), QStringLiteral("Second"));
}

TEST_F(FinDocDialog, ProofImagesOfTwoMegabytesOrMoreAreRefused)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString folder = QuillaryTest::NewTempFolder();
    auto write = [&](const char* aName, qint64 aSize) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(aName)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
        file.write(QByteArray(aSize - png.size(), '\0'));
        return file.fileName();
    };
    const QString fits = write("fits.png", 2047999);
    const QString tooBig = write("toobig.png", 2048000);
    const QString notAPicture = QDir(folder).filePath(QStringLiteral("notes.jpg"));
    {
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just words");
    }
    Run([&](TEstimateReportForm* f) {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Add Image"), TkvPromptAnswer::Text(tooBig));
        script.Expect(QStringLiteral("Proof images cannot exceed 2mb in size."), mrOk);
        Click(f, "AddImageButton");
        EXPECT_EQ(fDoc->ProofImageCount(), 0);
        script.Expect(QStringLiteral("Add Image"), TkvPromptAnswer::Text(notAPicture));
        script.Expect(QStringLiteral("The file \"notes.jpg\" is not a picture that can be read."), mrOk);
        Click(f, "AddImageButton");
        EXPECT_EQ(fDoc->ProofImageCount(), 0);
        script.Expect(QStringLiteral("Add Image"), TkvPromptAnswer::Text(fits));
        Click(f, "AddImageButton");
        ASSERT_EQ(fDoc->ProofImageCount(), 1);
        EXPECT_TRUE(fDoc->GetProofImages(0)->Print());
        EXPECT_EQ(f->ProofImagesGrid->model()->index(0, 1).data().toString(), QStringLiteral("fits.png"));
        f->ProofImagesGrid->selectRow(0);
        script.Expect(QStringLiteral("Remove proof image fits.png from the list?"), mrOk);
        Click(f, "RemoveImageButton");
        EXPECT_EQ(fDoc->ProofImageCount(), 0);
        Click(f, "CancelButton");
    });
}

// The "..." of a proof image's row opens the "Image Preview" of that row's
// image, by mouse or by the space bar; a click on the file name beside the
// button only selects the row.
TEST_F(FinDocDialog, EllipsisOfAProofImageRowOpensItsPreview)
{
    const struct
    {
        const char* File;
        QSize Size;
    } proofs[] = {{"front.png", {120, 80}}, {"back.png", {60, 90}}};
    for (const auto& p : proofs) {
        QImage picture(p.Size, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        auto proof = NewObject<TQLboProofImage>("TQLboProofImage");
        proof->SetFileName(QString::fromLatin1(p.File));
        proof->SetImage(png);
        fDoc->AddProofImage(proof.Get());
    }
    struct TShown
    {
        QString Title;
        QSize Size;
        bool FitsItsControl = false;
    };
    // What the preview opened by aAction showed; nothing when none opened.
    auto previewOf = [](const std::function<void()>& aAction) {
        TShown shown;
        kvWhenModal([&] {
            auto* preview = qobject_cast<TShowProofImageForm*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            auto* image = preview->findChild<QLabel*>(QStringLiteral("Image"));
            const QSize fitted = preview->Picture().size().scaled(image->size(), Qt::KeepAspectRatio);
            shown = {preview->windowTitle(), preview->Picture().size(), image->pixmap().size() == fitted};
            QTest::keyClick(preview, Qt::Key_Escape);
        });
        aAction();
        kvProcessEvents();
        return shown;
    };
    Run([&](TEstimateReportForm* f) {
        QTableView* grid = f->ProofImagesGrid;
        f->PageControl->setCurrentWidget(grid->parentWidget());
        kvProcessEvents();
        auto cell = [&](int aRow) { return grid->visualRect(grid->model()->index(aRow, 1)); };
        auto clickAt = [&](QPoint aAt) {
            return [grid, aAt] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, aAt); };
        };
        const struct
        {
            const char* How;
            std::function<void()> Action;
            int Row;
        } cases[] = {
            {"button of the second row", clickAt(TkvEllipsisDelegate::ButtonRect(cell(1)).center()), 1},
            {"button of the first row", clickAt(TkvEllipsisDelegate::ButtonRect(cell(0)).center()), 0},
            {"space bar on the second row",
             [&] {
                 grid->setCurrentIndex(grid->model()->index(1, 1));
                 QTest::keyClick(grid, Qt::Key_Space);
             },
             1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.How);
            const TShown shown = previewOf(c.Action);
            EXPECT_EQ(shown.Title, QStringLiteral("Image Preview - ") + QString::fromLatin1(proofs[c.Row].File));
            EXPECT_EQ(shown.Size, proofs[c.Row].Size);
            EXPECT_TRUE(shown.FitsItsControl);
            EXPECT_EQ(QApplication::activeModalWidget(), f);
        }
        const TShown none = previewOf(clickAt(cell(0).topLeft() + QPoint(4, 4)));
        EXPECT_TRUE(none.Title.isEmpty());
        EXPECT_EQ(grid->selectionModel()->selectedRows().value(0).row(), 0);
        Click(f, "CancelButton");
    });
}

} // namespace
