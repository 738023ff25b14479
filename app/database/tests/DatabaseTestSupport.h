#pragma once

// Both engines for every test of the connection module: a fresh data folder
// (SQLite) or a fresh database on the throwaway PostgreSQL server reached
// through a server path, with the credentials in the user's settings.

#include "EngineTestSupport.h"
#include "kvDM_DB.h"

#include <gtest/gtest.h>

class DatabaseTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override;
    void TearDown() override;
    bool IsPostgres() const { return GetParam() == TTestEngine::PostgreSQL; }
    // The data folder or server path of this test's database.
    const QString& Path() const { return fPath; }
    TDM_DB* DB() const { return fDB; }
    // Runs SQL on the open database.
    QVariant Scalar(const QString& aSql, const QVariantList& aParams = {});

private:
    TDM_DB* fDB = nullptr;
    QString fPath;
    TScratchDatabase fDatabase;
};
