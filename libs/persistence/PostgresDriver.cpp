/*
 * Runs Qt's own PostgreSQL driver behind a check that refuses statements, ROLLBACK excepted, while
 * something holds the libpq connection. A query made on the connection gets a TOwnedResult, which
 * forwards to a result of Qt's driver, asks Claim before it prepares or runs anything, and copies
 * the inner result's state to where QSqlQuery reads it. Forward-only rows take a hold once the
 * statement has run, and keep it until they end. Inner results destroyed during another's hold are
 * parked in the driver and deleted by the next granted claim, a rollback or a close.
 */
#include "PostgresDriver.h"

#include "PersistenceError.h"
#include "PostgresOwner.h"

#include <QPluginLoader>
#include <QSqlDriverPlugin>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QSqlResult>

#include <utility>

namespace {

// Qt's own PostgreSQL driver, made by its plug-in as QSqlDatabase makes it.
QSqlDriver* NewQtPostgresDriver()
{
    // Loaded once, at the first call; a plug-in that fails to load leaves null here, so later
    // calls throw without another attempt.
    static QSqlDriverPlugin* const plugin = [] {
        // The loader may go out of scope: QPluginLoader's destructor does not unload the plug-in.
        QPluginLoader loader(QStringLiteral("sqldrivers/qsqlpsql"));
        return qobject_cast<QSqlDriverPlugin*>(loader.instance());
    }();
    QSqlDriver* driver = plugin ? plugin->create(QStringLiteral("QPSQL")) : nullptr;
    if (!driver)
        throw EPersistenceError(QStringLiteral("Qt's PostgreSQL driver (QPSQL) is not installed"));
    return driver;
}

// The protected members of a result of Qt's driver, reached as QSqlQuery
// reaches them.
struct TOpenResult : QSqlResult
{
    using QSqlResult::at;
    using QSqlResult::bindValue;
    using QSqlResult::data;
    using QSqlResult::detachFromResultSet;
    using QSqlResult::exec;
    using QSqlResult::execBatch;
    using QSqlResult::fetch;
    using QSqlResult::fetchFirst;
    using QSqlResult::fetchLast;
    using QSqlResult::fetchNext;
    using QSqlResult::fetchPrevious;
    using QSqlResult::isActive;
    using QSqlResult::isForwardOnly;
    using QSqlResult::isNull;
    using QSqlResult::isSelect;
    using QSqlResult::lastError;
    using QSqlResult::lastInsertId;
    using QSqlResult::nextResult;
    using QSqlResult::numRowsAffected;
    using QSqlResult::prepare;
    using QSqlResult::record;
    using QSqlResult::reset;
    using QSqlResult::savePrepare;
    using QSqlResult::setActive;
    using QSqlResult::setAt;
    using QSqlResult::setForwardOnly;
    using QSqlResult::setLastError;
    using QSqlResult::setNumericalPrecisionPolicy;
    using QSqlResult::setQuery;
    using QSqlResult::setSelect;
    using QSqlResult::size;
};

// A pointer taken through TOpenResult has the type of a QSqlResult member, so it applies to any
// result without a cast to TOpenResult, and virtual calls still reach the driver's override. The
// const_cast serves const callers such as record().
template <auto aMember, class... TArgs>
decltype(auto) On(const QSqlResult* aResult, TArgs&&... aArgs)
{
    return (const_cast<QSqlResult*>(aResult)->*aMember)(std::forward<TArgs>(aArgs)...);
}

// bindValue is overloaded, and a template argument needs one address: the casts pick the
// positional and the named form.
constexpr auto kBindAt =
    static_cast<void (QSqlResult::*)(int, const QVariant&, QSql::ParamType)>(&TOpenResult::bindValue);
constexpr auto kBindNamed =
    static_cast<void (QSqlResult::*)(const QString&, const QVariant&, QSql::ParamType)>(&TOpenResult::bindValue);

// A result of Qt's driver whose statements claim the connection first and
// whose forward-only rows hold it while they come. QSqlQuery reads the
// state of this result (active, row, error), which follows Qt's result's.
class TOwnedResult final : public QSqlResult
{
public:
    TOwnedResult(const TPostgresDriver* aDriver, QSqlResult* aResult) : QSqlResult(aDriver), fResult(aResult)
    {
        // The inner result comes from fDriver, which does not see a precision policy set on
        // TPostgresDriver; the wrapper's policy is passed on here.
        On<&TOpenResult::setNumericalPrecisionPolicy>(fResult, numericalPrecisionPolicy());
    }
    ~TOwnedResult() override
    {
        // Released first, or PgHolder would name this very query and its inner result would be
        // parked for nothing. With the driver already gone there is nowhere to park it, and it is
        // deleted directly.
        fHold.Release();
        const TPostgresDriver* driver = Driver();
        if (driver && !PgHolder(driver->Connection()).isEmpty())
            driver->Park(fResult);
        else
            delete fResult;
    }
    TOwnedResult(const TOwnedResult&) = delete;
    TOwnedResult& operator=(const TOwnedResult&) = delete;

