// The report windows of the gallery: the estimate and invoice options
// dialogs on a sample document, the rich-text frame, and the first page of
// each printout rendered as the paper would show it.
#include "GalleryWindows.h"

#include "NewObject.h"
#include "dmFinDoc.h"
#include "dmHardNumbers.h"
#include "dmPurchaseOrder.h"
#include "dmWorkOrder.h"
#include "frmDocumentReports.h"
#include "frmFinDoc.h"
#include "kvReportEngine.h"
#include "kvWordProcessingFrame.h"
#include "kvuiShowProofImageForm.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboFinDocCustomMessage.h"
#include "qlboHardNumbers.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboProofImage.h"
#include "qlboPurchaseOrder.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboSalesTax.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString Tx(const char* aText)
{
    return QCoreApplication::translate("Gallery", aText);
}

struct TSampleDocuments
{
    TObjectRef<TQLboSalesTax> Tax = NewObject<TQLboSalesTax>("TQLboSalesTax");
    TObjectRef<TQLboCustomer> Customer = NewObject<TQLboCustomer>("TQLboCustomer");
    TObjectRef<TQLboEstimate> Estimate = NewObject<TQLboEstimate>("TQLboEstimate");
    TObjectRef<TQLboJob> Job = NewObject<TQLboJob>("TQLboJob");
    std::vector<TObjectRef<TQLboLineItem>> Lines;

    TSampleDocuments()
    {
        Tax->SetId(QStringLiteral("GALLERY-TAX"));
        Tax->SetUniqueListName(Tx("State Sales Tax"));
        Tax->SetPercentage(6.25);
        Customer->SetCompanyName(Tx("O'Brien & Sons Hardware"));
        Customer->SetEmail(QStringLiteral("pat@obrien.example"));
        Customer->SetPhone1(QStringLiteral("(217) 555-0199"));
        const struct { const char* Description; const char* Copy; double Each; double Quantity; bool Taxed; } lines[] = {
            {"Coroplast yard sign, 18 x 24, two sides", "\"Grand Opening\" in red on white", 12.5, 40, true},
            {"Vinyl banner 3 x 10 ft with grommets", "", 189, 2, true},
            {"Window lettering, cut vinyl", "Store hours, white", 12.345, 6, false},
            {"Design time", "", 65, 1.5, false},
        };
        for (TQLboFinDoc* doc : {static_cast<TQLboFinDoc*>(Estimate.Get()), static_cast<TQLboFinDoc*>(Job.Get())}) {
            doc->SetTaxExempt(false);
            doc->SetCustomer(Customer.Get());
            doc->SetSalesperson(nullptr);
            doc->SetNumber(QStringLiteral("1042"));
            doc->SetCustomerPO(QStringLiteral("A-7"));
            doc->SetDescription(Tx("Signs and banners for the grand opening on Main Street"));
            doc->SetAddressField(QStringLiteral("BAddress1"), Tx("O'Brien & Sons Hardware"));
            doc->SetAddressField(QStringLiteral("BAddress2"), Tx("4 Elm Road"));
            doc->SetAddressField(QStringLiteral("BCity"), QStringLiteral("Dayton"));
            doc->SetAddressField(QStringLiteral("BState"), QStringLiteral("OH"));
            doc->SetAddressField(QStringLiteral("BZip"), QStringLiteral("45402"));
            for (const auto& l : lines) {
                auto line = NewObject<TQLboLineItem>("TQLboLineItem");
                line->SetQuantityDiscount(nullptr);
                line->SetSalesTax(l.Taxed ? Tax.Get() : nullptr);
                line->SetNonDiscountedEachPrice(l.Each);
                line->SetEach(l.Each);
                line->SetQuantity(l.Quantity);
                line->SetDescription(Tx(l.Description));
                line->SetCopyAndColors(Tx(l.Copy));
                doc->LineItem()->AddLineItem(line.Get());
                Lines.push_back(line);
            }
            auto message = NewObject<TQLboFinDocCustomMessage>("TQLboFinDocCustomMessage");
            message->SetTitle(Tx("Permits"));
            message->SetMessage(Tx("City sign permits are not included and are billed at cost."));
            doc->AddCustomMessage(message.Get());
            doc->RecalculateAll();
        }
        Job->SetDueDate(QDateTime(QDate(2026, 12, 24), QTime()));
    }
};

