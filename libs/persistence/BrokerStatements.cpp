// TBroker's prepared statements: running them, the INSERTs of lists of
// rows, and the queue of new rows that a store writes together.

#include "Broker.h"
#include "BrokerPlan.h"
#include "BrokerState.h"

#include "ClassMetadata.h"
#include "PersistenceError.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// A statement through Qt's driver. Amounts come as the database's text, not
// as a double that holds only fifteen of their digits.
class TQtStatement : public TBrokerStatement
{
public:
    explicit TQtStatement(const QSqlDatabase& aDatabase) : fQuery(aDatabase)
    {
        fQuery.setForwardOnly(true);
        fQuery.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    bool PrepareSql(const QString& aSql) { return fQuery.prepare(aSql); }
    void Bind(int aIndex, const QVariant& aValue) override { fQuery.bindValue(aIndex, aValue); }
    bool Execute() override { return fQuery.exec(); }
    bool Next() override { return fQuery.next(); }
    QVariant Value(int aColumn) const override { return fQuery.value(aColumn); }
    int RowsAffected() const override { return fQuery.numRowsAffected(); }
    void Finish() override { fQuery.finish(); }
    QString ErrorText() const override { return fQuery.lastError().text(); }

private:
    QSqlQuery fQuery;
};

} // namespace

std::unique_ptr<TBrokerStatement> TBroker::Prepare(const QString& aSql)
{
    auto s = std::make_unique<TQtStatement>(Database());
    if (!s->PrepareSql(aSql))
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(s->ErrorText(), aSql));
    return s;
}

TBrokerStatement& TBroker::Prepared(std::unique_ptr<TBrokerStatement>& aSlot, const QString& aSql)
{
    if (!aSlot)
        aSlot = Prepare(aSql);
    return *aSlot;
}

TBrokerStatement& TBroker::PreparedWrite(std::unique_ptr<TBrokerStatement>& aSlot, const QString& aSql)
{
    if (!aSlot)
        aSlot = PrepareWrite(aSql);
    return *aSlot;
}

// Runs a statement; the message names what failed only when it failed.
void TBroker::Exec(TBrokerStatement& aStatement, const char* aWhat, const TPersistentObject* aObject,
                   const TClassMetadata* aClass)
{
    FlushWrites();
    if (aStatement.Execute())
        return;
    ++fTaint; // PostgreSQL gives up the whole transaction after a failed statement
    QString what = QString::fromLatin1(aWhat);
    if (aObject)
        what += QStringLiteral(" the %1 %2").arg(aObject->ClassName(), aObject->Id());
    else if (aClass)
        what += QStringLiteral(" a %1").arg(aClass->Name());
    throw EPersistenceError(QStringLiteral("Cannot %1: %2").arg(what, aStatement.ErrorText()));
}

void TBroker::ExecWrite(TBrokerStatement& aStatement, const char* aWhat, const TPersistentObject* aObject)
{
    ForgetPrefetched();
    Exec(aStatement, aWhat, aObject);
    if (aStatement.RowsAffected() != 0)
        ++fTaint;
}

namespace {

// The most elements of one list statement, and the most values bound to
// one statement: SQLite's default limit, below PostgreSQL's 65,535.
constexpr int kMaxListCount = 256;
constexpr int kMaxBoundValues = 32766;

} // namespace

int TBroker::MaxListCount(const TListStatement& aList)
{
    int n = kMaxListCount;
    while (n > 1 && n * aList.ItemWidth > kMaxBoundValues)
        n /= 2;
    return n;
}

TBrokerStatement& TBroker::ListStatement(TListStatement& aList, int aCount)
{
    std::unique_ptr<TBrokerStatement>& slot = aList.Prepared[aCount];
    if (!slot) {
        QString sql = aList.Head;
        sql.reserve(sql.size() + aCount * (aList.Item.size() + 2));
        for (int i = 0; i < aCount; ++i) {
            if (i > 0)
                sql += QStringLiteral(", ");
            sql += aList.Item;
        }
        slot = PrepareWrite(sql);
    }
    return *slot;
}

// A PostgreSQL array of texts, {"a","b"}, bound as one value.
QString TBroker::TextArray(const QStringList& aValues)
{
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < aValues.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        QString v = aValues[i];
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        text += QLatin1Char('"') + v + QLatin1Char('"');
    }
    return text + QLatin1Char('}');
}

// ---- the write queue ---------------------------------------------------------

void TBroker::QueueInsert(TListStatement& aInsert, TPersistentObject* aObject, size_t aFirst)
{
    Q_ASSERT(fPendingValues.size() == aFirst + size_t(aInsert.ItemWidth));
    fPending.push_back({&aInsert, TObjectRef<TPersistentObject>(aObject), aFirst});
    // Counted as written: a store that fails after queueing rows leaves the
    // caller's transaction unable to commit, as one that wrote them would.
    ++fTaint;
}

// The tables in the order of their first queued row, each table's rows in
// the order they were queued, in statements of power-of-two lengths.
void TBroker::FlushWrites()
{
    if (fPending.empty() || fFlushing)
        return;
    const QScopedValueRollback flushing(fFlushing, true);
    // Written or not, the rows leave the queue (which keeps its memory for
    // the next store).
    const auto emptied = qScopeGuard([this] {
        fPending.clear();
        fPendingValues.clear();
    });
    ForgetPrefetched();
    // A store writes to a few tables: a list beats a hash.
    std::vector<std::pair<TListStatement*, std::vector<const TPendingRow*>>> tables;
    for (const TPendingRow& r : fPending) {
        auto it = std::find_if(tables.begin(), tables.end(), [&](const auto& t) { return t.first == r.Insert; });
        if (it == tables.end())
            it = tables.insert(tables.end(), {r.Insert, {}});
        it->second.push_back(&r);
    }
    for (const auto& [table, list] : tables) {
        const int most = MaxListCount(*table);
        for (size_t done = 0; done < list.size();) {
            int n = most;
            while (size_t(n) > list.size() - done)
                n /= 2;
            TBrokerStatement& q = ListStatement(*table, n);
            int p = 0;
            for (int r = 0; r < n; ++r) {
                const size_t first = list[done + size_t(r)]->First;
                for (size_t v = first; v < first + size_t(table->ItemWidth); ++v)
                    q.Bind(p++, fPendingValues[v]);
            }
            if (!q.Execute()) {
                ++fTaint;
                const TPersistentObject* first = list[done]->Object.Get();
                throw EPersistenceError(
                    n == 1 ? QStringLiteral("Cannot store the %1 %2: %3").arg(first->ClassName(), first->Id(), q.ErrorText())
                           : QStringLiteral("Cannot store the %1 %2 or one of the %3 rows written with it: %4")
                                 .arg(first->ClassName(), first->Id(), QString::number(n - 1), q.ErrorText()));
            }
            done += size_t(n);
        }
    }
}

void TBroker::RunAfterStore(size_t aMark)
{
    if (fAfterStore.size() == aMark + 1) {
        const TObjectRef<TPersistentObject> stored = std::move(fAfterStore.back());
        fAfterStore.pop_back();
        stored->AfterStore();
        return;
    }
    std::vector<TObjectRef<TPersistentObject>> stored(std::make_move_iterator(fAfterStore.begin() + qsizetype(aMark)),
                                                      std::make_move_iterator(fAfterStore.end()));
    fAfterStore.resize(aMark);
    for (const auto& o : stored)
        o->AfterStore();
}
