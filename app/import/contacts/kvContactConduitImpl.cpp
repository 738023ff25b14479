#include "kvContactConduitImpl.h"

#include "NewObject.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvuiDMCodeSite.h"
#include "qlboCompany.h"

#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Windows-1252 where it differs from Latin-1: 0x80 to 0x9F. The five codes
// the code page leaves unassigned stay the control characters Latin-1 has.
constexpr char16_t cWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool LineEnd(QChar aChar)
{
    return aChar == QLatin1Char('\r') || aChar == QLatin1Char('\n');
}

QString DecodeWindows1252(const QByteArray& aBytes)
{
    QString text;
    text.reserve(aBytes.size());
    for (const char c : aBytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte < 0xA0 ? QChar(cWindows1252High[byte - 0x80]) : QChar(byte));
    }
    return text;
}

// The way a record read on from its first line went: at each of its line
// breaks inside quotes, in which cell it fell and how much of that cell
// followed; which cells grew too long; the line of its last NUL; whether
// its quote stayed open to the end of the text. Such a record is inside
// quotes at every line end from its first line to its last, and what
// follows a line break read inside quotes is read the same way whatever
// came before it: a later record that reaches one of those line breaks
// inside quotes goes the same way from there, and whether that leaves it
// out is known at once. A few bytes a line break, so that a file of one
// quoted cell over millions of lines costs little.
class TRecordPath
{
public:
    void Clear()
    {
        fFollowing.clear();
        fCells.clear();
        fLongCells.clear();
        fLastNulLine = 0;
        fOpenToTheEnd = false;
    }
    // The line break at the end of line aLine, inside cell aCell, aLength
    // characters into it.
    void LineBreak(qint32 aLine, qint32 aCell, qsizetype aLength)
    {
        if (fFollowing.empty())
            fFirstLine = aLine;
        // Until its cell ends, a break holds what the cell gained since the
        // break before.
        quint16 gained = 0;
        if (fCells.empty() || fCells.back().Cell != aCell)
            fCells.push_back({qint32(fFollowing.size()), aCell});
        else
            gained = Clamped(aLength - fLastBreakLength);
        fFollowing.push_back(gained);
        fLastBreakLength = aLength;
    }
    // Cell aCell ended aLength characters long.
    void EndCell(qint32 aCell, qsizetype aLength)
    {
        if (!fCells.empty() && fCells.back().Cell == aCell) {
            // Its line breaks learn how much of it followed them.
            quint16 following = Clamped(aLength - fLastBreakLength);
            for (auto i = qsizetype(fFollowing.size()) - 1;; --i) {
                const quint16 gained = fFollowing[size_t(i)];
                fFollowing[size_t(i)] = following;
                if (i == fCells.back().FirstBreak)
                    break;
                following = Clamped(qsizetype(following) + gained);
            }
        }
        if (aLength > cMaxContactCellLength)
            fLongCells.push_back(aCell);
    }
    void End(qint32 aLastNulLine, bool aOpenToTheEnd)
    {
        fLastNulLine = aLastNulLine;
        fOpenToTheEnd = aOpenToTheEnd;
    }
    // Whether a record that reaches the line break ending line aLine
    // inside quotes, aLength characters into its cell aCell, is left out
    // for what follows, reading aMaxCells cells. False when this way does
    // not pass there: the record reads on.
    bool LeavesOut(qint32 aLine, qint32 aCell, qsizetype aLength, qint32 aMaxCells) const
    {
        const qint64 index = qint64(aLine) - fFirstLine;
        if (fFollowing.empty() || index < 0 || index >= qint64(fFollowing.size()))
            return false;
        if (fOpenToTheEnd || fLastNulLine > aLine)
            return true;
        if (aCell < aMaxCells && aLength + fFollowing[size_t(index)] > cMaxContactCellLength)
            return true;
        // The cells after are the same, each at the record's own column.
        const qint32 cell = std::prev(std::upper_bound(fCells.begin(), fCells.end(), index,
                                                       [](qint64 aIndex, const TCell& aCell) {
                                                           return aIndex < aCell.FirstBreak;
                                                       }))
                                ->Cell;
        const auto longer = std::upper_bound(fLongCells.begin(), fLongCells.end(), cell);
        return longer != fLongCells.end() && qint64(aCell) + (*longer - cell) < aMaxCells;
    }

private:
    // Lengths past the bound need not be told apart.
    static quint16 Clamped(qsizetype aLength)
    {
        return quint16(std::min<qsizetype>(aLength, cMaxContactCellLength + 1));
    }

