/*
 * Keeps prepared statements on the server, found again by their SQL text, so that a repeated text
 * is prepared once. Prepare and Run both go through Kept, which finds the statement or prepares
 * it, making room when the set is full. fDoubted records that fKept and the server may disagree;
 * Reconcile then compares the two and mends both sides at the next use that can run a query.
 * SetConnection must come first, as Kept throws without a connection.
 */
#include "PostgresKeptStatements.h"

#include "PersistenceError.h"
#include "PostgresValues.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

#include <libpq-fe.h>

namespace {

// The server refused to run a statement it does not hold.
bool Missing(const PGresult* aResult)
{
    // 26000 is PostgreSQL's SQLSTATE for an unknown prepared statement name. qstrcmp accepts the
    // null that a result without the field gives.
    return aResult && PQresultStatus(aResult) == PGRES_FATAL_ERROR
           && qstrcmp(PQresultErrorField(aResult, PG_DIAG_SQLSTATE), "26000") == 0;
}

} // namespace

TPostgresKeptStatements::TPostgresKeptStatements(std::function<bool(const QString&)> aMark) : fMark(std::move(aMark))
{
    // Reconcile deallocates by prefix, so each set needs its own. The tag is padded to 16 hex
    // digits: 255 gives 00000000000000ff.
    const quint64 tag = QRandomGenerator::system()->generate64();
    fPrefix = "quillary_kept_" + QByteArray::number(tag, 16).rightJustified(16, '0') + '_';
}

void TPostgresKeptStatements::SetConnection(pg_conn* aConnection, bool aOpened)
{
    // A new connection can have the same address as the old one, which is why aOpened counts too.
    // A new session holds no prepared statements, so the set is emptied without DEALLOCATE.
    if (aConnection == fConnection && !aOpened)
        return;
    fConnection = aConnection;
    fKept.clear();
    fDoubted = false;
}

