#pragma once

// Qt's PostgreSQL driver under the rule of one owner of the connection at a
// time (PostgresOwner.h). The broker's connection opens through it, and what
// still goes through Qt's driver goes through it: BEGIN, COMMIT and
// ROLLBACK, the catalogue reads behind tables(), record() and
// primaryIndex(), and the statements of a QSqlQuery made on the connection.
// Each claims the connection first; one refused fails as the driver's
// failures do (false, lastError() naming what holds the connection). A
// forward-only query, whose rows Qt's driver reads one at a time, holds the
// connection until its last row is read or the query is finished, run again
// or gone. A ROLLBACK alone is never refused: what its transaction still had
// going fails.

#include <QSqlDriver>
#include <QSqlError>

#include <functional>
#include <memory>
#include <vector>

struct pg_conn;

class TPostgresDriver final : public QSqlDriver
{
public:
    // Raises EPersistenceError when Qt's PostgreSQL driver is missing.
    TPostgresDriver();
    ~TPostgresDriver() override;

    // The libpq connection; null while closed.
    pg_conn* Connection() const;
    // For the driver's results: whether a statement may run now; else
    // aRefusal says why.
    bool Claim(const QString& aStatement, QSqlError& aRefusal) const;
    // A result of Qt's driver let go while another holds the connection:
    // it goes once the connection is free (its clean-up may read from the
    // connection, or DEALLOCATE its statement).
    void Park(QSqlResult* aResult) const;

    bool isOpen() const override;
    bool hasFeature(DriverFeature aFeature) const override;
    bool open(const QString& aDatabase, const QString& aUser, const QString& aPassword, const QString& aHost,
              int aPort, const QString& aOptions) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType aType) const override;
    QSqlIndex primaryIndex(const QString& aTable) const override;
    QSqlRecord record(const QString& aTable) const override;
    QString formatValue(const QSqlField& aField, bool aTrimStrings) const override;
    QString escapeIdentifier(const QString& aIdentifier, IdentifierType aType) const override;
    bool isIdentifierEscaped(const QString& aIdentifier, IdentifierType aType) const override;
    QString stripDelimiters(const QString& aIdentifier, IdentifierType aType) const override;
    QString sqlStatement(StatementType aType, const QString& aTable, const QSqlRecord& aRecord,
                         bool aPrepared) const override;
    int maximumIdentifierLength(IdentifierType aType) const override;
    QVariant handle() const override;
    bool subscribeToNotification(const QString& aName) override;
    bool unsubscribeFromNotification(const QString& aName) override;
    QStringList subscribedToNotifications() const override;
    bool cancelQuery() override;

private:
    // The driver's own step aStep, once the connection is claimed for
    // aStatement; its error becomes this driver's.
    bool Claimed(const QString& aStatement, const std::function<bool()>& aStep);
    // What Qt's driver reads from the catalogue (with statements of its
    // own), once the connection is claimed; nothing when it is refused.
    template <class T>
    T Catalogue(const std::function<T()>& aRead) const;
    void DropParked() const;

    std::unique_ptr<QSqlDriver> fDriver;
    mutable std::vector<std::unique_ptr<QSqlResult>> fParked;
};
