#pragma once

// What the importer's tests share: a fresh SQLite database built from the
// live model with the system settings loaded, a folder for the first
// generation's tables, the runner writing its log into a list of lines, and
// the machines plug-in of the real Fundamod library.

#include "Broker.h"
#include "EngineTestSupport.h"
#include "fgFixtureImportTables.h"
#include "kvModuleManager.h"
#include "kvQ1Importer.h"
#include "kvQ1MachinesIntf.h"
#include "qlboListMember.h"
#include "qlboUser.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

extern TkvModuleManager* Q1Plugins;

// The machines import plug-in, created by name as the program does.
TkvIntfPtr<IqQ1ImportFactory> Q1MachinesPlugin();

class Q1ImportTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A runner over the folder, its log into fLog.
    std::unique_ptr<TkvQ1Importer> Importer(bool aWithMachines = true);
    // Runs one step alone (as in a run, with the processing flag set).
    void RunStep(void (TkvQ1Importer::*aStep)(), bool aWithMachines = true);

    // The unique names of a list's members in the database, sorted.
    QStringList Names(const QString& aListName) const;
    // A member of a list by unique name, read from the database.
    template <class T>
    TObjectRef<T> Member(const QString& aListName, const QString& aName) const
    {
        return TObjectRef<T>(dynamic_cast<T*>(MemberByName(aListName, aName).Get()));
    }
    TObjectRef<TQLboListMember> MemberByName(const QString& aListName, const QString& aName) const;
    // The log lines that start with aPrefix.
    QStringList LogLines(const QString& aPrefix) const;
    QString Counter() const;

    TScratchDatabase fDatabase;
    std::unique_ptr<TBroker> fBroker;
    QString fFolder;
    TObjectRef<TQLboUser> fUser;
    QStringList fLog;
};