    // The cells that hold line breaks: the first of their breaks.
    struct TCell
    {
        qint32 FirstBreak;
        qint32 Cell;
    };
    // Break i ends line fFirstLine + i.
    qint32 fFirstLine = 0;
    std::vector<quint16> fFollowing;
    std::vector<TCell> fCells;
    qsizetype fLastBreakLength = 0;
    std::vector<qint32> fLongCells;
    qint32 fLastNulLine = 0;
    bool fOpenToTheEnd = false;
};

// Reads delimited text record by record into a table's pending cells. A
// record is a line, or several when a quoted cell holds a line break; a
// blank line is none.
//
// A delimiter outside quotes ends a cell, and the blanks (spaces and tabs
// that are not the delimiter) around a cell are not part of it. A quote
// character where only blanks stand before it in its cell may open a
// quoted cell, and the next one closes it; two in a row inside are one
// quote of the text, as spreadsheets save a quote, and a delimiter inside
// stays in the cell. Other text after the closing quote joins the cell.
// Anywhere else a quote character is text, so that the inch mark in
// 5" letters is kept.
//
// Only a quote at the very start of its cell, as spreadsheets write them,
// opens a cell that may hold line breaks. Once it holds one, only a quote
// that blanks and then a delimiter, a line end or the end of the text
// follow closes it, so that an inch mark on a later line closes no quote
// left open. A quote after blanks, as people type a quoted street or a
// ditto mark, opens a cell only when that cell is well formed on its
// line: every quote inside it doubled, and the quote that closes it
// followed by blanks and then a delimiter, the line end or the end of the
// text; a quote alone in its cell is a ditto mark. Otherwise that quote
// is text, so that a ditto mark never pairs with a later quote.
//
// A record holding a NUL character, one with a cell longer than
// cMaxContactCellLength and one whose quote is still open at the end of
// the text are left out, and only their first line with them: the lines
// after it are read again. Each character is read a bounded number of
// times, however the quotes fall.
class TRecordReader
{
public:
    // Reads at most aMaxRecords records, kept or left out; aSkipped, when
    // given, gets the ones left out.
    TRecordReader(const QString& aText, QChar aDelimiter, QChar aQuote, TkvContactTable& aTable,
                  QList<TkvSkippedLine>* aSkipped, qint32 aMaxRecords)
        : fText(aText)
        , fDelimiter(aDelimiter)
        , fQuote(aQuote)
        , fTable(aTable)
        , fSkipped(aSkipped)
        , fMaxRecords(aMaxRecords)
    {
        // The cells never hold more than the text.
        fTable.Text().reserve(fTable.Text().size() + aText.size());
    }

    // Reads the next record that is kept, its first aMaxCells cells into
    // the table's pending cells; the records left out on the way are
    // named. False at the end of the text, and when there are more records
    // than the bound (TooMany).
    bool Next(qint32 aMaxCells)
    {
        while (fPos < fText.size()) {
            const TResult result = ReadRecord(aMaxCells);
            if (result == rsBlank) {
                fTable.DropPendingCells();
                continue;
            }
            if (++fRecords > fMaxRecords) {
                fTable.DropPendingCells();
                fTooMany = true;
                return false;
            }
            if (result == rsKept)
                return true;
            fTable.DropPendingCells();
            if (fSkipped)
                fSkipped->append({fRecordLine, fReason});
            if (fSecondLine >= 0) {
                fPos = fSecondLine;
                fLine = fRecordLine + 1;
            }
        }
        return false;
    }

