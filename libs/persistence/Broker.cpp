#include "Broker.h"
#include "BrokerPlan.h"

#include "Attribute.h"
#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "IsoDateTime.h"
#include "PersistentXML.h"
#include "kvCurrency.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QMutex>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

TBroker* gDefaultBroker = nullptr;

const char* const kReservedWords[] = {
    "ALL", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC", "BETWEEN", "BOTH", "BY",
    "CASE", "CAST", "CHECK", "COLLATE", "COLUMN", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_DATE",
    "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "DEFAULT", "DEFERRABLE", "DELETE",
    "DESC", "DISTINCT", "DO", "DROP", "ELSE", "END", "EXCEPT", "EXISTS", "FALSE", "FETCH", "FOR", "FOREIGN",
    "FROM", "FULL", "GRANT", "GROUP", "HAVING", "IN", "INDEX", "INITIALLY", "INNER", "INSERT", "INTERSECT",
    "INTO", "IS", "ISNULL", "JOIN", "KEY", "LATERAL", "LEADING", "LEFT", "LIKE", "LIMIT", "LOCALTIME",
    "LOCALTIMESTAMP", "NATURAL", "NOT", "NOTNULL", "NULL", "OFFSET", "ON", "ONLY", "OR", "ORDER", "OUTER",
    "OVERLAPS", "PLACING", "PRIMARY", "REFERENCES", "RETURNING", "RIGHT", "SELECT", "SESSION_USER", "SET",
    "SIMILAR", "SOME", "SYMMETRIC", "TABLE", "THEN", "TO", "TRAILING", "TRUE", "UNION", "UNIQUE", "UPDATE",
    "USER", "USING", "VALUES", "VARIADIC", "VERBOSE", "WHEN", "WHERE", "WINDOW", "WITH",
};

const QString kClassColumn = QStringLiteral("Class");
const QString kIdColumn = QStringLiteral("Id");
const QString kUpdateCountColumn = QStringLiteral("UpdateCount");

// The most characters a string attribute's column holds.
int StringSize(const TAttributeMetadata& a)
{
    return a.Size() > 0 ? a.Size() : 255;
}

bool IsExternalPart(const TAttributeMetadata& a)
{
    return a.IsPartKind() && a.Storage() == TPartStorage::External;
}

QDateTime ReadDateTime(const QVariant& v)
{
    if (v.isNull())
        return QDateTime();
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return QDateTime(d.date(), d.time());
    }
    return ParseIsoDateTime(v.toString());
}

// Every broker, so that those still alive when the application ends let go
// of their connections while Qt's SQL layer exists.
QMutex gBrokersLock;
std::vector<TBroker*> gBrokers;
bool gReleaseAtExit = false;

// What keeps a text from being stored alike by both engines, or nothing: a
// NUL character (PostgreSQL cuts the text there), or half of a surrogate
// pair (which UTF-8 cannot hold: PostgreSQL gets a "?" in its place).
QString TextFault(QStringView aText)
{
    // One pass the compiler can vectorise over every text stored; the
    // exact fault only for a text that has a NUL or a surrogate.
    const char16_t* const text = aText.utf16();
    size_t suspects = 0; // a count, which vectorises where a flag does not
    for (qsizetype i = 0; i < aText.size(); ++i)
        suspects += (text[i] == 0) | ((text[i] & 0xF800) == 0xD800);
    if (suspects == 0)
        return QString();
    if (aText.contains(QChar(u'\0')))
        return QStringLiteral("holds a NUL character");
    if (!aText.isValidUtf16())
        return QStringLiteral("is not valid Unicode");
    return QString();
}

QString ValueFault(const QVariant& aValue)
{
    return aValue.metaType().id() == QMetaType::QString ? TextFault(*static_cast<const QString*>(aValue.constData()))
                                                          : QString();
}

} // namespace

// The persistence state of an object as a store or dispose found it.
struct TBroker::TTouched
{
    struct TAttributeState
    {
        int Index;
        bool Modified;
        std::vector<TAttribute::TItem> Stored;
    };
    TObjectRef<TPersistentObject> Object;
    bool Store; // or a dispose
    qint32 UpdateCount;
    bool Changed;
    // The attributes that were modified or knew stored items; the others
    // were neither.
    std::vector<TAttributeState> Attributes;
};

// A row of a new object waiting in the queue of the running store: its
// values are Insert->ItemWidth values of fPendingValues from First on.
struct TBroker::TPendingRow
{
    TListStatement* Insert;
    TObjectRef<TPersistentObject> Object;
    size_t First;
};

// The rows and link rows a retrieve read ahead, until the object they
// belong to loads.
struct TBroker::TPrefetched
{
    QHash<QPair<const TClassMetadata*, QString>, std::vector<QVariant>> Rows;
    QHash<QPair<const TLinkPlan*, QString>, std::vector<std::pair<QString, QString>>> Links;
};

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

TBroker::TBroker(TPersistentModel* aModel)
    : fModel(aModel ? aModel : TPersistentModel::Live()), fPrefetched(std::make_unique<TPrefetched>())
{
    static QAtomicInt counter;
    fConnectionName = QStringLiteral("quillary-broker-%1").arg(counter.fetchAndAddRelaxed(1));
    const QMutexLocker lock(&gBrokersLock);
    gBrokers.push_back(this);
}

TBroker::~TBroker()
{
    {
        const QMutexLocker lock(&gBrokersLock);
        gBrokers.erase(std::find(gBrokers.begin(), gBrokers.end(), this));
    }
    if (gDefaultBroker == this)
        gDefaultBroker = nullptr;
    for (auto& [root, objects] : fLive)
        for (TPersistentObject* o : std::as_const(objects)) {
            o->fInMap = false;
            o->fBroker = nullptr;
        }
    fLive.clear();
    fTouched.clear();
    fPending.clear();
    fPendingValues.clear();
    fAfterStore.clear();
    if (!fReleased)
        ReleaseConnection();
}

