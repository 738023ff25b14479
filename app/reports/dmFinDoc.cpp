/*
 * Turns one estimate, invoice or packing slip into a TkvReport, a sequence of bands placed in
 * millimetres. PrepareReportData loads the tax rows, the custom messages and the settings, the
 * latter as named report variables; BuildReport and its Add methods then read those back, so
 * preparing has to come before building. BeginRun switches the document to leave non-printing
 * lines out of its sums, and EndRun undoes that, so both preparing and building belong between the
 * two. The kind held in fKind decides which parts appear: a packing slip has no prices, taxes,
 * totals, cover page, proofs or terms. The free kv functions work from their arguments and the
 * global SystemSettings, which may be null, and hold no state of their own.
 */
#include "dmFinDoc.h"

#include "Broker.h"
#include "kvLists.h"
#include "kvUtils.h"
#include "kvuiDMCodeSite.h"
#include "kvReportFormat.h"
#include "kvRichText.h"
#include "kvHooks.h"
#include "kvUnits.h"
#include "qlboCompanyLogo.h"
#include "qlboCustomer.h"
#include "qlboDeposit.h"
#include "qlboDiscount.h"
#include "qlboEstimate.h"
#include "qlboFinDocCustomMessage.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboMeasure.h"
#include "qlboProofImage.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"

#include <QLocale>
#include <QScopeGuard>

namespace {

const QString kWatermarkSetting = QStringLiteral("WatermarkTextForProofImages");
// Height of one line of text in millimetres, the unit the logo's height is also converted to. Band
// heights and row offsets are sums of it, so changing it moves nearly everything below.
constexpr double kRowHeight = 5.5;

// Drops blank lines from the end and keeps those in the middle, so a gap typed inside an address
// survives. The list is taken by value, which leaves the caller's copy as it was.
QStringList AddressLines(QStringList aLines)
{
    while (!aLines.isEmpty() && aLines.last().trimmed().isEmpty())
        aLines.removeLast();
    return aLines;
}

// Salesperson (or the shop's contact), company, address lines and one line
// of city, state, zip and country; parts the shop has not filled in leave
// no stray separators, and a line left empty is dropped.
QStringList ShopBlock(const TQLboFinDoc* aDoc)
{
    QStringList lines;
    TQLboShopInfo* shop = SystemSettings ? SystemSettings->ShopInfo() : nullptr;
    if (aDoc->Salesperson())
        lines << aDoc->Salesperson()->Name();
    else if (shop)
        lines << shop->ContactName();
    if (shop) {
        lines << shop->CompanyName() << shop->BAddress1() << shop->BAddress2();
        const QString city = shop->BCity().trimmed();
        // Joining may leave doubled or trailing spaces where a part is empty; simplified() removes
        // them. State "TX", zip "78701" and no country give "TX 78701".
        const QString rest = QStringList{shop->BState(), shop->BZip(), shop->BCountry()}.join(QLatin1Char(' ')).simplified();
        // The comma is written only when there is text on both sides: "Austin" with "TX 78701"
        // gives "Austin, TX 78701", while "Austin" alone stays "Austin".
        lines << (city.isEmpty() || rest.isEmpty() ? city + rest : city + QStringLiteral(", ") + rest);
    }
    lines.removeIf([](const QString& aLine) { return aLine.trimmed().isEmpty(); });
    return lines;
}

// The value gets what the label leaves of aWidth, so aWidth is the width of the whole pair and
// must be larger than aLabelWidth.
void AddLabelled(TkvBand& aBand, double aX, double aY, double aLabelWidth, double aWidth, const QString& aLabel,
                 const QString& aValue)
{
    aBand.AddText(QRectF(aX, aY, aLabelWidth, kRowHeight), aLabel, kvReportFont(9, true));
    aBand.AddText(QRectF(aX + aLabelWidth, aY, aWidth - aLabelWidth, kRowHeight), aValue, kvReportFont(9));
}

} // namespace

// The address text stored on the document wins. Only when that is blank are the lines fetched
// through FetchSAddress or FetchBAddress. Both ways end in AddressLines, so the result has no
// blank lines at its end and may be empty.
QStringList kvDocumentAddressLines(const TQLboFinDoc& aDoc, bool aShipping)
{
    const QString block = aDoc.AddressField(aShipping ? QStringLiteral("SAddress") : QStringLiteral("BAddress"));
    if (!block.trimmed().isEmpty())
        return AddressLines(block.split(QLatin1Char('\n')));
    QStringList lines;
    if (aShipping)
        aDoc.FetchSAddress(lines);
    else
        aDoc.FetchBAddress(lines);
    return AddressLines(lines);
}

// ---------------------------------------------------------------------------