    bool TooMany() const { return fTooMany; }
    // The last record read: its cells, stored or not, where its text
    // begins and ends, and its lines.
    qint32 Cells() const { return fCells; }
    qsizetype Start() const { return fStart; }
    qsizetype End() const { return fEnd; }
    TkvLineSpan Lines() const { return {fRecordLine, fLastLine}; }

    enum TResult { rsKept, rsBlank, rsLeftOut };

    // Reads one record, its first aMaxCells cells into the table's pending
    // cells. A record that is left out sets the reason, its first line's:
    // a NUL there, a cell too long there, or else a quote opened on it.
    TResult ReadRecord(qint32 aMaxCells)
    {
        // sCellStart: only blanks so far in the cell; sClosed: only blanks
        // since the closing quote.
        enum TState { sCellStart, sPlain, sQuoted, sClosed };
        TState state = sCellStart;
        QString& out = fTable.Text();
        const QChar* text = fText.constData();
        const qsizetype size = fText.size();
        const bool quoting = !fQuote.isNull();
        const auto blank = [this](QChar aChar) {
            return (aChar == QLatin1Char(' ') || aChar == QLatin1Char('\t')) && aChar != fDelimiter &&
                   aChar != fQuote;
        };
        // Whether only blanks stand from aNext to a delimiter, the line
        // end or the end of the text.
        const auto endsCell = [&](qsizetype aNext) {
            while (aNext < size && blank(text[aNext]))
                ++aNext;
            return aNext == size || LineEnd(text[aNext]) || text[aNext] == fDelimiter;
        };
        // Whether a quote inside a quoted cell that holds a line break,
        // followed by the character at aNext, closes the cell (or is the
        // first of two in a row).
        const auto closesAfterLineBreak = [&](qsizetype aNext) {
            return (aNext < size && text[aNext] == fQuote) || endsCell(aNext);
        };
        // Whether a quote after blanks, followed by the character at
        // aNext, opens a well-formed cell on its line. It reads ahead no
        // further than the first quote that is not doubled, so that the
        // readings ahead from the quotes of a line overlap only in runs
        // of quotes, and no character is read ahead more than a few times.
        const auto opensTypedCell = [&](qsizetype aNext) {
            if (endsCell(aNext))
                return false;
            for (; aNext < size && !LineEnd(text[aNext]); ++aNext) {
                if (text[aNext] != fQuote)
                    continue;
                if (aNext + 1 < size && text[aNext + 1] == fQuote)
                    ++aNext;
                else
                    return endsCell(aNext + 1);
            }
            return false;
        };
        fStart = fPos;
        fRecordLine = fLine;
        fSecondLine = -1;
        fCells = 0;
        fPath.Clear();
        // Where the cell's text begins in the record.
        qsizetype cellBegin = fPos;
        // The cell's length, past the bound too.
        qsizetype cellLength = 0;
        bool nul = false;
        qint32 lastNulLine = 0;
        bool longCell = false;
        // The characters the cell takes as they stand are copied in runs:
        // from runStart up to the character that ends the run; plain text
        // up to plainEnd, its last character that is not a blank.
        qsizetype runStart = fPos;
        qsizetype plainEnd = fPos;
        // The quoted cell being read holds a line break.
        bool broken = false;
        const auto keep = [&](const QChar* aChars, qsizetype aCount) {
            if (aCount == 0)
                return;
            const qsizetype before = cellLength;
            cellLength += aCount;
            if (fCells >= aMaxCells)
                return;
            if (cellLength > cMaxContactCellLength) {
                longCell = true;
                aCount = std::max<qsizetype>(0, cMaxContactCellLength - before);
            }
            out.append(aChars, aCount);
        };
        // The run up to aEnd, the character that ends it: plain text
        // without its trailing blanks, quoted text as it stands; blanks
        // alone and blanks after a closing quote are dropped.
        const auto endRun = [&](qsizetype aEnd) {
            if (state == sPlain)
                keep(text + runStart, plainEnd - runStart);
            else if (state == sQuoted)
                keep(text + runStart, aEnd - runStart);
        };
        const auto endCell = [&] {
            if (fCells < aMaxCells)
                fTable.EndCell();
            fPath.EndCell(fCells, cellLength);
            ++fCells;
            cellLength = 0;
        };
        // The first line's faults, once the record has read past it.
        bool firstNul = false;
        bool firstLong = false;
        const auto leftOut = [&] {
            if (fSecondLine < 0) {
                firstNul = nul;
                firstLong = longCell;
            }
            fReason = firstNul ? srNulByte : firstLong ? srLongCell : srUnclosedQuote;
            return rsLeftOut;
        };
        for (;;) {
            if (fPos == size) {
                fEnd = fPos;
                fLastLine = fLine;
                endRun(fPos);
                break;
            }
            const QChar c = text[fPos++];
            if (LineEnd(c)) {
                const qsizetype end = fPos - 1;
                endRun(end);
                // CR LF is one line end.
                if (c == QLatin1Char('\r') && fPos < size && text[fPos] == QLatin1Char('\n'))
                    ++fPos;
                ++fLine;
                fEnd = end;
                fLastLine = fLine - 1;
                if (state != sQuoted)
                    break;
                if (fSecondLine < 0) {
                    fSecondLine = fPos;
                    firstNul = nul;
                    firstLong = longCell;
                    // A record whose first line is left out already, or
                    // which the way read before leaves out, stops here.
                    if (nul || longCell || fLeftOutPath.LeavesOut(fLine - 1, fCells, cellLength, aMaxCells))
                        return leftOut();
                }
                fPath.LineBreak(fLine - 1, fCells, cellLength);
                // A quoted line break is a \n.
                static const QChar lineBreak(QLatin1Char('\n'));
                keep(&lineBreak, 1);
                runStart = fPos;
                broken = true;
            } else if (quoting && c == fQuote &&
                       ((state == sCellStart && (fPos - 1 == cellBegin || opensTypedCell(fPos))) ||
                        (state == sClosed && runStart == fPos - 1) ||
                        (state == sQuoted && (!broken || closesAfterLineBreak(fPos))))) {
                // Opens (the blanks before it dropped), closes, or right
                // after a closing quote opens again: two in a row inside
                // are one quote, which the text goes on with.
                if (state == sQuoted) {
                    endRun(fPos - 1);
                    runStart = fPos;
                    state = sClosed;
                } else {
                    broken = broken && state == sClosed;
                    runStart = state == sClosed ? fPos - 1 : fPos;
                    state = sQuoted;
                }
            } else if (c == fDelimiter && state != sQuoted) {
                endRun(fPos - 1);
                endCell();
                state = sCellStart;
                cellBegin = runStart = fPos;
            } else {
                // Apostrophes are kept: nothing on the way to the database
                // builds SQL from the text. A NUL ends the text in too many
                // places on its way there: its record is left out rather
                // than cut short.
                if (c.isNull()) {
                    nul = true;
                    lastNulLine = fLine;
                }
                if (state != sQuoted && !blank(c)) {
                    // Plain text from here, the blanks before it dropped
                    // at the cell's start and kept after a closing quote.
                    if (state == sCellStart)
                        runStart = fPos - 1;
                    state = sPlain;
                    plainEnd = fPos;
                }
            }
        }
        endCell();
        const bool open = state == sQuoted;
        if (!open && fEnd == fStart)
            return rsBlank;
        if (!open && !nul && !longCell)
            return rsKept;
        if (fSecondLine >= 0) {
            // Read to its end: the lines after its first, read again, may
            // reach its line breaks.
            fPath.End(lastNulLine, open);
            std::swap(fPath, fLeftOutPath);
        }
        return leftOut();
    }

private:
    const QString& fText;
    const QChar fDelimiter;
    const QChar fQuote;
    TkvContactTable& fTable;
    QList<TkvSkippedLine>* fSkipped;
    const qint32 fMaxRecords;
    qsizetype fPos = 0;
    qint32 fLine = 1;
    qint32 fRecords = 0;
    bool fTooMany = false;
    qint32 fRecordLine = 1;
    qint32 fLastLine = 1;
    // Where the record's second line begins; -1 while it has one line.
    qsizetype fSecondLine = -1;
    TkvSkipReason fReason = srUnclosedQuote;
    qint32 fCells = 0;
    qsizetype fStart = 0;
    qsizetype fEnd = 0;
    // The way the record being read goes, and the way of the last record
    // left out that was read past its first line.
    TRecordPath fPath;
    TRecordPath fLeftOutPath;
};

} // namespace