void TBroker::ReleaseConnection()
{
    // The queries go before the connection they belong to, and what refers
    // to them before the queries.
    fPending.clear();
    fPendingValues.clear();
    ForgetPrefetched();
    fPlans.clear();
    fTransactionLevel = 0;
    if (QSqlDatabase::contains(fConnectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(fConnectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(fConnectionName);
    }
}

// Runs as the application object ends: a broker that outlives it (held in a
// static, say) would otherwise reach into Qt's SQL layer after it is gone.
void TBroker::ReleaseAllConnections()
{
    const QMutexLocker lock(&gBrokersLock);
    gReleaseAtExit = false;
    for (TBroker* b : gBrokers)
        if (!b->fReleased) {
            b->ReleaseConnection();
            b->fReleased = true;
        }
}

TBroker* TBroker::Default()
{
    return gDefaultBroker;
}

void TBroker::SetDefault(TBroker* aBroker)
{
    gDefaultBroker = aBroker;
}

QSqlDatabase TBroker::Database() const
{
    return QSqlDatabase::database(fConnectionName, false);
}

void TBroker::Connect()
{
    if (IsConnected())
        return;
    if (fReleased)
        throw EPersistenceError(QStringLiteral("Cannot open the database: the application has ended"));
    QSqlDatabase db = QSqlDatabase::contains(fConnectionName) ? Database() : AddDatabase(fConnectionName);
    if (!db.open())
        throw EPersistenceError(QStringLiteral("Cannot open the database: %1").arg(db.lastError().text()));
    if (QCoreApplication::instance()) {
        const QMutexLocker lock(&gBrokersLock);
        if (!gReleaseAtExit) {
            gReleaseAtExit = true;
            qAddPostRoutine(&TBroker::ReleaseAllConnections);
        }
    }
    AfterOpen();
    if (!gDefaultBroker)
        gDefaultBroker = this;
}

void TBroker::Disconnect()
{
    fPending.clear();
    fPendingValues.clear();
    fAfterStore.clear();
    ForgetPrefetched();
    fPlans.clear();
    fTransactionLevel = 0;
    fTouched.clear();
    if (!fReleased && QSqlDatabase::contains(fConnectionName)) {
        QSqlDatabase db = Database();
        db.close();
    }
}

bool TBroker::IsConnected() const
{
    return !fReleased && QSqlDatabase::contains(fConnectionName) && Database().isOpen();
}

// ---- transactions -------------------------------------------------------------

void TBroker::BeginTransaction()
{
    if (fTransactionLevel == 0) {
        BeginDatabaseTransaction();
        fRollbackOnly = false;
        fTouched.clear();
    }
    ++fTransactionLevel;
}

void TBroker::LockSchema()
{
    if (!InTransaction())
        throw EPersistenceError(QStringLiteral("The tables can be locked inside a transaction only"));
}

void TBroker::BeginDatabaseTransaction()
{
    if (!Database().transaction())
        throw EPersistenceError(QStringLiteral("Cannot start a transaction: %1").arg(Database().lastError().text()));
}

void TBroker::CommitTransaction()
{
    if (fTransactionLevel == 0)
        throw EPersistenceError(QStringLiteral("There is no transaction to commit"));
    if (fTransactionLevel > 1) {
        --fTransactionLevel;
        return;
    }
    if (fRollbackOnly) {
        RollbackTransaction();
        throw EPersistenceError(QStringLiteral("The transaction failed and was rolled back"));
    }
    if (!Database().commit()) {
        const QString why = Database().lastError().text();
        RollbackTransaction();
        throw EPersistenceError(QStringLiteral("Cannot commit the transaction: %1").arg(why));
    }
    fTransactionLevel = 0;
    std::vector<TTouched> touched;
    touched.swap(fTouched);
    QSet<TPersistentObject*> told;
    for (auto& t : touched)
        if (t.Store && t.Object->fUpdateCount > 0 && !told.contains(t.Object.Get())) {
            told.insert(t.Object.Get());
            t.Object->AfterCommitTransaction();
        }
}

void TBroker::RollbackTransaction()
{
    if (fTransactionLevel == 0)
        throw EPersistenceError(QStringLiteral("There is no transaction to roll back"));
    if (fTransactionLevel > 1) {
        // Only the outermost level can undo; the whole transaction is lost.
        --fTransactionLevel;
        fRollbackOnly = true;
        return;
    }
    fTransactionLevel = 0;
    fPending.clear();
    fPendingValues.clear();
    fAfterStore.clear();
    Database().rollback();
    RestoreTouched(0);
}

void TBroker::Touch(TPersistentObject* aObject, bool aStore)
{
    TTouched t{TObjectRef<TPersistentObject>(aObject), aStore, aObject->fUpdateCount, aObject->fChanged, {}};
    for (int i = 0; i < aObject->fAttributeCount; ++i) {
        const TAttribute& a = aObject->fAttributes[i];
        if (a.fModified || !a.fStored.empty() || !a.fItems.empty())
            t.Attributes.push_back({i, a.fModified, a.fStored});
    }
    fTouched.push_back(std::move(t));
}

// Gives the objects stored or disposed since entry aMark of fTouched the
// state they had before, the latest first, and drops those entries.
void TBroker::RestoreTouched(size_t aMark)
{
    for (size_t i = fTouched.size(); i > aMark; --i) {
        TTouched& t = fTouched[i - 1];
        TPersistentObject* o = t.Object.Get();
        o->fUpdateCount = t.UpdateCount;
        o->fChanged = t.Changed;
        for (int k = 0; k < o->fAttributeCount; ++k) {
            o->fAttributes[k].fModified = false;
            o->fAttributes[k].fStored.clear();
        }
        for (auto& a : t.Attributes) {
            o->fAttributes[a.Index].fModified = a.Modified;
            o->fAttributes[a.Index].fStored = std::move(a.Stored);
        }
        if (o->fUpdateCount > 0)
            RememberObject(o);
        else
            ForgetObject(o);
    }
    fTouched.resize(aMark);
}

// Runs a store or dispose in a transaction of its own or in the caller's.
void TBroker::RunInTransaction(const std::function<void()>& aWork)
{
    const size_t mark = fTouched.size(), pending = fPending.size(), values = fPendingValues.size(),
                 hooks = fAfterStore.size();
    const int level = fTransactionLevel;
    BeginTransaction();
    const int taint = fTaint;
    auto undo = qScopeGuard([&] {
        // What this call queued is not written.
        fPending.resize(qMin(pending, fPending.size()));
        fPendingValues.resize(qMin(values, fPendingValues.size()));
        fAfterStore.erase(fAfterStore.begin() + qsizetype(qMin(hooks, fAfterStore.size())), fAfterStore.end());
        if (fTransactionLevel == 0)
            return; // the work ended the transaction itself
        if (level == 0) {
            RollbackTransaction();
            return;
        }
        // Inside the caller's transaction: undo what this call did to the
        // objects; when rows were written (or a statement failed) the
        // transaction cannot commit.
        RestoreTouched(mark);
        --fTransactionLevel;
        if (fTaint != taint)
            fRollbackOnly = true;
    });
    aWork();
    undo.dismiss();
    CommitTransaction();
}

// ---- dialect -----------------------------------------------------------------

bool TBroker::IsReservedWord(const QString& aName)
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : kReservedWords)
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(aName.toUpper());
}

QString TBroker::Identifier(const QString& aName) const
{
    return IsReservedWord(aName) ? QuoteIdentifier(aName) : aName;
}

QVariant TBroker::BindDateTime(const QDateTime& aValue) const
{
    if (!aValue.isValid())
        return QVariant(QMetaType::fromType<QString>());
    const QDate d = aValue.date();
    const QTime t = aValue.time();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second(), t.msec());
    return QString::fromLatin1(text);
}

