#pragma once

#include "PersistentObject.h"
#include "SqlStatements.h"
#include "kvCurrency.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <unordered_map>
#include <vector>

class QSqlQuery;
class TAttributeMetadata;
class TClassMetadata;
class TPersistentModel;

// One prepared SQL statement of a broker's engine, bound by position.
class TBrokerStatement
{
public:
    virtual ~TBrokerStatement() = default;
    virtual void Bind(int aIndex, const QVariant& aValue) = 0;
    // The same for a value checked already (TBroker::CheckText), which the
    // engine need not look at again.
    virtual void BindChecked(int aIndex, const QVariant& aValue) { Bind(aIndex, aValue); }
    virtual bool Execute() = 0; // raises EConnectionBusy while another holds the connection
    // False after the last row. A statement that learns that the rows
    // cannot all be read raises EPersistenceError rather than end early.
    virtual bool Next() = 0;
    virtual QVariant Value(int aColumn) const = 0;
    virtual int RowsAffected() const = 0;
    // Ends the reading of a result so that the statement can run again.
    virtual void Finish() = 0;
    virtual QString ErrorText() const = 0;
};

// The link between persistent objects and one database. A broker reads and
// writes objects through bound SQL built from the model, keeps one live
// instance per stored object while it is referenced, and runs transactions.
// TSqliteBroker and TPostgresBroker supply the engine's connection and
// dialect.
class TBroker
{
public:
    explicit TBroker(TPersistentModel* aModel = nullptr);
    virtual ~TBroker();
    TBroker(const TBroker&) = delete;
    TBroker& operator=(const TBroker&) = delete;

    // The broker objects use when none is given (the first one connected
    // unless set).
    static TBroker* Default();
    static void SetDefault(TBroker* aBroker);

    TPersistentModel* Model() const { return fModel; }
    // The connection under Qt's driver, for an engine that runs through it
    // (SQLite); not valid on PostgreSQL, whose broker owns its libpq
    // connection itself.
    QSqlDatabase Database() const;
    QString ConnectionName() const { return fConnectionName; }
    virtual QString EngineName() const = 0;

    // Raises EPersistenceError when the database cannot be opened.
    void Connect();
    void Disconnect();
    bool IsConnected() const;

    // Transactions nest: only the outermost commit writes, and then every
    // object stored in it hears AfterCommitTransaction. A rollback gives the
    // objects stored or disposed in it their persistence state back (whether
    // they are stored, UpdateCount, what is marked changed, which parts and
    // link rows the database holds), so that storing them again writes
    // everything again; so does a store or dispose that fails.
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const { return fTransactionLevel > 0; }
    // Statements run by hand (Execute) may end the engine's transaction
    // (COMMIT, ROLLBACK) behind the broker's back, and may begin another.
    // A mark of the engine's transaction open on the connection now, empty
    // when none is: it stays the same while that transaction lasts and
    // differs once another one is open.
    virtual QString DatabaseTransactionMark() = 0;
    // For a transaction that has ended, from its mark: whether it was
    // committed; nullopt when the engine cannot tell.
    virtual std::optional<bool> DatabaseTransactionCommitted(const QString& aMark) = 0;
    // Inside a transaction: waits until no other connection changes the
    // database's tables, and keeps them to this one until the transaction
    // ends. Whoever reads the catalogue to change it takes this first.
    // SQLite's write transaction holds the whole file already.
    virtual void LockSchema();

    // Dialect.
    // The SQL type of a plain attribute's column: the common types, with the
    // engine's own for date-times and binary values.
    virtual QString ColumnType(const TAttributeMetadata& aAttribute) const;
    virtual QString DateTimeType() const = 0;
    virtual QString BinaryType() const = 0;
    virtual QString TextType() const { return QStringLiteral("TEXT"); }
    // The longest Id an object can have.
    static constexpr int IdLength = 255;
    virtual QString IdType() const { return QStringLiteral("VARCHAR(%1)").arg(IdLength); }
    virtual QString ClassType() const { return QStringLiteral("VARCHAR(100)"); }
    // The quoted form of a name in this engine.
    virtual QString QuoteIdentifier(const QString& aName) const = 0;
    // A name as SQL text writes it: plain, quoted only when reserved.
    QString Identifier(const QString& aName) const;
    static bool IsReservedWord(const QString& aName);