const std::array<TkvContactMap::TEntry, 22>& TkvContactMap::Entries()
{
    static const std::array<TEntry, 22> entries = {{
        {"CompanyCol", "UniqueListName", &TkvContactMap::CompanyCol},
        {"ContactCol", "ContactName", &TkvContactMap::ContactCol},
        {"FirstNameCol", "FirstName", &TkvContactMap::FirstNameCol},
        {"LastNameCol", "LastName", &TkvContactMap::LastNameCol},
        {"SalutationCol", "Salutation", &TkvContactMap::SalutationCol},
        {"Phone1Col", "Phone1", &TkvContactMap::Phone1Col},
        {"Phone2Col", "Phone2", &TkvContactMap::Phone2Col},
        {"FaxCol", "Fax", &TkvContactMap::FaxCol},
        {"EmailCol", "Email", &TkvContactMap::EmailCol},
        {"WebsiteCol", "Website", &TkvContactMap::WebsiteCol},
        {"BAddr1Col", "BAddress1", &TkvContactMap::BAddr1Col},
        {"BAddr2Col", "BAddress2", &TkvContactMap::BAddr2Col},
        {"BCityCol", "BCity", &TkvContactMap::BCityCol},
        {"BStateCol", "BState", &TkvContactMap::BStateCol},
        {"BCountryCol", "BCountry", &TkvContactMap::BCountryCol},
        {"BZipCol", "BZip", &TkvContactMap::BZipCol},
        {"SAddr1Col", "SAddress1", &TkvContactMap::SAddr1Col},
        {"SAddr2Col", "SAddress2", &TkvContactMap::SAddr2Col},
        {"SCityCol", "SCity", &TkvContactMap::SCityCol},
        {"SStateCol", "SState", &TkvContactMap::SStateCol},
        {"SCountryCol", "SCountry", &TkvContactMap::SCountryCol},
        {"SZipCol", "SZip", &TkvContactMap::SZipCol},
    }};
    return entries;
}