QString TQLFinDocReportSettings::ProofOverlayText() const
{
    // "PROOF" is both the word used without a settings store and the default handed to the lookup
    // when there is one.
    QString word = QStringLiteral("PROOF");
    if (kvgSettings)
        word = kvgSettings->GetSettingValue(kWatermarkSetting, word);
    // The text is made long so that it can fill a whole picture: "PROOF" and five spaces are 10
    // characters, repeated 150 times to 1500. kvAddProofImagePages turns off growing, so the
    // surplus is cut at the picture's edge.
    return (word + QStringLiteral("     ")).repeated(150);
}

// With title "Estimate", number "1042" and customer PO "77" the result is "Estimate #1042 -
// Customer PO# 77". The number depends on the flag, the PO on not being empty.
QString kvFinDocTitleLine(const QString& aTitle, bool aAppendNumber, const QString& aNumber, const QString& aCustomerPO)
{
    QString line = aTitle;
    if (aAppendNumber)
        line += QStringLiteral(" #") + aNumber;
    if (!aCustomerPO.isEmpty())
        line += QStringLiteral(" - Customer PO# ") + aCustomerPO;
    return line;
}

// The salesperson's address goes before the shop's; the shop's is used when there is no document,
// no salesperson, or a salesperson without an address. Without shop information the result is
// empty.
QString kvFinDocShopEmail(const TQLboFinDoc* aDoc)
{
    if (aDoc && aDoc->Salesperson() && !aDoc->Salesperson()->Email().isEmpty())
        return aDoc->Salesperson()->Email();
    TQLboShopInfo* shop = SystemSettings ? SystemSettings->ShopInfo() : nullptr;
    return shop ? shop->Email() : QString();
}

// LogoHeight is stored in millimetres, so a logo one inch high gives 25.4. A missing logo or
// height gives 0, which kvAddDocumentPageHeader takes to mean no logo area at all.
void kvSetLogoVariables(TkvReportVariables& aVariables)
{
    TQLboCompanyLogo* logo = SystemSettings ? SystemSettings->CompanyLogo() : nullptr;
    aVariables.Set(QStringLiteral("CenterLogo"), logo && logo->CenterLogoHorizontally());
    aVariables.Set(QStringLiteral("LogoHeight"),
                   logo && logo->Height() ? logo->Height()->ValueAsUnit(euInches) * 25.4 : 0.0);
}

// Needs kvSetLogoVariables to have filled aVariables first. Everything under the logo is placed
// from y: a 25.4 mm logo puts the title at 27.4, the rule at 36.4 and the header's end at 39.4;
// without a logo these are 0, 9 and 12.
void kvAddDocumentPageHeader(TkvReport& aReport, const TkvReportVariables& aVariables, const QString& aTitleLine,
                             const QDate& aDate)
{
    const double width = aReport.BodyWidth();
    TkvBand header(TkvBandKind::PageHeader);
    double y = 0;
    // The cap of 80 mm keeps a very tall logo from taking the page away from the body, since the
    // header's height follows the logo's.
    const double logoHeight = std::min(aVariables.Value(QStringLiteral("LogoHeight")).toDouble(), 80.0);
    if (logoHeight > 0) {
        TQLboCompanyLogo* logo = SystemSettings ? SystemSettings->CompanyLogo() : nullptr;
        const QImage image = logo ? logo->LogoAsPicture() : QImage();
        // A missing picture leaves the logo's area empty.
        if (!image.isNull())
            header.AddPicture(QRectF(0, 0, width, logoHeight), image, aVariables.Bool(QStringLiteral("CenterLogo")));
        y = logoHeight + 2;
    }
    header.AddText(QRectF(0, y, width - 45, 7), aTitleLine, kvReportFont(14, true));
    header.AddDate(QRectF(width - 45, y + 1, 45, 6), aDate, kvReportFont(11), Qt::AlignRight | Qt::AlignTop);
    header.AddLine(0, y + 9, width, 0.4);
    header.Height = y + 12;
    aReport.SetPageHeader(std::move(header));
}

// ---------------------------------------------------------------------------

TFinDocReportDM::TFinDocReportDM(TKind aKind, QObject* aOwner) : TBaseReportDM(aOwner), fKind(aKind)
{
    // The default way to turn a tax ID into a printed name. It reads fDoc when called, not when
    // made, so the document may be set after construction. An empty result makes FillSalesTaxTable
    // leave the row out.
    SalesTaxName = [this](const QString& aID) -> QString {
        if (kvgListRegistry && TBroker::Default()) {
            if (TkvCachedList* list = kvgListRegistry->FindList(QStringLiteral("SalesTaxes"))) {
                // Once the list is found its answer is final: an ID it does not know gives an
                // empty name, and the document's lines are not searched.
                const TObjectRef<TQLboListMember> member = list->RetrieveListMemberByID(aID);
                return member ? member->UniqueListName() : QString();
            }
        }
        // Without the lists (a report made outside a session), the taxes the
        // document's own lines refer to.
        std::function<QString(TQLboLineItem*)> find = [&](TQLboLineItem* aLine) -> QString {
            if (!aLine)
                return QString();
            if (aLine->SalesTax() && aLine->SalesTax()->Id() == aID)
                return aLine->SalesTax()->UniqueListName();
            // Line items nest, so the search goes depth first through the children and stops at
            // the first line whose tax has this ID. The lambda is held in a std::function because
            // it has to call itself.
            for (int i = 0; i < aLine->LineItemCount(); ++i) {
                const QString name = find(aLine->GetLineItems(i));
                if (!name.isEmpty())
                    return name;
            }
            return QString();
        };
        return fDoc ? find(fDoc->LineItem()) : QString();
    };
}

