// Generated contact files, as people type them, as spreadsheets save them
// and both mixed, each held to two rules: every record written well formed
// reads back to exactly the cells written, in a row of its own lines; and
// every line of the file is in exactly one row (the header is one) or
// named as left out, and every row read from several lines is named. An
// empty line may be in no row.
#include "kvContactConduitImpl.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A record as the generator wrote it: the lines it takes and, when it is
// written well formed, the cells it reads back to.
struct TWrittenRecord
{
    TkvLineSpan Lines;
    QStringList Cells;
    bool WellFormed = true;
    // The delimiters on its first line, quoted or not, plus one.
    qint32 FirstLineColumns = 0;
};

// Files of every kind the import meets, drawn from a seed: a few columns
// and rows, commas, semicolons or tabs between the cells, LF or CR LF
// line ends, now and then a blank line.
class TContactFileGenerator
{
public:
    explicit TContactFileGenerator(quint32 aSeed)
        : fRandom(aSeed)
    {
    }

    QChar Delimiter() const { return fDelimiter; }
    bool FirstRowIsData() const { return fFirstRowIsData; }
    // The records of the last file, in file order.
    const QList<TWrittenRecord>& Records() const { return fRecords; }

    QString NextFile()
    {
        static const char delimiters[] = {',', ';', '\t'};
        fDelimiter = QLatin1Char(delimiters[Below(3)]);
        fLineEnd = Chance(50) ? QStringLiteral("\r\n") : QStringLiteral("\n");
        fFirstRowIsData = Chance(30);
        fRecords.clear();
        // Typed by hand, saved by a spreadsheet, or lines of both.
        const int style = Below(3);
        const int columns = 1 + Below(6);
        const int rows = Below(30);
        QString text;
        qint32 line = 1;
        for (int row = 0; row <= rows; ++row) {
            if (Chance(3)) {
                text += fLineEnd;
                ++line;
            }
            const bool spreadsheet = style == 1 || (style == 2 && Chance(50));
            TWrittenRecord record;
            QStringList written;
            // Now and then a line with a cell more or less.
            const int count = std::max(1, columns + (Chance(10) ? Below(3) - 1 : 0));
            for (int cell = 0; cell < count; ++cell) {
                const TWrittenCell c = spreadsheet ? SpreadsheetCell() : TypedCell();
                written.append(c.Text);
                record.Cells.append(c.Value);
                record.WellFormed = record.WellFormed && c.WellFormed;
            }
            const QString recordText = written.join(fDelimiter);
            // A lone empty cell is a blank line, which is no row.
            record.WellFormed = record.WellFormed && !recordText.isEmpty();
            for (const QChar c : recordText) {
                if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    break;
                record.FirstLineColumns += c == fDelimiter ? 1 : 0;
            }
            ++record.FirstLineColumns;
            record.Lines.First = line;
            line += qint32(recordText.count(QLatin1Char('\n')));
            record.Lines.Last = line;
            fRecords.append(record);
            text += recordText;
            if (row < rows || Chance(50)) {
                text += fLineEnd;
                ++line;
            }
        }
        return text;
    }

private:
    // A cell as written, the blanks around it too, and what it reads as
    // when it is well formed.
    struct TWrittenCell
    {
        QString Text;
        QString Value;
        bool WellFormed = true;
    };

    int Below(int aCount) { return std::uniform_int_distribution<int>(0, aCount - 1)(fRandom); }
    bool Chance(int aPercent) { return Below(1000) < aPercent * 10; }
    bool PerMille(int aCount) { return Below(1000) < aCount; }

    QString Words()
    {
        static const char* const words[] = {"Acme", "Signs", "Riverton", "Main", "St", "Robin", "Hale",
                                            "Bolt", "Cafe", "Salem", "O'Brien", "Suite", "4", "North"};
        QStringList picked;
        for (int i = 0, n = 1 + Below(3); i < n; ++i)
            picked.append(QLatin1String(words[Below(int(std::size(words)))]));
        return picked.join(QLatin1Char(' '));
    }

    // Spaces or tabs (a tab only where it is not the delimiter), at least
    // aAtLeast of them.
    QString Blanks(int aAtLeast)
    {
        QString blanks;
        for (int i = 0, n = aAtLeast + (Chance(40) ? Below(3) : 0); i < n; ++i)
            blanks += fDelimiter != QLatin1Char('\t') && Chance(20) ? QLatin1Char('\t') : QLatin1Char(' ');
        return blanks;
    }