    // What the database holds (names compared without regard to case): the
    // tables of every schema, those of a schema other than the default one
    // as "schema.name"; the columns of a table in their order.
    virtual QStringList TableNames() const;
    bool HasTable(const QString& aTable) const;
    virtual QStringList ColumnNames(const QString& aTable) const;
    virtual QStringList IndexNames(const QString& aTable) const = 0;
    // The columns (name, SQL type) that hold an attribute in its table: none
    // for a link-table attribute, two for <Attr>Class and <Attr>Id.
    std::vector<std::pair<QString, QString>> ColumnDefinitions(const TAttributeMetadata& aAttribute) const;

    // Runs one SQL command with bound values, which travel apart from its
    // text on both engines; raises EPersistenceError with the database's
    // message when it fails, and before running it when the text holds a
    // NUL character or a value is a text holding one or half of a
    // surrogate pair (which the engines do not keep alike).
    QSqlQuery Execute(const QString& aSql, const QVariantList& aParams = {});
    // The same with values by name (":Name", which may stand more than once;
    // a key may leave out the colon); aForwardOnly as QSqlQuery's.
    QSqlQuery ExecuteNamed(const QString& aSql, const QVariantMap& aParams, bool aForwardOnly = true);
    // aSql with each ":Name" in code (as aDialect reads it) made a "?", and
    // the values in their order.
    static QString PositionalSql(const QString& aSql, TSqlDialect aDialect, const QVariantMap& aParams,
                                 QVariantList& aValues);
    // Raises EPersistenceError when the value is a text holding a NUL
    // character or half of a surrogate pair; aWhat says whose value it is.
    static void CheckText(const QVariant& aValue, const QString& aWhat);
    // Raises EPersistenceError when SQL text holds a NUL character: both
    // engines would read the text only up to it and run what comes before.
    static void CheckSqlText(const QString& aSql);

    // SQL typed by hand (the health check's direct SQL).
    // How this engine reads a text of SQL (SplitSqlStatements).
    virtual TSqlDialect Dialect() const = 0;
    // How the session reads a backslash in '...' now.
    virtual TSqlBackslash SqlBackslash() const { return TSqlBackslash::Plain; }
    struct TStatementResult
    {
        // A statement that gives rows (a query, or a change with RETURNING):
        // its columns, the rows kept and how many it gave in all.
        bool HasRows = false;
        QStringList Columns;
        QList<QVariantList> Rows;
        qint64 RowCount = 0;
        // The rows the statement itself inserted, changed or deleted (not
        // those of triggers it fired); 0 for one that changes tables.
        int RowsAffected = 0;
    };
    // Runs one statement as it was typed, without values, and the engine
    // takes it as one: a text the engine reads as several statements is
    // refused and none of it runs. Keeps the first aRowsKept of the rows it
    // gives (all when negative) and only counts the others, holding no
    // more of them meanwhile. Raises EPersistenceError with the engine's
    // message when it fails.
    TStatementResult ExecuteStatement(const QString& aSql, qsizetype aRowsKept = -1);
    // What stops the statement this broker runs now, callable from any
    // thread while the broker stays connected (and not after): the
    // statement then fails. Empty where the engine cannot stop one.
    virtual std::function<void()> Interrupter() const { return {}; }
    // Another connection to the same database, open, with no model: its
    // session and transactions are its own.
    virtual std::unique_ptr<TBroker> NewConnection() const = 0;
    // The same for statements typed by hand: the broker leaves its session
    // as they set it, so that a setting one makes holds for those after it
    // (NewConnection's broker puts back the settings its own statements
    // depend on).
    virtual std::unique_ptr<TBroker> NewConnectionAsTyped() const { return NewConnection(); }
    // Whether the connection was lost under the broker (the server went
    // away), so that nothing it held open was kept.
    virtual bool ConnectionLost() const { return !IsConnected(); }
    // What holds the connection between statements, which a statement run
    // now would cut short (on PostgreSQL: a result whose rows are still
    // being read one at a time, a COPY); empty when nothing does. Every
    // statement is refused meanwhile (EConnectionBusy, naming it).
    virtual QString ConnectionHolder() const { return QString(); }