// Gives null when the settings are missing or of another type. PrepareReportData tests for that,
// which is why ApplySettingsToReport can use the result without a test.
TQLFinDocReportSettings* TFinDocReportDM::Settings() const
{
    return dynamic_cast<TQLFinDocReportSettings*>(ReportSettings());
}

// Acts only if the document does not already ignore non-printing lines, and notes in
// fRestoreIgnoring that it did. A document that came with the flag on therefore keeps it on after
// EndRun.
void TFinDocReportDM::BeginRun()
{
    fRestoreIgnoring = fDoc && !fDoc->IgnoreNonPrintingLineItemsWhenRecalculating();
    if (fRestoreIgnoring) {
        // The guard has to exist before the flag changes, and EndRun releases it after the flag is
        // back, so both changes happen during its life.
        fKeepChangedMarks = std::make_unique<TChangedMarkGuard>(fDoc);
        fDoc->SetIgnoreNonPrintingLineItemsWhenRecalculating(true);
    }
}

// Undoes what BeginRun did, and does nothing to the document if BeginRun changed nothing. Clearing
// fRestoreIgnoring makes a second call harmless to the flag.
void TFinDocReportDM::EndRun()
{
    if (fRestoreIgnoring && fDoc)
        fDoc->SetIgnoreNonPrintingLineItemsWhenRecalculating(false);
    fRestoreIgnoring = false;
    fKeepChangedMarks.reset();
}

// Throws EkvReportError before anything is read when the document or fitting settings are missing;
// the three steps after it use both without testing. The tax rows depend on the flag set by
// BeginRun, so this has to run after it.
void TFinDocReportDM::PrepareReportData()
{
    TBaseReportDM::PrepareReportData();
    if (!fDoc || !Settings())
        throw EkvReportError(QStringLiteral("There is no document to print."));
    FillSalesTaxTable();
    FillCustomMessagesTable();
    ApplySettingsToReport();
}

void TFinDocReportDM::FillSalesTaxTable()
{
    // Cleared before the packing slip leaves, so rows from an earlier run cannot stay behind.
    fSalesTaxRows.clear();
    if (fKind == PackingSlip)
        return;
    // The rows add up to the tax of the lines the totals cover: while the
    // document leaves out the lines that do not print, so do they.
    QStringList lines;
    fDoc->FetchSalesTaxDetails(lines, fDoc->IgnoreNonPrintingLineItemsWhenRecalculating());
    // The sort is on the raw text, which begins with the tax ID, so the printed order follows the
    // IDs and not the names.
    lines.sort();
    for (const QString& line : std::as_const(lines)) {
        // A line reads "ID=amount". For "7=12.50" the sign is at 1, so the ID is "7" and the
        // amount is parsed from "12.50". A line without the sign is skipped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = SalesTaxName ? SalesTaxName(line.left(eq)) : QString();
        if (name.isEmpty())
            continue;
        fSalesTaxRows.append({name, Currency::Parse(line.mid(eq + 1))});
    }
}

void TFinDocReportDM::FillCustomMessagesTable()
{
    fCustomMessages.clear();
    for (int i = 0; i < fDoc->CustomMessageCount(); ++i) {
        const TQLboFinDocCustomMessage* m = fDoc->GetCustomMessages(i);
        fCustomMessages.append({m->Title(), m->Message()});
    }
}