bool TPostgresKeptStatements::MayDropStatements(const QString& aSql)
{
    // Anywhere in the text, quoted too: a function's body may run it.
    static const QRegularExpression drop(QStringLiteral("\\b(DEALLOCATE|DISCARD)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Whole words in any case: "deallocate all" matches, "discarded" does not.
    return drop.match(aSql).hasMatch();
}

bool TPostgresKeptStatements::CanRun() const
{
    // In a failed transaction the server refuses queries, and while a command is active none can
    // be sent.
    const PGTransactionStatusType status = PQtransactionStatus(fConnection);
    return status == PQTRANS_IDLE || status == PQTRANS_INTRANS;
}

int TPostgresKeptStatements::Prepare(const QString& aSql, bool* aMarked)
{
    TPgResultPtr refusal;
    if (const TKept* kept = Kept(aSql, &refusal)) {
        if (aMarked)
            *aMarked = kept->Marked;
        return kept->Count;
    }
    throw EPersistenceError(QStringLiteral("%1\n%2").arg(ErrorText(refusal.get()), aSql));
}

TPgResultPtr TPostgresKeptStatements::Run(const QString& aSql, TPgValues& aValues, bool* aMarked)
{
    // Two passes at most. A refused prepare comes back as the result, where Prepare throws.
    for (bool again = false;; again = true) {
        TPgResultPtr refusal;
        const TKept* kept = Kept(aSql, &refusal);
        if (!kept)
            return refusal;
        if (aMarked)
            *aMarked = kept->Marked;
        TPgResultPtr result(PQexecPrepared(fConnection, kept->Name.constData(), aValues.Count(), aValues.Values(),
                                           aValues.Lengths(), aValues.Formats(), 0));
        if (again || !Missing(result.get()))
            return result;
        // Deallocated behind the set's back (DEALLOCATE ALL, DISCARD ALL):
        // the others may have gone with it. Nothing ran; outside a
        // transaction it runs again, prepared anew.
        fDoubted = true;
        // Within a transaction the error has already aborted it, so a second try would fail too.
        // When idle, Kept reconciles, drops the missing entry and prepares it under a new name.
        if (PQtransactionStatus(fConnection) != PQTRANS_IDLE)
            return result;
    }
}

QString TPostgresKeptStatements::ErrorText(const PGresult* aResult) const
{
    return PgErrorText(fConnection, aResult);
}

const TPostgresKeptStatements::TKept* TPostgresKeptStatements::Kept(const QString& aSql, TPgResultPtr* aRefusal)
{
    if (!fConnection)
        throw EPersistenceError(QStringLiteral("The database is not open"));
    if (fDoubted && CanRun())
        Reconcile();
    const auto found = fKept.find(aSql);
    if (found != fKept.end()) {
        found->LastUse = ++fUses;
        // Points into fKept, so it is good only until the set changes.
        return &*found;
    }
    TKept kept;
    kept.Sql = PgNumberedSql(aSql, &kept.Count);
    if (fKept.size() >= kMaxKept && CanRun())
        MakeRoom();
    // Serials are not reused, so a new name cannot clash with one given up but still on the
    // server.
    kept.Name = fPrefix + QByteArray::number(++fSerial);
    TPgResultPtr prepared(PQprepare(fConnection, kept.Name.constData(), kept.Sql.constData(), kept.Count, nullptr));
    if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
        *aRefusal = std::move(prepared);
        return nullptr;
    }
    kept.LastUse = ++fUses;
    // Asked once per preparation and kept with the entry.
    kept.Marked = fMark && fMark(aSql);
    return &*fKept.insert(aSql, kept);
}

// A quarter goes at once, so that a set kept full by a run of new
// statements pays the server's round trips once per quarter.
void TPostgresKeptStatements::MakeRoom()
{
    std::vector<std::pair<quint64, QString>> uses;
    uses.reserve(size_t(fKept.size()));
    for (auto it = fKept.cbegin(); it != fKept.cend(); ++it)
        uses.emplace_back(it->LastUse, it.key());
    // If kMaxKept were 200, the 50 entries with the lowest LastUse would leave. nth_element only
    // partitions them, which is cheaper than a full sort.
    const auto leaving = uses.begin() + std::min<qsizetype>(qsizetype(uses.size()), kMaxKept / 4);
    std::nth_element(uses.begin(), leaving, uses.end());
    for (auto it = uses.begin(); it != leaving; ++it)
        fKept.remove(it->second);
    // The removed names are still on the server; Reconcile finds them there without an entry and
    // deallocates them.
    fDoubted = true;
    Reconcile();
}

void TPostgresKeptStatements::ForgetAll()
{
    // Unless doubted already, the server holds none of the set's names
    // but those kept.
    fDoubted = fDoubted || !fKept.isEmpty();
    // No round trip here: the server's copies go at the next Reconcile.
    fKept.clear();
}

void TPostgresKeptStatements::Doubt()
{
    fDoubted = fDoubted || !fKept.isEmpty();
}

void TPostgresKeptStatements::Reconcile()
{
    const char* const prefix[] = {fPrefix.constData()};
    const TPgResultPtr held(PQexecParams(fConnection,
                                         "SELECT name, statement FROM pg_catalog.pg_prepared_statements "
                                         "WHERE starts_with(name, $1)",
                                         1, nullptr, prefix, nullptr, nullptr, 0));
    // fDoubted stays set, so the comparison is tried again at a later use.
    if (!held || PQresultStatus(held.get()) != PGRES_TUPLES_OK)
        return;
    QHash<QByteArray, QByteArray> server;
    for (int r = 0; r < PQntuples(held.get()); ++r)
        server.insert(QByteArray(PQgetvalue(held.get(), r, 0)), QByteArray(PQgetvalue(held.get(), r, 1)));
    fDoubted = false;
    for (auto it = fKept.begin(); it != fKept.end();) {
        const auto same = server.constFind(it->Name);
        // The server's view shows the text as it was sent to PQprepare, so it can be compared with
        // Sql directly. Matches leave the server map, and what remains there has no entry.
        if (same != server.cend() && *same == it->Sql) {
            server.erase(same);
            ++it;
        } else {
            // Gone, or another statement under its name.
            it = fKept.erase(it);
        }
    }
    // The server's other statements under the set's names: given up, or
    // put there by other code.
    static const QRegularExpression serial(QStringLiteral("^[0-9]+$"));
    // Only the prefix followed by digits qualifies: a name ending in _12 goes, one ending in _12x
    // stays. Such names need no quoting, and all go in one round trip.
    QByteArray deallocate;
    for (auto it = server.cbegin(); it != server.cend(); ++it)
        if (serial.match(QString::fromLatin1(it.key().mid(fPrefix.size()))).hasMatch())
            deallocate += "DEALLOCATE " + it.key() + ';';
    if (!deallocate.isEmpty())
        TPgResultPtr(PQexec(fConnection, deallocate.constData()));
}

QStringList TPostgresKeptStatements::Names() const
{
    QStringList names;
    for (const TKept& kept : fKept)
        names << QString::fromLatin1(kept.Name);
    return names;
}