    // Objects.
    TObjectRef<TPersistentObject> RetrieveObject(const QString& aClassName, const QString& aId);
    // Writes the object and the parts that need it in one transaction, the
    // rows of a table together; the AfterStore hooks run once every row is
    // written.
    void StoreObject(TPersistentObject* aObject, TConflictAction aAction);
    void DisposeObject(TPersistentObject* aObject, TConflictAction aAction);
    void RefreshObject(TPersistentObject* aObject);
    // The live instance of a stored object, if one is in memory.
    TPersistentObject* FindLiveObject(const QString& aClassName, const QString& aId) const;
    int LiveObjectCount() const;
    // The objects in memory, store by store (each store that holds any, under
    // the class name of its table's root, sorted by name; its objects sorted
    // by Id).
    struct TLiveStore
    {
        QString ClassName;
        std::vector<TPersistentObject*> Objects;
    };
    std::vector<TLiveStore> LiveObjectsByStore() const;

    // Values as this engine binds and reads them.
    virtual QVariant BindDateTime(const QDateTime& aValue) const;
    virtual QVariant BindBoolean(bool aValue) const = 0;

    // Money. A money column (an attribute of kind Currency) holds the plain
    // amount, so that SQL can compare amounts and reports can read them:
    // NUMERIC(19,4) on PostgreSQL, which keeps every amount of the Currency
    // range; a column of NUMERIC affinity on SQLite, which keeps a number as
    // an integer or as a binary double. No stored amount may read back
    // different from what was stored, so:
    // - SQLite keeps amounts below 2^39 (549,755,813,888) only: at most
    //   fifteen digits, which a double holds to the ten-thousandth. A store
    //   of a larger amount is refused with a clear error (KeepsAmount);
    //   PostgreSQL keeps the whole range.
    // - Amounts are bound through BindCurrency, never as doubles by hand.
    // - Sums of money in SQL are written with MoneySum and read with
    //   ReadMoneySum: an exact integer sum of ten-thousandths on both
    //   engines (a plain SUM adds binary doubles on SQLite).
    // - An amount read from a column through a query becomes a Currency at
    //   once through ReadMoney (PostgreSQL gives its digits as text, SQLite
    //   a double or an integer).
    // Whether this engine keeps the amount of aRaw ten-thousandths exactly.
    virtual bool KeepsAmount(qint64 aRaw) const { return true; }
    // The largest amount the engine keeps.
    virtual Currency LargestKeptAmount() const { return Currency::Max(); }
    // The amount as a bound value; raises EPersistenceError for an amount
    // the engine does not keep.
    virtual QVariant BindCurrency(qint64 aRaw) const;
    // The SQL of an exact sum of a money column or expression of money
    // columns (a plain column or a CASE of them: its terms must each be a
    // stored amount): an integer count of ten-thousandths, NULL over no
    // rows. Read it with ReadMoneySum.
    virtual QString MoneySum(const QString& aExpression) const = 0;
    // The value of a MoneySum column: zero for NULL.
    static Currency ReadMoneySum(const QVariant& aValue);
    // The value of a money column read by a query: zero for NULL; raises
    // EkvCurrencyError for a value that is no amount.
    static Currency ReadMoney(const QVariant& aValue);