    QVariant handle() const override { return fResult->handle(); }

protected:
    // The setters write both copies: Qt's driver works from the inner one, QSqlQuery reads the
    // outer one.
    void setAt(int aAt) override
    {
        On<&TOpenResult::setAt>(fResult, aAt);
        QSqlResult::setAt(aAt);
    }
    void setActive(bool aActive) override
    {
        // An inactive query reads no more rows, so its hold ends. Activating takes no hold; that
        // is left to HoldWhileRowsCome, after the statement has run.
        if (!aActive)
            fHold.Release();
        On<&TOpenResult::setActive>(fResult, aActive);
        QSqlResult::setActive(aActive);
    }
    void setLastError(const QSqlError& aError) override
    {
        On<&TOpenResult::setLastError>(fResult, aError);
        QSqlResult::setLastError(aError);
    }
    void setQuery(const QString& aQuery) override
    {
        On<&TOpenResult::setQuery>(fResult, aQuery);
        QSqlResult::setQuery(aQuery);
    }
    void setSelect(bool aSelect) override
    {
        On<&TOpenResult::setSelect>(fResult, aSelect);
        QSqlResult::setSelect(aSelect);
    }
    void setForwardOnly(bool aForward) override
    {
        On<&TOpenResult::setForwardOnly>(fResult, aForward);
        QSqlResult::setForwardOnly(aForward);
    }
    void setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy aPolicy) override
    {
        On<&TOpenResult::setNumericalPrecisionPolicy>(fResult, aPolicy);
        QSqlResult::setNumericalPrecisionPolicy(aPolicy);
    }

    bool reset(const QString& aSql) override
    {
        return Run(aSql, [&] { return On<&TOpenResult::reset>(fResult, aSql); });
    }
    bool savePrepare(const QString& aSql) override
    {
        // The outer result has its own copy of the bound values; those of the previous statement
        // go before new ones are bound.
        clear();
        // Only the outer text changes before the claim, so a refusal leaves the inner result as it
        // was. Run, the hold and later exec calls take their statement text from here.
        QSqlResult::setQuery(aSql);
        return Run(aSql, [&] { return On<&TOpenResult::savePrepare>(fResult, aSql); });
    }
    bool prepare(const QString& aSql) override
    {
        QSqlResult::setQuery(aSql);
        return Run(aSql, [&] { return On<&TOpenResult::prepare>(fResult, aSql); });
    }
    bool exec() override
    {
        return Run(lastQuery(), [&] { return On<&TOpenResult::exec>(fResult); });
    }
    bool execBatch(bool aArrayBind) override
    {
        return Run(lastQuery(), [&] { return On<&TOpenResult::execBatch>(fResult, aArrayBind); });
    }
    void bindValue(int aPosition, const QVariant& aValue, QSql::ParamType aType) override
    {
        // The inner result sends the value; the outer copy answers QSqlQuery's questions about
        // what is bound.
        On<kBindAt>(fResult, aPosition, aValue, aType);
        QSqlResult::bindValue(aPosition, aValue, aType);
    }
    void bindValue(const QString& aName, const QVariant& aValue, QSql::ParamType aType) override
    {
        // Names are matched to positions by the inner savePrepare. The outer result does not parse
        // the statement and has no such map, so a named value goes to the inner one alone.
        On<kBindNamed>(fResult, aName, aValue, aType);
    }

