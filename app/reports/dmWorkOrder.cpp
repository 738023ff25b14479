/*
 * Prints a job as a work order: its general information, then each line item with description,
 * details and budgeted times, and at the end optional space for notes and proof images. FillData
 * must run before BuildBody. It turns the job's line items into plain rows through RowOf, keeping
 * top-level lines and sub-items in two lists joined by the parent's id, and BuildBody prints from
 * those rows. Captions and details come from hooks shared by the whole program, and labour rates
 * from a function the caller may replace. Damaged line XML becomes a printed message, but a labour
 * quantity that is not a number stops the report.
 */
#include "dmWorkOrder.h"

#include "Broker.h"
#include "dmFinDoc.h"
#include "kvHooks.h"
#include "kvUtils.h"
#include "kvXMLUtils.h"
#include "kvuiFormConventions.h"
#include "qlboCustomer.h"
#include "qlboHardNumbers.h"
#include "qlboJob.h"
#include "qlboLaborRate.h"
#include "qlboLineItem.h"
#include "qlboSalesperson.h"
#include "qlboSystemSettings.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QLocale>

#include <cfenv>
#include <cmath>

namespace {

// Height of one text row and the step between rows; the fixed band heights below are multiples of
// it.
constexpr double kWorkOrderRow = 5.5;

// The first element of that tag name anywhere in the document (the XPath
// "//Name"), or a null element.
QDomElement FirstElement(const QDomDocument& aDoc, const QString& aName)
{
    // An empty list yields a null node here and toElement keeps it null, so callers can test
    // isNull without checking the count first.
    return aDoc.elementsByTagName(aName).item(0).toElement();
}

// Rounds halves to the even neighbour: 22.5 gives 22 and 23.5 gives 24. The rounding mode is set
// explicitly because nearbyint follows whatever mode the thread is in, and it is put back so that
// other arithmetic is not affected. The result has to fit in a qint32.
qint32 RoundHalfEven(double aValue)
{
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(aValue);
    std::fesetround(old);
    return qint32(r);
}

} // namespace

// Asks a freshly made TQLFinDocReportSettings for the text, so nothing set on this object changes
// the answer.
QString TQLWorkOrderReportSettings::ProofOverlayText() const
{
    TQLFinDocReportSettings settings;
    return settings.ProofOverlayText();
}

// Returns the one shared instance, made on first use, by a reference through which the hooks can
// be installed. RowOf tests each hook before calling it, so leaving them empty only drops captions
// and details.
TkvPluginDetailsSource& kvPluginDetailsSource()
{
    static TkvPluginDetailsSource source;
    return source;
}

QString kvWorkOrderTitle(const TQLboJob* aJob)
{
    // Both values go into one arg call, which fills the places in a single pass, so a percent sign
    // in the job number is not taken for a placeholder.
    QString title = QStringLiteral("Work Order: Job #%1 - Due %2").arg(aJob->Number(), kvFormatDate(aJob->DueDate()));
    // The qualified call runs TQLboFinDoc's own version, whatever the job class has under that
    // name. An empty customer PO leaves the suffix out.
    if (!aJob->TQLboFinDoc::GetCustomerPO().isEmpty())
        title += QStringLiteral(" - Customer PO #") + aJob->TQLboFinDoc::GetCustomerPO();
    return title;
}

// Whole hours and the remainder: 95 gives "1 hrs., 35 min." and 0 gives "0 hrs., 0 min.".
QString kvBudgetedTime(qint32 aMinutes)
{
    return QStringLiteral("%1 hrs., %2 min.").arg(aMinutes / 60).arg(aMinutes % 60);
}