    // aText between two quotes, its own quotes doubled.
    static QString Quoted(QString aText)
    {
        aText.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QLatin1Char('"') + aText + QLatin1Char('"');
    }

    // A cell as people type it, blanks around it: ditto and inch marks,
    // quoted cells after a blank, quotes inside a text; now and then a
    // quote left open, a ditto mark right after the delimiter, a NUL or a
    // cell too long, which are not well formed.
    TWrittenCell TypedCell()
    {
        if (PerMille(3))
            return {Words() + QChar(0) + Words(), {}, false};
        if (PerMille(2))
            return {QString(cMaxContactCellLength + 1, QLatin1Char('x')), {}, false};
        const QString before = Blanks(0);
        const QString after = Blanks(0);
        const auto cell = [&](const QString& aValue, const QString& aText = {}) {
            return TWrittenCell{before + (aText.isNull() ? aValue : aText) + after, aValue, true};
        };
        // Long notes, that a few lines joined make too long for a cell.
        if (PerMille(8))
            return cell(QStringLiteral("Notes ").repeated(250 + Below(250)).chopped(1));
        const int kind = Below(100);
        if (kind < 10)
            return cell(QStringLiteral("\""), Blanks(1) + QStringLiteral("\"")); // ditto
        if (kind < 13)
            return {QStringLiteral("\"") + after, {}, false}; // ditto without a blank
        if (kind < 22)
            return cell(QString::number(1 + Below(48)) + QStringLiteral("\"") +
                        (Chance(50) ? QStringLiteral(" panel") : QString()));
        if (kind < 30)
            return {before + QStringLiteral("\"") + Words() + after, {}, false}; // a quote left open
        if (kind < 38) {
            QString value = Words();
            if (Chance(50))
                value += fDelimiter + Words();
            if (Chance(30))
                value += QStringLiteral(" \"") + Words() + QStringLiteral("\"");
            return cell(value, Blanks(1) + Quoted(value));
        }
        if (kind < 42)
            return cell(Words() + QStringLiteral(" \"") + Words() + QStringLiteral("\" ") + Words());
        return cell(Words());
    }

    // A cell as a spreadsheet saves it: quoted when it holds the
    // delimiter, a quote, a line break or blanks at an end (its quotes
    // doubled), or just because; never a blank before the quote.
    TWrittenCell SpreadsheetCell()
    {
        QString text = Words();
        if (Chance(15))
            text += fDelimiter + Words();
        if (Chance(10))
            text += QStringLiteral(" \"") + Words() + QStringLiteral("\"");
        if (Chance(10))
            text += QStringLiteral("24\"");
        if (Chance(12))
            text += (Chance(50) ? QStringLiteral("\n") : fLineEnd) + Words();
        if (PerMille(8))
            text += QStringLiteral("\nNotes").repeated(250 + Below(250));
        if (Chance(5))
            text = QLatin1Char(' ') + text;
        if (Chance(5))
            text = QString();
        // A quoted line break reads as a line feed.
        const QString value = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const bool quoted = Chance(20) || text.contains(fDelimiter) || text.contains(QLatin1Char('"')) ||
                            text.contains(QLatin1Char('\n')) || text.startsWith(QLatin1Char(' '));
        return {quoted ? Quoted(text) : text, value, true};
    }

    std::mt19937 fRandom;
    QChar fDelimiter;
    QString fLineEnd;
    bool fFirstRowIsData = false;
    QList<TWrittenRecord> fRecords;
};

// For each line of the text (split at CR LF, LF or CR), whether it is
// empty.
std::vector<bool> EmptyLinesOf(const QString& aText)
{
    std::vector<bool> empty;
    qsizetype start = 0;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        empty.push_back(i == start);
        if (c == QLatin1Char('\r') && i + 1 < aText.size() && aText.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < aText.size())
        empty.push_back(false);
    return empty;
}

