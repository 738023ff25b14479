#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "kvDuplicateIndexValueRepairTool.h"
#include "kvHealthCheckRepairs.h"
#include "kvLists.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

class DuplicateRepairTest : public DatabaseTest
{
};

// A name held three times takes three passes: N, "N 2", "N 2 2"; names
// with apostrophes are found and renamed; the passes end once nothing is
// left to rename.
TEST_P(DuplicateRepairTest, PassesRenameUntilEveryNameIsUnique)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    const struct
    {
        const char* Id;
        const char* Name;
        const char* List;
    } rows[] = {{"A", "Joe's", "Terms"}, {"B", "Joe's", "OtherTerms"}, {"C", "Joe's", "ThirdTerms"},
                {"D", "Net 30", "Terms"}, {"E", "Net 30", "OtherTerms"}, {"F", "Alone", "Terms"}};
    for (const auto& r : rows)
        b->Execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, UniqueListName, ListID) VALUES "
                                  "('TQLboTerms', ?, 1, ?, ?)"),
                   {QString::fromLatin1(r.Id), QString::fromLatin1(r.Name), QString::fromLatin1(r.List)});
    QStringList log;
    int passes = 0;
    while (TkvDuplicateIndexValueRepairTool::RenameDuplicatesInTable(
               b, QStringLiteral("Terms"), [&](const QString& aMessage) { log << aMessage; })
           > 0)
        ASSERT_LT(++passes, 10);
    EXPECT_EQ(passes, 3);
    QStringList names;
    QSqlQuery q = b->Execute(QStringLiteral("SELECT Id, UniqueListName FROM Terms ORDER BY Id"));
    while (q.next())
        names << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    EXPECT_EQ(names, QStringList({"A=Joe's 2 2", "B=Joe's 2", "C=Joe's", "D=Net 30 2", "E=Net 30", "F=Alone"}));
    EXPECT_TRUE(log.contains(QStringLiteral("Renamed Joe's to Joe's 2")));
    EXPECT_TRUE(log.contains(QStringLiteral("Renamed Joe's 2 to Joe's 2 2")));

    // Without a list that reports duplicates the repair says all is well.
    QStringList repairLog;
    TkvDuplicateIndexValueRepairTool().Repair([&](const QString& aMessage) { repairLog << aMessage; });
    ASSERT_FALSE(repairLog.isEmpty());
    EXPECT_EQ(repairLog.first(), QStringLiteral("No duplicates exist, all is well."));
}

// A list nobody has read in this session cannot know it holds duplicates:
// the repair reads it before it answers, and repairs it.
TEST_P(DuplicateRepairTest, AListNotReadYetIsReadBeforeTheAnswer)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    // Data from before names were kept unique in a list.
    DB()->Broker()->Execute(QStringLiteral("DROP INDEX UQ_Terms_UniqueListName"));
    for (const char* id : {"A", "B"})
        DB()->Broker()->Execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, UniqueListName, ListID) "
                                               "VALUES ('TQLboTerms', ?, 1, 'Net 30', 'Terms')"),
                                {QString::fromLatin1(id)});
    TkvCachedList* terms = kvgListRegistry->FindList(QStringLiteral("Terms"));
    ASSERT_TRUE(terms);
    terms->Clear();
    ASSERT_FALSE(terms->IsLoaded());

    QStringList log;
    TkvDuplicateIndexValueRepairTool().Repair([&](const QString& aMessage) { log << aMessage; });
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QStringLiteral("Repairing duplicate names....."));
    EXPECT_TRUE(log.contains(QStringLiteral("Duplicates found in Terms list. Repairing...")));
    EXPECT_TRUE(log.contains(QStringLiteral("Renamed Net 30 to Net 30 2")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Terms WHERE UniqueListName='Net 30 2'")).toInt(), 1);
    EXPECT_EQ(terms->ErrorLoadingList(), leNone);
}

// A list table whose names repeat (its unique index dropped and two rows
// written by hand) still opens: the index is left out and the user told,
// and the repair renames the duplicates and builds the index.
TEST_P(DuplicateRepairTest, ADatabaseWithDuplicateNamesOpensAndTheRepairBuildsTheIndex)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    const auto hasIndex = [&] {
        return DB()->Broker()->IndexNames(QStringLiteral("CoverLetters")).contains(CoverLettersNameIndex(),
                                                                                    Qt::CaseInsensitive);
    };
    ASSERT_TRUE(hasIndex());
    RepeatCoverLetterNames(DB()->Broker());
    DB()->Disconnect(true);

    QStringList shown;
    Host()->OnShowError = [&](const QString& aMessage) { shown << aMessage; };
    ASSERT_TRUE(DB()->Connect(Path(), true));
    EXPECT_TRUE(ToldOfTheCoverLettersIndexLeftOut(shown));
    EXPECT_FALSE(hasIndex());
    // The rest of the build is kept: the next open finds only the index
    // missing.
    EXPECT_TRUE(DB()->VerifyDataFiles());

    EXPECT_TRUE(RepairBuildsTheCoverLettersIndex());

    DB()->Disconnect(true);
    shown.clear();
    ASSERT_TRUE(DB()->Connect(Path(), true));
    EXPECT_TRUE(shown.isEmpty());
}

