#include "kvDirectSql.h"

#include "Broker.h"
#include "kvError.h"
#include "qlboErrors.h"

#include <QHash>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <memory>
#include <optional>

namespace {

// The leading word of a statement and the word after it, upper-cased, with
// comments and quoted texts between words left out.
QStringList LeadingWords(const TSqlStatement& aStatement, TSqlDialect aDialect)
{
    static const QRegularExpression words(QStringLiteral("^\\s*([A-Za-z_]+)(?:\\s+([A-Za-z_]+))?"));
    const QRegularExpressionMatch m = words.match(SqlCodeOnly(aStatement.Text, aDialect, aStatement.Backslash));
    QStringList result;
    for (int i = 1; i <= m.lastCapturedIndex(); ++i)
        result << m.captured(i).toUpper();
    return result;
}

// The statement's words that begin, end or divide a transaction; empty
// when it is none of those.
QString TransactionControl(const TSqlStatement& aStatement, TSqlDialect aDialect)
{
    static const QStringList control = {QStringLiteral("BEGIN"),    QStringLiteral("START"),
                                        QStringLiteral("COMMIT"),   QStringLiteral("END"),
                                        QStringLiteral("ROLLBACK"), QStringLiteral("ABORT"),
                                        QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE")};
    const QStringList words = LeadingWords(aStatement, aDialect);
    if (words.isEmpty())
        return QString();
    const bool twoWords = words.size() > 1 && words.at(1) == QLatin1String("TRANSACTION");
    if (words.first() == QLatin1String("PREPARE") && twoWords)
        return words.join(QLatin1Char(' '));
    if (!control.contains(words.first()))
        return QString();
    return words.first() == QLatin1String("START") && twoWords ? words.join(QLatin1Char(' ')) : words.first();
}

// Whether the statement sets what its transaction is (SET TRANSACTION ...),
// which the engine takes only before the transaction's first query.
bool MustComeFirst(const TSqlStatement& aStatement, TSqlDialect aDialect)
{
    return LeadingWords(aStatement, aDialect) == QStringList{QStringLiteral("SET"), QStringLiteral("TRANSACTION")};
}

// "Statement 2 of 3", or "The statement" when there is one.
QString StatementName(qsizetype aIndex, qsizetype aCount)
{
    if (aCount == 1)
        return QStringLiteral("The statement");
    return QStringLiteral("Statement %1 of %2").arg(aIndex + 1).arg(aCount);
}

// The statements run in a transaction of the tool's own, which decides
// alone whether they are kept: those that would end it are refused before
// they run. The refusal of the first from aFrom on, saying first what
// became of those before (aOutcome); empty when there is none.
QString TransactionControlRefusal(const QList<TSqlStatement>& aStatements, qsizetype aFrom, TSqlDialect aDialect,
                                  const QString& aOutcome)
{
    for (qsizetype n = aFrom; n < aStatements.size(); ++n) {
        const QString words = TransactionControl(aStatements.at(n), aDialect);
        if (words.isEmpty())
            continue;
        const QString which = aStatements.size() == 1
            ? words
            : QStringLiteral("%1 (statement %2 of %3)").arg(words).arg(n + 1).arg(aStatements.size());
        return QStringLiteral("%1: %2 would end or divide the transaction that the statements run in. They are "
                              "kept together when every one succeeds and undone together when one fails.")
            .arg(aOutcome, which);
    }
    return QString();
}

// Once statement aNext - 1 changed how the server reads a backslash
// otherwise than by SET or RESET (set_config, a function), what follows it
// in aSql is read again as the server now reads it (aNow).
void ReadTheRestAgain(QList<TSqlStatement>& aStatements, qsizetype aNext, const QString& aSql, TSqlDialect aDialect,
                      TSqlBackslash aNow)
{
    const qsizetype from = aStatements.at(aNext - 1).Next;
    QList<TSqlStatement> rest = ReadSqlStatements(aSql.mid(from), aDialect, aNow);
    for (TSqlStatement& statement : rest)
        statement.Next += from;
    aStatements = aStatements.first(aNext) + rest;
}

// What is said of a run the user cancelled at statement aIndex.
QString CancelledMessage(qsizetype aIndex, qsizetype aCount)
{
    if (aCount == 1)
        return QStringLiteral("The statement was cancelled, and nothing was kept.");
    return QStringLiteral("The statements were cancelled at statement %1 of %2, and none of them was kept.")
        .arg(aIndex + 1)
        .arg(aCount);
}

// What is left to say once statement aIndex ended the tool's transaction
// (and the tool undid what was still open).
QString EndedMessage(qsizetype aIndex, qsizetype aCount, std::optional<bool> aCommitted)
{
    QString message = StatementName(aIndex, aCount) + QStringLiteral(" ended the transaction, and ");
    if (!aCommitted)
        message += QStringLiteral("the changes made up to it may have been kept");
    else if (*aCommitted)
        message += QStringLiteral("the changes made up to it were kept");
    else
        message += QStringLiteral("the changes made before it were undone");
    if (aIndex + 1 < aCount)
        message += QStringLiteral("; the statements after it were not run");
    return message + QLatin1Char('.');
}

// The headings of a result's columns, one for each and none twice (as a
// table's columns are told apart, whatever their case): a name given again
// is followed by its count, "x (2)"; one given none is "(no name)".
QStringList DistinctHeadings(const QStringList& aColumns)
{
    QStringList headings;
    QSet<QString> taken;
    QHash<QString, int> given;
    for (const QString& column : aColumns) {
        const QString name = column.isEmpty() ? QStringLiteral("(no name)") : column;
        QString heading = name;
        int count = given.value(name.toCaseFolded(), 1);
        while (taken.contains(heading.toCaseFolded()))
            heading = QStringLiteral("%1 (%2)").arg(name).arg(++count);
        given.insert(name.toCaseFolded(), count);
        taken.insert(heading.toCaseFolded());
        headings << heading;
    }
    return headings;
}

// The rows a statement gave, as a table.
MemTable RowsTable(const TBroker::TStatementResult& aResult)
{
    MemTable table;
    for (const QString& heading : DistinctHeadings(aResult.Columns))
        table.AddColumn(heading);
    for (const QVariantList& row : aResult.Rows)
        table.AppendRow(row);
    return table;
}

} // namespace

void TkvDirectSqlCancel::Cancel()
{
    fCancelled = true;
    const QMutexLocker lock(&fLock);
    if (fInterrupt)
        fInterrupt();
}

void TkvDirectSqlCancel::SetInterrupter(qsizetype aStatement, std::function<void()> aInterrupt)
{
    const QMutexLocker lock(&fLock);
    fInterrupt = std::move(aInterrupt);
    fRunning = aStatement;
}

TkvDirectSqlResult kvExecuteDirectSql(TBroker* aBroker, const QString& aSql, TkvDirectSqlCancel* aCancel)
{
    // Both engines read a text only up to a NUL: what follows it would be
    // dropped without a word.
    TBroker::CheckSqlText(aSql);
    const TSqlDialect dialect = aBroker->Dialect();
    // A connection of the run's own, whose session is the statements': a
    // setting one makes holds for those after it, and what they do to it
    // (settings, prepared statements, temporary tables) ends with the run
    // and never reaches the program's statements.
    const std::unique_ptr<TBroker> own = aBroker->NewConnectionAsTyped();
    TBroker* const broker = own.get();
    // Cancelled while a statement typed runs, the engine stops that
    // statement; the tool's own statements run to their end.
    const auto interruptible = [&](qsizetype aStatement) {
        if (aCancel)
            aCancel->SetInterrupter(aStatement, aStatement >= 0 ? broker->Interrupter() : std::function<void()>());
    };
    const auto uninterruptible = qScopeGuard([&] { interruptible(-1); });
    const auto cancelled = [&] { return aCancel && aCancel->Cancelled(); };
    // Cut as the server will read them, following what they set about it.
    QList<TSqlStatement> statements = ReadSqlStatements(aSql, dialect, broker->SqlBackslash());
    if (statements.isEmpty())
        throw EQLboError(QStringLiteral("There is no statement to execute"));
    if (const QString refusal = TransactionControlRefusal(statements, 0, dialect, QStringLiteral("Nothing was run"));
        !refusal.isEmpty())
        throw EQLboError(refusal);
    TkvDirectSqlResult result;
    broker->BeginTransaction();
    bool ended = false;
    const auto rollBack = qScopeGuard([&] {
        if (!ended && !broker->ConnectionLost())
            broker->RollbackTransaction();
    });
    const auto undo = [&] {
        ended = true;
        broker->RollbackTransaction();
    };
    // Should anything slip past the refusal and end the transaction all the
    // same, the mark of the transaction, read again after each statement,
    // tells. Reading it is a query, after which the engine refuses what
    // must come first in a transaction: it is first read once those ran.
    QString mark;
    bool marked = false;
    for (qsizetype n = 0; n < statements.size(); ++n) {
        if (const TSqlBackslash now = broker->SqlBackslash(); n > 0 && now != statements.at(n).Backslash) {
            ReadTheRestAgain(statements, n, aSql, dialect, now);
            if (n == statements.size())
                break;
            const QString refusal =
                TransactionControlRefusal(statements, n, dialect, QStringLiteral("None of them was kept"));
            if (!refusal.isEmpty()) {
                undo();
                throw EQLboError(refusal);
            }
        }
        try {
            if (!marked && !MustComeFirst(statements.at(n), dialect)) {
                mark = broker->DatabaseTransactionMark();
                marked = true;
            }
            if (cancelled())
                throw EQLboError(CancelledMessage(n, statements.size()));
            interruptible(n);
            const TBroker::TStatementResult done = broker->ExecuteStatement(statements.at(n).Text, kvDirectSqlRowsShown);
            interruptible(-1);
            if (done.HasRows) {
                result.Rows = RowsTable(done);
                result.RowCount = done.RowCount;
                result.HasRows = true;
            } else {
                result.RowsAffected += done.RowsAffected;
            }
        } catch (const EkvError& e) {
            interruptible(-1);
            if (broker->ConnectionLost()) {
                // The server undoes what a lost connection left open; there
                // is no one left to ask or to roll back.
                ended = true;
                throw EQLboError(QStringLiteral("The connection to the database was lost during %1, and nothing "
                                                "was kept: %2")
                                     .arg(StatementName(n, statements.size()).toLower(), e.Message()));
            }
            undo();
            if (cancelled())
                throw EQLboError(CancelledMessage(n, statements.size()));
            if (broker->DatabaseTransactionCommitted(mark) == true)
                throw EQLboError(QStringLiteral("%1 failed after it ended the transaction, and the changes made up "
                                                "to it were kept: %2")
                                     .arg(StatementName(n, statements.size()), e.Message()));
            if (statements.size() == 1)
                throw;
            throw EQLboError(QStringLiteral("Statement %1 of %2 failed, and none of them was kept: %3")
                                 .arg(n + 1)
                                 .arg(statements.size())
                                 .arg(e.Message()));
        }
        if (marked && broker->DatabaseTransactionMark() != mark) {
            undo();
            throw EQLboError(EndedMessage(n, statements.size(), broker->DatabaseTransactionCommitted(mark)));
        }
    }
    // Cancelled after the last statement ran: still nothing is kept. Past
    // this point the run can no longer be cancelled.
    if (cancelled()) {
        undo();
        throw EQLboError(CancelledMessage(statements.size() - 1, statements.size()));
    }
    ended = true;
    broker->CommitTransaction();
    return result;
}

QString kvDirectSqlSummary(const TkvDirectSqlResult& aResult)
{
    const QString affected = QStringLiteral("Rows Affected: %1").arg(aResult.RowsAffected);
    if (!aResult.HasRows)
        return affected;
    const qint64 rows = aResult.RowCount;
    QString read = rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows);
    if (aResult.Rows.RowCount() < rows)
        read += QStringLiteral(", the first %1 shown").arg(aResult.Rows.RowCount());
    return aResult.RowsAffected > 0 ? affected + QLatin1Char('\n') + read : read;
}
