#include "kvSQLTunnelNexus.h"

#include "Broker.h"
#include "PersistenceError.h"
#include "PostgresBroker.h"
#include "kvSettingsController.h"
#include "qlboServices.h"

#include <QHash>
#include <QSqlRecord>

TkvSqlTunnelNexus* kvgSqlTunnel = nullptr;

namespace {

QHash<QString, qint32>& AppliedTimeouts()
{
    // Never destroyed: a database still held by a global at exit forgets its
    // value here while the statics are being torn down.
    static auto* applied = new QHash<QString, qint32>;
    return *applied;
}

TBroker* TunnelBroker(TBroker* aBroker)
{
    TBroker* b = aBroker ? aBroker : qlBroker();
    if (!b || !b->IsConnected())
        throw EPersistenceError(QStringLiteral("There is no database connection"));
    return b;
}

} // namespace

void kvApplyStatementTimeout(TBroker* aBroker, qint32 aMilliseconds)
{
    if (!aBroker || !dynamic_cast<TPostgresBroker*>(aBroker) || !aBroker->IsConnected())
        return;
    const QString value = QString::number(qMax(0, aMilliseconds));
    if (aBroker->InTransaction()) {
        // Set for this transaction only: it ends with the transaction, by
        // commit or by roll-back, and the connection's own value below
        // holds again.
        aBroker->Execute(QStringLiteral("SELECT set_config('statement_timeout', ?, true)"), {value});
        return;
    }
    // Outside a transaction a change is final at once, so the value
    // remembered here is the server's: nothing can roll it back.
    const auto it = AppliedTimeouts().constFind(aBroker->ConnectionName());
    if (it != AppliedTimeouts().cend() && it.value() == aMilliseconds)
        return;
    aBroker->Execute(QStringLiteral("SELECT set_config('statement_timeout', ?, false)"), {value});
    AppliedTimeouts().insert(aBroker->ConnectionName(), aMilliseconds);
}

void kvForgetStatementTimeout(TBroker* aBroker)
{
    if (aBroker)
        AppliedTimeouts().remove(aBroker->ConnectionName());
}

QSqlQuery TkvSqlTunnelNexus::kvCreateQuery(const QString& ASQL, const QVariantMap& AParams, TBroker* aBroker)
{
    TBroker* broker = TunnelBroker(aBroker);
    kvApplyStatementTimeout(broker, kvQueryTimeoutSetting());
    return qlRunQuery(broker, ASQL, AParams);
}

void TkvSqlTunnelNexus::kvExecuteQuery(const QString& ASQL, const QVariantMap& AParams, TBroker* aBroker)
{
    TBroker* broker = TunnelBroker(aBroker);
    kvApplyStatementTimeout(broker, 0);
    qlRunQuery(broker, ASQL, AParams);
}

void TkvSqlTunnelNexus::kvSQLtoMemTable(const QString& ASQL, MemTable& AResultTable, TBroker* aBroker,
                                        const QVariantMap& AParams)
{
    QSqlQuery q = kvCreateQuery(ASQL, AParams, aBroker);
    AResultTable.Clear();
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        AResultTable.AddColumn(record.fieldName(i));
    while (q.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(q.value(i));
        AResultTable.AppendRow(row);
    }
}
