/*
 * Lays out a purchase order as a printed report and supplies its title, PDF information and mail
 * message. PrepareReportData refuses to go on without an order and settings, then copies the
 * settings into the report variables. TitleLine and BuildReport read their choices from those
 * variables, so preparation has to come first. The order arrives through Initialize and is held as
 * a plain pointer, which must stay valid for as long as the report is built or mailed. BuildReport
 * adds its bands in printing order and sizes several of them from the text measured in them.
 */
#include "dmPurchaseOrder.h"

#include "dmFinDoc.h"
#include "kvUtils.h"
#include "qlboDiscount.h"
#include "qlboPurchaseOrder.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"
#include "qlboVendor.h"

namespace {

// Height of one text row, and also the step from a caption to the text under it, so a change here
// moves the rows of each block together.
constexpr double kOrderRow = 5.5;

} // namespace

// Gives null when the settings are unset or of another class. PrepareReportData turns that into an
// error, while MailMessage falls back to an empty title.
TQLPurchaseOrderReportSettings* TPurchaseOrderReportDM::Settings() const
{
    return dynamic_cast<TQLPurchaseOrderReportSettings*>(ReportSettings());
}

void TPurchaseOrderReportDM::PrepareReportData()
{
    TBaseReportDM::PrepareReportData();
    // This test has to stand before ApplySettingsToReport, which uses the settings without
    // checking them.
    if (!fOrder || !Settings())
        throw EkvReportError(QStringLiteral("There is no purchase order to print."));
    ApplySettingsToReport();
}

void TPurchaseOrderReportDM::ApplySettingsToReport()
{
    TkvReportVariables& v = Variables();
    kvSetLogoVariables(v);
    // TitleLine and BuildReport look these values up by the same string keys, so a key renamed
    // here must be renamed there too.
    v.Set(QStringLiteral("Title"), Settings()->Title);
    v.Set(QStringLiteral("AppendNumberToTitle"), Settings()->AppendNumberToTitle);
    v.Set(QStringLiteral("PrintNotesInFooter"), Settings()->PrintNotesInFooter);
    v.Set(QStringLiteral("PrintUsingTodaysDate"), Settings()->PrintUsingTodaysDate);
}

// Reads the title from the variables, not from the settings, so it gives the right text only after
// ApplySettingsToReport has run. The order must be set.
QString TPurchaseOrderReportDM::TitleLine() const
{
    return kvFinDocTitleLine(Variables().Text(QStringLiteral("Title")),
                             Variables().Bool(QStringLiteral("AppendNumberToTitle")), fOrder->Number(), QString());
}

TkvPdfInfo TPurchaseOrderReportDM::PdfInfo() const
{
    TkvPdfInfo info;
    info.Title = TitleLine();
    return info;
}

// The number goes into the file name and the subject whatever AppendNumberToTitle says: the title
// "Purchase Order" and number 1042 give "Purchase Order 1042.pdf" and "Purchase Order #1042". The
// order must be set, but a vendor is optional, and without one no recipient is filled in.
TkvReportMail TPurchaseOrderReportDM::MailMessage() const
{
    TkvReportMail mail;
    const QString title = Settings() ? Settings()->Title : QString();
    mail.FileName = title + QLatin1Char(' ') + fOrder->Number() + QStringLiteral(".pdf");
    mail.Subject = title + QStringLiteral(" #") + fOrder->Number();
    if (fOrder->Vendor())
        mail.To = fOrder->Vendor()->Email();
    return mail;
}

// Adds the notes as an ordinary body band, so they print wherever BuildReport calls this. The
// caption prints even when the description is empty.
void TPurchaseOrderReportDM::AddNotes(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    TkvBand notes(TkvBandKind::MasterData);
    notes.AddText(QRectF(0, 1, width, kOrderRow), QStringLiteral("Notes & Special Instructions:"), kvReportFont(10, true));
    notes.AddText(QRectF(0, 1 + kOrderRow, width, kOrderRow), fOrder->Description(), kvReportFont(10));
    // The rule is placed only after both texts are in the band, because its position comes from
    // their measured height. Long notes push it down instead of running through it.
    const double bottom = notes.MeasuredHeight() + 1;
    notes.AddLine(0, bottom, width, 0.3);
    notes.Height = bottom + 2;
    aReport.AddBand(std::move(notes));
}