// Turns the details XML into text, joining pairs until an item named NewLine ends the line.
// Size/3x5, Stock/Vinyl, NewLine, Ink/Red gives "Size: 3x5  Stock: Vinyl  " and "Ink: Red  ", each
// followed by a line feed. Empty or unreadable XML, or XML without a WorkOrderDetails element,
// gives an empty string.
QString kvWorkOrderDetailsText(const QString& aXml)
{
    QDomDocument doc;
    if (aXml.isEmpty() || !doc.setContent(aXml) || FirstElement(doc, QStringLiteral("WorkOrderDetails")).isNull())
        return QString();
    QStringList lines;
    QString line;
    const QDomNodeList items = doc.elementsByTagName(QStringLiteral("Item"));
    for (int i = 0; i < items.size(); ++i) {
        const QDomElement item = items.item(i).toElement();
        const QString d = kvXMLUnSafeString(item.firstChildElement(QStringLiteral("D")).text());
        const QString v = kvXMLUnSafeString(item.firstChildElement(QStringLiteral("V")).text());
        // NewLine is a marker and its value is ignored. Two in a row leave a blank line in the
        // text.
        if (d == QLatin1String("NewLine")) {
            lines << line;
            line.clear();
        } else {
            line += d + QStringLiteral(": ") + v + QStringLiteral("  ");
        }
    }
    // Keeps the last line when no NewLine closes it; when one does, no extra blank line is added.
    if (!line.isEmpty())
        lines << line;
    QString text;
    for (const QString& l : std::as_const(lines))
        text += l + QLatin1Char('\n');
    return text;
}

// The quantity counts hours unless IsMinutes says true in any letter case: 1.5 gives 90 minutes,
// and 45 with IsMinutes gives 45. RowOf calls this only after kvLineXmlFault has found nothing
// wrong with the XML.
qint32 kvLaborItemMinutes(const QString& aPluginXml)
{
    QDomDocument doc;
    doc.setContent(aPluginXml);
    const QDomElement quantity = FirstElement(doc, QStringLiteral("Quantity"));
    // A labour line without a quantity budgets no time.
    if (quantity.isNull())
        return 0;
    bool ok = false;
    const double value = quantity.text().trimmed().toDouble(&ok);
    if (!ok)
        throw EkvReportError(QStringLiteral("'%1' is not a valid floating point value").arg(quantity.text()));
    const QDomElement isMinutes = FirstElement(doc, QStringLiteral("IsMinutes"));
    const bool minutes = !isMinutes.isNull() && isMinutes.text().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return RoundHalfEven(minutes ? value : value * 60);
}

// An empty result means no fault. Blank XML counts as none, since a line may have no stored
// details at all.
QString kvLineXmlFault(const QString& aXml)
{
    if (aXml.trimmed().isEmpty())
        return QString();
    QDomDocument doc;
    QString error;
    int line = 0;
    int column = 0;
    if (doc.setContent(aXml, &error, &line, &column))
        return QString();
    return QStringLiteral("This line's details cannot be read: its XML is damaged (%1 at line %2, column %3).")
        .arg(error)
        .arg(line)
        .arg(column);
}

// ---------------------------------------------------------------------------

TkvWorkOrderRow TWorkOrderReportDM::RowOf(TQLboLineItem* aLine, int aRecNo)
{
    // ParentId is not set here; FillData adds it for sub-items. The record number is the one
    // printed in the heading and starts at 1.
    TkvWorkOrderRow row;
    row.Id = aLine->Id();
    row.Quantity = aLine->Quantity();
    row.Description = aLine->Description();
    row.CopyAndColors = aLine->CopyAndColors();
    row.RecNo = aRecNo;
    const TkvPluginDetailsSource& plugins = kvPluginDetailsSource();
    const QString caption = plugins.Caption ? plugins.Caption(aLine->PluginName()) : QString();
    row.PrettyPluginName = kvWithoutMnemonics(caption);
    // A line whose stored XML is damaged says so rather than budgeting no
    // time or printing no details as if there were none.
    row.DetailsFault = kvLineXmlFault(aLine->PluginDataObject());
    // A labour line carries one quantity, which is printed as both its design and its production
    // time. With damaged XML the times are marked unknown, so that BuildBody prints "not known"
    // instead of zero.
    if (aLine->PluginName() == QLatin1String("LaborItemsPlugin")) {
        if (row.DetailsFault.isEmpty())
            row.DesignTimeMin = row.ProductionTimeMin = kvLaborItemMinutes(aLine->PluginDataObject());
        else
            row.TimesKnown = false;
    } else if (TQLboHardNumbers* numbers = aLine->HardNumbers()) {
        // Works back from a labour amount to minutes by dividing it by the rate per minute. Both
        // raw values have the same scale, so it cancels out, and the fraction is dropped: 50.00 at
        // 0.75 gives 66. A zero rate gives 0 minutes and avoids a division by zero.
        auto minutes = [&](Currency aLabor, const char* aRateID) -> qint32 {
            const Currency rate = RatePerMinute ? RatePerMinute(QString::fromLatin1(aRateID)) : Currency();
            return rate.IsZero() ? 0 : qint32(aLabor.Raw() / rate.Raw());
        };
        row.DesignTimeMin = minutes(numbers->GetDesignLabor(), kqlDesignLaborRateID);
        row.ProductionTimeMin = minutes(numbers->GetProductionLabor(), kqlProductionLaborRateID);
    }
    // A plugin without a caption gets no details either, even when the details hook is installed.
    if (!caption.isEmpty() && plugins.Details) {
        const QString details =
            plugins.Details(aLine->PluginName(), aLine, TkvPluginDetailsSource::WorkOrderDetails);
        row.LineItemDetails = kvWorkOrderDetailsText(details);
        // A fault in the stored XML is kept, as it was found first. Otherwise the details XML is
        // checked as well, because kvWorkOrderDetailsText returns the same empty string for
        // damaged details as for none.
        if (row.DetailsFault.isEmpty())
            row.DetailsFault = kvLineXmlFault(details);
    }
    return row;
}

