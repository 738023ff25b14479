/*
 * Lists what a job needs, line by line, and whom to buy it from. FillData flattens the job's line
 * tree into fSummary, then asks the plug-in of each line for an XML description of its materials
 * and looks up their vendors for fDetails. BuildBody joins the two tables by line Id and prints a
 * block per line. Initialize must have set the job before the fill, and the job must still exist
 * when the body is built, since the customer and the notes are read from it there.
 */
#include "dmJobManifest.h"

#include "Broker.h"
#include "dmWorkOrder.h"
#include "kvLists.h"
#include "kvUtils.h"
#include "kvXMLUtils.h"
#include "kvuiFormConventions.h"
#include "qlboCustomer.h"
#include "qlboItem.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboSalesperson.h"
#include "qlboVendor.h"

#include <QDomDocument>
#include <QLocale>

namespace {

// The height of a text row and the step from one row to the next. Text that needs more room is
// handled by asking the band for its measured height.
constexpr double kManifestRow = 5.5;

// The leaf lines under aLine, depth first, groups replaced by their lines.
void Leaves(TQLboLineItem* aLine, QList<TQLboLineItem*>& aLeaves)
{
    // aLine itself is not added, and a group without lines adds nothing. A job holding A, a group
    // of B and a group of C, and then D gives A, B, C, D.
    for (int i = 0; i < aLine->LineItemCount(); ++i) {
        TQLboLineItem* child = aLine->GetLineItems(i);
        if (child->IsGroupItem())
            Leaves(child, aLeaves);
        else
            aLeaves << child;
    }
}

QString Caption(const QString& aPluginName)
{
    const TkvPluginDetailsSource& plugins = kvPluginDetailsSource();
    // The plug-in source may have no Caption function set, so it is tested before the call; the
    // caption is then empty.
    return plugins.Caption ? kvWithoutMnemonics(plugins.Caption(aPluginName)) : QString();
}

QString AddressOf(const QString& a1, const QString& a2, const QString& aCity, const QString& aState, const QString& aZip)
{
    QStringList lines;
    for (const QString& l : {a1, a2})
        if (!l.isEmpty())
            lines << l;
    // Added even when the street lines are empty, so the result has at least one line. An empty
    // second street line leaves no gap between street and city.
    lines << kvCityStateZipString(aCity, aState, aZip);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void TJobManifestReportDM::FillData()
{
    // Cleared before the job is checked, so a run that throws leaves no rows of an earlier one.
    fSummary.clear();
    fDetails.clear();
    if (!fJob)
        throw EkvReportError(QStringLiteral("There is no job to print."));
    // Set only when the caller gave no lookup of its own; once set, it stays for later runs.
    if (!FindMember)
        FindMember = [](const QString& aListName, const QString& aID) -> TObjectRef<TQLboListMember> {
            // The registry and the default broker are tested at each lookup, not when the function
            // is installed. If either is missing, or the list is unknown, the empty reference
            // makes AddDetails leave the vendor fields blank.
            TkvCachedList* list =
                kvgListRegistry && TBroker::Default() ? kvgListRegistry->FindList(aListName) : nullptr;
            return list ? list->RetrieveListMemberByID(aID) : TObjectRef<TQLboListMember>();
        };
    QList<TQLboLineItem*> leaves;
    Leaves(fJob->LineItem(), leaves);
    for (TQLboLineItem* line : std::as_const(leaves))
        fSummary << TkvManifestSummaryRow{line->Id(), line->Description(), line->CopyAndColors(), line->Quantity(),
                                          Caption(line->PluginName())};
    for (TQLboLineItem* line : std::as_const(leaves))
        AddDetails(line);
}

// Adds a row to fDetails for each material of one line. A line that leaves early here still has
// its summary row, so it prints with its heading and no materials.
void TJobManifestReportDM::AddDetails(TQLboLineItem* aLine)
{
    const TkvPluginDetailsSource& plugins = kvPluginDetailsSource();
    // A line whose plug-in is not registered names no materials.
    if (!plugins.Caption || plugins.Caption(aLine->PluginName()).isEmpty() || !plugins.Details)
        return;
    QDomDocument doc;
    // The order matters: setContent parses the text first, and only a parsed document is searched
    // for LineItemDetails. Unreadable XML and a missing element both end without an error.
    if (!doc.setContent(plugins.Details(aLine->PluginName(), aLine, TkvPluginDetailsSource::JobManifestDetails))
        || doc.elementsByTagName(QStringLiteral("LineItemDetails")).isEmpty())
        return;
    const QDomNodeList items = doc.elementsByTagName(QStringLiteral("Item"));
    for (int i = 0; i < items.size(); ++i) {
        const QDomElement item = items.item(i).toElement();
        const QString description = kvXMLUnSafeString(item.firstChildElement(QStringLiteral("Description")).text());
        TkvManifestDetailRow row;
        row.LineItemID = aLine->Id();
        // The quantity is taken as the text in the XML: "Vinyl" with 3 becomes "Vinyl (3)", and
        // without a Quantity element "Vinyl ()".
        row.Description =
            description + QStringLiteral(" (") + item.firstChildElement(QStringLiteral("Quantity")).text() + QLatin1Char(')');
        const QString id = item.firstChildElement(QStringLiteral("ID")).text();
        const QString listName = item.firstChildElement(QStringLiteral("ListName")).text();
        if (!id.isEmpty() && !listName.isEmpty()) {
            // The reference is kept in a local for as long as the plain pointers taken from it
            // below are in use.
            const TObjectRef<TQLboListMember> member = FindMember(listName, id);
            if (member) {
                // A member that is no TQLboItem and an item without a vendor end alike, in the
                // bracketed text. A member that is not found leaves the vendor blank instead.
                auto* priced = dynamic_cast<TQLboItem*>(member.Get());
                auto* vendor = priced ? dynamic_cast<TQLboVendor*>(priced->Vendor()) : nullptr;
                if (vendor) {
                    row.Vendor = vendor->UniqueListName();
                    row.Phone = vendor->Phone1();
                    row.Fax = vendor->Fax();
                    row.Contact = vendor->ContactName();
                    row.AccountNumber = vendor->AccountNumber();
                } else {
                    row.Vendor = QStringLiteral("[No vendor associated with %1]").arg(description);
                }
            }
        }
        fDetails << row;
    }
}

void TJobManifestReportDM::BuildBody(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    const double half = width / 2;
    TQLboCustomer* customer = fJob->Customer();

    TkvBand info(TkvBandKind::MasterData);
    info.AddText(QRectF(0, 0, width, 7), QStringLiteral("General Information About Order #") + fJob->Number(),
                 kvReportFont(12, true));
    // A missing salesperson or customer gives empty values, so the seven labels print in any case.
    const QPair<QString, QString> rows[] = {
        {QStringLiteral("Salesperson:"), fJob->Salesperson() ? fJob->Salesperson()->UniqueListName() : QString()},
        {QStringLiteral("Customer:"), customer ? customer->UniqueListName() : QString()},
        {QStringLiteral("Contact:"), customer ? customer->ContactName() : QString()},
        {QStringLiteral("Phone:"), customer ? customer->Phone1() : QString()},
        {QStringLiteral("Alt. Phone:"), customer ? customer->Phone2() : QString()},
        {QStringLiteral("Fax:"), customer ? customer->Fax() : QString()},
        {QStringLiteral("Email:"), customer ? customer->Email() : QString()},
    };
    double y = 8;
    for (const auto& [label, value] : rows) {
        info.AddText(QRectF(0, y, 25, kManifestRow), label, kvReportFont(9, true));
        // Starts at 25 and ends at half - 4, which leaves a gap before the address columns.
        info.AddText(QRectF(25, y, half - 29, kManifestRow), value, kvReportFont(9));
        y += kManifestRow;
    }
    if (customer) {
        info.AddText(QRectF(half, 8, half / 2, kManifestRow), QStringLiteral("Billing Address:"), kvReportFont(9, true));
        info.AddText(QRectF(half, 8 + kManifestRow, half / 2 - 2, kManifestRow),
                     AddressOf(customer->BAddress1(), customer->BAddress2(), customer->BCity(), customer->BState(),
                               customer->BZip()),
                     kvReportFont(9));
        info.AddText(QRectF(half + half / 2, 8, half / 2, kManifestRow), QStringLiteral("Shipping Address:"), kvReportFont(9, true));
        info.AddText(QRectF(half + half / 2, 8 + kManifestRow, half / 2, kManifestRow),
                     AddressOf(customer->SAddress1(), customer->SAddress2(), customer->SCity(), customer->SState(),
                               customer->SZip()),
                     kvReportFont(9));
    }
    // Measured instead of carried on from the loop, because an address of several lines or a long
    // value can reach below the last label row, which ends at 8 + 7 * 5.5 = 46.5.
    y = info.MeasuredHeight() + 2;
    info.AddText(QRectF(0, y, half - 4, kManifestRow), QStringLiteral("Job Description:"), kvReportFont(10, true));
    info.AddText(QRectF(half, y, half, kManifestRow), QStringLiteral("Production Notes:"), kvReportFont(10, true));
    info.AddText(QRectF(0, y + kManifestRow, half - 4, kManifestRow), fJob->Description(), kvReportFont(10));
    info.AddText(QRectF(half, y + kManifestRow, half, kManifestRow), fJob->ProductionNotes(), kvReportFont(10));
    // Measured again, so that the rule falls below the longer of the description and the notes.
    y = info.MeasuredHeight() + 1;
    info.AddLine(0, y, width, 0.3);
    info.Height = y + 2;
    aReport.AddBand(std::move(info));

    int number = 0;
    for (const TkvManifestSummaryRow& item : std::as_const(fSummary)) {
        TkvBand head(TkvBandKind::MasterData);
        // Keeps the heading from being parted from the band after it, the first material or, when
        // there is none, the closing rule.
        head.KeepWithNext = true;
        head.AddText(QRectF(0, 1, 35, kManifestRow), QStringLiteral("Item %1 Detail:").arg(++number), kvReportFont(11, true));
        head.AddText(QRectF(35, 1, width - 35, kManifestRow), item.PluginName, kvReportFont(11, true));
        head.AddText(QRectF(0, 1 + kManifestRow, 25, kManifestRow), QStringLiteral("Quantity:"), kvReportFont(9, true));
        head.AddValue(QRectF(25, 1 + kManifestRow, 40, kManifestRow), TkvTextKind::Number,
                      QLocale().toString(item.Quantity, 'f', 2), kvReportFont(9));
        head.AddText(QRectF(0, 1 + 2 * kManifestRow, 25, kManifestRow), QStringLiteral("Description:"), kvReportFont(9, true));
        head.AddText(QRectF(25, 1 + 2 * kManifestRow, width - 25, kManifestRow), item.Description, kvReportFont(9));
        // The description may take several rows, so the copy text starts at the measured bottom
        // and not at a fixed row.
        y = head.MeasuredHeight();
        head.AddText(QRectF(0, y, 25, kManifestRow), QStringLiteral("Copy:"), kvReportFont(9, true));
        head.AddText(QRectF(25, y, width - 25, kManifestRow), item.CopyAndColors, kvReportFont(9));
        y = head.MeasuredHeight() + 1;
        head.AddText(QRectF(0, y, width, kManifestRow), QStringLiteral("This item requires the following materials:"),
                     kvReportFont(9, true));
        head.Height = head.MeasuredHeight() + 1;
        aReport.AddBand(std::move(head));
        for (const TkvManifestDetailRow& d : std::as_const(fDetails)) {
            // Rows are matched by Id alone, so the leaf lines need distinct Ids to keep their
            // materials apart.
            if (d.LineItemID != item.ID)
                continue;
            TkvBand row(TkvBandKind::DetailData);
            row.AddText(QRectF(2, 1, width - 4, kManifestRow), d.Description, kvReportFont(9, true));
            const QPair<QString, QString> cells[] = {
                {QStringLiteral("Vendor:"), d.Vendor}, {QStringLiteral("Phone:"), d.Phone},
                {QStringLiteral("Contact:"), d.Contact}, {QStringLiteral("Fax:"), d.Fax},
                {QStringLiteral("Account #:"), d.AccountNumber},
            };
            // Fills two columns row by row, below the description. Cell 3 (Fax) falls in the right
            // column at 1 + 5.5 * 2 = 12, cell 4 (Account #) in the left at 1 + 5.5 * 3 = 17.5.
            // The 5 must match the number of cells.
            for (int c = 0; c < 5; ++c) {
                const double x = 2 + (c % 2) * half;
                const double cy = 1 + kManifestRow * (1 + c / 2);
                row.AddText(QRectF(x, cy, 20, kManifestRow), cells[c].first, kvReportFont(8, true));
                row.AddText(QRectF(x + 20, cy, half - 24, kManifestRow), cells[c].second, kvReportFont(8));
            }
            // Set before the box is added, because the box takes its height from it.
            row.Height = row.MeasuredHeight() + 1;
            row.AddBox(QRectF(0, 0.5, width, row.Height - 0.5), 0.2);
            aReport.AddBand(std::move(row));
        }
        TkvBand rule(TkvBandKind::MasterData, 3);
        rule.AddLine(0, 1.5, width, 0.3);
        aReport.AddBand(std::move(rule));
    }
}
