#pragma once

// The SQL helper: every query of the program that does not go through the
// persistence layer runs here, on the open database (or the broker given),
// with its parameters bound by name (":Name"). Queries made with
// kvCreateQuery are bounded by the setting "QueryTimeoutMS" (a statement
// time-out on PostgreSQL; SQLite has none); kvExecuteQuery is not bounded.

#include "MemTable.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

class TBroker;

class TkvSqlTunnelNexus
{
public:
    // The open query, positioned before its first row.
    QSqlQuery kvCreateQuery(const QString& ASQL, const QVariantMap& AParams = {}, TBroker* aBroker = nullptr);
    void kvExecuteQuery(const QString& ASQL, const QVariantMap& AParams = {}, TBroker* aBroker = nullptr);
    // Replaces the table's columns and rows with the result's.
    void kvSQLtoMemTable(const QString& ASQL, MemTable& AResultTable, TBroker* aBroker = nullptr,
                         const QVariantMap& AParams = {});
};

// Created by QuillaryDatabaseInitialize, freed by QuillaryDatabaseFinalize.
extern TkvSqlTunnelNexus* kvgSqlTunnel;

// Sets the statement time-out for what runs next on the broker's connection
// (milliseconds, 0: none); nothing on SQLite. Inside a transaction it holds
// to the end of the transaction; outside, it is the connection's own and is
// sent only when it differs from the one last set.
void kvApplyStatementTimeout(TBroker* aBroker, qint32 aMilliseconds);
// Forgets what was set on a connection that closes.
void kvForgetStatementTimeout(TBroker* aBroker);
