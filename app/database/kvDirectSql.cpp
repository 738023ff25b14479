#include "kvDirectSql.h"

#include "Broker.h"
#include "kvError.h"
#include "qlboErrors.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Whether a statement holds anything besides blanks and comments.
bool HasCode(const QString& aStatement)
{
    bool code = false;
    TBroker::ForEachSqlCharacter(aStatement, [&](qsizetype i) { code = code || !aStatement.at(i).isSpace(); });
    return code;
}

} // namespace

QStringList kvSplitSqlStatements(const QString& aSql)
{
    QStringList statements;
    qsizetype start = 0;
    const auto take = [&](qsizetype aEnd) {
        const QString statement = aSql.mid(start, aEnd - start).trimmed();
        if (HasCode(statement))
            statements << statement;
        start = aEnd + 1;
    };
    TBroker::ForEachSqlCharacter(aSql, [&](qsizetype i) {
        if (aSql.at(i) == QLatin1Char(';'))
            take(i);
    });
    take(aSql.size());
    return statements;
}

MemTable kvQueryToTable(QSqlQuery& aQuery)
{
    MemTable table;
    const QSqlRecord record = aQuery.record();
    for (int i = 0; i < record.count(); ++i)
        table.AddColumn(record.fieldName(i));
    while (aQuery.next()) {
        QVariantList row;
        for (int i = 0; i < record.count(); ++i)
            row << aQuery.value(i);
        table.AppendRow(row);
    }
    return table;
}

TkvDirectSqlResult kvExecuteDirectSql(TBroker* aBroker, const QString& aSql)
{
    const QStringList statements = kvSplitSqlStatements(aSql);
    if (statements.isEmpty())
        throw EQLboError(QStringLiteral("There is no statement to execute"));
    TkvDirectSqlResult result;
    aBroker->BeginTransaction();
    bool committed = false;
    const auto rollBack = qScopeGuard([&] {
        if (!committed)
            aBroker->RollbackTransaction();
    });
    for (qsizetype n = 0; n < statements.size(); ++n) {
        try {
            QSqlQuery q = aBroker->Execute(statements.at(n));
            if (q.isSelect()) {
                result.Rows = kvQueryToTable(q);
                result.HasRows = true;
                result.RowsAffected += int(result.Rows.RowCount());
            } else {
                result.RowsAffected += qMax(0, q.numRowsAffected());
            }
        } catch (const EkvError& e) {
            if (statements.size() == 1)
                throw;
            throw EQLboError(QStringLiteral("Statement %1 of %2 failed, and none of them was kept: %3")
                                 .arg(n + 1)
                                 .arg(statements.size())
                                 .arg(e.Message()));
        }
    }
    aBroker->CommitTransaction();
    committed = true;
    return result;
}
