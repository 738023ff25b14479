#pragma once

#include "PostgresValues.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

struct pg_conn;

// The statements a broker keeps prepared on its PostgreSQL connection, by
// their SQL text, so that a statement run again is one round trip. The set
// owns them, and nothing else on the connection does:
// - it keeps at most kMaxKept; the ones used least recently are
//   deallocated to make room;
// - their names carry a tag drawn at random for the set, so that other
//   code on the connection does not hit on one by chance;
// - after anything that may have dropped or replaced one (a statement that
//   deallocates or discards, a run the server refused for want of the
//   statement) or that they may read wrongly (a change of tables), the set
//   reads what the server holds under its names before it runs one again:
//   it keeps what the server holds as the set prepared it, and deallocates
//   the rest. A statement the server lost is prepared again.
// No statement is released by a destructor: the connection takes every
// one with it when it closes.
class TPostgresKeptStatements
{
public:
    // The statements kept at most.
    static constexpr int kMaxKept = 200;

    // aMark, when given, marks a statement once, as it is first kept (the
    // broker marks those that may change its session's settings).
    explicit TPostgresKeptStatements(std::function<bool(const QString&)> aMark = {});

    // The connection the statements live on: another one, or the same one
    // opened again (aOpened), holds none of them.
    void SetConnection(pg_conn* aConnection, bool aOpened = false);

    // Keeps aSql ("?" for each value) prepared: the number of its values.
    // Raises EPersistenceError with the server's message when it refuses
    // the statement.
    int Prepare(const QString& aSql, bool* aMarked = nullptr);
    // Runs aSql with aValues under its statement, prepared first when it
    // is not kept. A statement the server no longer holds is prepared again
    // and run once more, unless the failure ended an open transaction (the
    // next run prepares it). The result, failed or not; null when the
    // connection failed. *aMarked, when given, gets the statement's mark.
    TPgResultPtr Run(const QString& aSql, TPgValues& aValues, bool* aMarked = nullptr);
    // What the server said about a result of Prepare or Run that failed.
    QString ErrorText(const pg_result* aResult) const;

    // None is run again (the tables they read changed): the server's are
    // deallocated before the next one is prepared.
    void ForgetAll();
    // A statement about to run may deallocate or replace some.
    void Doubt();
    // Whether aSql may deallocate or replace prepared statements.
    static bool MayDropStatements(const QString& aSql);

    QStringList Names() const;

private:
    struct TKept
    {
        QByteArray Name;
        // The text the server was given.
        QByteArray Sql;
        int Count = 0;
        quint64 LastUse = 0;
        bool Marked = false;
    };
    // The statement of aSql, prepared when not kept; null when the server
    // refused it, with *aRefusal its result.
    const TKept* Kept(const QString& aSql, TPgResultPtr* aRefusal);
    // Whether the connection can run a statement now (no transaction that
    // failed, no result still coming).
    bool CanRun() const;
    void MakeRoom();
    // Keeps what the server holds as the set prepared it; deallocates the
    // rest of the server's statements under the set's names.
    void Reconcile();

    std::function<bool(const QString&)> fMark;
    pg_conn* fConnection = nullptr;
    // "quillary_kept_<tag>_": the names of the set's statements.
    QByteArray fPrefix;
    QHash<QString, TKept> fKept;
    quint64 fUses = 0;
    quint64 fSerial = 0;
    bool fDoubted = false;
};
