/*
 * Turns a laid-out report into plain text or an XML spreadsheet and saves either to a file. Both
 * exporters first build a TPagesRead, which finishes the layout and fixes the page count, then
 * take each page through PageRows and report it as read, where a stop can still end the work. Text
 * is written page by page, while the spreadsheet gathers the whole report first because its
 * columns depend on every page. SaveAs opens a file only once the result is complete in memory.
 */
#include "kvReportExport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMMPerCharacter = 2.0;
// Words aligned to places this close share a spreadsheet column.
constexpr double kColumnTolerance = 2.0;

// The lines of one page grouped into rows: lines whose middles lie within
// half a line of each other stand on one row. Each row is ordered by the
// places its words are aligned to.
std::vector<std::vector<TkvPlacedTextLine>> PageRows(const TkvReportLayout& aLayout, int aPage)
{
    std::vector<std::vector<TkvPlacedTextLine>> rows;
    double rowMiddle = 0;
    for (TkvPlacedTextLine& line : kvPageTextLines(aLayout, aPage)) {
        const double middle = line.Rect.center().y();
        const double reach = std::max(0.5, line.Rect.height() / 2);
        if (rows.empty() || std::abs(middle - rowMiddle) >= reach) {
            rows.emplace_back();
            rowMiddle = middle;
        }
        rows.back().push_back(std::move(line));
    }
    // Stable, so words with the same anchor keep the order they came in.
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(), [](const TkvPlacedTextLine& a, const TkvPlacedTextLine& b) {
            return a.Anchor < b.Anchor;
        });
    return rows;
}

// Characters XML 1.0 cannot hold (controls but tab, line feed and carriage
// return; lone surrogates) become spaces.
QString XmlSafe(const QString& aText)
{
    QString text = aText;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool control = c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        bool lone = false;
        if (c.isHighSurrogate())
            lone = i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
        else if (c.isLowSurrogate())
            lone = i == 0 || !text.at(i - 1).isHighSurrogate();
        // U+FFFE and U+FFFF are neither controls nor surrogates, but XML 1.0 bars them too.
        if (control || lone || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            text[i] = u' ';
    }
    return text;
}

// "-12.50" passes; "1,234.50", ".5" and "7%" do not and stay text cells.
bool IsPlainNumber(const QString& aText)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,15}(\\.[0-9]{1,15})?$"));
    return number.match(aText).hasMatch();
}

// Lays out the rest of the report, then tells of each page read: a stop
// raises EkvSilentAbort.
class TPagesRead
{
public:
    TPagesRead(const TkvReportLayout& aLayout, const TkvPageProgress& aProgress) : fProgress(aProgress)
    {
        if (!kvLayOutReportWithProgress(aLayout, aProgress))
            throw EkvSilentAbort();
        fCount = aLayout.PageCount();
    }
    int Count() const { return fCount; }
    void Read(int aPage) const
    {
        // Pages count from zero here and from one for the callback: page 0 of 3 is told as 1 of 3.
        // An empty callback never stops the export.
        if (fProgress && !fProgress(aPage + 1, fCount))
            throw EkvSilentAbort();
    }

private:
    // Held by reference, so the caller's callback must outlive this object; both exporters keep
    // the object as a local.
    const TkvPageProgress& fProgress;
    int fCount = 0;
};

void SaveAs(const QString& aFileName, const QByteArray& aBytes)
{
    QSaveFile file(aFileName);
    // A short write counts as a failure. Throwing before commit() has succeeded destroys the
    // QSaveFile, which drops its unfinished data and leaves the target alone.
    if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size() || !file.commit())
        throw EkvReportError(QStringLiteral("The report cannot be written to \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(aFileName), file.errorString()));
}

} // namespace

QString kvReportAsText(const TkvReportLayout& aLayout, const TkvPageProgress& aProgress)
{
    const TPagesRead pages(aLayout, aProgress);
    QString text;
    for (int page = 0; page < pages.Count(); ++page) {
        if (page > 0)
            text += u'\f';
        for (auto& row : PageRows(aLayout, page)) {
            // Words are written where they start.
            std::stable_sort(row.begin(), row.end(), [](const TkvPlacedTextLine& a, const TkvPlacedTextLine& b) {
                return a.Rect.left() < b.Rect.left();
            });
            QString line;
            for (const TkvPlacedTextLine& words : row) {
                const double left = words.Rect.left() - aLayout.Margins.left();
                // With a left margin of 20, a word at 75 gives 55 / 2 = 27.5, rounded to column
                // 28. Words left of the margin go to column 0.
                const qsizetype column = qsizetype(std::lround(std::max(0.0, left) / kMMPerCharacter));
                // Text already written is never overlapped: after 10 characters, a word for column
                // 10 gets one blank and starts at 11, while one for column 12 is padded to its
                // place.
                if (!line.isEmpty() && column <= line.size())
                    line += u' ';
                else
                    line += QString(column - line.size(), u' ');
                line += words.Text;
            }
            text += line;
            text += u'\n';
        }
        pages.Read(page);
    }
    return text;
}