void TWorkOrderReportDM::FillData()
{
    // Cleared before anything can throw, so a second run neither doubles the rows nor leaves those
    // of an earlier job.
    fLines.clear();
    fSubItems.clear();
    if (!fJob)
        throw EkvReportError(QStringLiteral("There is no job to print."));
    // The default lookup is installed only when the caller has set none, and it has to be in place
    // before the first RowOf call. Without a broker, or when the object found is not a labour
    // rate, the rate is an empty amount and the times come out as 0.
    if (!RatePerMinute)
        RatePerMinute = [](const QString& aID) -> Currency {
            if (!TBroker::Default())
                return Currency();
            auto object = TPersistentObject::Retrieve(QStringLiteral("TQLboLaborRate"), aID);
            auto* rate = dynamic_cast<TQLboLaborRate*>(object.Get());
            return rate ? rate->RatePerMinute() : Currency();
        };
    // The job's own line item is only the container: its children are the lines that print.
    TQLboLineItem* root = fJob->LineItem();
    for (int i = 0; i < root->LineItemCount(); ++i) {
        TQLboLineItem* line = root->GetLineItems(i);
        fLines << RowOf(line, i + 1);
        if (!line->IsGroupItem())
            continue;
        // Goes one level down and no further. Numbering restarts at 1 in each group, so the
        // parent's id, not the record number, ties a sub-item to its line.
        for (int k = 0; k < line->LineItemCount(); ++k) {
            TkvWorkOrderRow sub = RowOf(line->GetLineItems(k), k + 1);
            sub.ParentId = line->Id();
            fSubItems << sub;
        }
    }
}

// Draws one line or sub-item. A sub-item is the same block moved 8 to the right and narrowed by as
// much, so both end at the same right edge.
void TWorkOrderReportDM::AddItemBlock(TkvReport& aReport, const TkvWorkOrderRow& aRow, bool aSubItem)
{
    const double width = aReport.BodyWidth();
    const double indent = aSubItem ? 8 : 0;
    const double w = width - indent;
    TkvBand block(aSubItem ? TkvBandKind::DetailData : TkvBandKind::MasterData);
    block.AddText(QRectF(indent, 1, 50, kWorkOrderRow),
                  (aSubItem ? QStringLiteral("Sub Item %1 Detail:") : QStringLiteral("Line Item %1 Detail:")).arg(aRow.RecNo),
                  kvReportFont(11, true));
    block.AddText(QRectF(indent + 50, 1, w - 50, kWorkOrderRow), aRow.PrettyPluginName, kvReportFont(11, true));
    // The quantity follows the default locale and has two decimals: 1250 prints as 1,250.00 in US
    // English.
    block.AddText(QRectF(indent, 1 + kWorkOrderRow, w, kWorkOrderRow),
                  QStringLiteral("Quantity: ") + QLocale().toString(aRow.Quantity, 'f', 2), kvReportFont(10));
    double y = 2 + 2 * kWorkOrderRow;
    block.AddText(QRectF(indent, y, w / 2 - 3, kWorkOrderRow), QStringLiteral("Description"), kvReportFont(10, true));
    block.AddText(QRectF(indent + w / 2, y, w / 2, kWorkOrderRow), QStringLiteral("Copy & Colors"), kvReportFont(10, true));
    block.AddText(QRectF(indent, y + kWorkOrderRow, w / 2 - 3, kWorkOrderRow), aRow.Description, kvReportFont(10));
    block.AddText(QRectF(indent + w / 2, y + kWorkOrderRow, w / 2, kWorkOrderRow), aRow.CopyAndColors, kvReportFont(10));
    // From here on y is measured again after each optional text, so the next one starts below
    // whatever was really added, and the last value becomes the band's height.
    y = block.MeasuredHeight() + 1;
    if (!aRow.LineItemDetails.isEmpty()) {
        // Drops the line feed that kvWorkOrderDetailsText puts after the last line, which would
        // otherwise leave an empty row.
        block.AddText(QRectF(indent, y, w, kWorkOrderRow), aRow.LineItemDetails.chopped(1), kvReportFont(9));
        y = block.MeasuredHeight() + 1;
    }
    if (!aRow.DetailsFault.isEmpty()) {
        block.AddText(QRectF(indent, y, w, kWorkOrderRow), aRow.DetailsFault, kvReportFont(9, true));
        y = block.MeasuredHeight() + 1;
    }
    block.Height = y;
    aReport.AddBand(std::move(block));
}