TkvReport TPurchaseOrderReportDM::BuildReport()
{
    TkvReport report;
    const double width = report.BodyWidth();
    const double half = width / 2;
    const TkvReportVariables& v = Variables();
    // The date is the day of printing or the order's own, as the option says, so a reprint with
    // today's date differs from the first copy.
    kvAddDocumentPageHeader(report, v, TitleLine(),
                            v.Bool(QStringLiteral("PrintUsingTodaysDate")) ? QDate::currentDate() : fOrder->Date().date());
    TkvBand footer(TkvBandKind::PageFooter, 8);
    footer.AddText(QRectF(0, 2, width, 5), QStringLiteral("Page [Page#] / [TotalPages#]"), kvReportFont(9),
                   Qt::AlignHCenter | Qt::AlignTop);
    report.SetPageFooter(std::move(footer));

    TkvBand addresses(TkvBandKind::MasterData);
    addresses.AddText(QRectF(0, 0, half - 4, kOrderRow), QStringLiteral("Vendor:"), kvReportFont(10, true));
    addresses.AddText(QRectF(0, kOrderRow, half - 4, kOrderRow), fOrder->VendorAddress(), kvReportFont(10));
    addresses.AddText(QRectF(half, 0, half, kOrderRow), QStringLiteral("Ship To:"), kvReportFont(10, true));
    addresses.AddText(QRectF(half, kOrderRow, half, kOrderRow), fOrder->ShippingAddress(), kvReportFont(10));
    // Measured after both address blocks are added, so the account number stands clear of the
    // longer one.
    double y = addresses.MeasuredHeight() + 1;
    addresses.AddText(QRectF(0, y, width, kOrderRow), QStringLiteral("Account Number: ") + fOrder->AccountNumber(), kvReportFont(10),
                      Qt::AlignRight | Qt::AlignTop);
    addresses.Height = y + kOrderRow + 2;
    report.AddBand(std::move(addresses));

    TkvBand contacts(TkvBandKind::MasterData);
    TQLboVendor* vendor = fOrder->Vendor();
    // The vendor and the shop's details can each be missing. Their values are then blank, but the
    // labels still print and the rows keep their places.
    TQLboShopInfo* shop = SystemSettings ? SystemSettings->ShopInfo() : nullptr;
    const QString labels[] = {QStringLiteral("Phone:"), QStringLiteral("Email:"), QStringLiteral("Fax:"),
                              QStringLiteral("Website:")};
    const QString theirs[] = {vendor ? vendor->Phone1() : QString(), vendor ? vendor->Email() : QString(),
                              vendor ? vendor->Fax() : QString(), vendor ? vendor->Website() : QString()};
    const QString ours[] = {shop ? shop->Phone1() : QString(), shop ? shop->Email() : QString(),
                            shop ? shop->Fax() : QString(), shop ? shop->Website() : QString()};
    // The three arrays run in parallel, so a new contact row needs an entry in each, plus a change
    // to this bound and to the band's height below. The vendor's values end 4 short of the middle,
    // which keeps them off the shop's labels.
    for (int i = 0; i < 4; ++i) {
        contacts.AddText(QRectF(0, i * kOrderRow, 22, kOrderRow), labels[i], kvReportFont(9, true));
        contacts.AddText(QRectF(22, i * kOrderRow, half - 26, kOrderRow), theirs[i], kvReportFont(9));
        contacts.AddText(QRectF(half, i * kOrderRow, 22, kOrderRow), labels[i], kvReportFont(9, true));
        contacts.AddText(QRectF(half + 22, i * kOrderRow, half - 22, kOrderRow), ours[i], kvReportFont(9));
    }
    contacts.Height = 4 * kOrderRow + 3;
    report.AddBand(std::move(contacts));

    // The notes print once: here, above the lines, or after the totals when the option is set.
    if (!v.Bool(QStringLiteral("PrintNotesInFooter")))
        AddNotes(report);

    // Quantity | Part Number | Description | Each | Total | Taxable
    const double qtyW = 18, partW = 28, eachW = 34, totalW = 38, taxW = 16;
    const double descX = qtyW + partW + 2;
    // The description takes what the fixed columns leave; the 4 is the two gaps of 2 around the
    // prices. With a width of 190 it gets 50, the prices start at 100 and 134, and the taxable
    // column runs from 174 to 190, exactly the right edge.
    const double descW = width - descX - eachW - totalW - taxW - 4;
    const double eachX = descX + descW + 2, totalX = eachX + eachW, taxX = totalX + totalW + 2;
    TkvBand heading(TkvBandKind::ColumnHeader, 8);
    heading.AddText(QRectF(0, 1, qtyW, kOrderRow), QStringLiteral("Quantity"), kvReportFont(10, true));
    heading.AddText(QRectF(qtyW, 1, partW, kOrderRow), QStringLiteral("Part Number"), kvReportFont(10, true));
    heading.AddText(QRectF(descX, 1, descW, kOrderRow), QStringLiteral("Description"), kvReportFont(10, true));
    heading.AddText(QRectF(eachX, 1, eachW - kvCaptionGap, kOrderRow), QStringLiteral("Each"), kvReportFont(10, true),
                    Qt::AlignRight | Qt::AlignTop);
    heading.AddText(QRectF(totalX, 1, totalW, kOrderRow), QStringLiteral("Total"), kvReportFont(10, true), Qt::AlignRight | Qt::AlignTop);
    heading.AddText(QRectF(taxX, 1, taxW, kOrderRow), QStringLiteral("Taxable"), kvReportFont(10, true), Qt::AlignHCenter | Qt::AlignTop);
    heading.AddLine(0, 7.5, width, 0.4);
    heading.KeepWithNext = true;
    report.AddBand(std::move(heading));
    // Each line gets a band of its own, so a long description makes only its own row taller.
    for (int i = 0; i < fOrder->LineItemCount(); ++i) {
        TQLboPOLineItem* line = fOrder->GetLineItems(i);
        TkvBand row(TkvBandKind::MasterData);
        row.AddValue(QRectF(0, 1, qtyW, kOrderRow), TkvTextKind::Number, QString::number(line->Quantity()),
                     kvReportFont(10));
        row.AddText(QRectF(qtyW, 1, partW, kOrderRow), line->PartNumber(), kvReportFont(10));
        row.AddText(QRectF(descX, 1, descW, kOrderRow), line->Description(), kvReportFont(10));
        // The each price keeps clear of the total beside it.
        row.AddAmount(QRectF(eachX, 1, eachW - kvCaptionGap, kOrderRow), line->Each(), kvReportFont(10));
        row.AddAmount(QRectF(totalX, 1, totalW, kOrderRow), line->Total(), kvReportFont(10));
        const double box = 3.2;
        // The box is centred in its column: (16 - 3.2) / 2 puts it 6.4 in from the left. It is
        // drawn for each line, and the X is added only for taxable ones.
        row.AddBox(QRectF(taxX + (taxW - box) / 2, 2, box, box), 0.2);
        if (line->Taxable())
            row.AddText(QRectF(taxX, 1, taxW, kOrderRow), QStringLiteral("X"), kvReportFont(8, true), Qt::AlignHCenter | Qt::AlignTop);
        // Taken after the row's texts are added, so the thin rule falls below the tallest of them.
        const double bottom = row.MeasuredHeight();
        row.AddLine(0, bottom + 1, width, 0.1);
        row.Height = bottom + 1.5;
        report.AddBand(std::move(row));
    }

    QList<QPair<QString, QString>> totals;
    totals.append({QStringLiteral("Subtotal"), kvCurrencyString(fOrder->Subtotal())});
    // Raw amounts count ten-thousandths, so 100 is 0.01. The tests are strict: a discount or tax
    // of exactly one cent gets no row, and neither does a negative one.
    const Currency cent = Currency::FromRaw(100);
    if (fOrder->DiscountAmount() > cent)
        totals.append({fOrder->Discount() ? fOrder->Discount()->UniqueListName() : QStringLiteral("Discount"),
                       QStringLiteral("- ") + kvCurrencyString(fOrder->DiscountAmount())});
    if (fOrder->SalesTaxAmount() > cent)
        totals.append({QStringLiteral("Sales Tax"), kvCurrencyString(fOrder->SalesTaxAmount())});
    totals.append({QStringLiteral("Total"), kvCurrencyString(fOrder->Total())});
    TkvBand sums(TkvBandKind::Summary);
    // The sums stand under the lines' totals.
    sums.Height = kvAddTotalsColumn(sums, {totalX - 82, totalX, totalW, kOrderRow, false}, 2, totals) + 2;
    report.AddBand(std::move(sums));

    // Despite the option's name, the notes go into the body after the totals, not into the page
    // footer, which holds only the page number.
    if (v.Bool(QStringLiteral("PrintNotesInFooter")))
        AddNotes(report);
    TkvBand terms(TkvBandKind::MasterData);
    terms.AddText(QRectF(0, 2, 16, kOrderRow), QStringLiteral("Terms:"), kvReportFont(10, true));
    // An order without terms still prints the label, with nothing beside it.
    terms.AddText(QRectF(16, 2, width - 16, kOrderRow), fOrder->Terms() ? fOrder->Terms()->Description() : QString(), kvReportFont(10));
    report.AddBand(std::move(terms));
    return report;
}
