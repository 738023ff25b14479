#pragma once

// The health check's direct SQL: a text of one or more statements, cut
// where the database's engine itself ends a statement (a ";" inside quotes,
// names, comments or a body of several statements does not end one), run
// one after the other in one transaction, each reaching the engine as one
// statement that it runs alone. They run on a connection of their own,
// opened for the run and closed after it, whose session is theirs: a
// setting one makes holds for those after it (a typed
// standard_conforming_strings for how the text after it is cut, too), and
// nothing they do to it reaches the program's. A text holding a NUL
// character is refused whole. When one fails, those before it are rolled
// back and the error names the failing statement. The transaction is the
// tool's alone: a statement that would begin, end or divide it (BEGIN,
// COMMIT, ROLLBACK, SAVEPOINT...) is refused before anything runs, one
// that shows only once a statement has changed how the rest is read stops
// the run there with nothing kept, and one that ends it all the same stops
// the run with an error that says what was kept.

#include "MemTable.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

class TBroker;

// The most rows of a query's result that a run keeps to show.
inline constexpr qsizetype kvDirectSqlRowsShown = 10000;

struct TkvDirectSqlResult
{
    // Rows changed by the statements that gave no rows.
    int RowsAffected = 0;
    // The rows of the last statement that gave rows (a query, or a change
    // with RETURNING), if one was run, each column under a heading of its
    // own: a name the statement gave twice is told apart as "x (2)".
    bool HasRows = false;
    MemTable Rows;
    // How many rows that statement gave; Rows holds the first
    // kvDirectSqlRowsShown of them.
    qint64 RowCount = 0;
};

// Lets another thread cancel a run: the statement running then is stopped
// by its engine, none after it runs, and nothing of the run is kept.
class TkvDirectSqlCancel
{
public:
    // From any thread, at any time (again while the run goes on: a
    // statement that was about to start when the first came is stopped by
    // the next).
    void Cancel();
    bool Cancelled() const { return fCancelled; }
    // The index of the statement typed that runs now, -1 between them.
    qsizetype RunningStatement() const { return fRunning; }

private:
    friend TkvDirectSqlResult kvExecuteDirectSql(TBroker*, const QString&, TkvDirectSqlCancel*);
    void SetInterrupter(qsizetype aStatement, std::function<void()> aInterrupt);

    std::atomic<bool> fCancelled = false;
    std::atomic<qsizetype> fRunning = -1;
    QMutex fLock;
    std::function<void()> fInterrupt;
};

// What the run did, for the user: "Rows Affected: N" for changes, "1 row" or
// "N rows" for what a query gave, both on lines of their own when it did
// both.
QString kvDirectSqlSummary(const TkvDirectSqlResult& aResult);

// Runs every statement of aSql on a new connection to aBroker's database
// (which it reads only for where that is, so the run may be on a thread of
// its own); raises EQLboError naming the statement's number (when there are
// several) with the database's message, saying so when the connection was
// lost, and saying that nothing was kept when aCancel cancelled it.
TkvDirectSqlResult kvExecuteDirectSql(TBroker* aBroker, const QString& aSql, TkvDirectSqlCancel* aCancel = nullptr);
