#pragma once

// Both engines for every database test of the model: a fresh SQLite file or
// a fresh database on the throwaway PostgreSQL server, with the tables of
// the live model built and its broker made the default.

#include "Broker.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

class ModelDbTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override;
    void TearDown() override;
    TBroker* Broker() const { return fBroker.get(); }
    // The number of rows of a table.
    int RowCount(const QString& aTable, const QString& aWhere = QString(), const QVariantList& aParams = {});
    // Moves every row's modification stamp of a table into the past, so that
    // the next incremental refresh sees only what is stored afterwards.
    void AgeRows(const QString& aTable, int aSeconds);

private:
    TScratchDatabase fDatabase;
    std::unique_ptr<TBroker> fBroker;
};