// Plug-in objects in the place of the host's hard numbers are cut out of the
// line-item text; other documents are left alone. Links to proof images
// that are gone are removed, the others stay.
TEST_P(DuplicateRepairTest, HardNumbersAndProofImageLinks)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    QStringList log;
    const auto logger = [&](const QString& aMessage) { log << aMessage; };
    // A database that never held line-item texts has nothing to repair.
    EXPECT_EQ(kvRepairPluginHardNumbers(b, logger), 0);
    b->Execute(QStringLiteral("ALTER TABLE FinDocs ADD LineItem TEXT"));
    const QString bad = QStringLiteral("<TQLboLineItem><HardNumbers><TkvpboThing><A>1</A></TkvpboThing></HardNumbers>"
                                       "<Description>Joe's</Description></TQLboLineItem>");
    const QString good = QStringLiteral("<TQLboLineItem><HardNumbers><TQLboHardNumbers/></HardNumbers></TQLboLineItem>");
    const struct
    {
        const char* Id;
        const char* Class;
        const char* Number;
        QString Text;
    } docs[] = {{"D1", "TQLboEstimate", "1001", bad}, {"D2", "TQLboJob", "2002", bad}, {"D3", "TQLboJob", "2003", good}};
    for (const auto& d : docs)
        b->Execute(QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, Number, LineItem) VALUES (?,?,1,?,?)"),
                   {QString::fromLatin1(d.Class), QString::fromLatin1(d.Id), QString::fromLatin1(d.Number), d.Text});
    std::vector<std::pair<int, int>> progress;
    EXPECT_EQ(kvRepairPluginHardNumbers(b, logger, [&](int aDone, int aCount) { progress.emplace_back(aDone, aCount); }),
              2);
    EXPECT_EQ(log, QStringList({"Estimate # 1001 repaired.", "Job # 2002 repaired."}));
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LineItem FROM FinDocs WHERE Id='D1'")).toString(),
              QStringLiteral("<TQLboLineItem><Description>Joe's</Description></TQLboLineItem>"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LineItem FROM FinDocs WHERE Id='D3'")).toString(), good);

    log.clear();
    b->Execute(QStringLiteral("INSERT INTO ProofImage (Class, Id, UpdateCount) VALUES ('TQLboProofImage', 'P1', 1)"));
    for (const auto& [link, image] : {std::pair{"L1", "P1"}, std::pair{"L2", "GONE"}, std::pair{"L3", "GONE2"}})
        b->Execute(QStringLiteral("INSERT INTO FinDocs_ProofImages (Id, ParentClass, ParentID, ChildClass, ChildID, "
                                  "SequenceNo) VALUES (?, 'TQLboEstimate', 'D1', 'TQLboProofImage', ?, 1)"),
                   {QString::fromLatin1(link), QString::fromLatin1(image)});
    EXPECT_EQ(kvCleanUpProofImageLinks(b, logger), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Checking Estimate # 1001")));
    EXPECT_TRUE(log.contains(QStringLiteral("  --> Unlinked 2 proof images.")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM FinDocs_ProofImages")).toInt(), 1);
}

INSTANTIATE_BOTH_ENGINES(DuplicateRepairTest);