QString TkvContactMap::Text() const
{
    QStringList parts;
    for (const TEntry& entry : Entries())
        parts.append(QStringLiteral("%1=%2").arg(QLatin1String(entry.Property)).arg(this->*entry.Column));
    return parts.join(QStringLiteral(", "));
}

QString kvDecodeContactFile(const QByteArray& aBytes, bool* aWindows1252)
{
    if (aWindows1252)
        *aWindows1252 = false;
    static const QByteArray bom("\xEF\xBB\xBF");
    if (aBytes.startsWith(bom))
        return QString::fromUtf8(aBytes.mid(bom.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(aBytes);
    if (!utf8.hasError())
        return text;
    if (aWindows1252)
        *aWindows1252 = true;
    return DecodeWindows1252(aBytes);
}

TkvContactFileText kvReadContactFile(const QString& aFileName)
{
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EkvError(QStringLiteral("The file %1 cannot be read: %2").arg(aFileName, file.errorString()));
    // One byte past the bound tells a file that is too large, whatever size
    // the file system reports.
    const QByteArray bytes = file.read(cMaxContactFileBytes + 1);
    if (bytes.size() > cMaxContactFileBytes)
        throw EkvError(QStringLiteral("The file %1 is larger than %2 MB, more than a contact import takes.")
                           .arg(aFileName)
                           .arg(cMaxContactFileBytes / (1024 * 1024)));
    if (file.error() != QFileDevice::NoError)
        throw EkvError(QStringLiteral("The file %1 cannot be read: %2").arg(aFileName, file.errorString()));
    TkvContactFileText result;
    result.Text = kvDecodeContactFile(bytes, &result.Windows1252);
    return result;
}

TkvContactConduit2::TkvContactConduit2() = default;

void TkvContactConduit2::SetRawText(const QString& aText)
{
    fRawText = aText;
    RebuildTable();
}

void TkvContactConduit2::SetDelimiter(QChar aValue)
{
    FDelimiter = aValue;
    RebuildTable();
}

void TkvContactConduit2::SetSeparator(QChar aValue)
{
    FSeparator = aValue;
    RebuildTable();
}

void TkvContactConduit2::SetImportFirstRow(bool aValue)
{
    fImportFirstRow = aValue;
    RebuildTable();
}

void TkvContactConduit2::SplitLine(const QString& aLine, QStringList& aCells) const
{
    aCells.clear();
    TkvContactTable cells;
    TRecordReader reader(aLine, FDelimiter, FSeparator, cells, nullptr, 1);
    reader.ReadRecord(std::numeric_limits<qint32>::max());
    for (qint32 n = 0; n < cells.PendingCellCount(); ++n)
        aCells.append(cells.PendingCell(n));
}

QStringList TkvContactConduit2::SplitLines(const QString& aText, QList<TkvSkippedLine>* aSkipped,
                                           QList<TkvLineSpan>* aJoined, qint32 aMaxCells) const
{
    QStringList lines;
    TkvContactTable cells;
    TRecordReader reader(aText, FDelimiter, FSeparator, cells, aSkipped, std::numeric_limits<qint32>::max());
    while (reader.Next(aMaxCells)) {
        lines.append(aText.mid(reader.Start(), reader.End() - reader.Start()));
        if (aJoined && reader.Lines().Last > reader.Lines().First)
            aJoined->append(reader.Lines());
        cells.DropPendingCells();
    }
    return lines;
}

void TkvContactConduit2::RebuildTable()
{
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecContactImportTableRebuilding);
    FMemTable.Clear();
    fSkippedLines.clear();
    fJoinedLines.clear();
    fHeaderLines = {};
    QString refusal;
    // A header line is one record more than the rows it names.
    TRecordReader reader(fRawText, FDelimiter, FSeparator, FMemTable, &fSkippedLines,
                         cMaxContactRows + (fImportFirstRow ? 0 : 1));
    if (reader.Next(cMaxContactColumns)) {
        // A first row that is data counts every delimiter on its first
        // line, quoted or not, so that a quoted delimiter there costs no
        // later line its last cell, and has a column for each of its own
        // cells, those on its later lines too; the delimiters quoted on
        // those lines make none. A header names as many columns as it has
        // cells.
        const QStringView record = QStringView(fRawText).mid(reader.Start(), reader.End() - reader.Start());
        const QStringView firstLine =
            record.first(std::find_if(record.begin(), record.end(), LineEnd) - record.begin());
        const qsizetype columns =
            fImportFirstRow ? std::max<qsizetype>(firstLine.count(FDelimiter) + 1, reader.Cells()) : reader.Cells();
        if (columns > cMaxContactColumns) {
            refusal = QStringLiteral("The first line of the file has %1 columns; a contact import takes at most %2.")
                          .arg(columns)
                          .arg(cMaxContactColumns);
        } else {
            FMemTable.SetColumns(ColumnNames(qint32(columns)));
            const auto endRow = [&] {
                const TkvLineSpan lines = reader.Lines();
                if (lines.Last > lines.First)
                    fJoinedLines.append(lines);
                if (fImportFirstRow || fHeaderLines.First > 0) {
                    FMemTable.EndRow(lines);
                } else {
                    fHeaderLines = lines;
                    FMemTable.DropPendingCells();
                }
            };
            endRow();
            // Cells past the first line's count are dropped; missing ones
            // read as empty.
            while (reader.Next(qint32(columns)))
                endRow();
            if (reader.TooMany())
                refusal = QStringLiteral("The file has more than %1 rows; a contact import takes at most %1.")
                              .arg(cMaxContactRows);
        }
    }
    if (!refusal.isEmpty()) {
        // What the file was refused for leaves an empty table behind.
        FMemTable.Clear();
        fSkippedLines.clear();
        fJoinedLines.clear();
        fHeaderLines = {};
    }
    FMemTable.Squeeze();
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecContactImportTableRebuilt);
    if (!refusal.isEmpty())
        throw EkvError(refusal);
}