QString TBroker::ColumnType(const TAttributeMetadata& a) const
{
    switch (a.Kind()) {
    case TAttributeKind::String:
        return QStringLiteral("VARCHAR(%1)").arg(StringSize(a));
    case TAttributeKind::Integer:
        return QStringLiteral("INTEGER");
    case TAttributeKind::Float:
        return QStringLiteral("DOUBLE PRECISION");
    case TAttributeKind::Currency:
        return QStringLiteral("NUMERIC(19,4)");
    case TAttributeKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case TAttributeKind::DateTime:
        return DateTimeType();
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        return BinaryType();
    default:
        return QStringLiteral("TEXT");
    }
}

QString TBroker::DoubleQuoted(const QString& aName)
{
    QString n = aName;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QStringList TBroker::CatalogueNames(const QString& aSql, const QString& aValue) const
{
    QSqlQuery q(Database());
    q.prepare(aSql);
    q.bindValue(0, aValue);
    QStringList names;
    if (q.exec())
        while (q.next())
            names << q.value(0).toString();
    return names;
}

void TBroker::CheckKeptAmount(qint64 aRaw) const
{
    if (!KeepsAmount(aRaw))
        throw EPersistenceError(QStringLiteral("The amount %1 is beyond the largest amount this database keeps exactly, %2")
                                    .arg(Currency::FromRaw(aRaw).ToString(), LargestKeptAmount().ToString()));
}

QVariant TBroker::BindCurrency(qint64 aRaw) const
{
    CheckKeptAmount(aRaw);
    return Currency::FromRaw(aRaw).ToString();
}

Currency TBroker::ReadMoneySum(const QVariant& aValue)
{
    if (aValue.isNull())
        return Currency();
    if (aValue.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const qint64 raw = aValue.toString().toLongLong(&ok);
        if (!ok)
            throw EPersistenceError(QStringLiteral("The sum %1 is not a count of ten-thousandths").arg(aValue.toString()));
        return Currency::FromRaw(raw);
    }
    if (aValue.metaType().id() == QMetaType::Double || aValue.metaType().id() == QMetaType::Float)
        throw EPersistenceError(QStringLiteral("The sum %1 is not a count of ten-thousandths").arg(aValue.toString()));
    return Currency::FromRaw(aValue.toLongLong());
}

Currency TBroker::ReadMoney(const QVariant& aValue)
{
    if (aValue.isNull())
        return Currency();
    switch (aValue.metaType().id()) {
    case QMetaType::QString:
        // A stored text that is no amount is refused, never read as 0.
        return aValue.toString().isEmpty() ? Currency() : Currency::Parse(aValue.toString());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Currency::FromUnits(aValue.toLongLong());
    default:
        return Currency::FromDouble(aValue.toDouble());
    }
}

QStringList TBroker::TableNames() const
{
    return Database().tables(QSql::Tables);
}

bool TBroker::HasTable(const QString& aTable) const
{
    return TableNames().contains(aTable, Qt::CaseInsensitive);
}

QStringList TBroker::ColumnNames(const QString& aTable) const
{
    QStringList names;
    QSqlRecord r = Database().record(aTable);
    if (r.isEmpty()) // PostgreSQL keeps unquoted names in lower case
        r = Database().record(aTable.toLower());
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i);
    return names;
}

std::vector<std::pair<QString, QString>> TBroker::ColumnDefinitions(const TAttributeMetadata& a) const
{
    const QString s = a.StorageName();
    if (a.UsesPairColumns())
        return {{s + kClassColumn, ClassType()}, {s + kIdColumn, IdType()}};
    if (a.UsesLinkTable())
        return {};
    if (a.IsPartKind())
        return {{s, TextType()}};
    return {{s, ColumnType(a)}};
}

void TBroker::CheckText(const QVariant& aValue, const QString& aWhat)
{
    const QString fault = ValueFault(aValue);
    if (!fault.isEmpty())
        throw EPersistenceError(QStringLiteral("%1 %2, which cannot be stored").arg(aWhat, fault));
}

QSqlQuery TBroker::Execute(const QString& aSql, const QVariantList& aParams)
{
    FlushWrites();
    for (int i = 0; i < aParams.size(); ++i)
        CheckText(aParams[i], QStringLiteral("The value %1 of the command").arg(i + 1));
    return RunWithValues(aSql, aParams, true);
}

QSqlQuery TBroker::ExecuteNamed(const QString& aSql, const QVariantMap& aParams, bool aForwardOnly)
{
    FlushWrites();
    for (auto it = aParams.cbegin(); it != aParams.cend(); ++it)
        CheckText(it.value(), QStringLiteral("The value %1 of the query").arg(it.key()));
    QVariantList values;
    const QString sql = PositionalSql(aSql, aParams, values);
    return RunWithValues(sql, values, aForwardOnly);
}

QSqlQuery TBroker::RunWithValues(const QString& aSql, const QVariantList& aValues, bool aForwardOnly)
{
    QSqlQuery q(Database());
    q.setForwardOnly(aForwardOnly);
    // Amounts come as the database's text, not as a double that holds only
    // fifteen of their digits.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (aValues.isEmpty()) {
        // Without values (DDL among them, which PostgreSQL cannot prepare).
        if (!q.exec(aSql))
            throw EPersistenceError(QStringLiteral("%1\n%2").arg(q.lastError().text(), aSql));
        return q;
    }
    if (!q.prepare(aSql))
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(q.lastError().text(), aSql));
    for (int i = 0; i < aValues.size(); ++i)
        q.bindValue(i, aValues[i]);
    if (!q.exec())
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(q.lastError().text(), aSql));
    return q;
}

void TBroker::ForEachSqlCharacter(const QString& aSql, const std::function<void(qsizetype)>& aVisit)
{
    const qsizetype n = aSql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aSql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = aSql.indexOf(c, i + 1);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('-') && i + 1 < n && aSql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = aSql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else {
            aVisit(i);
        }
    }
}

QString TBroker::PositionalSql(const QString& aSql, const QVariantMap& aParams, QVariantList& aValues)
{
    const auto startsName = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    const auto inName = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    QString sql;
    sql.reserve(aSql.size());
    qsizetype copied = 0;
    ForEachSqlCharacter(aSql, [&](qsizetype i) {
        // ":Name", not a cast ("::type").
        if (i < copied || aSql.at(i) != QLatin1Char(':') || i + 1 >= aSql.size() || !startsName(aSql.at(i + 1)) ||
            (i > 0 && aSql.at(i - 1) == QLatin1Char(':')))
            return;
        qsizetype end = i + 1;
        while (end < aSql.size() && inName(aSql.at(end)))
            ++end;
        const QString name = aSql.mid(i, end - i);
        sql += QStringView(aSql).mid(copied, i - copied);
        sql += QLatin1Char('?');
        const auto it = aParams.constFind(name);
        aValues.append(it != aParams.cend() ? it.value() : aParams.value(name.mid(1)));
        copied = end;
    });
    sql += QStringView(aSql).mid(copied);
    return sql;
}