    // A prepared statement (raises EPersistenceError when the SQL is wrong).
    // The broker's own reads and writes use these; the base prepares through
    // Qt's driver.
    virtual std::unique_ptr<TBrokerStatement> Prepare(const QString& aSql);
    // A prepared statement that writes rows and returns none: the broker's
    // INSERT, UPDATE and DELETE statements. The engine may run these apart
    // from Qt's driver.
    virtual std::unique_ptr<TBrokerStatement> PrepareWrite(const QString& aSql) { return Prepare(aSql); }

protected:
    // The engine's connection. The base's is a QSqlDatabase of Qt's driver
    // (AddDatabase). OpenConnection raises EPersistenceError with the
    // engine's reason when it cannot open; DropConnection lets go of the
    // connection for good (the broker's end, or the application's).
    virtual void OpenConnection();
    virtual void CloseConnection();
    virtual bool ConnectionOpen() const;
    virtual void DropConnection();
    // Sets up the QSqlDatabase of the connection (driver, names); called by
    // the base's OpenConnection before open().
    virtual QSqlDatabase AddDatabase(const QString& aConnectionName);
    // Runs after the connection opened (pragmas and the like).
    virtual void AfterOpen() {}
    // Runs aSql (a "?" for each value, none for DDL) with its values, the
    // texts already checked: the base prepares it through Qt's driver
    // each time.
    virtual QSqlQuery RunWithValues(const QString& aSql, const QVariantList& aValues, bool aForwardOnly);
    // Starts the engine's transaction (the outermost level); raises
    // EPersistenceError when it cannot.
    virtual void BeginDatabaseTransaction();
    // Commits it: why it could not, empty when it did.
    virtual QString CommitDatabaseTransaction();
    // Rolls it back; never refused, whatever still holds the connection.
    virtual void RollbackDatabaseTransaction();
    // Runs ExecuteStatement's statement on the engine's own connection.
    virtual TStatementResult RunStatement(const QString& aSql, qsizetype aRowsKept) = 0;
    // Whether a retrieve reads the parts below an object ahead, a level at a
    // time, rather than one object at a time: it pays where every statement
    // is a round trip to a server. The reading binds the Ids as one
    // PostgreSQL array.
    virtual bool ReadsPartsAhead() const { return false; }
    // What a SELECT ends with to hold the rows it reads until the
    // transaction ends; nothing where a transaction holds the whole
    // database from its start.
    virtual QString LockRowsClause() const { return QString(); }
    // Raises EPersistenceError for an amount the engine does not keep.
    void CheckKeptAmount(qint64 aRaw) const;
    // The engine's own connection under Qt's driver when the driver's handle
    // is of that type ("sqlite3*"), else null, for a statement:
    // raises EPersistenceError when it is of that type but not open, or
    // while something holds it (ClaimConnection).
    void* DriverHandle(const char* aTypeName) const;
    // Raises EConnectionBusy naming what holds the connection
    // (ConnectionHolder), when something does: one owner at a time.
    void ClaimConnection() const;
    // Connects a broker made beside this one without making it the default.
    static void ConnectAside(TBroker& aBroker);
    // aName in double quotes, a double quote inside it doubled.
    static QString DoubleQuoted(const QString& aName);
    // The first column of a catalogue query with its bound values; empty
    // when the query fails.
    QStringList CatalogueNames(const QString& aSql, const QVariantList& aValues) const;

private:
    friend class TPersistentObject;
    friend class TSelector;
    struct TClassPlan;
    struct TTablePlan;
    struct TLinkPlan;
    struct TListStatement;
    struct TPendingRow;
    struct TPrefetched;

    TClassPlan& Plan(const TClassMetadata* aClass);
    TBrokerStatement& Prepared(std::unique_ptr<TBrokerStatement>& aSlot, const QString& aSql);
    TBrokerStatement& PreparedWrite(std::unique_ptr<TBrokerStatement>& aSlot, const QString& aSql);
    void Exec(TBrokerStatement& aStatement, const char* aWhat, const TPersistentObject* aObject = nullptr,
              const TClassMetadata* aClass = nullptr);
    // A statement that changes rows: counts towards fTaint when it did.
    void ExecWrite(TBrokerStatement& aStatement, const char* aWhat, const TPersistentObject* aObject);
    // The INSERT of aCount rows, prepared on first use.
    TBrokerStatement& ListStatement(TListStatement& aList, int aCount);
    // The most rows of one INSERT (a power of two), within the bound values
    // both engines take.
    static int MaxListCount(const TListStatement& aList);
    static QString TextArray(const QStringList& aValues);