QStringList TkvContactConduit2::ColumnNames(qint32 aColumns) const
{
    QStringList names;
    // Column names are unique in any letter case, "Import" included: a
    // repeated one gets its position, as often as it takes.
    QSet<QString> taken{TkvContactTable::ImportColumnName().toCaseFolded()};
    for (qint32 n = 1; n <= aColumns; ++n) {
        QString name = fImportFirstRow || n > FMemTable.PendingCellCount() ? QString()
                                                                          : FMemTable.PendingCell(n - 1).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("C%1").arg(n);
        while (taken.contains(name.toCaseFolded()))
            name = QStringLiteral("%1 (C%2)").arg(name).arg(n);
        taken.insert(name.toCaseFolded());
        names.append(name);
    }
    return names;
}

bool TkvContactConduit2::Checked(qint32 aRow) const
{
    return FMemTable.Checked(aRow);
}

void TkvContactConduit2::SetChecked(qint32 aRow, bool aChecked)
{
    FMemTable.SetChecked(aRow, aChecked);
}

qint32 TkvContactConduit2::SelectedContactCount() const
{
    if (FMemTable.ColumnCount() == 0)
        return -1;
    qint32 count = 0;
    for (qint32 row = 0; row < FMemTable.RowCount(); ++row)
        count += Checked(row) ? 1 : 0;
    return count;
}