void* TBroker::DriverHandle(const char* aTypeName) const
{
    const QVariant handle = Database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), aTypeName) != 0)
        return nullptr;
    void* connection = *static_cast<void* const*>(handle.constData());
    if (!connection)
        throw EPersistenceError(QStringLiteral("The database is not open"));
    return connection;
}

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

// ---- plans -------------------------------------------------------------------

TBroker::TClassPlan& TBroker::Plan(const TClassMetadata* aClass)
{
    auto it = fPlans.find(aClass);
    if (it != fPlans.end())
        return *it->second;
    if (!aClass->IsStorable())
        throw EPersistenceError(QStringLiteral("A %1 is not stored on its own").arg(aClass->Name()));
    // Names reach the SQL text as they are: only a sound class gets there.
    if (aClass->Model())
        aClass->Model()->ValidateClass(*aClass);

    auto plan = std::make_unique<TClassPlan>();
    const auto& attributes = aClass->AllAttributes();
    const auto& layout = aClass->Layout();
    const QString cls = Identifier(kClassColumn), id = Identifier(kIdColumn), uc = Identifier(kUpdateCountColumn);
    QStringList selectList{QStringLiteral("t0.") + cls, QStringLiteral("t0.") + id, QStringLiteral("t0.") + uc};
    plan->ColumnOf.insert(kClassColumn, QStringLiteral("t0.") + cls);
    plan->ColumnOf.insert(kIdColumn, QStringLiteral("t0.") + id);
    plan->ColumnOf.insert(kUpdateCountColumn, QStringLiteral("t0.") + uc);

    for (size_t t = 0; t < layout.size(); ++t) {
        TTablePlan tp;
        tp.Table = layout[t].TableName;
        const QString table = Identifier(tp.Table);
        const QString alias = QStringLiteral("t%1").arg(t);
        if (t == 0)
            plan->From = table + QLatin1Char(' ') + alias;
        else
            plan->From += QStringLiteral(" JOIN %1 %2 ON %2.%3 = t0.%3").arg(table, alias, id);
        QStringList columns;
        for (int a : layout[t].Attributes) {
            const TAttributeMetadata& m = *attributes[size_t(a)];
            if (m.UsesLinkTable())
                continue;
            const auto defs = ColumnDefinitions(m);
            for (size_t sub = 0; sub < defs.size(); ++sub) {
                const QString column = Identifier(defs[sub].first);
                columns << column;
                tp.Columns.emplace_back(a, int(sub));
                selectList << alias + QLatin1Char('.') + column;
                plan->SelectColumns.emplace_back(a, int(sub));
                const QString key = defs.size() == 2 ? m.Name() + (sub == 0 ? QStringLiteral(".Class") : QStringLiteral(".Id"))
                                                     : m.Name();
                plan->ColumnOf.insert(key, alias + QLatin1Char('.') + column);
            }
        }
        QStringList marks;
        for (int i = 0; i < columns.size() + 3; ++i)
            marks << QStringLiteral("?");
        tp.Insert.Head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                             .arg(table, (QStringList{cls, id, uc} + columns).join(QStringLiteral(", ")));
        tp.Insert.Item = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        tp.Insert.ItemWidth = int(marks.size());
        QStringList sets{cls + QStringLiteral(" = ?"), uc + QStringLiteral(" = ?")};
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        tp.UpdateAnySql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), id);
        tp.UpdateCheckSql = tp.UpdateAnySql + QStringLiteral(" AND %1 = ?").arg(uc);
        tp.DeleteSql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, id);
        tp.DeleteCheckSql = tp.DeleteSql + QStringLiteral(" AND %1 = ?").arg(uc);
        // Overwriting waits for another station's store of the row.
        tp.SelectCountSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(uc, table, id) + LockRowsClause();
        plan->Tables.push_back(std::move(tp));
    }
    plan->SelectList = selectList.join(QStringLiteral(", "));
    plan->SelectByIdSql = QStringLiteral("SELECT %1 FROM %2 WHERE t0.%3 = ?").arg(plan->SelectList, plan->From, id);
    // Read ahead only where ReadsPartsAhead: PostgreSQL, with one array of Ids.
    plan->SelectByIdsSql = QStringLiteral("SELECT %1 FROM %2 WHERE t0.%3 = ANY(?)").arg(plan->SelectList, plan->From, id);

    for (size_t a = 0; a < attributes.size(); ++a) {
        const TAttributeMetadata& m = *attributes[a];
        if (IsExternalPart(m))
            plan->ExternalParts.push_back(int(a));
        if (m.UsesLinkTable()) {
            TLinkPlan lp;
            lp.Attribute = int(a);
            lp.LoadsParts = m.Kind() != TAttributeKind::References;
            lp.Table = aClass->LinkTableName(int(a));
            const QString table = Identifier(lp.Table);
            lp.Insert.Head = QStringLiteral("INSERT INTO %1 (%2, ParentClass, ParentID, ChildClass, ChildID, SequenceNo) "
                                            "VALUES ").arg(table, id);
            lp.Insert.Item = QStringLiteral("(?, ?, ?, ?, ?, ?)");
            lp.Insert.ItemWidth = 6;
            // Each parent's rows by the ParentID index, whatever the table's
            // statistics say about a list of parents.
            lp.SelectByParentsSql = QStringLiteral("SELECT l.ParentID, l.ChildClass, l.ChildID FROM unnest(?::VARCHAR[]) p(Id) "
                                                   "CROSS JOIN LATERAL (SELECT ParentID, ChildClass, ChildID, SequenceNo "
                                                   "FROM %1 WHERE ParentID = p.Id) l ORDER BY l.SequenceNo").arg(table);
            lp.DeleteSql = QStringLiteral("DELETE FROM %1 WHERE ParentID = ?").arg(table);
            lp.SelectSql = QStringLiteral("SELECT ChildClass, ChildID FROM %1 WHERE ParentID = ? ORDER BY SequenceNo").arg(table);
            plan->Links.push_back(std::move(lp));
        }
    }
    TClassPlan& result = *plan;
    fPlans.emplace(aClass, std::move(plan));
    return result;
}

// ---- identity ----------------------------------------------------------------

TPersistentObject* TBroker::Live(const TClassMetadata* aClass, const QString& aId) const
{
    const auto it = fLive.find(aClass->RootStoredClass());
    return it == fLive.end() ? nullptr : it->second.value(aId);
}

int TBroker::LiveObjectCount() const
{
    int n = 0;
    for (const auto& [root, objects] : fLive)
        n += int(objects.size());
    return n;
}

