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

#include <limits>

namespace {

const QString cImportColumn = QStringLiteral("Import");

// Windows-1252 where it differs from Latin-1: 0x80 to 0x9F. The five codes
// the code page leaves unassigned stay the control characters Latin-1 has.
constexpr char16_t cWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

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
    SplitLine(aLine, aCells, std::numeric_limits<qint32>::max());
}

void TkvContactConduit2::SplitLine(const QString& aLine, QStringList& aCells, qint32 aMaxCells) const
{
    aCells.clear();
    bool quoted = false;
    QString cell;
    for (const QChar c : aLine) {
        if (!FSeparator.isNull() && c == FSeparator) {
            quoted = !quoted;
        } else if (c == FDelimiter && !quoted) {
            aCells.append(cell);
            cell.clear();
            // The cells past the table's columns would only be dropped.
            if (aCells.size() >= aMaxCells)
                return;
        } else {
            // Apostrophes are kept: nothing on the way to the database
            // builds SQL from the text.
            cell.append(c);
        }
    }
    aCells.append(cell);
}

QStringList TkvContactConduit2::SplitLines(const QString& aText, QList<TkvSkippedLine>* aSkipped) const
{
    QStringList lines;
    QString line;
    qint32 lineNumber = 1;
    qint32 recordLine = 1;
    qsizetype recordStart = 0;
    bool quoted = false;
    const auto endLine = [&] {
        if (line.contains(QChar(0))) {
            // A NUL ends the text in too many places on its way to the
            // database; the line is left out rather than cut short.
            if (aSkipped)
                aSkipped->append({recordLine, srNulByte});
        } else if (!line.isEmpty()) {
            lines.append(line);
        }
        line.clear();
    };
    qsizetype i = 0;
    for (;;) {
        while (i < aText.size()) {
            const QChar c = aText.at(i++);
            if (!FSeparator.isNull() && c == FSeparator)
                quoted = !quoted;
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                line.append(c);
                continue;
            }
            // CR LF is one line end.
            if (c == QLatin1Char('\r') && i < aText.size() && aText.at(i) == QLatin1Char('\n'))
                ++i;
            ++lineNumber;
            if (quoted) {
                line.append(QLatin1Char('\n'));
            } else {
                endLine();
                recordLine = lineNumber;
                recordStart = i;
            }
        }
        if (!quoted)
            break;
        // The quote opened in this record is never closed: the record goes,
        // and the lines after its first are split afresh. The quotes left
        // after that first line pair up, so this happens once at most.
        if (aSkipped)
            aSkipped->append({recordLine, srUnclosedQuote});
        line.clear();
        quoted = false;
        i = recordStart;
        while (i < aText.size() && aText.at(i) != QLatin1Char('\r') && aText.at(i) != QLatin1Char('\n'))
            ++i;
        lineNumber = recordLine;
        recordStart = i;
    }
    endLine();
    return lines;
}

qint32 TkvContactConduit2::ColumnCount(const QString& aFirstLine) const
{
    // A first line that is data counts every delimiter, quoted or not, so
    // that a quoted delimiter there costs no later line its last cell.
    if (fImportFirstRow)
        return qint32(qMin<qsizetype>(aFirstLine.count(FDelimiter) + 1, std::numeric_limits<qint32>::max()));
    // A header names as many columns as it has cells: a delimiter inside
    // quotes makes no column of its own.
    qsizetype cells = 1;
    bool quoted = false;
    for (const QChar c : aFirstLine) {
        if (!FSeparator.isNull() && c == FSeparator)
            quoted = !quoted;
        else if (c == FDelimiter && !quoted)
            ++cells;
    }
    return qint32(qMin<qsizetype>(cells, std::numeric_limits<qint32>::max()));
}

void TkvContactConduit2::RebuildTable()
{
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecContactImportTableRebuilding);
    FMemTable.Clear();
    fSkippedLines.clear();
    const QStringList lines = SplitLines(fRawText, &fSkippedLines);
    const qint32 columns = lines.isEmpty() ? 0 : ColumnCount(lines.first());
    if (lines.isEmpty() || columns > cMaxContactColumns) {
        // Too wide a file leaves an empty table behind its message.
        if (kvEventDispatcher)
            kvEventDispatcher->SendEvent(kvecContactImportTableRebuilt);
        if (columns > cMaxContactColumns)
            throw EkvError(QStringLiteral("The first line of the file has %1 columns; a contact import takes at "
                                          "most %2.")
                               .arg(columns)
                               .arg(cMaxContactColumns));
        return;
    }

    QStringList cells;
    SplitLine(lines.first(), cells, columns);
    FMemTable.AddColumn(cImportColumn, QMetaType::fromType<bool>());
    for (qint32 n = 1; n <= columns; ++n) {
        QString name = fImportFirstRow || n > cells.size() ? QString() : cells.at(n - 1).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("C%1").arg(n);
        // Column names are unique: a repeated one gets its position, as
        // often as it takes.
        while (FMemTable.HasColumn(name))
            name = QStringLiteral("%1 (C%2)").arg(name).arg(n);
        FMemTable.AddColumn(name, QMetaType::fromType<QString>());
    }

    for (qsizetype i = fImportFirstRow ? 0 : 1; i < lines.size(); ++i) {
        SplitLine(lines.at(i), cells, columns);
        QVariantList row;
        row.reserve(columns + 1);
        row.append(false);
        // Cells past the first line's count are dropped; missing ones stay
        // empty.
        for (qint32 n = 1; n <= columns; ++n)
            row.append(n - 1 < cells.size() ? cells.at(n - 1) : QString());
        FMemTable.AppendRow(row);
    }
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecContactImportTableRebuilt);
}

bool TkvContactConduit2::Checked(qint32 aRow) const
{
    return FMemTable.Value(aRow, 0).toBool();
}

void TkvContactConduit2::SetChecked(qint32 aRow, bool aChecked)
{
    FMemTable.SetValue(aRow, 0, aChecked);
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

QString TkvContactConduit2::CellText(qint32 aRow, qint32 aColumn) const
{
    if (aColumn < 1 || aColumn >= FMemTable.ColumnCount())
        return QString();
    return FMemTable.Value(aRow, aColumn).toString();
}

bool TkvContactConduit2::ImportContactRow(TkvCachedList* aList, qint32 aRow)
{
    const QString name = CellText(aRow, FContactMap.CompanyCol);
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
            company->SetUniqueListName(CellText(aRow, column));
            company->SetCompanyName(CellText(aRow, column));
        } else
            company->SetValue(QLatin1String(entry.Field), CellText(aRow, column));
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
        const QString key = CellText(row, FContactMap.CompanyCol).toUpper();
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