// Copies the settings into report variables, which is where the Add methods look for them. A
// setting added to the settings class has no effect on those methods until it is also set here.
void TFinDocReportDM::ApplySettingsToReport()
{
    const TQLFinDocReportSettings* s = Settings();
    TkvReportVariables& v = Variables();
    kvSetLogoVariables(v);
    v.Set(QStringLiteral("Title"), s->Title);
    v.Set(QStringLiteral("AppendNumberToTitle"), s->AppendNumberToTitle);
    v.Set(QStringLiteral("PrintUsingTodaysDate"), s->PrintUsingTodaysDate);
    v.Set(QStringLiteral("ShopEmail"), s->ShopEmail);
    // A packing slip stops here, so the variables below are not set for it. The building code
    // tests fKind before it reads them.
    if (fKind == PackingSlip)
        return;
    v.Set(QStringLiteral("SuppressIndividualItemPrices"), s->SuppressIndividualItemPrices);
    v.Set(QStringLiteral("PrintCoverPage"), s->PrintCoverPage);
    v.Set(QStringLiteral("PrintProofOverlay"), s->PrintProofOverlay);
    v.Set(QStringLiteral("ProofOverlayText"), s->ProofOverlayText());
    // The settings' own class, not fKind, decides which of the special variables are set. One left
    // unset takes the default given by its reader, such as true for IncludeTotals in AddTotals.
    if (auto* e = dynamic_cast<const TQLEstimateReportSettings*>(s)) {
        v.Set(QStringLiteral("IncludeSignatureLine"), e->IncludeSignatureLine);
        v.Set(QStringLiteral("IncludeTotals"), e->IncludeTotals);
        v.Set(QStringLiteral("IncludeDeliveryTime"), e->IncludeDeliveryTime);
    }
    if (auto* i = dynamic_cast<const TQLInvoiceReportSettings*>(s))
        v.Set(QStringLiteral("PrintDueDate"), i->PrintDueDate);
}

// Reads the title from the report variables, so it follows the settings only after
// ApplySettingsToReport. It also needs a document, which PdfInfo and PreviewCaption test for
// before calling it.
QString TFinDocReportDM::TitleLine() const
{
    const TkvReportVariables& v = Variables();
    return kvFinDocTitleLine(v.Text(QStringLiteral("Title")), v.Bool(QStringLiteral("AppendNumberToTitle")),
                             fDoc->Number(), fDoc->GetCustomerPO());
}

// Reads the settings directly, unlike TitleLine, so it works before the variables are filled and
// without a document.
QString TFinDocReportDM::SubjectTitle() const
{
    return Settings() ? Settings()->Title : QString();
}

TkvPdfInfo TFinDocReportDM::PdfInfo() const
{
    TkvPdfInfo info;
    info.Title = fDoc ? TitleLine() : SubjectTitle();
    info.Author = fKind == Estimate ? QStringLiteral("Quillary") : QStringLiteral(".");
    return info;
}

// Needs a document. With title "Invoice" and number "1042" the file is "Invoice 1042.pdf" and the
// subject "Invoice #1042"; the subject carries the number even when AppendNumberToTitle is off.
// Without a customer the recipient stays empty.
TkvReportMail TFinDocReportDM::MailMessage() const
{
    TkvReportMail mail;
    const QString title = SubjectTitle();
    mail.FileName = title + QLatin1Char(' ') + fDoc->Number() + QStringLiteral(".pdf");
    mail.Subject = title + QStringLiteral(" #") + fDoc->Number();
    mail.Body = Settings() ? Settings()->EmailBody : QString();
    if (fDoc->Customer())
        mail.To = fDoc->Customer()->Email();
    return mail;
}

QString TFinDocReportDM::PreviewCaption() const
{
    return fDoc ? TitleLine() : TBaseReportDM::PreviewCaption();
}

// ---------------------------------------------------------------------------
// The report

TkvReport TFinDocReportDM::BuildReport()
{
    TkvReport report;
    const QDate date =
        Variables().Bool(QStringLiteral("PrintUsingTodaysDate")) ? QDate::currentDate() : fDoc->Date().date();
    kvAddDocumentPageHeader(report, Variables(), TitleLine(), date);
    TkvBand footer(TkvBandKind::PageFooter, 8);
    // The page count is not known while bands are still being added, so the text carries
    // placeholders for both numbers.
    footer.AddText(QRectF(0, 2, report.BodyWidth(), 5), QStringLiteral("Page [Page#] / [TotalPages#]"), kvReportFont(9),
                   Qt::AlignHCenter | Qt::AlignTop);
    report.SetPageFooter(std::move(footer));
    if (fKind != PackingSlip && Variables().Bool(QStringLiteral("PrintCoverPage")))
        AddCoverPage(report);
    AddBody(report);
    if (fKind != PackingSlip)
        kvAddProofImagePages(report, fDoc, Variables().Bool(QStringLiteral("PrintProofOverlay")),
                             Variables().Text(QStringLiteral("ProofOverlayText")));
    int printing = 0;
    for (int i = 0; i < fDoc->LineItem()->LineItemCount(); ++i)
        printing += fDoc->LineItem()->GetLineItems(i)->Print() ? 1 : 0;
    qCDebug(lcCSMisc) << "# of records in LineItemsFiltered" << printing;
    return report;
}