    QVariant data(int aColumn) override { return On<&TOpenResult::data>(fResult, aColumn); }
    bool isNull(int aColumn) override { return On<&TOpenResult::isNull>(fResult, aColumn); }
    bool fetch(int aRow) override { return Fetched(On<&TOpenResult::fetch>(fResult, aRow)); }
    bool fetchNext() override { return Fetched(On<&TOpenResult::fetchNext>(fResult)); }
    bool fetchPrevious() override { return Fetched(On<&TOpenResult::fetchPrevious>(fResult)); }
    bool fetchFirst() override { return Fetched(On<&TOpenResult::fetchFirst>(fResult)); }
    bool fetchLast() override { return Fetched(On<&TOpenResult::fetchLast>(fResult)); }
    bool nextResult() override
    {
        // Made without a claim: this moves on within a statement already run, whose rows may hold
        // the connection themselves, and Claim would then refuse. The hold is taken again or
        // dropped according to what the next result is.
        const bool more = On<&TOpenResult::nextResult>(fResult);
        Mirror();
        HoldWhileRowsCome(more);
        return more;
    }
    void detachFromResultSet() override
    {
        fHold.Release();
        On<&TOpenResult::detachFromResultSet>(fResult);
    }
    int size() override { return On<&TOpenResult::size>(fResult); }
    int numRowsAffected() override { return On<&TOpenResult::numRowsAffected>(fResult); }
    // Qt's driver reads the names of a scrollable query's tables, and the
    // last value of a sequence, with statements of its own.
    QSqlRecord record() const override
    {
        // A forward-only query gives its record even while its rows hold the connection. A
        // scrollable one needs the connection free; if refused it returns an empty record and
        // leaves the refusal as the last error.
        const bool asks = !On<&TOpenResult::isForwardOnly>(fResult);
        return !asks || MayAsk() ? On<&TOpenResult::record>(fResult) : QSqlRecord();
    }
    QVariant lastInsertId() const override
    {
        return MayAsk() ? On<&TOpenResult::lastInsertId>(fResult) : QVariant();
    }

private:
    // The constructor accepts only a TPostgresDriver, so the downcast holds. The pointer turns
    // null when the driver is destroyed before the query.
    const TPostgresDriver* Driver() const { return static_cast<const TPostgresDriver*>(driver()); }

    // QSqlQuery reads these of this result.
    void Mirror()
    {
        // The base setters are named explicitly. The overrides would write back to the inner
        // result, and setActive(false) would release the hold before Fetched could look whether it
        // is intact.
        QSqlResult::setAt(On<&TOpenResult::at>(fResult));
        QSqlResult::setActive(On<&TOpenResult::isActive>(fResult));
        QSqlResult::setSelect(On<&TOpenResult::isSelect>(fResult));
        QSqlResult::setLastError(On<&TOpenResult::lastError>(fResult));
    }

    // A statement of Qt's driver: aStep runs once the connection is
    // claimed; a refusal leaves this query inactive with the refusal as its
    // error.
    bool Run(const QString& aStatement, const std::function<bool()>& aStep)
    {
        // What this query still had to read is given up.
        fHold.Release();
        // This query's own hold is gone by now, so running it again is not refused because of its
        // earlier rows.
        const TPostgresDriver* owner = Driver();
        QSqlError refusal;
        if (!owner || !owner->Claim(aStatement, refusal)) {
            // The inner result was not touched by the refused step; only the state QSqlQuery sees
            // changes.
            QSqlResult::setActive(false);
            QSqlResult::setLastError(refusal);
            return false;
        }
        // Mirror comes before HoldWhileRowsCome, which reads isSelect() and isActive() from the
        // outer copy.
        const bool ok = aStep();
        Mirror();
        HoldWhileRowsCome(ok);
        return ok;
    }

    // Qt's driver reads the rows of a forward-only query one at a time from
    // the connection.
    void HoldWhileRowsCome(bool aRunning)
    {
        // For example, a forward-only SELECT a FROM t holds the connection as: the rows of "SELECT
        // a FROM t", and a BEGIN tried meanwhile is refused with that text. An INSERT or a
        // scrollable query takes no hold.
        if (aRunning && On<&TOpenResult::isForwardOnly>(fResult) && isSelect() && isActive())
            fHold.Take(Driver()->Connection(), QStringLiteral("the rows of \"%1\"").arg(lastQuery()));
        else
            fHold.Release();
    }