// How the conduit's table and notices break the rule; empty when they
// keep it.
QString LinesUnaccountedFor(const QString& aText, const TkvContactConduit2& aConduit)
{
    const std::vector<bool> empty = EmptyLinesOf(aText);
    const auto lineCount = qint32(empty.size());
    std::vector<int> uses(empty.size() + 1, 0);
    QList<TkvLineSpan> severalLines;
    QStringList faults;
    const auto take = [&](TkvLineSpan aSpan, bool aRow) {
        if (aSpan.First < 1 || aSpan.Last < aSpan.First || aSpan.Last > lineCount) {
            faults.append(QStringLiteral("lines %1 to %2 are not in the file").arg(aSpan.First).arg(aSpan.Last));
            return;
        }
        for (qint32 line = aSpan.First; line <= aSpan.Last; ++line)
            ++uses[size_t(line)];
        if (aRow && aSpan.Last > aSpan.First)
            severalLines.append(aSpan);
    };
    if (aConduit.HeaderLines().First > 0)
        take(aConduit.HeaderLines(), true);
    const TkvContactTable& table = aConduit.GetMemTable();
    for (qint32 row = 0; row < table.RowCount(); ++row)
        take(table.RowLines(row), true);
    for (const TkvSkippedLine& skipped : aConduit.SkippedLines())
        take({skipped.Line, skipped.Line}, false);
    std::sort(severalLines.begin(), severalLines.end(),
              [](const TkvLineSpan& a, const TkvLineSpan& b) { return a.First < b.First; });
    if (aConduit.JoinedLines() != severalLines)
        faults.append(QStringLiteral("%1 rows of several lines, %2 named").arg(severalLines.size())
                          .arg(aConduit.JoinedLines().size()));
    for (qint32 line = 1; line <= lineCount; ++line) {
        const int used = uses[size_t(line)];
        if (used > 1 || (used == 0 && !empty[size_t(line) - 1]))
            faults.append(QStringLiteral("line %1 is in %2 rows or notices").arg(line).arg(used));
    }
    return faults.join(QStringLiteral("; "));
}

// How the conduit's header and rows differ from the records aRecords
// written well formed; empty when they do not. A record whose first line
// a row begun earlier took in is not looked at: the record that began
// that row was not well formed. aCompared counts the rows compared.
QString CellsNotAsWritten(const QList<TWrittenRecord>& aRecords, const TkvContactConduit2& aConduit,
                          qsizetype& aCompared)
{
    const TkvContactTable& table = aConduit.GetMemTable();
    if (aRecords.isEmpty())
        return table.ColumnCount() == 0 ? QString() : QStringLiteral("columns without records");
    // Where each row, the header and each notice begins, and the lines
    // inside a row after its first.
    QHash<qint32, qint32> rowAt;
    QSet<qint32> noticeAt;
    QSet<qint32> inside;
    const auto within = [&](TkvLineSpan aSpan) {
        for (qint32 line = aSpan.First + 1; line <= aSpan.Last; ++line)
            inside.insert(line);
    };
    for (qint32 row = 0; row < table.RowCount(); ++row) {
        rowAt.insert(table.RowLines(row).First, row);
        within(table.RowLines(row));
    }
    within(aConduit.HeaderLines());
    for (const TkvSkippedLine& skipped : aConduit.SkippedLines())
        noticeAt.insert(skipped.Line);

    QStringList faults;
    // The columns: a header's cells, or the delimiters on the first line
    // of data and at least its own cells.
    const TWrittenRecord& first = aRecords.first();
    const bool header = !aConduit.ImportFirstRow();
    qint32 columns = table.ColumnCount() - 1;
    if (first.WellFormed) {
        const auto cells = qint32(first.Cells.size());
        const qint32 expected = header ? cells : std::max(first.FirstLineColumns, cells);
        if (columns != expected)
            faults.append(QStringLiteral("%1 columns, not %2").arg(columns).arg(expected));
        columns = expected;
        if (header && aConduit.HeaderLines() != first.Lines)
            faults.append(QStringLiteral("the header is lines %1 to %2, not %3 to %4")
                              .arg(aConduit.HeaderLines().First)
                              .arg(aConduit.HeaderLines().Last)
                              .arg(first.Lines.First)
                              .arg(first.Lines.Last));
    }
    for (const TWrittenRecord& record : aRecords) {
        const qint32 line = record.Lines.First;
        if (!record.WellFormed || inside.contains(line) || (header && line == aConduit.HeaderLines().First))
            continue;
        if (noticeAt.contains(line) || !rowAt.contains(line)) {
            faults.append(QStringLiteral("line %1 begins no row").arg(line));
            continue;
        }
        const qint32 row = rowAt.value(line);
        ++aCompared;
        if (table.RowLines(row) != record.Lines)
            faults.append(QStringLiteral("the row of line %1 ends on line %2, not %3")
                              .arg(line)
                              .arg(table.RowLines(row).Last)
                              .arg(record.Lines.Last));
        // Cells past the columns go; missing ones read as empty.
        QStringList expected = record.Cells.mid(0, columns);
        while (expected.size() < columns)
            expected.append(QString());
        QStringList read;
        for (qint32 column = 1; column <= columns; ++column)
            read.append(table.Cell(row, column));
        if (read != expected)
            faults.append(QStringLiteral("the row of line %1 reads [%2], not [%3]")
                              .arg(line)
                              .arg(read.join(QStringLiteral("|")), expected.join(QStringLiteral("|"))));
    }
    return faults.join(QStringLiteral("; "));
}