std::vector<TBroker::TLiveStore> TBroker::LiveObjectsByStore() const
{
    std::vector<TLiveStore> stores;
    for (const auto& [root, objects] : fLive) {
        if (objects.isEmpty())
            continue;
        TLiveStore store{root->Name(), {objects.cbegin(), objects.cend()}};
        std::sort(store.Objects.begin(), store.Objects.end(),
                  [](const TPersistentObject* a, const TPersistentObject* b) { return a->fId < b->fId; });
        stores.push_back(std::move(store));
    }
    std::sort(stores.begin(), stores.end(),
              [](const TLiveStore& a, const TLiveStore& b) { return a.ClassName < b.ClassName; });
    return stores;
}

void TBroker::RememberObject(TPersistentObject* aObject)
{
    const TClassMetadata* root = aObject->fClass->RootStoredClass();
    if (!root)
        return;
    if (aObject->fBroker != this)
        aObject->SetBroker(this);
    fLive[root].insert(aObject->fId, aObject);
    aObject->fInMap = true;
}

void TBroker::ForgetObject(TPersistentObject* aObject)
{
    if (!aObject->fInMap)
        return;
    aObject->fInMap = false;
    const auto it = fLive.find(aObject->fClass->RootStoredClass());
    if (it == fLive.end())
        return;
    const auto found = it->second.find(aObject->fId);
    if (found != it->second.end() && found.value() == aObject)
        it->second.erase(found);
}

TPersistentObject* TBroker::FindLiveObject(const QString& aClassName, const QString& aId) const
{
    const TClassMetadata* c = fModel->FindClass(aClassName);
    if (!c || !c->IsStorable())
        return nullptr;
    TPersistentObject* o = Live(c, aId);
    return (o && o->fClass->IsA(c)) ? o : nullptr;
}

// ---- reading -----------------------------------------------------------------

TObjectRef<TPersistentObject> TBroker::RetrieveObject(const QString& aClassName, const QString& aId)
{
    const TClassMetadata* c = fModel->ClassByName(aClassName);
    // No object is stored with an Id the engines cannot keep alike.
    if (aId.isEmpty() || !TextFault(aId).isEmpty())
        return {};
    if (!c->IsStorable())
        throw EPersistenceError(QStringLiteral("A %1 is not stored on its own").arg(aClassName));
    if (TPersistentObject* live = Live(c, aId))
        return live->fClass->IsA(c) ? TObjectRef<TPersistentObject>(live) : TObjectRef<TPersistentObject>();
    return LoadObject(c, aId);
}

TObjectRef<TPersistentObject> TBroker::LoadObject(const TClassMetadata* aClass, const QString& aId)
{
    TClassPlan& plan = Plan(aClass);
    std::vector<QVariant> row;
    const bool readAhead = TakePrefetchedRow(aClass, aId, row);
    if (!readAhead) {
        TBrokerStatement& q = Prepared(plan.SelectById, plan.SelectByIdSql);
        q.Bind(0, aId);
        Exec(q, "read", nullptr, aClass);
        if (!FetchRow(q, plan, row))
            return {};
    }
    const QString stored = row[0].toString();
    if (stored != aClass->Name()) {
        // The row belongs to a class below the one asked for: read it whole.
        const TClassMetadata* actual = fModel->FindClass(stored);
        if (!actual || !actual->IsA(aClass) || actual == aClass)
            return {};
        return LoadObject(actual, aId);
    }
    ++fLoadDepth;
    const auto loaded = qScopeGuard([this] {
        if (--fLoadDepth == 0)
            ForgetPrefetched();
    });
    if (!readAhead && ReadsPartsAhead())
        PrefetchParts(aClass, row);
    return BuildObject(aClass, row);
}

void TBroker::PrefetchParts(const TClassMetadata* aClass, const std::vector<QVariant>& aRow)
{
    std::vector<std::pair<const TClassMetadata*, std::vector<QVariant>>> level;
    level.emplace_back(aClass, aRow);
    while (!level.empty()) {
        // The parts the level names, by class, each once; none that is live.
        std::vector<const TClassMetadata*> classes;
        QHash<const TClassMetadata*, QStringList> wanted;
        QSet<QPair<const TClassMetadata*, QString>> seen;
        auto want = [&](const QString& aClassName, const QString& aId) {
            const TClassMetadata* c = aId.isEmpty() ? nullptr : fModel->FindClass(aClassName);
            if (!c || !c->IsStorable() || Live(c, aId))
                return;
            const QPair<const TClassMetadata*, QString> key(c, aId);
            if (seen.contains(key) || fPrefetched->Rows.contains(key))
                return;
            seen.insert(key);
            QStringList& ids = wanted[c];
            if (ids.isEmpty())
                classes.push_back(c);
            ids << aId;
        };
        std::vector<TLinkPlan*> links;
        QHash<const TLinkPlan*, QStringList> parents;
        for (const auto& [cls, row] : level) {
            TClassPlan& plan = Plan(cls);
            const auto& attributes = cls->AllAttributes();
            QString partClass;
            for (size_t k = 0; k < plan.SelectColumns.size(); ++k) {
                const auto [index, sub] = plan.SelectColumns[k];
                const TAttributeMetadata& m = *attributes[size_t(index)];
                if (m.Kind() != TAttributeKind::Part || !m.UsesPairColumns())
                    continue;
                if (sub == 0)
                    partClass = row[k + 3].toString();
                else
                    want(partClass.isEmpty() ? m.TargetClassName() : partClass, row[k + 3].toString());
            }
            for (TLinkPlan& lp : plan.Links) {
                QStringList& ids = parents[&lp];
                if (ids.isEmpty())
                    links.push_back(&lp);
                ids << row[1].toString();
            }
        }
        for (TLinkPlan* lp : links) {
            const QStringList& ids = parents[lp];
            for (const QString& id : ids)
                fPrefetched->Links[{lp, id}]; // a parent without link rows has none
            TBrokerStatement& q = Prepared(lp->SelectByParents, lp->SelectByParentsSql);
            q.Bind(0, TextArray(ids));
            Exec(q, "read the parts of", nullptr, aClass);
            while (q.Next()) {
                const QString cls = q.Value(1).toString(), id = q.Value(2).toString();
                fPrefetched->Links[{lp, q.Value(0).toString()}].emplace_back(cls, id);
                if (lp->LoadsParts)
                    want(cls, id);
            }
            q.Finish();
        }
        level.clear();
        for (const TClassMetadata* c : classes) {
            TClassPlan& plan = Plan(c);
            const size_t width = plan.SelectColumns.size() + 3;
            TBrokerStatement& q = Prepared(plan.SelectByIds, plan.SelectByIdsSql);
            q.Bind(0, TextArray(wanted[c]));
            Exec(q, "read", nullptr, c);
            while (q.Next()) {
                std::vector<QVariant> row(width);
                for (size_t i = 0; i < width; ++i)
                    row[i] = q.Value(int(i));
                const QPair<const TClassMetadata*, QString> key(c, row[1].toString());
                // A row of a class below c is read whole when it loads.
                if (row[0].toString() == c->Name())
                    level.emplace_back(c, row);
                fPrefetched->Rows.insert(key, std::move(row));
            }
            q.Finish();
        }
    }
}