// Used for the cover page and again for the body, which passes aStartNewPage when a cover page
// came before it. aShipping picks the shipping address, as the packing slip's body does.
void TFinDocReportDM::AddPreparedBlocks(TkvReport& aReport, bool aStartNewPage, bool aShipping)
{
    const double width = aReport.BodyWidth();
    const double half = width / 2;
    TkvBand blocks(TkvBandKind::MasterData);
    blocks.StartNewPage = aStartNewPage;
    const QStringList forLines = kvDocumentAddressLines(*fDoc, aShipping);
    blocks.AddText(QRectF(0, 0, half - 4, kRowHeight), QStringLiteral("Prepared For:"), kvReportFont(10, true));
    blocks.AddText(QRectF(0, kRowHeight, half - 4, kRowHeight), AddressLines(forLines).join(QLatin1Char('\n')), kvReportFont(10));
    blocks.AddText(QRectF(half, 0, half, kRowHeight), QStringLiteral("Prepared By:"), kvReportFont(10, true));
    blocks.AddText(QRectF(half, kRowHeight, half, kRowHeight), ShopBlock(fDoc).join(QLatin1Char('\n')), kvReportFont(10));
    // Both addresses are single text elements that may run to several lines, so the band's height
    // is measured from what was added and not counted in rows.
    blocks.Height = blocks.MeasuredHeight() + 3;
    aReport.AddBand(std::move(blocks));

    // Contact rows of the customer and of the shop.
    TkvBand contacts(TkvBandKind::MasterData);
    TQLboCustomer* customer = fDoc->Customer();
    TQLboShopInfo* shop = SystemSettings ? SystemSettings->ShopInfo() : nullptr;
    // These three arrays are read by the same index, so a new row needs an entry in each, and the
    // 4 in the loop and in the band's height has to follow.
    const QString labels[] = {QStringLiteral("Phone:"), QStringLiteral("Alt. Phone:"), QStringLiteral("Email:"),
                              QStringLiteral("Fax:")};
    const QString theirs[] = {customer ? customer->Phone1() : QString(), customer ? customer->Phone2() : QString(),
                              customer ? customer->Email() : QString(), customer ? customer->Fax() : QString()};
    const QString ours[] = {shop ? shop->Phone1() : QString(), shop ? shop->Phone2() : QString(),
                            Variables().Text(QStringLiteral("ShopEmail")), shop ? shop->Fax() : QString()};
    for (int i = 0; i < 4; ++i) {
        AddLabelled(contacts, 0, i * kRowHeight, 22, half - 4, labels[i], theirs[i]);
        AddLabelled(contacts, half, i * kRowHeight, 22, half, labels[i], ours[i]);
    }
    contacts.Height = 4 * kRowHeight + 3;
    aReport.AddBand(std::move(contacts));
}

void TFinDocReportDM::AddCoverPage(TkvReport& aReport)
{
    AddPreparedBlocks(aReport, false, false);
    TkvBand letter(TkvBandKind::MasterData);
    letter.AddRichText(QRectF(0, 2, aReport.BodyWidth(), 5), kvRichTextToHtml(fDoc->CoverLetter()), kvReportFont(11));
    aReport.AddBand(std::move(letter));
}

void TFinDocReportDM::AddCustomMessages(TkvReport& aReport)
{
    for (const auto& [title, message] : std::as_const(fCustomMessages)) {
        TkvBand band(TkvBandKind::DetailData);
        band.AddText(QRectF(0, 0, aReport.BodyWidth(), kRowHeight), title, kvReportFont(10, true));
        band.AddText(QRectF(0, kRowHeight, aReport.BodyWidth(), kRowHeight), message, kvReportFont(10));
        band.Height = band.MeasuredHeight() + 2;
        aReport.AddBand(std::move(band));
    }
}