// The records of aText read one by one, each by a reader of its own from
// the line it begins on, reading aMaxCells cells: a record kept goes on
// after its last line, one left out after its first.
void ReadEachRecordAfresh(const TkvContactConduit2& aConduit, const QString& aText, qint32 aMaxCells,
                          QStringList& aRecords, QList<TkvSkippedLine>& aSkipped, QList<TkvLineSpan>& aJoined)
{
    const std::vector<bool> empty = EmptyLinesOf(aText);
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < aText.size(); ++i) {
        if (aText.at(i) == QLatin1Char('\r') && i + 1 < aText.size() && aText.at(i + 1) == QLatin1Char('\n'))
            ++i;
        if (aText.at(i) == QLatin1Char('\r') || aText.at(i) == QLatin1Char('\n'))
            starts.push_back(i + 1);
    }
    for (qint32 line = 1; line <= qint32(empty.size());) {
        if (empty[size_t(line) - 1]) {
            ++line;
            continue;
        }
        QList<TkvSkippedLine> skipped;
        QList<TkvLineSpan> joined;
        const QStringList records = aConduit.SplitLines(aText.mid(starts[size_t(line) - 1]), &skipped, &joined, aMaxCells);
        if (!skipped.isEmpty() && skipped.first().Line == 1) {
            aSkipped.append({line, skipped.first().Reason});
            ++line;
            continue;
        }
        ASSERT_FALSE(records.isEmpty());
        aRecords.append(records.first());
        const qint32 lines = !joined.isEmpty() && joined.first().First == 1 ? joined.first().Last : 1;
        if (lines > 1)
            aJoined.append({line, line + lines - 1});
        line += lines;
    }
}

