#pragma once

// One PostgreSQL connection and the one thing that may hold it. libpq serves
// one statement at a time on a connection, and a new statement silently ends
// what the one before still had to give (the rows of a COPY, say). So
// whatever still reads or writes on a connection holds it (TPgHold), and
// every statement first claims it (Claim), which a held connection refuses,
// naming what holds it: nothing is cut short, and nothing waits for a holder
// that only its own caller can finish. The state lives on the connection:
// a broker owns one, and so does each of the server's own connections.

#include <QString>

#include <memory>

struct pg_conn;
class TPgHold;

// Where and how to connect.
struct TPgConnectOptions
{
    QString Host; // a name, an address or the folder of a local socket
    int Port = -1;
    QString Database;
    QString User;
    QString Password;
    // More of libpq's options, "key=value;key='value';..." (TLS, channel
    // binding, time-outs...); a later one takes the place of an earlier one.
    QString Options;
};

class TPgConnection
{
public:
    TPgConnection();
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    // Opens the connection (closing one open before); texts go and come as
    // UTF-8. Raises EPersistenceError with libpq's reason when it cannot.
    void Open(const TPgConnectOptions& aOptions);
    // Closes it: what held it fails.
    void Close();
    bool IsOpen() const { return fConnection != nullptr; }
    // Whether the connection was lost (the server or the network went
    // away); true while closed.
    bool Lost() const;

    // The libpq connection, null while closed: read it only to run a
    // statement claimed already.
    pg_conn* Handle() const { return fConnection; }
    // The libpq connection for a statement (aStatement, when given, is the
    // one refused): raises EPersistenceError while closed and
    // EConnectionBusy while something holds it.
    pg_conn* Claim(const QString& aStatement = QString()) const;
    // How many claims were granted on this object, whichever connection it
    // had open: every statement claims first, so that a count unchanged
    // since a claim tells that nothing but that claim's statements ran.
    quint64 Claims() const { return fClaims; }

    // What holds the connection now ("the rows of ..."); empty when nothing
    // does.
    QString Holder() const;
    // Lets go of what holds the connection: a ROLLBACK ends what its
    // transaction still had going, which then fails.
    void ForgetHolds();

private:
    friend class TPgHold;
    struct THolds;

    pg_conn* fConnection = nullptr;
    mutable quint64 fClaims = 0;
    // Shared with the hold that holds the connection, which may outlive it.
    std::shared_ptr<THolds> fHolds;
};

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
    bool Take(TPgConnection& aConnection, const QString& aWhat);
    void Release();
    bool Holds() const { return fHeld != nullptr; }
    // Whether the connection is still held by this (not closed or let go
    // of since).
    bool Intact() const;

private:
    std::shared_ptr<TPgConnection::THolds> fHeld;
};