// The order of the bands added here is their order on paper. Custom messages print once, either
// before the lines or after the totals, as the document's PrintCustomMessagesInFooter says.
void TFinDocReportDM::AddBody(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    const bool coverPage = fKind != PackingSlip && Variables().Bool(QStringLiteral("PrintCoverPage"));
    AddPreparedBlocks(aReport, coverPage, fKind == PackingSlip);

    TkvBand description(TkvBandKind::MasterData);
    description.AddText(QRectF(0, 0, 28, kRowHeight), QStringLiteral("Description:"), kvReportFont(10, true));
    description.AddText(QRectF(28, 0, width - 28, kRowHeight), fDoc->Description(), kvReportFont(10));
    description.Height = description.MeasuredHeight() + 2;
    aReport.AddBand(std::move(description));

    if (!fDoc->PrintCustomMessagesInFooter())
        AddCustomMessages(aReport);

    if (fKind == Estimate && Variables().Bool(QStringLiteral("IncludeDeliveryTime"))) {
        auto* estimate = dynamic_cast<TQLboEstimate*>(fDoc);
        TkvBand time(TkvBandKind::MasterData, kRowHeight + 2);
        time.AddText(QRectF(0, 0, 62, kRowHeight), QStringLiteral("Estimated Time For Production:"), kvReportFont(10, true));
        // Exactly 1 takes the singular; 0, 1.5 and the rest take "working days". A document that
        // is not an estimate counts as 0 days.
        const double days = estimate ? estimate->ProductionDays() : 0.0;
        time.AddText(QRectF(62, 0, 80, kRowHeight),
                     (days == 1 ? QStringLiteral("%1 working day") : QStringLiteral("%1 working days"))
                         .arg(QLocale().toString(days, 'g', 6)),
                     kvReportFont(10));
        aReport.AddBand(std::move(time));
    }
    if (fKind == Invoice && Variables().Bool(QStringLiteral("PrintDueDate"))) {
        auto* job = dynamic_cast<TQLboJob*>(fDoc);
        TkvBand due(TkvBandKind::MasterData, kRowHeight + 2);
        due.AddText(QRectF(0, 0, 22, kRowHeight), QStringLiteral("Due Date:"), kvReportFont(10, true));
        due.AddDate(QRectF(22, 0, 60, kRowHeight), job ? job->DueDate() : QDate(), kvReportFont(10));
        aReport.AddBand(std::move(due));
    }

    AddLines(aReport);
    // A packing slip has no totals but still gets an empty Summary band, because that is what ends
    // the column heading begun in AddLines.
    if (fKind != PackingSlip)
        AddTotals(aReport);
    else
        aReport.AddBand(TkvBand(TkvBandKind::Summary, 0));
    if (fDoc->PrintCustomMessagesInFooter())
        AddCustomMessages(aReport);
    if (fKind != PackingSlip) {
        TkvBand terms(TkvBandKind::MasterData);
        terms.AddText(QRectF(0, 2, 16, kRowHeight), QStringLiteral("Terms:"), kvReportFont(10, true));
        terms.AddText(QRectF(16, 2, width - 16, kRowHeight), fDoc->GetTerms() ? fDoc->GetTerms()->Description() : QString(),
                      kvReportFont(10));
        terms.Height = terms.MeasuredHeight() + 2;
        aReport.AddBand(std::move(terms));
    }
    if (fKind == Estimate && Variables().Bool(QStringLiteral("IncludeSignatureLine"))) {
        TkvBand line(TkvBandKind::MasterData);
        line.AddText(QRectF(0, 3, width, kRowHeight), SystemSettings ? SystemSettings->EstimateSignatureLine() : QString(),
                     kvReportFont(10));
        // Keeps the wording together with the signature block added next, so a page break does not
        // part them.
        line.KeepWithNext = true;
        aReport.AddBand(std::move(line));
        kvAddSignatureBlock(aReport, false);
    }
}

// The rule sits at 10 without the acceptance sentence and at 17.5 with it (2 + 5.5 + 2 + 8), which
// makes the block 17.5 or 25 high. The 8 is the room left to sign in.
void kvAddSignatureBlock(TkvReport& aReport, bool aWithAcceptance)
{
    const double width = aReport.BodyWidth();
    TkvBand block(TkvBandKind::MasterData);
    double y = 2;
    if (aWithAcceptance) {
        block.AddText(QRectF(0, y, width, kRowHeight), QStringLiteral("I accept the artwork above for this project."),
                      kvReportFont(10));
        y += kRowHeight + 2;
    }
    y += 8;
    block.AddLine(0, y, width, 0.3);
    block.AddText(QRectF(0, y + 1, 90, kRowHeight), QStringLiteral("Signed by"), kvReportFont(9));
    block.AddText(QRectF(95, y + 1, 45, kRowHeight), QStringLiteral("Date"), kvReportFont(9));
    block.AddText(QRectF(145, y + 1, width - 145, kRowHeight), QStringLiteral("Amt. Paid Today"), kvReportFont(9));
    block.Height = y + kRowHeight + 2;
    aReport.AddBand(std::move(block));
}

