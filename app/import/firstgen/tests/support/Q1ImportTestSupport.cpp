#include "Q1ImportTestSupport.h"

#include "DatabaseBuilder.h"
#include "NewObject.h"
#include "PersistentModel.h"
#include "fgDatabase.h"
#include "kvHighNumberManager.h"
#include "kvLists.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"


TkvIntfPtr<IqQ1ImportFactory> Q1MachinesPlugin()
{
    const auto plugin = Q1Plugins->CreateNonVisualPlugin(QStringLiteral("Q1MachinesPlugin"));
    return kvQuery<IqQ1ImportFactory>(plugin.Get());
}

void Q1ImportTest::SetUp()
{
    CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, TTestEngine::SQLite, QStringLiteral("q1import"));
    fBroker = fDatabase.NewBroker();
    TBroker::SetDefault(fBroker.get());
    TDatabaseBuilder builder(fBroker.get(), TPersistentModel::Live());
    ASSERT_EQ(builder.Build(), 0);
    auto settings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
    settings->Store();
    SetSystemSettings(settings.Get());
    fUser = NewObject<TQLboUser>("TQLboUser");
    fUser->SetUniqueListName(QStringLiteral("Admin"));
    fUser->Store();
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i)
        kvgListRegistry->Lists(i)->Clear();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    fFolder = fgFixtureFolder(QString::fromLatin1(test->test_suite_name()) + QLatin1Char('_') +
                              QString::fromLatin1(test->name()).replace(QLatin1Char('/'), QLatin1Char('_')));
    fgWriteEmptyImportTables(fFolder);
    TFirstGenDatabase::SetDataFolderSetting(fFolder);
}

void Q1ImportTest::TearDown()
{
    TFirstGenDatabase::SetDataFolderSetting(QString());
    SetSystemSettings(nullptr);
    fUser = {};
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i)
        kvgListRegistry->Lists(i)->Clear();
    if (fBroker) {
        fBroker->Disconnect();
        TBroker::SetDefault(nullptr);
        fBroker.reset();
    }
    fDatabase.Drop();
}

std::unique_ptr<TkvQ1Importer> Q1ImportTest::Importer(bool aWithMachines)
{
    auto importer = std::make_unique<TkvQ1Importer>(TFirstGenDatabase(fFolder),
                                                    aWithMachines ? Q1MachinesPlugin() : TkvIntfPtr<IqQ1ImportFactory>());
    importer->SetLog([this](const QString& aLine) { fLog.append(aLine); });
    importer->SetNoteUser(fUser.Get());
    return importer;
}

void Q1ImportTest::RunStep(void (TkvQ1Importer::*aStep)(), bool aWithMachines)
{
    const auto importer = Importer(aWithMachines);
    importer->SetProcessing(true);
    ((*importer).*aStep)();
}

QStringList Q1ImportTest::Names(const QString& aListName) const
{
    TkvCachedList* list = kvgListRegistry->FindList(aListName);
    EXPECT_TRUE(list) << aListName.toStdString();
    if (!list)
        return {};
    list->Refresh(true);
    QStringList names;
    list->GetUniqueListNames(names, true, false);
    names.sort();
    return names;
}

TObjectRef<TQLboListMember> Q1ImportTest::MemberByName(const QString& aListName, const QString& aName) const
{
    TkvCachedList* list = kvgListRegistry->FindList(aListName);
    if (!list)
        return {};
    list->Refresh(true);
    return list->RetrieveListMemberByName(aName);
}

QStringList Q1ImportTest::LogLines(const QString& aPrefix) const
{
    QStringList lines;
    for (const QString& line : fLog)
        if (line.startsWith(aPrefix))
            lines.append(line);
    return lines;
}

QString Q1ImportTest::Counter() const
{
    return kvgHighNumberManager->GetHighNumber(kvHighEstimateNumber);
}