// The first page of a laid-out report, as paper at 100 dots an inch.
QImage FirstPage(const TkvReportLayout& aLayout)
{
    const double scale = 100 / 25.4;
    QImage image(qRound(aLayout.PageSizeMM().width() * scale), qRound(aLayout.PageSizeMM().height() * scale),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    kvPaintReportPage(painter, aLayout, 0);
    return image;
}

// A made-up proof: a yard sign drawn at that size.
TObjectRef<TQLboProofImage> SampleProof(const QString& aFileName, const QString& aText, QSize aSize)
{
    QImage picture(aSize, QImage::Format_RGB32);
    picture.fill(QColor(250, 250, 245));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(180, 20, 30), 6));
    painter.drawRect(picture.rect().adjusted(8, 8, -8, -8));
    QFont font = painter.font();
    font.setPixelSize(aSize.height() / 6);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, aText);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    auto proof = NewObject<TQLboProofImage>("TQLboProofImage");
    proof->SetFileName(aFileName);
    proof->SetImage(png);
    proof->SetPrint(true);
    return proof;
}

} // namespace

void TGalleryWindows::SavePage(const QString& aName, const QImage& aPage)
{
    const QString file =
        fFolder.filePath(QStringLiteral("%1-%2.png").arg(fWritten.size() + 1, 2, 10, QLatin1Char('0')).arg(aName));
    aPage.save(file);
    fWritten << file;
}