void TFinDocReportDM::AddLines(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    const bool prices = fKind != PackingSlip && !Variables().Bool(QStringLiteral("SuppressIndividualItemPrices"));
    const bool taxColumn = fKind != PackingSlip;
    // Quantity | Description | Each | Total | Taxable
    const double qtyW = 22, eachW = 32, totalW = 36, taxW = 16;
    const double descX = qtyW + 2;
    // The description takes what the fixed columns leave. On a 190 mm body that is 190 - 24 - 88 =
    // 78, with Each at 104, Total at 136 and Taxable at 174, ending at 190. A packing slip has
    // none of the three and gets 166. Suppressed prices leave their columns empty and do not widen
    // the description.
    const double descW = width - descX - (taxColumn ? eachW + totalW + taxW + 4 : 0);
    const double eachX = descX + descW + 2, totalX = eachX + eachW, taxX = totalX + totalW + 2;

    TkvBand heading(TkvBandKind::ColumnHeader, 8);
    heading.AddText(QRectF(0, 1, qtyW, kRowHeight), QStringLiteral("Quantity"), kvReportFont(10, true));
    heading.AddText(QRectF(descX, 1, descW, kRowHeight), QStringLiteral("Description"), kvReportFont(10, true));
    if (prices) {
        heading.AddText(QRectF(eachX, 1, eachW - kvCaptionGap, kRowHeight), QStringLiteral("Each"), kvReportFont(10, true),
                        Qt::AlignRight | Qt::AlignTop);
        heading.AddText(QRectF(totalX, 1, totalW, kRowHeight), QStringLiteral("Total"), kvReportFont(10, true), Qt::AlignRight | Qt::AlignTop);
    }
    if (taxColumn)
        heading.AddText(QRectF(taxX, 1, taxW, kRowHeight), QStringLiteral("Taxable"), kvReportFont(10, true), Qt::AlignHCenter | Qt::AlignTop);
    heading.AddLine(0, 7.5, width, 0.4);
    heading.KeepWithNext = true;
    aReport.AddBand(std::move(heading));

    TQLboLineItem* root = fDoc->LineItem();
    // Only the lines directly under the root get a row; lines nested deeper are not listed. Those
    // not marked to print are skipped, in step with the flag BeginRun sets for the sums.
    for (int i = 0; i < root->LineItemCount(); ++i) {
        TQLboLineItem* line = root->GetLineItems(i);
        if (!line->Print())
            continue;
        TkvBand row(TkvBandKind::MasterData);
        row.AddValue(QRectF(0, 1, qtyW, kRowHeight), TkvTextKind::Number, kvReportQuantity(line->Quantity()),
                     kvReportFont(10));
        row.AddText(QRectF(descX, 1, descW, kRowHeight), line->Description(), kvReportFont(10));
        if (prices) {
            // The each price keeps clear of the total beside it.
            row.AddValue(QRectF(eachX, 1, eachW - kvCaptionGap, kRowHeight), TkvTextKind::Amount,
                         kvReportEachPrice(Currency::FromDouble(line->Each())), kvReportFont(10),
                         Qt::AlignRight | Qt::AlignTop);
            row.AddAmount(QRectF(totalX, 1, totalW, kRowHeight), line->Total(), kvReportFont(10));
        }
        // The tick needs both a tax on the line and a document that is not exempt; otherwise the
        // column stays blank.
        if (taxColumn && !line->STaxID().isEmpty() && !fDoc->TaxExempt())
            row.AddText(QRectF(taxX, 1, taxW, kRowHeight), QString(QChar(0x2713)), kvReportFont(10), Qt::AlignHCenter | Qt::AlignTop);
        // The copy and colors go under the lowest text so far, so a wrapped description pushes
        // them down. The height is measured again after them, so that the thin rule closes the row
        // below both.
        double bottom = row.MeasuredHeight();
        if (!line->CopyAndColors().isEmpty()) {
            row.AddText(QRectF(descX, bottom, descW, kRowHeight), line->CopyAndColors(), kvReportFont(9));
            bottom = row.MeasuredHeight();
        }
        row.AddLine(0, bottom + 1, width, 0.1);
        row.Height = bottom + 1.5;
        aReport.AddBand(std::move(row));
    }
}

// Rows go in as subtotal, discount, taxes, deposit and total. The total has to be appended last,
// because kvAddTotalsColumn treats the final row as the total.
void TFinDocReportDM::AddTotals(TkvReport& aReport)
{
    if (fKind == Estimate && !Variables().Bool(QStringLiteral("IncludeTotals"), true)) {
        // No totals; the lines' column heading still ends here.
        aReport.AddBand(TkvBand(TkvBandKind::Summary, 0));
        return;
    }
    const double width = aReport.BodyWidth();
    QList<QPair<QString, Currency>> rows;
    rows.append({QStringLiteral("Subtotal"), fDoc->Subtotal()});
    const Currency discount = fDoc->DiscountAmt();
    // A zero discount gets no row. Otherwise the row is named after the discount, or plainly
    // "Discount" if there is none to name it, and its amount is the negative one, so the column
    // reads as a sum.
    if (!discount.IsZero())
        rows.append({fDoc->Discount() ? fDoc->Discount()->UniqueListName() : QStringLiteral("Discount"),
                     fDoc->NegativeDiscountAmt()});
    rows.append(fSalesTaxRows);
    if (fKind == Invoice) {
        auto* job = dynamic_cast<TQLboJob*>(fDoc);
        TQLboDeposit* deposit = job ? job->Deposit() : nullptr;
        if (deposit && deposit->Total() > Currency::FromRaw(10))
            rows.append({QStringLiteral("Deposit"), -deposit->Total()});
    }
    rows.append({QStringLiteral("Total"), fDoc->Total()});
    QList<QPair<QString, QString>> printed;
    for (const auto& [caption, amount] : std::as_const(rows))
        printed.append({caption, kvCurrencyString(amount)});

    TkvBand totals(TkvBandKind::Summary);
    const double amountW = 40, labelW = 60;
    // The 18 is the width of the Taxable column and its gap in AddLines, so the amounts end at the
    // same right edge as the Total column: on a 190 mm body, 72 + 60 + 40 = 172, and there 136 +
    // 36 = 172. Change the two together.
    const double labelX = width - amountW - labelW - 18;
    totals.Height = kvAddTotalsColumn(totals, {labelX, labelX + labelW, amountW, kRowHeight, true}, 2, printed) + 2;
    aReport.AddBand(std::move(totals));
}