    bool Fetched(bool aRow)
    {
        // Mirrored before the check below, so that the cut-short error replaces whatever error the
        // inner result reported.
        Mirror();
        if (aRow)
            return true;
        // The last row was read, the reading failed, or a ROLLBACK ended the
        // transaction the rows came in.
        if (fHold.Holds() && !fHold.Intact())
            QSqlResult::setLastError(QSqlError(
                QStringLiteral("The rows of \"%1\" were cut short: their transaction was rolled back.").arg(lastQuery()),
                QString(), QSqlError::StatementError));
        // Released last, since the check above needs the hold. A scrollable query has none, and a
        // fetch outside its rows just returns false.
        fHold.Release();
        return false;
    }

    // Whether a step that runs a statement of its own may run it now (not
    // while this query's own rows are still on their way either).
    bool MayAsk() const
    {
        // The empty statement text stands for a read the caller did not write. A granted claim
        // also deletes the parked results.
        const TPostgresDriver* owner = Driver();
        QSqlError refusal;
        if (owner && owner->Claim(QString(), refusal))
            return true;
        // record() and lastInsertId() are const, yet the refusal has to show in QSqlQuery's
        // lastError().
        const_cast<TOwnedResult*>(this)->QSqlResult::setLastError(refusal);
        return false;
    }

    // Owned, though a raw pointer: the destructor either deletes it or hands it to the driver
    // through Park.
    QSqlResult* fResult;
    TPgHold fHold;
};

} // namespace

TPostgresDriver::TPostgresDriver() : fDriver(NewQtPostgresDriver())
{
    // Notifications arrive at the inner driver; passing the signal on lets listeners connect to
    // this one.
    QObject::connect(fDriver.get(), &QSqlDriver::notification, this, &QSqlDriver::notification);
}

TPostgresDriver::~TPostgresDriver()
{
    // Closes while fDriver is still alive, so that parked results are deleted before the driver
    // that made them.
    TPostgresDriver::close();
}

pg_conn* TPostgresDriver::Connection() const
{
    const QVariant handle = fDriver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    // constData() points at the pointer stored in the variant, hence the extra level of
    // indirection.
    return *static_cast<pg_conn* const*>(handle.constData());
}

// Checks without taking anything: the caller must run its statement straight after, and a query
// that needs the connection for longer takes a TPgHold itself.
bool TPostgresDriver::Claim(const QString& aStatement, QSqlError& aRefusal) const
{
    const QString holder = PgHolder(Connection());
    if (!holder.isEmpty()) {
        aRefusal = QSqlError(EConnectionBusy::Text(holder, aStatement), QString(), QSqlError::StatementError);
        return false;
    }
    // Deleting a parked result may run statements, so it happens now that the connection is free,
    // and before the caller's own statement.
    DropParked();
    return true;
}

void TPostgresDriver::Park(QSqlResult* aResult) const
{
    // Takes ownership. The list is mutable because results reach their driver through a const
    // pointer.
    fParked.emplace_back(aResult);
}

void TPostgresDriver::DropParked() const
{
    fParked.clear();
}

bool TPostgresDriver::Claimed(const QString& aStatement, const std::function<bool()>& aStep)
{
    QSqlError refusal;
    if (!Claim(aStatement, refusal)) {
        setLastError(refusal);
        return false;
    }
    const bool ok = aStep();
    // Success clears an earlier error, so a refusal does not linger after a later step has worked.
    setLastError(ok ? QSqlError() : fDriver->lastError());
    return ok;
}

bool TPostgresDriver::isOpen() const
{
    return fDriver->isOpen();
}

bool TPostgresDriver::hasFeature(DriverFeature aFeature) const
{
    return fDriver->hasFeature(aFeature);
}

bool TPostgresDriver::open(const QString& aDatabase, const QString& aUser, const QString& aPassword,
                           const QString& aHost, int aPort, const QString& aOptions)
{
    // Ends the holds and parked results of an earlier connection before a new one takes its place.
    close();
    const bool ok = fDriver->open(aDatabase, aUser, aPassword, aHost, aPort, aOptions);
    // isOpen() asks fDriver, but isOpenError() is not virtual and reads this object's flag, so the
    // outcome is recorded here too.
    setOpen(ok);
    setOpenError(!ok);
    setLastError(ok ? QSqlError() : fDriver->lastError());
    return ok;
}

void TPostgresDriver::close()
{
    // The results let go of go while they can still end their statements
    // (unless the connection is held: then they go with it).
    if (PgHolder(Connection()).isEmpty())
        DropParked();
    // Must precede fDriver->close(), after which Connection() no longer yields this pointer.
    PgForgetHolds(Connection());
    fDriver->close();
    // Deletes what was left parked because the connection was held; with it closed, their clean-up
    // has no statement to wait for.
    DropParked();
    setOpen(false);
    setOpenError(false);
}

