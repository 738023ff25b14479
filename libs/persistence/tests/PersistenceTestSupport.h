#pragma once

// Shared pieces of the persistence tests: the test model (loaded into the
// live model once), an object class that records its hooks, and a fixture
// that runs a test on SQLite and on PostgreSQL.

#include "Attribute.h"
#include "Broker.h"
#include "EngineTestSupport.h"
#include "PersistentObject.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

#include <memory>

// Readable Qt values in test failures.
inline void PrintTo(const QString& aText, std::ostream* aStream) { *aStream << '"' << aText.toStdString() << '"'; }
inline void PrintTo(const QVariant& aValue, std::ostream* aStream)
{
    *aStream << aValue.metaType().name() << '(' << aValue.toString().toStdString() << ')';
}

namespace PersistenceTest {

// Hook calls as "<Id>.<Hook>" or "<Id>.<Hook>(<attribute>)".
extern QStringList gLog;
// Number of recording objects alive.
extern int gLiveObjects;
// "<Id>.<Hook>" of a hook that is to raise.
extern QString gFailOn;

// Every class of the test model is made as this.
class TRecordingObject : public TPersistentObject
{
public:
    explicit TRecordingObject(const TClassMetadata* aClass);
    ~TRecordingObject() override;

protected:
    void BeforeCreateAttributes() override;
    void AfterCreateAttributes() override;
    void Initialize() override;
    void AfterCreate() override;
    void AfterRetrieve() override;
    void BeforeAssign() override;
    void AfterAssign() override;
    void BeforeStore() override;
    void AfterStore() override;
    void AfterCommitTransaction() override;
    void BeforeDispose() override;
    void AfterDispose() override;
    void AttributeChanged(TAttribute* aAttribute) override;
    void Changed() override;
    void BeforeContentChange(TAttribute* aContainer) override;
    void AfterContentChange(TAttribute* aContainer) override;
    void OwnedObjectChanged(TPersistentObject* aPart) override;

private:
    void Log(const QString& aHook);
};

// A new object of a test class with a chosen Id (a fresh one when empty).
TPersistentObjectRef New(const QString& aClassName, const QString& aId = QString());
// A contact with a value in every attribute kind; the friend, tags and logo
// it refers to are made too (and stored first when aBroker is given).
TPersistentObjectRef FullContact(TBroker* aBroker = nullptr);
// Fails the test when two objects differ in any attribute (parts compared
// deeply, references by class and Id).
void ExpectSameValues(const TPersistentObject* aExpected, const TPersistentObject* aActual);

// Runs on the engine of the parameter with a fresh database built from the
// test model.
class DatabaseTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override;
    void TearDown() override;
    bool IsPostgres() const { return GetParam() == TTestEngine::PostgreSQL; }
    // Another connection to the same database.
    std::unique_ptr<TBroker> NewBroker(TPersistentModel* aModel = nullptr) { return fDatabase.NewBroker(aModel); }
    int CountRows(const QString& aSql, const QVariantList& aParams = {});

    std::unique_ptr<TBroker> fBroker;

private:
    TScratchDatabase fDatabase;
};

} // namespace PersistenceTest
