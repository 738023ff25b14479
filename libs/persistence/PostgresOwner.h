#pragma once

// One owner of a PostgreSQL connection at a time. libpq serves one
// statement at a time on a connection, and a new statement silently ends
// what the one before still had to give: the rest of a result read a row at
// a time (as Qt's driver reads a forward-only query), the rows of a COPY.
// So whatever still reads or writes on a connection holds it (TPgHold), and
// every statement first claims it (PgClaim), which a held connection
// refuses, naming what holds it: nothing is cut short, and nothing waits
// for a holder that only its own caller can finish.

#include <QString>

struct pg_conn;

// What holds the connection now ("the rows of ..."); empty when nothing
// does.
QString PgHolder(pg_conn* aConnection);

// Raises EConnectionBusy, naming what holds the connection, when something
// does; aStatement (when given) is the statement refused.
void PgClaim(pg_conn* aConnection, const QString& aStatement = QString());

// Lets go of what still holds a connection: it closes, or a ROLLBACK ends
// what its transaction still had going (which then fails: a COPY with the
// server's message, a query's rows saying they were cut short).
void PgForgetHolds(pg_conn* aConnection);

// Holds a connection from Take to Release (or its end).
class TPgHold
{
public:
    TPgHold() = default;
    ~TPgHold() { Release(); }
    TPgHold(const TPgHold&) = delete;
    TPgHold& operator=(const TPgHold&) = delete;

    // Holds the connection, claimed already, for aWhat (which the refusals
    // of other statements name); false when another holds it.
    bool Take(pg_conn* aConnection, const QString& aWhat);
    void Release();
    bool Holds() const { return fConnection != nullptr; }
    // Whether the connection is still held by this (not let go of since,
    // by PgForgetHolds).
    bool Intact() const;

private:
    pg_conn* fConnection = nullptr;
};
