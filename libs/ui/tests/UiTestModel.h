#pragma once

// A few persistent classes for the binding tests, on a fresh SQLite file:
// a record with a reference to a markup and embedded lines.

#include "Broker.h"
#include "EngineTestSupport.h"
#include "PersistentObject.h"

#include <gtest/gtest.h>

#include <memory>

class UiModelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A stored markup and a stored record pointing to it, with two lines.
    TPersistentObjectRef NewMarkup(const QString& aName, double aPercentage);
    TPersistentObjectRef NewRecord();
    // The record as another connection reads it from the file.
    TPersistentObjectRef Reread(const TPersistentObject* aObject);

    TScratchDatabase fDatabase;
    std::unique_ptr<TBroker> fBroker;
    std::unique_ptr<TBroker> fReader;
};
