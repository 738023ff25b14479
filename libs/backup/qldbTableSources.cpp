#include "qldbTableSources.h"

#include "qldbBackupArchive.h"
#include "qldbBackupValues.h"
#include "qldbRestoreTargets.h"

#include "Broker.h"
#include "PersistenceError.h"

#include <QSqlQuery>

namespace {

// The rows through one of the broker's statements.
void ReadThroughBroker(TBroker* aBroker, const QString& aSelect, TEntryRowsOut& aOut)
{
    auto read = aBroker->Prepare(aSelect);
    if (!read->Execute())
        throw EkvBackupError(QStringLiteral("Cannot read the table %1: %2").arg(aOut.Table().Name, read->ErrorText()));
    std::vector<QVariant> values(size_t(aOut.ColumnCount()));
    while (read->Next()) {
        for (int c = 0; c < aOut.ColumnCount(); ++c)
            values[size_t(c)] = Neutral(read->Value(c), aOut.Type(c));
        aOut.WriteValues(values);
    }
    read->Finish();
}

// The rows through a cursor on a server, whose statements give a whole
// result at once: a batch at a time. Each batch is read whole before its
// rows go on (and the progress with them), so that the connection is free
// between batches.
void ReadThroughCursor(TBroker* aBroker, const QString& aSelect, TEntryRowsOut& aOut)
{
    std::vector<QVariant> values(size_t(aOut.ColumnCount()));
    try {
        aBroker->Execute(QStringLiteral("DECLARE quillary_backup NO SCROLL CURSOR FOR ") + aSelect);
        for (bool more = true; more;) {
            QSqlQuery q = aBroker->Execute(QStringLiteral("FETCH FORWARD 2000 FROM quillary_backup"));
            more = false;
            while (q.next()) {
                more = true;
                for (int c = 0; c < aOut.ColumnCount(); ++c)
                    values[size_t(c)] = Neutral(q.value(c), aOut.Type(c));
                aOut.WriteValues(values);
            }
        }
        aBroker->Execute(QStringLiteral("CLOSE quillary_backup"));
    } catch (const EPersistenceError& e) {
        throw EkvBackupError(QStringLiteral("Cannot read the table %1: %2").arg(aOut.Table().Name, e.Message()));
    }
}

} // namespace

TRowsWritten WriteRowByRow(TBroker* aBroker, const TTableToBackUp& aTable, const TServerTypes& aServerTypes,
                           const TItemProgress& aProgress, sqlite3* aLive)
{
    TEntryRowsOut out(aTable, aProgress);
    QStringList select;
    for (const QString& c : aTable.Columns)
        select << aBroker->Identifier(c);
    const QString selectSql =
        QStringLiteral("SELECT %1 FROM %2").arg(select.join(QLatin1Char(',')), aBroker->Identifier(aTable.Name));
    if (CopiesTable(aServerTypes, aTable))
        CopyFromServer(aBroker, selectSql, out);
    else if (aBroker->EngineName() == QLatin1String("PostgreSQL"))
        ReadThroughCursor(aBroker, selectSql, out);
    else if (sqlite3* live = aLive ? aLive : LiveSqlite(aBroker))
        ReadFromEngine(live, selectSql, out);
    else
        ReadThroughBroker(aBroker, selectSql, out);
    return out.Finish();
}