// Returns the y just under the last row, from which the caller sets the band's height. Three rows
// of 5.5 with no wrapped caption, starting at 2 and with the rule, end at 2 + 16.5 + 1 = 19.5.
// With no rows aY comes back unchanged.
double kvAddTotalsColumn(TkvBand& aBand, const TkvTotalsColumn& aColumn, double aY,
                         const QList<QPair<QString, QString>>& aRows)
{
    const double captionWidth = aColumn.AmountLeft - kvCaptionGap - aColumn.CaptionLeft;
    std::vector<const TkvReportElement*> amounts;
    double y = aY;
    for (int i = 0; i < aRows.size(); ++i) {
        const bool total = i == aRows.size() - 1;
        if (total && aColumn.RuleOverTotal) {
            aBand.AddLine(aColumn.CaptionLeft, y, aColumn.AmountLeft + aColumn.AmountWidth, 0.3);
            y += 1;
        }
        // This reference and the pointers in amounts are used after further elements are added, so
        // the band must keep its elements in place as it grows.
        const TkvReportElement& caption =
            aBand.AddText(QRectF(aColumn.CaptionLeft, y, captionWidth, aColumn.RowHeight), aRows[i].first,
                          kvReportFont(10, total), Qt::AlignRight | Qt::AlignTop);
        amounts.push_back(&aBand.AddValue(QRectF(aColumn.AmountLeft, y, aColumn.AmountWidth, aColumn.RowHeight),
                                          TkvTextKind::Amount, aRows[i].second, kvReportFont(10, total),
                                          Qt::AlignRight | Qt::AlignTop));
        // A caption that wraps pushes the rows under it down.
        y = std::max(y + aColumn.RowHeight, y + caption.TextHeight());
    }
    // Done after the loop because a common size can be settled only when all the amounts are
    // known.
    kvSetValuesInOneSize(amounts);
    return y;
}

// Gives each proof marked to print a page of its own, followed by a signature block with the
// acceptance sentence. A picture that cannot be read still gets its page, with a message naming
// the file in its place.
void kvAddProofImagePages(TkvReport& aReport, TQLboFinDoc* aDoc, bool aOverlay, const QString& aOverlayText)
{
    const double width = aReport.BodyWidth();
    const bool overlay = aOverlay;
    for (int i = 0; i < aDoc->ProofImageCount(); ++i) {
        TQLboProofImage* proof = aDoc->GetProofImages(i);
        if (!proof->Print())
            continue;
        TkvBand page(TkvBandKind::MasterData);
        page.StartNewPage = true;
        QImage image;
        image.loadFromData(proof->Image());
        const double pictureHeight = 150;
        if (image.isNull()) {
            page.AddText(QRectF(0, 0, width, kRowHeight),
                         QStringLiteral("The proof image \"%1\" cannot be read as a picture.").arg(proof->FileName()),
                         kvReportFont(11, true));
        } else {
            // Fits the picture into the body's width by 150 mm and keeps its shape, enlarging
            // small ones too. With a width of 190, an image of 3000 by 2000 becomes 190 by 126.7;
            // one of 1000 by 2000 becomes 75 by 150 and starts at 57.5 to be centred.
            const QSizeF size = QSizeF(image.size()).scaled(QSizeF(width, pictureHeight), Qt::KeepAspectRatio);
            const QRectF rect((width - size.width()) / 2, 0, size.width(), size.height());
            page.AddPicture(rect, image, true);
            if (overlay) {
                // Added after the picture and in the same rectangle, so the text lies over the
                // image and not over the margins beside it.
                TkvReportElement& text = page.AddText(rect, aOverlayText,
                                                      kvReportFont(28, true));
                text.Color = QColor(243, 243, 243);
                // The overlay stays over the picture: it is cut, never grows.
                text.Grow = false;
            }
        }
        page.Height = pictureHeight + 2;
        page.AddText(QRectF(0, pictureHeight + 2, width, kRowHeight),
                     SystemSettings ? SystemSettings->CopyrightTextForProof() : QString(), kvReportFont(8));
        aReport.AddBand(std::move(page));
        kvAddSignatureBlock(aReport, true);
    }
}