    // The rows of new objects wait in a queue while a store runs and are
    // written together, a multi-row INSERT per table: before any other
    // statement runs and at the end of the store.
    // The row's values were appended to fPendingValues from aFirst on.
    void QueueInsert(TListStatement& aInsert, TPersistentObject* aObject, size_t aFirst);
    void FlushWrites();
    // Runs the AfterStore hooks queued since aMark, once the rows are written.
    void RunAfterStore(size_t aMark);

    TPersistentObject* Live(const TClassMetadata* aClass, const QString& aId) const;
    void RememberObject(TPersistentObject* aObject);
    void ForgetObject(TPersistentObject* aObject);

    TObjectRef<TPersistentObject> LoadObject(const TClassMetadata* aClass, const QString& aId);
    TObjectRef<TPersistentObject> BuildObject(const TClassMetadata* aClass, const std::vector<QVariant>& aRow);
    static bool FetchRow(TBrokerStatement& aQuery, const TClassPlan& aPlan, std::vector<QVariant>& aRow);
    void LoadRow(TPersistentObject* aObject, const TClassPlan& aPlan, const std::vector<QVariant>& aRow);
    void ReadRow(TPersistentObject* aObject, const TClassPlan& aPlan, const std::vector<QVariant>& aRow);
    void LoadLinkedObjects(TPersistentObject* aObject);
    // Reads ahead the parts below a row just read, a level at a time: one
    // query per class and link table of a level rather than one per object.
    // LoadObject and LoadLinkedObjects take what was read ahead.
    void PrefetchParts(const TClassMetadata* aClass, const std::vector<QVariant>& aRow);
    bool TakePrefetchedRow(const TClassMetadata* aClass, const QString& aId, std::vector<QVariant>& aRow);
    bool TakePrefetchedLinks(const TLinkPlan* aLink, const QString& aParentId,
                             std::vector<std::pair<QString, QString>>& aChildren);
    void ForgetPrefetched();
    QVariant ColumnValue(const TPersistentObject* aObject, int aAttribute, int aSub);
    void StoreTree(TPersistentObject* aObject, TConflictAction aAction);
    void WriteRows(TPersistentObject* aObject, TConflictAction aAction, qint32 aNewCount);
    void WriteLinks(TPersistentObject* aObject, bool aIsNew);
    void DeleteJoinedRows(TPersistentObject* aObject, TClassPlan& aPlan);
    [[noreturn]] static void ThrowConflict(const TPersistentObject* aObject);
    void DisposeTree(TPersistentObject* aObject, TConflictAction aAction);
    void RunInTransaction(const std::function<void()>& aWork);
    // Notes the persistence state of an object before a store or dispose
    // changes it.
    void Touch(TPersistentObject* aObject, bool aStore);
    void RestoreTouched(size_t aMark);
    // Lets go of the connection and its statements while Qt's SQL layer
    // still exists; the broker stays disconnected.
    void ReleaseConnection();
    static void ReleaseAllConnections();
    void DisposeStored(const QString& aClassName, const QString& aId, const TPersistentObject* aOwner);

    TPersistentModel* fModel;
    QString fConnectionName;
    std::unordered_map<const TClassMetadata*, std::unique_ptr<TClassPlan>> fPlans;
    // The live objects by the root stored class of their hierarchy and Id.
    std::unordered_map<const TClassMetadata*, QHash<QString, TPersistentObject*>> fLive;
    int fTransactionLevel = 0;
    bool fRollbackOnly = false;
    // Grows with every row written and every failed statement: a store that
    // fails after it grew cannot leave the transaction open for commit.
    int fTaint = 0;
    // The objects stored or disposed in the open transaction, with the state
    // each had before.
    struct TTouched;
    std::vector<TTouched> fTouched;
    // Set when the application ended before the broker did.
    bool fReleased = false;
    // Connected beside another (ConnectAside): never becomes the default.
    bool fAside = false;
    // The rows queued by the running store, and the objects whose
    // AfterStore waits for them.
    std::vector<TPendingRow> fPending;
    std::vector<QVariant> fPendingValues;
    std::vector<TObjectRef<TPersistentObject>> fAfterStore;
    bool fFlushing = false;
    // What a retrieve read ahead; kept while an object loads.
    std::unique_ptr<TPrefetched> fPrefetched;
    int fLoadDepth = 0;
};