bool TBroker::TakePrefetchedRow(const TClassMetadata* aClass, const QString& aId, std::vector<QVariant>& aRow)
{
    const auto it = fPrefetched->Rows.find({aClass, aId});
    if (it == fPrefetched->Rows.end())
        return false;
    aRow = std::move(it.value());
    fPrefetched->Rows.erase(it);
    return true;
}

bool TBroker::TakePrefetchedLinks(const TLinkPlan* aLink, const QString& aParentId,
                                  std::vector<std::pair<QString, QString>>& aChildren)
{
    const auto it = fPrefetched->Links.find({aLink, aParentId});
    if (it == fPrefetched->Links.end())
        return false;
    aChildren = std::move(it.value());
    fPrefetched->Links.erase(it);
    return true;
}

void TBroker::ForgetPrefetched()
{
    if (!fPrefetched->Rows.isEmpty())
        fPrefetched->Rows.clear();
    if (!fPrefetched->Links.isEmpty())
        fPrefetched->Links.clear();
}

TObjectRef<TPersistentObject> TBroker::BuildObject(const TClassMetadata* aClass, const std::vector<QVariant>& aRow)
{
    auto obj = TObjectRef<TPersistentObject>::Adopt(aClass->NewInstance());
    TPersistentObject* o = obj.Get();
    o->fBroker = this;
    {
        const QScopedValueRollback loading(o->fLoading, true);
        o->Initialize();
        o->fId = aRow[1].toString();
        RememberObject(o);
    }
    LoadRow(o, Plan(aClass), aRow);
    return obj;
}

bool TBroker::FetchRow(TBrokerStatement& aQuery, const TClassPlan& aPlan, std::vector<QVariant>& aRow)
{
    if (!aQuery.Next()) {
        aQuery.Finish();
        return false;
    }
    const int n = int(aPlan.SelectColumns.size()) + 3;
    aRow.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        aRow[size_t(i)] = aQuery.Value(i);
    aQuery.Finish();
    return true;
}

// The stored values of a row (the object is loading: no change handlers),
// its linked objects, then AfterRetrieve.
void TBroker::LoadRow(TPersistentObject* aObject, const TClassPlan& aPlan, const std::vector<QVariant>& aRow)
{
    {
        const QScopedValueRollback loading(aObject->fLoading, true);
        aObject->fUpdateCount = aRow[2].toInt();
        ReadRow(aObject, aPlan, aRow);
        LoadLinkedObjects(aObject);
        for (int i = 0; i < aObject->fAttributeCount; ++i)
            aObject->fAttributes[i].MarkStored();
    }
    aObject->fChanged = false;
    aObject->AfterRetrieve();
}

void TBroker::ReadRow(TPersistentObject* aObject, const TClassPlan& aPlan, const std::vector<QVariant>& aRow)
{
    QString pendingClass;
    for (size_t k = 0; k < aPlan.SelectColumns.size(); ++k) {
        const auto [index, sub] = aPlan.SelectColumns[k];
        const QVariant& v = aRow[k + 3];
        TAttribute& a = aObject->fAttributes[index];
        const TAttributeMetadata& m = *a.fMetadata;
        switch (m.Kind()) {
        case TAttributeKind::String:
        case TAttributeKind::Memo:
            a.LoadValue(v.isNull() ? QString() : v.toString());
            break;
        case TAttributeKind::Integer:
            a.LoadValue(v.toInt());
            break;
        case TAttributeKind::Float:
            a.LoadValue(v.toDouble());
            break;
        case TAttributeKind::Currency:
            a.LoadValue(QVariant::fromValue<qint64>(ReadMoney(v).Raw()));
            break;
        case TAttributeKind::Boolean:
            a.LoadValue(v.toBool());
            break;
        case TAttributeKind::DateTime:
            // SQLite's text is kept as it is until someone reads the value:
            // making a local date-time costs a time-zone look-up.
            a.LoadValue(v.metaType().id() == QMetaType::QString ? v : QVariant(ReadDateTime(v)));
            break;
        case TAttributeKind::Blob:
        case TAttributeKind::Graphic:
            a.LoadValue(v.isNull() ? QByteArray() : v.toByteArray());
            break;
        case TAttributeKind::Reference:
        case TAttributeKind::Part:
            if (m.UsesPairColumns()) {
                if (sub == 0) {
                    pendingClass = v.toString();
                    break;
                }
                a.ClearItemsQuietly();
                const QString id = v.toString();
                if (id.isEmpty())
                    break;
                if (m.Kind() == TAttributeKind::Reference) {
                    a.LoadItem(pendingClass, id, nullptr);
                } else {
                    auto part = RetrieveObject(pendingClass.isEmpty() ? m.TargetClassName() : pendingClass, id);
                    if (part)
                        a.LoadItem(part->ClassName(), part->Id(), part.Get());
                }
                break;
            }
            [[fallthrough]];
        case TAttributeKind::Parts:
            TPersistentXML::LoadEmbedded(&a, v.toString());
            break;
        default:
            break;
        }
    }
}

void TBroker::LoadLinkedObjects(TPersistentObject* aObject)
{
    TClassPlan& plan = Plan(aObject->fClass);
    for (TLinkPlan& lp : plan.Links) {
        TAttribute& a = aObject->fAttributes[lp.Attribute];
        a.ClearItemsQuietly();
        std::vector<std::pair<QString, QString>> children;
        if (!TakePrefetchedLinks(&lp, aObject->fId, children)) {
            TBrokerStatement& q = Prepared(lp.Select, lp.SelectSql);
            q.Bind(0, aObject->fId);
            Exec(q, "read the parts of", aObject);
            while (q.Next())
                children.emplace_back(q.Value(0).toString(), q.Value(1).toString());
            q.Finish();
        }
        for (const auto& [cls, id] : children) {
            if (a.Kind() == TAttributeKind::References) {
                a.LoadItem(cls, id, nullptr);
            } else if (auto part = RetrieveObject(cls, id)) {
                if (part->Owner() && part->Owner() != aObject)
                    continue; // held by another owner in memory: leave it there
                part->SetOwner(nullptr, nullptr);
                a.LoadItem(cls, id, part.Get());
            }
        }
    }
}