// The text with its line ends, tabs and NULs made visible.
std::string Visible(const QString& aText)
{
    QString text = aText;
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QChar(0), QStringLiteral("\\0"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n\n"));
    return text.toStdString();
}

TEST(ContactGeneratedFiles, RecordsWrittenWellFormedReadBackAndEveryOtherLineIsInOneRowOrNamed)
{
    // Each file read with its own delimiter, then with the next one, as a
    // user trying the settings would: its records are written for the
    // first.
    constexpr quint32 cFiles = 4000;
    static const char delimiters[] = {',', ';', '\t'};
    int failures = 0;
    qsizetype joined = 0;
    qsizetype leftOut = 0;
    qsizetype compared = 0;
    for (quint32 seed = 1; seed <= cFiles && failures < 3; ++seed) {
        TContactFileGenerator generator(seed);
        const QString text = generator.NextFile();
        TkvContactConduit2 conduit;
        conduit.SetImportFirstRow(generator.FirstRowIsData());
        conduit.SetDelimiter(generator.Delimiter());
        for (int setting = 0; setting < 2; ++setting) {
            QString fault;
            if (setting == 0) {
                conduit.SetRawText(text);
                fault = CellsNotAsWritten(generator.Records(), conduit, compared);
            } else {
                const char* next = std::find(std::begin(delimiters), std::end(delimiters),
                                             generator.Delimiter().toLatin1());
                conduit.SetDelimiter(QLatin1Char(next + 1 == std::end(delimiters) ? delimiters[0] : next[1]));
            }
            joined += conduit.JoinedLines().size();
            leftOut += conduit.SkippedLines().size();
            if (fault.isEmpty())
                fault = LinesUnaccountedFor(text, conduit);
            if (!fault.isEmpty()) {
                ++failures;
                ADD_FAILURE() << "file " << seed << ", delimiter " << int(conduit.Delimiter().unicode()) << ": "
                              << fault.toStdString() << "\n"
                              << Visible(text);
                break;
            }
        }
    }
    // The files hold the cases the rules are about.
    EXPECT_GT(joined, qsizetype(cFiles) / 4);
    EXPECT_GT(leftOut, qsizetype(cFiles) / 4);
    EXPECT_GT(compared, qsizetype(cFiles) * 5);
}

// How reading aText through differs from reading each record afresh,
// with aMaxCells cells; empty when it does not.
QString ThroughAndAfreshDiffer(const QString& aText, QChar aDelimiter, qint32 aMaxCells)
{
    TkvContactConduit2 conduit;
    conduit.SetDelimiter(aDelimiter);
    QList<TkvSkippedLine> skipped;
    QList<TkvLineSpan> joined;
    const QStringList records = conduit.SplitLines(aText, &skipped, &joined, aMaxCells);
    QStringList freshRecords;
    QList<TkvSkippedLine> freshSkipped;
    QList<TkvLineSpan> freshJoined;
    ReadEachRecordAfresh(conduit, aText, aMaxCells, freshRecords, freshSkipped, freshJoined);
    if (records == freshRecords && skipped == freshSkipped && joined == freshJoined)
        return QString();
    return QStringLiteral("%1 cells: %2 records, %3 left out, %4 joined; afresh %5, %6, %7")
        .arg(aMaxCells)
        .arg(records.size())
        .arg(skipped.size())
        .arg(joined.size())
        .arg(freshRecords.size())
        .arg(freshSkipped.size())
        .arg(freshJoined.size());
}

// Read through once, each line at most a few times, a file gives the rows
// and notices that reading each record afresh from its first line gives.
TEST(ContactGeneratedFiles, ReadingThroughGivesWhatReadingEachRecordAfreshGives)
{
    // A quote left open in the first line runs on into a fault; the lines
    // after it, read again, reach its line breaks inside quotes of their
    // own: their own cell made too long there or not, a later cell too
    // long that is one of the first columns or not, a NUL behind them or
    // ahead.
    const QString x(3000, QLatin1Char('x'));
    const QStringList made = {
        // 3,500 characters, a line break and 499: as long as a cell may be.
        QStringLiteral("a,\"") + x + QStringLiteral("\n\"") + QString(3500, QLatin1Char('y')) + QStringLiteral("\n") +
            QString(499, QLatin1Char('z')) + QStringLiteral("\",b"),
        QStringLiteral("a,\"") + x + QStringLiteral("\n\"") + QString(3500, QLatin1Char('y')) + QStringLiteral("\n") +
            QString(500, QLatin1Char('w')) + QStringLiteral("\",b\nc"),
        QStringLiteral("\"a\nx,\"c\nd\",") + QString(4500, QLatin1Char('L')) + QStringLiteral("\ne"),
        // A NUL before the line break reached, and after it.
        QStringLiteral("\"a\nb") + QChar(0) + QStringLiteral("\n\"c\nd\",e\nf"),
        QStringLiteral("\"a\n\"b\nc") + QChar(0) + QStringLiteral("\",e\nf"),
        QStringLiteral("\"a\nx,y,\"c\nd\",") + QString(4500, QLatin1Char('L')) + QStringLiteral(",f\ne"),
    };
    for (const QString& text : made)
        for (const qint32 maxCells : {1, 2, 3, cMaxContactColumns})
            EXPECT_EQ(ThroughAndAfreshDiffer(text, QLatin1Char(','), maxCells), QString()) << Visible(text);

    constexpr quint32 cFiles = 2000;
    int failures = 0;
    for (quint32 seed = 1; seed <= cFiles && failures < 3; ++seed) {
        TContactFileGenerator generator(seed);
        const QString text = generator.NextFile();
        // Few columns, so that a record's long cell counts or not by where
        // the record began.
        const qint32 maxCells = seed % 4 == 0 ? cMaxContactColumns : qint32(seed % 4);
        const QString fault = ThroughAndAfreshDiffer(text, generator.Delimiter(), maxCells);
        if (!fault.isEmpty()) {
            ++failures;
            ADD_FAILURE() << "file " << seed << ", " << fault.toStdString() << "\n" << Visible(text);
        }
    }
}

} // namespace