QByteArray kvReportAsSpreadsheetXml(const TkvReportLayout& aLayout, const QString& aSheetName,
                                    const TkvPageProgress& aProgress)
{
    const TPagesRead read(aLayout, aProgress);
    std::vector<std::vector<std::vector<TkvPlacedTextLine>>> pages;
    std::vector<double> lefts;
    for (int page = 0; page < read.Count(); ++page) {
        pages.push_back(PageRows(aLayout, page));
        for (const auto& row : pages.back())
            for (const TkvPlacedTextLine& words : row)
                lefts.push_back(words.Anchor);
        read.Read(page);
    }
    // The columns: the places words are aligned to, those close to one
    // another made one.
    std::sort(lefts.begin(), lefts.end());
    // Needs the sorted anchors. Each is measured from its column's first anchor, so 10, 11.5 and
    // 12.5 give columns at 10 and 12.5, although the last two are only 1 apart.
    std::vector<double> columns;
    for (double left : lefts)
        if (columns.empty() || left - columns.back() >= kColumnTolerance)
            columns.push_back(left);
    // Finds the last column starting at or before the anchor: with columns at 10 and 12.5, 11.5
    // gives 0. The small slack absorbs rounding error.
    const auto columnOf = [&columns](double aLeft) {
        const auto at = std::upper_bound(columns.begin(), columns.end(), aLeft + 1e-9);
        return int(std::max<std::ptrdiff_t>(0, at - columns.begin() - 1));
    };

    // A sheet's name: at most 31 characters, none of []:*?/\ .
    QString sheet = XmlSafe(aSheetName).simplified();
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    sheet.replace(forbidden, QStringLiteral(" "));
    // Trimmed after the cut, which may end on a blank. A name made only of forbidden characters is
    // empty by now and falls back to the default below.
    sheet = sheet.left(31).trimmed();
    if (sheet.isEmpty())
        sheet = QStringLiteral("Report");

    const QString ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    // The same namespace is bound twice because XML attributes never take the default one: Name,
    // Index and Type need the prefix.
    xml.writeNamespace(ns, QStringLiteral("ss"));
    xml.writeDefaultNamespace(ns);
    xml.writeStartElement(ns, QStringLiteral("Workbook"));
    xml.writeStartElement(ns, QStringLiteral("Worksheet"));
    xml.writeAttribute(ns, QStringLiteral("Name"), sheet);
    xml.writeStartElement(ns, QStringLiteral("Table"));
    for (const auto& page : pages) {
        for (const auto& row : page) {
            xml.writeStartElement(ns, QStringLiteral("Row"));
            // The column a cell takes when it carries no Index.
            int next = 0;
            for (size_t i = 0; i < row.size();) {
                const int column = std::max(next, columnOf(row[i].Anchor));
                // Words that fall into one column share its cell.
                QString cell = row[i].Text;
                // Moves the outer loop's i past every word it joins. Anchors rise along the row,
                // so words of one column are neighbours.
                for (++i; i < row.size() && columnOf(row[i].Anchor) <= column; ++i)
                    cell += u' ' + row[i].Text;
                cell = XmlSafe(cell);
                xml.writeStartElement(ns, QStringLiteral("Cell"));
                // Index counts from one. For words in columns 0 and 3, the second cell comes when
                // next is 1 and is written with Index 4.
                if (column != next)
                    xml.writeAttribute(ns, QStringLiteral("Index"), QString::number(column + 1));
                xml.writeStartElement(ns, QStringLiteral("Data"));
                xml.writeAttribute(ns, QStringLiteral("Type"),
                                   IsPlainNumber(cell) ? QStringLiteral("Number") : QStringLiteral("String"));
                xml.writeCharacters(cell);
                xml.writeEndElement();
                xml.writeEndElement();
                next = column + 1;
            }
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

void kvWriteReportText(const TkvReportLayout& aLayout, const QString& aFileName, const TkvPageProgress& aProgress)
{
    SaveAs(aFileName, kvReportAsText(aLayout, aProgress).toUtf8());
}

void kvWriteReportSpreadsheet(const TkvReportLayout& aLayout, const QString& aFileName, const QString& aSheetName,
                              const TkvPageProgress& aProgress)
{
    SaveAs(aFileName, kvReportAsSpreadsheetXml(aLayout, aSheetName, aProgress));
}