void TWorkOrderReportDM::BuildBody(TkvReport& aReport)
{
    const double width = aReport.BodyWidth();
    const double half = width / 2;
    auto* settings = dynamic_cast<TQLWorkOrderReportSettings*>(ReportSettings());
    // Without settings of the expected class the options count as switched on; the tests near the
    // end of this method follow the same rule.
    const bool times = !settings || settings->IncludeDesignAndProductionTimes;
    TQLboCustomer* customer = fJob->Customer();

    TkvBand info(TkvBandKind::MasterData);
    info.AddText(QRectF(0, 0, width, 7), QStringLiteral("General Information About Order #") + fJob->Number(),
                 kvReportFont(12, true));
    info.AddLine(0, 7.5, width, 0.3);
    // A missing salesperson or customer leaves the values blank while the labels stay, so the form
    // looks the same for each job.
    const QPair<QString, QString> rows[] = {
        {QStringLiteral("Salesperson:"), fJob->Salesperson() ? fJob->Salesperson()->Name() : QString()},
        {QStringLiteral("Customer:"), customer ? customer->PrintedName() : QString()},
        {QStringLiteral("Contact:"), customer ? customer->ContactName() : QString()},
        {QStringLiteral("Phone:"), customer ? customer->Phone1() : QString()},
        {QStringLiteral("Alt. Phone:"), customer ? customer->Phone2() : QString()},
        {QStringLiteral("Fax:"), customer ? customer->Fax() : QString()},
        {QStringLiteral("Email:"), customer ? customer->Email() : QString()},
    };
    double y = 9;
    for (const auto& [label, value] : rows) {
        info.AddText(QRectF(0, y, 25, kWorkOrderRow), label, kvReportFont(9, true));
        info.AddText(QRectF(25, y, half - 29, kWorkOrderRow), value, kvReportFont(9));
        y += kWorkOrderRow;
    }
    const QStringList billing = kvDocumentAddressLines(*fJob, false);
    const QStringList shipping = kvDocumentAddressLines(*fJob, true);
    info.AddText(QRectF(half, 9, half / 2, kWorkOrderRow), QStringLiteral("Billing Address"), kvReportFont(9, true));
    // Trimming removes blank lines at either end of the address, so the first line that has text
    // stands right under its caption.
    info.AddText(QRectF(half, 9 + kWorkOrderRow, half / 2 - 2, kWorkOrderRow), billing.join(QLatin1Char('\n')).trimmed(), kvReportFont(9));
    info.AddText(QRectF(half + half / 2, 9, half / 2, kWorkOrderRow), QStringLiteral("Shipping Address"), kvReportFont(9, true));
    info.AddText(QRectF(half + half / 2, 9 + kWorkOrderRow, half / 2, kWorkOrderRow), shipping.join(QLatin1Char('\n')).trimmed(), kvReportFont(9));
    info.Height = info.MeasuredHeight() + 3;
    aReport.AddBand(std::move(info));

    TkvBand notes(TkvBandKind::MasterData);
    notes.AddText(QRectF(0, 0, half - 4, kWorkOrderRow), QStringLiteral("Description"), kvReportFont(10, true));
    notes.AddText(QRectF(half, 0, half, kWorkOrderRow), QStringLiteral("Production Notes"), kvReportFont(10, true));
    notes.AddText(QRectF(0, kWorkOrderRow, half - 4, kWorkOrderRow), fJob->Description(), kvReportFont(10));
    notes.AddText(QRectF(half, kWorkOrderRow, half, kWorkOrderRow), fJob->ProductionNotes(), kvReportFont(10));
    const double bottom = notes.MeasuredHeight() + 1;
    notes.AddLine(0, bottom, width, 0.3);
    notes.Height = bottom + 2;
    aReport.AddBand(std::move(notes));

    // Adds the two time rows as a band of fixed height, 2 * 5.5 + 1 = 12. Times that could not be
    // read are printed in words, since a zero would look like a real budget.
    auto addTimes = [&](const TkvWorkOrderRow& aRow, double aIndent) {
        const auto time = [&aRow](qint32 aMinutes) {
            return aRow.TimesKnown ? kvBudgetedTime(aMinutes) : QStringLiteral("not known");
        };
        TkvBand band(TkvBandKind::DetailData, 2 * kWorkOrderRow + 1);
        band.AddText(QRectF(aIndent, 0, 80, kWorkOrderRow), QStringLiteral("Design Time Budgeted For This Item:"), kvReportFont(9, true));
        band.AddText(QRectF(aIndent + 80, 0, 60, kWorkOrderRow), time(aRow.DesignTimeMin), kvReportFont(9));
        band.AddText(QRectF(aIndent, kWorkOrderRow, 80, kWorkOrderRow), QStringLiteral("Production Time Budgeted For This Item:"),
                     kvReportFont(9, true));
        band.AddText(QRectF(aIndent + 80, kWorkOrderRow, 60, kWorkOrderRow), time(aRow.ProductionTimeMin), kvReportFont(9));
        aReport.AddBand(std::move(band));
    };
    // The printing order is the line, its sub-items each with their times, the line's own times,
    // then a rule. Sub-items are picked out of the flat list by parent id, so the ids of the lines
    // have to differ.
    for (const TkvWorkOrderRow& row : std::as_const(fLines)) {
        AddItemBlock(aReport, row, false);
        for (const TkvWorkOrderRow& sub : std::as_const(fSubItems)) {
            if (sub.ParentId != row.Id)
                continue;
            AddItemBlock(aReport, sub, true);
            // A sub-item's times print whatever the option says.
            addTimes(sub, 8);
        }
        if (times)
            addTimes(row, 0);
        TkvBand rule(TkvBandKind::MasterData, 3);
        rule.AddLine(0, 1.5, width, 0.3);
        aReport.AddBand(std::move(rule));
    }

    if (!settings || settings->IncludePostProductionNotes) {
        TkvBand post(TkvBandKind::Summary);
        post.AddText(QRectF(0, 2, width, kWorkOrderRow),
                     QStringLiteral("Post-Production Notes: Important future information, problems, successes, etc."),
                     kvReportFont(10, true));
        // The first rule is at 14.5 and the sixth at 49.5. The loop leaves ruleY one step further,
        // at 56.5, and the signature row and the band's height of 69.5 are counted from there.
        double ruleY = 2 + kWorkOrderRow + 7;
        for (int i = 0; i < 6; ++i, ruleY += 7)
            post.AddLine(0, ruleY, width, 0.2);
        post.AddText(QRectF(0, ruleY + 2, 50, kWorkOrderRow), QStringLiteral("Job Completed By:"), kvReportFont(10, true));
        post.AddLine(50, ruleY + 2 + kWorkOrderRow, width, 0.2);
        post.Height = ruleY + 2 * kWorkOrderRow + 2;
        aReport.AddBand(std::move(post));
    }
    // Proof images come last, after all the bands of the work order itself. The overlay is on when
    // there are no settings, but its text is then empty.
    if (!settings || settings->IncludeProofImages)
        kvAddProofImagePages(aReport, fJob, !settings || settings->PrintProofOverlay,
                             settings ? settings->ProofOverlayText() : QString());
}