bool TkvContactConduit2::ImportContactRow(TkvCachedList* aList, qint32 aRow)
{
    const QString name = FMemTable.Cell(aRow, FContactMap.CompanyCol);
    if (aList->RetrieveListMemberByName(name))
        return true;
    const QString className = fImportType == ctVendor ? QStringLiteral("TQLboVendor") : QStringLiteral("TQLboCustomer");
    const auto company = NewObject<TQLboCompany>(className);
    for (const TkvContactMap::TEntry& entry : TkvContactMap::Entries()) {
        const qint32 column = FContactMap.*entry.Column;
        if (column < 0)
            continue;
        // The company column names the member in its list and is the
        // company name its documents print.
        if (entry.Column == &TkvContactMap::CompanyCol) {
            company->SetUniqueListName(FMemTable.Cell(aRow, column));
            company->SetCompanyName(FMemTable.Cell(aRow, column));
        } else
            company->SetValue(QLatin1String(entry.Field), FMemTable.Cell(aRow, column));
    }
    company->Store();
    return false;
}

void TkvContactConduit2::ImportCheckedContacts(const TkvImportCallback& aCallback)
{
    const QString listName = fImportType == ctVendor ? QStringLiteral("Vendors") : QStringLiteral("Customers");
    TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindList(listName) : nullptr;
    if (!list)
        throw EkvError(QStringLiteral("There is no list named %1.").arg(listName));
    // The list learns of the new members once, at the end, not member by
    // member.
    const bool autoRefresh = list->AutoRefresh();
    list->SetAutoRefresh(false);
    const auto reload = qScopeGuard([list, autoRefresh] {
        list->SetAutoRefresh(autoRefresh);
        list->Refresh(true, 45);
    });

    QSet<QString> seen;
    qint32 added = 0;
    qint32 skipped = 0;
    const qint32 total = FMemTable.RowCount();
    for (qint32 row = 0; row < total; ++row) {
        const QString key = FMemTable.Cell(row, FContactMap.CompanyCol).toUpper();
        if (seen.contains(key)) {
            ++skipped;
            continue;
        }
        if (Checked(row)) {
            try {
                if (ImportContactRow(list, row)) {
                    ++skipped;
                } else {
                    ++added;
                    seen.insert(key);
                }
            } catch (const std::exception& error) {
                // A row that cannot be stored is skipped; the rest go on.
                CSErrors.SendException(error);
                ++skipped;
            }
        }
        if (aCallback)
            aCallback(row + 1, total, added, skipped, 0);
    }
}