void TBroker::RefreshObject(TPersistentObject* aObject)
{
    if (aObject->fUpdateCount == 0)
        throw EPersistenceError(QStringLiteral("The %1 has never been stored").arg(aObject->ClassName()));
    TClassPlan& plan = Plan(aObject->fClass);
    TBrokerStatement& q = Prepared(plan.SelectById, plan.SelectByIdSql);
    q.Bind(0, aObject->fId);
    Exec(q, "read", aObject);
    std::vector<QVariant> row;
    if (!FetchRow(q, plan, row))
        throw EPersistenceError(QStringLiteral("The %1 %2 no longer exists").arg(aObject->ClassName(), aObject->fId));
    LoadRow(aObject, plan, row);
}

// ---- writing -----------------------------------------------------------------

QVariant TBroker::ColumnValue(const TPersistentObject* aObject, int aAttribute, int aSub)
{
    const TAttribute& a = aObject->fAttributes[aAttribute];
    const TAttributeMetadata& m = *a.fMetadata;
    auto text = [&](const QVariant& aText) {
        const QString fault = ValueFault(aText);
        if (!fault.isEmpty())
            throw EPersistenceError(QStringLiteral("Cannot store the %1 %2: the text of %3 %4")
                                        .arg(aObject->ClassName(), aObject->fId, m.Name(), fault));
        return aText;
    };
    switch (m.Kind()) {
    case TAttributeKind::String: {
        // PostgreSQL refuses a longer text, SQLite would keep it: refused
        // alike, with the attribute named.
        const QString value = text(a.fValue).toString();
        if (value.size() > StringSize(m) && value.toUcs4().size() > StringSize(m))
            throw EPersistenceError(QStringLiteral("Cannot store the %1 %2: the text of %3 is longer than %4 characters")
                                        .arg(aObject->ClassName(), aObject->fId, m.Name())
                                        .arg(StringSize(m)));
        return a.fValue;
    }
    case TAttributeKind::Memo:
        return text(a.fValue);
    case TAttributeKind::Float:
        // SQLite would keep NULL in its place.
        if (std::isnan(a.fValue.toDouble()))
            throw EPersistenceError(QStringLiteral("Cannot store the %1 %2: the value of %3 is not a number")
                                        .arg(aObject->ClassName(), aObject->fId, m.Name()));
        return a.fValue;
    case TAttributeKind::Integer:
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic:
        return a.fValue;
    case TAttributeKind::Currency: {
        const qint64 raw = a.fValue.toLongLong();
        if (!KeepsAmount(raw))
            throw EPersistenceError(
                QStringLiteral("Cannot store the %1 %2: the amount %3 of %4 is beyond the largest amount this database "
                               "keeps exactly, %5")
                    .arg(aObject->ClassName(), aObject->fId, Currency::FromRaw(raw).ToString(), m.Name(),
                         LargestKeptAmount().ToString()));
        return BindCurrency(raw);
    }
    case TAttributeKind::Boolean:
        return BindBoolean(a.fValue.toBool());
    case TAttributeKind::DateTime:
        if (a.fValue.metaType().id() == QMetaType::QString)
            return a.fValue; // as read, not touched since
        return BindDateTime(a.fValue.toDateTime());
    case TAttributeKind::Reference:
    case TAttributeKind::Part:
        if (m.UsesPairColumns()) {
            if (a.fItems.empty())
                return QString();
            return aSub == 0 ? a.ReferenceClass() : text(a.ReferenceId());
        }
        [[fallthrough]];
    case TAttributeKind::Parts:
        return text(TPersistentXML::EmbeddedToXML(&a));
    default:
        return QVariant();
    }
}

// The rows of the whole tree are written together once it is walked; then
// the AfterStore hooks run, in the order the objects were stored, when
// what they might read is in the database.
void TBroker::StoreObject(TPersistentObject* aObject, TConflictAction aAction)
{
    RunInTransaction([&] {
        const size_t hooks = fAfterStore.size();
        StoreTree(aObject, aAction);
        FlushWrites();
        RunAfterStore(hooks);
    });
}

void TBroker::StoreTree(TPersistentObject* aObject, TConflictAction aAction)
{
    TObjectRef<TPersistentObject> keep(aObject);
    aObject->BeforeStore();
    if (const QString fault = TextFault(aObject->fId); !fault.isEmpty())
        throw EPersistenceError(QStringLiteral("Cannot store the %1: its Id %2").arg(aObject->ClassName(), fault));
    if (aObject->fBroker != this)
        aObject->SetBroker(this);
    TClassPlan& plan = Plan(aObject->fClass);

    // Parts with rows of their own go first, and parts taken out go away.
    // Unchanged parts are kept aside when overwriting: they are written
    // again if someone else disposed of the object, and with it of them.
    std::vector<TObjectRef<TPersistentObject>> unchanged;
    for (int i : plan.ExternalParts) {
        TAttribute& a = aObject->fAttributes[i];
        for (const auto& s : a.fStored) {
            bool kept = false;
            for (size_t k = 0; k < a.fItems.size() && !kept; ++k)
                kept = a.ItemId(int(k)) == s.Id;
            if (!kept)
                DisposeStored(s.ClassName, s.Id, aObject);
        }
        for (int k = 0; k < a.Count(); ++k) {
            TPersistentObject* part = a.Item(k);
            if (part && (part->fUpdateCount == 0 || part->fChanged || part->fBroker != this))
                StoreTree(part, aAction);
            else if (part && aAction == TConflictAction::Ignore)
                unchanged.emplace_back(part);
        }
    }

    const bool isNew = aObject->fUpdateCount == 0;
    qint32 newCount = aObject->fUpdateCount + 1;
    bool gone = false;
    if (!isNew && aAction == TConflictAction::Ignore) {
        // Overwriting someone else's store: count on from theirs, so that
        // their copy is stale from now on.
        TTablePlan& root = plan.Tables[0];
        TBrokerStatement& q = Prepared(root.SelectCount, root.SelectCountSql);
        q.Bind(0, aObject->fId);
        Exec(q, "read", aObject);
        gone = !q.Next();
        if (!gone)
            newCount = qMax(newCount, q.Value(0).toInt() + 1);
        q.Finish();
    }
    // Someone else disposed of the object: it is written anew, with the
    // parts and link rows their dispose took away.
    if (gone)
        for (const auto& part : unchanged)
            StoreTree(part.Get(), aAction);
    WriteRows(aObject, aAction, newCount);
    WriteLinks(aObject, isNew || gone);
    Touch(aObject, true);
    aObject->fUpdateCount = newCount;
    RememberObject(aObject);
    for (int i = 0; i < aObject->fAttributeCount; ++i)
        aObject->fAttributes[i].MarkStored();
    aObject->fChanged = false;
    fAfterStore.emplace_back(aObject);
}