void TGalleryWindows::ReportWindows()
{
    TObjectRef<TQLboSystemSettings> previous(SystemSettings);
    auto settings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
    TQLboShopInfo* shop = settings->ShopInfo();
    shop->SetCompanyName(Tx("Bright Signs Inc."));
    shop->SetContactName(Tx("Sam Rivera"));
    shop->SetBAddress1(Tx("12 Main Street"));
    shop->SetBCity(QStringLiteral("Springfield"));
    shop->SetBState(QStringLiteral("IL"));
    shop->SetBZip(QStringLiteral("62701"));
    shop->SetEmail(QStringLiteral("sales@brightsigns.example"));
    shop->SetPhone1(QStringLiteral("(217) 555-0100"));
    settings->SetDefaultEstimateTitle(Tx("Estimate"));
    settings->SetDefaultJobTitle(Tx("Invoice"));
    settings->SetEstimateSignatureLine(Tx("Sign below to accept this estimate and its terms."));
    SetSystemSettings(settings.Get());

    TSampleDocuments docs;
    {
        TEstimateReportForm estimate;
        estimate.SetQLboObject(docs.Estimate.Get());
        Save(QStringLiteral("report-print-estimate"), &estimate);
        estimate.show();
        estimate.PageControl->setCurrentIndex(1);
        Save(QStringLiteral("report-print-estimate-items"), &estimate);
        estimate.show();
        estimate.PageControl->setCurrentIndex(3);
        estimate.CoverLetterFrame->SetText(
            Tx("<p>Dear Pat,</p><p>Thank you for the chance to quote the signs for your <b>grand opening</b>.</p>"));
        Save(QStringLiteral("report-print-estimate-cover-page"), &estimate);
        const TObjectRef<TQLboProofImage> proofs[] = {
            SampleProof(Tx("yard-sign-front.png"), Tx("GRAND OPENING"), QSize(480, 320)),
            SampleProof(Tx("window-hours.png"), Tx("Open 9 - 6"), QSize(320, 240)),
        };
        for (const auto& proof : proofs)
            docs.Estimate->AddProofImage(proof.Get());
        qobject_cast<TkvCheckRowsModel*>(estimate.ProofImagesGrid->model())->Reload();
        estimate.show();
        estimate.PageControl->setCurrentIndex(4);
        estimate.ProofImagesGrid->resizeColumnToContents(0);
        estimate.ProofImagesGrid->selectRow(0);
        Save(QStringLiteral("report-print-estimate-proof-images"), &estimate);
        estimate.close();
        TShowProofImageForm preview;
        preview.SetProofImage(proofs[0].Get());
        Save(QStringLiteral("report-image-preview"), &preview);
    }
    {
        TInvoiceReportForm invoice;
        invoice.SetQLboObject(docs.Job.Get());
        Save(QStringLiteral("report-print-invoice"), &invoice);
        invoice.close();
    }
    {
        TPackingSlipReportForm slip;
        slip.SetQLboObject(docs.Job.Get());
        Save(QStringLiteral("report-print-packing-slip"), &slip);
        slip.close();
        TWorkOrderReportForm workOrder;
        workOrder.SetQLboObject(docs.Job.Get());
        Save(QStringLiteral("report-work-order"), &workOrder);
        TJobManifestReportForm manifest;
        manifest.SetQLboObject(docs.Job.Get());
        Save(QStringLiteral("report-job-manifest"), &manifest);
        TPurchaseOrderReportForm order;
        Save(QStringLiteral("report-purchase-order"), &order);
    }
    {
        QWidget window;
        window.setWindowTitle(Tx("Rich-text frame"));
        window.resize(560, 280);
        auto* frame = new TWordProcessingFrame(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(frame);
        frame->SetText(Tx("<p><b>Thank you</b> for choosing Bright Signs.</p><ul><li>Free installation</li>"
                          "<li>Two-year warranty</li></ul>"));
        frame->Initialize();
        Save(QStringLiteral("mockup-rich-text-frame"), &window);
    }

    {
        TFinDocReportDM dm(TFinDocReportDM::Estimate);
        dm.Initialize(docs.Estimate.Get());
        dm.SalesTaxName = [&](const QString&) { return docs.Tax->UniqueListName(); };
        TQLEstimateReportSettings s;
        s.Title = Tx("Estimate");
        s.ShopEmail = kvFinDocShopEmail(docs.Estimate.Get());
        SavePage(QStringLiteral("printout-estimate"), FirstPage(dm.LayoutReport(&s)));
    }
    {
        TFinDocReportDM dm(TFinDocReportDM::Invoice);
        dm.Initialize(docs.Job.Get());
        dm.SalesTaxName = [&](const QString&) { return docs.Tax->UniqueListName(); };
        TQLInvoiceReportSettings s;
        s.Title = Tx("Invoice");
        s.ShopEmail = kvFinDocShopEmail(docs.Job.Get());
        SavePage(QStringLiteral("printout-invoice"), FirstPage(dm.LayoutReport(&s)));
    }
    {
        TFinDocReportDM dm(TFinDocReportDM::PackingSlip);
        dm.Initialize(docs.Job.Get());
        TQLPackingSlipReportSettings s;
        s.Title = Tx("Packing Slip");
        SavePage(QStringLiteral("printout-packing-slip"), FirstPage(dm.LayoutReport(&s)));
    }
    {
        TWorkOrderReportDM dm;
        dm.Initialize(docs.Job.Get());
        dm.RatePerMinute = [](const QString&) { return Currency::Parse(QStringLiteral("0.75")); };
        TQLWorkOrderReportSettings s;
        s.ReportTitle = kvWorkOrderTitle(docs.Job.Get());
        SavePage(QStringLiteral("printout-work-order"), FirstPage(dm.LayoutReport(&s)));
    }
    {
        auto order = NewObject<TQLboPurchaseOrder>("TQLboPurchaseOrder");
        order->SetNumber(QStringLiteral("5001"));
        order->SetVendorAddress(Tx("Vinyl Depot\n9 Mill Lane\nAkron, OH 44308"));
        order->SetShippingAddress(Tx("Bright Signs Inc.\n12 Main Street\nSpringfield, IL 62701"));
        order->SetAccountNumber(QStringLiteral("AC-88"));
        order->SetDescription(Tx("Deliver to the back door & call first."));
        auto line = NewObject<TQLboPOLineItem>("TQLboPOLineItem");
        line->SetQuantity(4);
        line->SetPartNumber(QStringLiteral("V-3M-180"));
        line->SetDescription(Tx("Cast vinyl roll, 54 in x 50 yd"));
        line->SetEach(Currency::Parse(QStringLiteral("325.50")));
        line->SetTaxable(true);
        order->AddLineItem(line.Get());
        order->Recalculate();
        TPurchaseOrderReportDM dm;
        dm.Initialize(order.Get());
        TQLPurchaseOrderReportSettings s;
        s.Title = Tx("Purchase Order");
        SavePage(QStringLiteral("printout-purchase-order"), FirstPage(dm.LayoutReport(&s)));
    }
    {
        auto numbers = NewObject<TQLboHardNumbers>("TQLboHardNumbers");
        numbers->SetMaterialCost(Currency::Parse(QStringLiteral("412.37")));
        numbers->SetMaterialMarkup(Currency::Parse(QStringLiteral("206.19")));
        numbers->SetDesignLabor(Currency::Parse(QStringLiteral("97.50")));
        numbers->SetProductionLabor(Currency::Parse(QStringLiteral("180")));
        numbers->SetJobDiscount(Currency::Parse(QStringLiteral("-10.005")));
        numbers->SetQuantityDiscount(Currency::Parse(QStringLiteral("-5")));
        THardNumbersReportDM dm;
        TQLHardNumbersReportSettings s;
        s.ReportTitle = Tx("Hard Numbers Report: Estimate #1042 - O'Brien & Sons Hardware");
        s.HardNumbers = numbers.Get();
        SavePage(QStringLiteral("printout-hard-numbers"), FirstPage(dm.LayoutReport(&s)));
    }
    SetSystemSettings(previous.Get());
}