QSqlResult* TPostgresDriver::createResult() const
{
    // QSqlQuery owns the wrapper, and the wrapper owns the inner result.
    return new TOwnedResult(this, fDriver->createResult());
}

bool TPostgresDriver::beginTransaction()
{
    // The text only names the statement in a refusal; Qt's driver sends its own.
    return Claimed(QStringLiteral("BEGIN"), [this] { return fDriver->beginTransaction(); });
}

bool TPostgresDriver::commitTransaction()
{
    return Claimed(QStringLiteral("COMMIT"), [this] { return fDriver->commitTransaction(); });
}

bool TPostgresDriver::rollbackTransaction()
{
    // Never refused: the transaction ends, and so does what it had going
    // (the results let go of meanwhile go once that is over).
    PgForgetHolds(Connection());
    // Bypasses Claimed and so sets the error itself. A forward-only query that was still reading
    // finds its hold no longer intact at its next fetch and reports its rows cut short.
    const bool ok = fDriver->rollbackTransaction();
    setLastError(ok ? QSqlError() : fDriver->lastError());
    DropParked();
    return ok;
}

template <class T>
T TPostgresDriver::Catalogue(const std::function<T()>& aRead) const
{
    // Stays empty when the claim is refused. An empty list from tables() may thus mean no tables
    // or a busy connection; lastError() tells which.
    T read;
    const_cast<TPostgresDriver*>(this)->Claimed(QString(), [&] {
        read = aRead();
        return true;
    });
    return read;
}

QStringList TPostgresDriver::tables(QSql::TableType aType) const
{
    return Catalogue<QStringList>([&] { return fDriver->tables(aType); });
}

QSqlIndex TPostgresDriver::primaryIndex(const QString& aTable) const
{
    return Catalogue<QSqlIndex>([&] { return fDriver->primaryIndex(aTable); });
}

QSqlRecord TPostgresDriver::record(const QString& aTable) const
{
    return Catalogue<QSqlRecord>([&] { return fDriver->record(aTable); });
}

QString TPostgresDriver::formatValue(const QSqlField& aField, bool aTrimStrings) const
{
    // Formatting and escaping send no statement, so these calls forward without a claim, even
    // during a hold.
    return fDriver->formatValue(aField, aTrimStrings);
}

QString TPostgresDriver::escapeIdentifier(const QString& aIdentifier, IdentifierType aType) const
{
    return fDriver->escapeIdentifier(aIdentifier, aType);
}

bool TPostgresDriver::isIdentifierEscaped(const QString& aIdentifier, IdentifierType aType) const
{
    return fDriver->isIdentifierEscaped(aIdentifier, aType);
}

QString TPostgresDriver::stripDelimiters(const QString& aIdentifier, IdentifierType aType) const
{
    return fDriver->stripDelimiters(aIdentifier, aType);
}

QString TPostgresDriver::sqlStatement(StatementType aType, const QString& aTable, const QSqlRecord& aRecord,
                                      bool aPrepared) const
{
    return fDriver->sqlStatement(aType, aTable, aRecord, aPrepared);
}

int TPostgresDriver::maximumIdentifierLength(IdentifierType aType) const
{
    return fDriver->maximumIdentifierLength(aType);
}

QVariant TPostgresDriver::handle() const
{
    // libpq calls made on this handle do not pass through Claim.
    return fDriver->handle();
}

bool TPostgresDriver::subscribeToNotification(const QString& aName)
{
    // LISTEN and UNLISTEN are statements on the same connection and need it free.
    return Claimed(QStringLiteral("LISTEN"), [&] { return fDriver->subscribeToNotification(aName); });
}

bool TPostgresDriver::unsubscribeFromNotification(const QString& aName)
{
    return Claimed(QStringLiteral("UNLISTEN"), [&] { return fDriver->unsubscribeFromNotification(aName); });
}

QStringList TPostgresDriver::subscribedToNotifications() const
{
    return fDriver->subscribedToNotifications();
}

bool TPostgresDriver::cancelQuery()
{
    // Not claimed: a cancel is meant for a statement under way, just when a claim could be
    // refused.
    return fDriver->cancelQuery();
}