void TBroker::WriteRows(TPersistentObject* aObject, TConflictAction aAction, qint32 aNewCount)
{
    TClassPlan& plan = Plan(aObject->fClass);
    auto insert = [&](TTablePlan& tp) {
        const size_t first = fPendingValues.size();
        fPendingValues.emplace_back(aObject->ClassName());
        fPendingValues.emplace_back(aObject->fId);
        fPendingValues.emplace_back(aNewCount);
        for (const auto& [attr, sub] : tp.Columns)
            fPendingValues.push_back(ColumnValue(aObject, attr, sub));
        QueueInsert(tp.Insert, aObject, first);
    };
    auto update = [&](TTablePlan& tp, bool aCheck) {
        TBrokerStatement& q = aCheck ? PreparedWrite(tp.UpdateCheck, tp.UpdateCheckSql) : PreparedWrite(tp.UpdateAny, tp.UpdateAnySql);
        q.Bind(0, aObject->ClassName());
        q.Bind(1, aNewCount);
        int p = 2;
        for (const auto& [attr, sub] : tp.Columns)
            q.Bind(p++, ColumnValue(aObject, attr, sub));
        q.Bind(p++, aObject->fId);
        if (aCheck)
            q.Bind(p++, aObject->fUpdateCount);
        ExecWrite(q, "store", aObject);
        return q.RowsAffected();
    };

    if (aObject->fUpdateCount == 0) {
        for (TTablePlan& tp : plan.Tables)
            insert(tp);
        return;
    }
    const bool check = aAction == TConflictAction::Fail;
    if (update(plan.Tables[0], check) == 0) {
        if (check)
            ThrowConflict(aObject);
        // Ignoring the conflict: the row is gone, write it anew.
        DeleteJoinedRows(aObject, plan);
        for (TTablePlan& tp : plan.Tables)
            insert(tp);
        return;
    }
    for (size_t t = 1; t < plan.Tables.size(); ++t)
        if (update(plan.Tables[t], false) == 0)
            insert(plan.Tables[t]);
}

void TBroker::ThrowConflict(const TPersistentObject* aObject)
{
    throw EPersistenceConflict(QStringLiteral("The %1 %2 was changed or deleted by someone else")
                                   .arg(aObject->ClassName(), aObject->fId));
}

// The rows of the object in the tables joined to the first one.
void TBroker::DeleteJoinedRows(TPersistentObject* aObject, TClassPlan& aPlan)
{
    for (size_t t = 1; t < aPlan.Tables.size(); ++t) {
        TBrokerStatement& d = PreparedWrite(aPlan.Tables[t].Delete, aPlan.Tables[t].DeleteSql);
        d.Bind(0, aObject->fId);
        ExecWrite(d, "delete", aObject);
    }
}

void TBroker::WriteLinks(TPersistentObject* aObject, bool aIsNew)
{
    TClassPlan& plan = Plan(aObject->fClass);
    for (TLinkPlan& lp : plan.Links) {
        TAttribute& a = aObject->fAttributes[lp.Attribute];
        if (aIsNew && a.fItems.empty())
            continue;
        if (!aIsNew) {
            bool same = !a.fModified && a.fStored.size() == a.fItems.size();
            for (size_t k = 0; same && k < a.fItems.size(); ++k)
                same = a.ItemId(int(k)) == a.fStored[k].Id;
            if (same)
                continue;
            TBrokerStatement& d = PreparedWrite(lp.Delete, lp.DeleteSql);
            d.Bind(0, aObject->fId);
            ExecWrite(d, "store", aObject);
        }
        for (int k = 0; k < a.Count(); ++k) {
            if (const QString fault = TextFault(a.ItemId(k)); !fault.isEmpty())
                throw EPersistenceError(QStringLiteral("Cannot store the %1 %2: an Id in %3 %4")
                                            .arg(aObject->ClassName(), aObject->fId, a.Name(), fault));
            const size_t first = fPendingValues.size();
            fPendingValues.insert(fPendingValues.end(), {TPersistentObject::GenerateId(), aObject->ClassName(),
                                                         aObject->fId, a.ItemClass(k), a.ItemId(k), k + 1});
            QueueInsert(lp.Insert, aObject, first);
        }
    }
}

// ---- disposing ---------------------------------------------------------------

void TBroker::DisposeObject(TPersistentObject* aObject, TConflictAction aAction)
{
    TObjectRef<TPersistentObject> keep(aObject);
    if (aObject->fUpdateCount == 0) {
        // Never stored: nothing to remove, the hooks still run.
        aObject->BeforeDispose();
        aObject->AfterDispose();
        return;
    }
    RunInTransaction([&] { DisposeTree(aObject, aAction); });
}

void TBroker::DisposeStored(const QString& aClassName, const QString& aId, const TPersistentObject* aOwner)
{
    if (aId.isEmpty() || !fModel->FindClass(aClassName))
        return;
    auto o = RetrieveObject(aClassName, aId);
    // A part moved to another owner in memory is that owner's now.
    if (o && (!o->Owner() || o->Owner() == aOwner))
        DisposeTree(o.Get(), TConflictAction::Ignore);
}

void TBroker::DisposeTree(TPersistentObject* aObject, TConflictAction aAction)
{
    TObjectRef<TPersistentObject> keep(aObject);
    aObject->BeforeDispose();
    TClassPlan& plan = Plan(aObject->fClass);
    Touch(aObject, false);

    for (int i : plan.ExternalParts) {
        TAttribute& a = aObject->fAttributes[i];
        QSet<QString> done;
        for (int k = 0; k < a.Count(); ++k) {
            TPersistentObject* part = a.fItems[size_t(k)].Object;
            if (part && part->fUpdateCount > 0) {
                done.insert(part->fId);
                DisposeTree(part, TConflictAction::Ignore);
            }
        }
        for (const auto& s : a.fStored)
            if (!done.contains(s.Id))
                DisposeStored(s.ClassName, s.Id, aObject);
        a.fStored.clear();
    }
    for (TLinkPlan& lp : plan.Links) {
        TBrokerStatement& d = PreparedWrite(lp.Delete, lp.DeleteSql);
        d.Bind(0, aObject->fId);
        ExecWrite(d, "delete", aObject);
        aObject->fAttributes[lp.Attribute].fStored.clear();
    }
    const bool check = aAction == TConflictAction::Fail;
    {
        TTablePlan& first = plan.Tables[0];
        TBrokerStatement& d = check ? PreparedWrite(first.DeleteCheck, first.DeleteCheckSql) : PreparedWrite(first.Delete, first.DeleteSql);
        d.Bind(0, aObject->fId);
        if (check)
            d.Bind(1, aObject->fUpdateCount);
        ExecWrite(d, "delete", aObject);
        if (check && d.RowsAffected() == 0)
            ThrowConflict(aObject);
    }
    DeleteJoinedRows(aObject, plan);
    ForgetObject(aObject);
    aObject->fDisposedUpdateCount = aObject->fUpdateCount;
    aObject->fUpdateCount = 0;
    aObject->AfterDispose();
}
