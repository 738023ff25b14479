#pragma once

// The database tests of every layer run on SQLite and on PostgreSQL: a test
// takes TTestEngine as its parameter, makes a scratch database of that engine
// in SetUp and drops it afterwards.

#include "QuillaryTest.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

class TBroker;
class TPersistentModel;

enum class TTestEngine { SQLite, PostgreSQL };

// "SQLite" or "PostgreSQL", for the test names.
std::string EngineName(const ::testing::TestParamInfo<TTestEngine>& aInfo);

#define INSTANTIATE_BOTH_ENGINES(aSuite)                                                           \
    INSTANTIATE_TEST_SUITE_P(Engines, aSuite,                                                      \
                             ::testing::Values(TTestEngine::SQLite, TTestEngine::PostgreSQL), EngineName)

// A fresh, empty database: a new folder for SQLite, a new database on the
// throwaway PostgreSQL server (named <prefix>_<pid>_<n>, so that test
// programs can run side by side). Dropped again by Drop or the destructor.
class TScratchDatabase
{
public:
    TScratchDatabase() = default;
    ~TScratchDatabase();
    TScratchDatabase(const TScratchDatabase&) = delete;
    TScratchDatabase& operator=(const TScratchDatabase&) = delete;

    // False, with the reason, when PostgreSQL is not available or the
    // database cannot be made (the latter also fails the test).
    bool Create(TTestEngine aEngine, const QString& aPrefix, QString* aReason);
    // Removes the PostgreSQL database even while connections are open.
    void Drop();

    TTestEngine Engine() const { return fEngine; }
    bool IsPostgres() const { return fEngine == TTestEngine::PostgreSQL; }
    // SQLite: the folder, and the database file in it.
    const QString& Folder() const { return fFolder; }
    QString SqliteFile() const;
    // PostgreSQL: the server and the database's name.
    const QuillaryTest::TPostgresConnection& Connection() const { return fConnection; }
    const QString& DatabaseName() const { return fDatabaseName; }

    // A connected broker on the database.
    std::unique_ptr<TBroker> NewBroker(TPersistentModel* aModel = nullptr) const;

private:
    TTestEngine fEngine = TTestEngine::SQLite;
    QString fFolder;
    QuillaryTest::TPostgresConnection fConnection;
    QString fDatabaseName;
};

// Values that SQL text would take for code (quotes, backslashes, ";",
// "--"), texts beyond ASCII, a date-time, an amount, doubles to their last
// digit and bytes with NULs, stored through every path of aProgram that
// takes values (a command with values, one with values by name, the
// broker's prepared statements) into a table "held", each found again by
// its text through those paths and read back exactly, there and on aOther;
// a table "bystander" beside it keeps its one row. The tables are made (on
// aOther) when missing; aCase names the case in the failures.
void ExpectValuesKeptExactly(TBroker& aProgram, TBroker& aOther, const std::string& aCase);

// For SetUp: makes the scratch database, or skips the test when PostgreSQL
// is not available (and fails it where PostgreSQL is required, on CI).
#define CREATE_SCRATCH_DATABASE_OR_SKIP(aScratch, aEngine, aPrefix)                                \
    do {                                                                                           \
        QString scratchReason_;                                                                    \
        if (!(aScratch).Create((aEngine), (aPrefix), &scratchReason_)) {                           \
            if (QuillaryTest::PostgresRequired())                                                  \
                FAIL() << "PostgreSQL is required: " << scratchReason_.toStdString();              \
            GTEST_SKIP() << "PostgreSQL is not available: " << scratchReason_.toStdString();       \
        }                                                                                          \
    } while (false)
