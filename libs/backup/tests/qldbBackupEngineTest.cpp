// The backup engine on its own, with a model of its caller's (as the server
// hands it one): a backup and a restore in place give the rows back on both
// engines, a table checked in parts gives the rows of the whole, and an
// archive of a newer model is refused before the database is touched; rows
// that break a unique index fail the restore unless the caller has such an
// index left out; a store by another connection while the backup reads
// goes on at once (or, on a file without write-ahead logging, is kept out)
// and is not in the archive; rows summed as they go into their entries give
// the checksums of the entries read back.
#include "EngineTestSupport.h"
#include "qldbBackupArchive.h"
#include "qldbBackupRestorer.h"
#include "qldbBackupWriter.h"
#include "qldbModelSchema.h"

#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistenceError.h"
#include "PersistentModel.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>

namespace {

const char kModel[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Model>
  <Class Name="TThing" Storage="Stored" Table="Things">
    <Attribute Name="Name" Kind="String" Size="40" Indexed="true"/>
    <Attribute Name="Price" Kind="Currency"/>
    <Attribute Name="Active" Kind="Boolean"/>
    <Attribute Name="Count" Kind="Integer"/>
  </Class>
  <Class Name="TNote" Storage="Stored" Table="Notes">
    <Attribute Name="Body" Kind="Memo"/>
    <Attribute Name="Weight" Kind="Float"/>
    <Attribute Name="Taken" Kind="DateTime"/>
    <Attribute Name="Picture" Kind="Blob"/>
  </Class>
  <!-- Every archive holds these two. -->
  <Class Name="TShopInfo" Storage="Stored" Table="ShopInfo">
    <Attribute Name="ShopName" Kind="String" Size="40"/>
  </Class>
  <Class Name="TSystemSettings" Storage="Stored" Table="SystemSettings">
    <Attribute Name="Data" Kind="Memo"/>
  </Class>
</Model>)";

class BackupEngineTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        fModel.LoadFromXML(QByteArray(kModel), QStringLiteral("test"));
        QString reason;
        if (!fDatabase.Create(GetParam(), QStringLiteral("backupengine"), &reason))
            GTEST_SKIP() << reason.toStdString();
        fBroker = fDatabase.NewBroker(&fModel);
        BuildModelSchema(fBroker.get(), &fModel);
        fBroker->BeginTransaction();
        // Thing 00 to 59; 3.1416 × i as the price, every third inactive.
        for (int i = 0; i < 60; ++i)
            fBroker->Execute(
                QStringLiteral("INSERT INTO Things (Class, Id, UpdateCount, Name, Price, Active, Count) "
                               "VALUES ('TThing', ?, 1, ?, ?, ?, ?)"),
                {QStringLiteral("id-%1").arg(i, 2, 10, QLatin1Char('0')),
                 QStringLiteral("Thing %1").arg(i, 2, 10, QLatin1Char('0')), 3.1416 * i, i % 3 != 0, i});
        fBroker->CommitTransaction();
    }

    QStringList Dump()
    {
        QStringList rows;
        QSqlQuery q = fBroker->Execute(
            QStringLiteral("SELECT Id, Name, Price, Active, Count, UpdateCount FROM Things ORDER BY Id"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(q.value(0).toString(), q.value(1).toString())
                        .arg(q.value(2).toDouble(), 0, 'f', 4)
                        .arg(q.value(3).toBool())
                        .arg(q.value(4).toLongLong())
                        .arg(q.value(5).toLongLong());
        return rows;
    }

    // Backs up into aArchive while another connection, as the backup comes
    // to Things (after ShopInfo), stores a thing and a shop: gives what the
    // store said, empty when it went through. A SQLite connection of its
    // own waits for no lock (no busy time-out): the store fails at once
    // where the backup keeps writers out.
    QString BackUpWhileStoring(const QString& aArchive, qint64 aHelperRows = 10000)
    {
        const QString things = QStringLiteral("INSERT INTO Things (Class, Id, UpdateCount, Name, Price, Active, Count) "
                                              "VALUES ('TThing', 'id-60', 1, 'Thing 60', 1.5, TRUE, 60)");
        const QString shop =
            QStringLiteral("INSERT INTO ShopInfo (Class, Id, UpdateCount, ShopName) VALUES ('TShopInfo', 's', 1, 'Mine')");
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> raw(nullptr, &sqlite3_close_v2);
        std::unique_ptr<TBroker> other;
        if (fDatabase.IsPostgres()) {
            other = fDatabase.NewBroker(&fModel);
        } else {
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(fDatabase.SqliteFile()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            raw.reset(db);
        }
        QString said = QStringLiteral("not stored");
        TBackupWriter writer(fBroker.get(), &fModel, 2.5);
        writer.HelperRows = aHelperRows;
        writer.HelperFileBytes = 0;
        writer.Progress.OnProgress = [&](const QString& aMessage, int, bool&) {
            // Things comes again when its values want the row-by-row copy.
            if (aMessage != QLatin1String("Backing up Things...") || said != QLatin1String("not stored"))
                return;
            if (raw) {
                const QString sql = things + QStringLiteral(";") + shop;
                said = sqlite3_exec(raw.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK
                    ? QString()
                    : QString::fromUtf8(sqlite3_errmsg(raw.get()));
                return;
            }
            other->Execute(things);
            other->Execute(shop);
            said.clear();
        };
        writer.Write(aArchive);
        return said;
    }

    qint64 Rows(const QString& aTable)
    {
        QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT COUNT(*) FROM ") + aTable);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    // The rows of aTable in the manifest of aArchive.
    qint64 ArchivedRows(const QString& aArchive, const QString& aTable)
    {
        for (const TBackupTableInfo& t : ReadBackupManifest(aArchive, 2.5).Tables)
            if (t.Name == aTable)
                return t.Rows;
        return -1;
    }

    QString Archive(const QString& aName) const { return fFolder + QLatin1Char('/') + aName; }

    TBackupRestorer Restorer(double aNewestModel)
    {
        TBackupRestorer restorer(fBroker.get(), aNewestModel);
        restorer.BuildSchema = [this](TBroker* aBroker) { BuildModelSchema(aBroker, &fModel); };
        return restorer;
    }

    TPersistentModel fModel;
    const QString fFolder = QuillaryTest::NewTempFolder(QStringLiteral("archives"));
    TScratchDatabase fDatabase;
    std::unique_ptr<TBroker> fBroker;
};

TEST_P(BackupEngineTest, RowsComeBackWholeOrInParts)
{
    const QStringList before = Dump();
    ASSERT_EQ(before.size(), 60);
    // 3.1416 × 59 = 185.3544: four decimals kept exactly.
    EXPECT_EQ(before.last(), QStringLiteral("id-59|Thing 59|185.3544|1|59|1"));
    EXPECT_EQ(before.first(), QStringLiteral("id-00|Thing 00|0.0000|0|0|1"));

    TBackupWriter whole(fBroker.get(), &fModel, 2.5);
    whole.Write(Archive(QStringLiteral("whole.zip")));
    // Parts of at least 7 rows: 60 / 7 = 8 parts, as many as the workers
    // allow, on a file filled in one statement.
    TBackupWriter parts(fBroker.get(), &fModel, 2.5);
    parts.CheckPartRows = 7;
    parts.Write(Archive(QStringLiteral("parts.zip")));

    const TBackupManifest a = ReadBackupManifest(Archive(QStringLiteral("whole.zip")), 2.5);
    const TBackupManifest b = ReadBackupManifest(Archive(QStringLiteral("parts.zip")), 2.5);
    EXPECT_EQ(a.ModelVersion, 2.5);
    ASSERT_EQ(a.Tables.size(), b.Tables.size());
    for (size_t i = 0; i < a.Tables.size(); ++i) {
        EXPECT_EQ(a.Tables[i].Rows, b.Tables[i].Rows) << a.Tables[i].Name.toStdString();
        EXPECT_EQ(a.Tables[i].ContentSha256, b.Tables[i].ContentSha256) << a.Tables[i].Name.toStdString();
    }
    const auto things = std::find_if(a.Tables.begin(), a.Tables.end(),
                                     [](const TBackupTableInfo& t) { return t.Name == QLatin1String("Things"); });
    ASSERT_NE(things, a.Tables.end()) << "the model's spelling of the table";
    EXPECT_EQ(things->Rows, 60);

    fBroker->Execute(QStringLiteral("DELETE FROM Things WHERE Count > 30"));
    fBroker->Execute(QStringLiteral("UPDATE Things SET Name = 'changed'"));
    Restorer(2.5).RestoreInPlace(Archive(QStringLiteral("parts.zip")));
    EXPECT_EQ(Dump(), before);
}

// On PostgreSQL the key of a long table is made once its rows are in: the
// rows and the key come back, and rows that break the key are refused as
// the copy into the keyed table refuses them, the database as it was.
TEST_P(BackupEngineTest, AKeyMadeAfterTheRowsHoldsThemAsTheKeyedTableDoes)
{
    if (!fDatabase.IsPostgres())
        GTEST_SKIP() << "an embedded database keeps each key with its table";
    const QStringList before = Dump();
    const auto keys = [this] {
        QSqlQuery q = fBroker->Execute(
            QStringLiteral("SELECT conname FROM pg_constraint WHERE conrelid = 'things'::regclass AND contype = 'p'"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    const QStringList key = keys();
    ASSERT_EQ(key.size(), 1);
    TBackupWriter(fBroker.get(), &fModel, 2.5).Write(Archive(QStringLiteral("keyed.zip")));
    // The same rows with an Id twice, backed up from the table without its
    // key.
    fBroker->Execute(QStringLiteral("ALTER TABLE things DROP CONSTRAINT ") + key.first());
    fBroker->Execute(QStringLiteral("UPDATE Things SET Id = 'id-00' WHERE Id = 'id-01'"));
    TBackupWriter(fBroker.get(), &fModel, 2.5).Write(Archive(QStringLiteral("twice.zip")));

    for (const qint64 keyLater : {qint64(1000000), qint64(10)}) {
        SCOPED_TRACE(keyLater);
        TBackupRestorer keyed = Restorer(2.5);
        keyed.KeyLaterRows = keyLater;
        keyed.RestoreInPlace(Archive(QStringLiteral("keyed.zip")));
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(keys(), key);
        TBackupRestorer twice = Restorer(2.5);
        twice.KeyLaterRows = keyLater;
        try {
            twice.RestoreInPlace(Archive(QStringLiteral("twice.zip")));
            ADD_FAILURE() << "restored";
        } catch (const EkvError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot restore the table Things: ")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(keys(), key);
    }
}

// A unique index that the restored rows break fails the restore, the
// database as it was, unless the caller asks for such an index to be left
// out: then the rows come back, every other index is made and the one left
// out is told.
TEST_P(BackupEngineTest, AUniqueIndexTheRowsBreakIsLeftOutOnlyWhenAsked)
{
    fBroker->Execute(QStringLiteral("UPDATE Things SET Name = 'Thing 00' WHERE Id = 'id-01'"));
    TBackupWriter(fBroker.get(), &fModel, 2.5).Write(Archive(QStringLiteral("twice.zip")));
    const QStringList twice = Dump();
    fBroker->Execute(QStringLiteral("DELETE FROM Things WHERE Count > 10"));
    const QStringList before = Dump();
    const auto restorer = [this] {
        TBackupRestorer r = Restorer(2.5);
        // Names and counts unique: the rows break the first only.
        r.BuildSchema = [this](TBroker* aBroker) {
            TDatabaseBuilder builder(aBroker, &fModel);
            for (const char* column : {"Name", "Count"})
                builder.AddIndex(QStringLiteral("Things"), QStringLiteral("UQ_Things_") + QLatin1String(column),
                                 {QLatin1String(column)}, true);
            ASSERT_EQ(builder.Build(), 0);
        };
        return r;
    };
    const auto indexes = [this] {
        QStringList names;
        for (const QString& name : fBroker->IndexNames(QStringLiteral("Things")))
            if (!name.startsWith(QLatin1String("sqlite_")) && !name.endsWith(QLatin1String("_pkey")))
                names << name.toLower();
        names.sort();
        return names;
    };

    EXPECT_THROW(restorer().RestoreInPlace(Archive(QStringLiteral("twice.zip"))), EPersistenceError);
    EXPECT_EQ(Dump(), before);

    TBackupRestorer leaving = restorer();
    QStringList leftOut;
    leaving.OnUniqueIndexLeftOut = [&](const QString& aTable, const QString& aIndex) {
        leftOut << aTable.toLower() + QLatin1Char('.') + aIndex.toLower();
    };
    leaving.RestoreInPlace(Archive(QStringLiteral("twice.zip")));
    EXPECT_EQ(Dump(), twice);
    EXPECT_EQ(leftOut, QStringList{QStringLiteral("things.uq_things_name")});
    EXPECT_EQ(indexes(), QStringList({QStringLiteral("ix_things_name"), QStringLiteral("uq_things_count")}));
}

TEST_P(BackupEngineTest, AnArchiveOfANewerModelIsRefusedUntouched)
{
    TBackupWriter(fBroker.get(), &fModel, 2.5).Write(Archive(QStringLiteral("newer.zip")));
    fBroker->Execute(QStringLiteral("DELETE FROM Things WHERE Count > 10"));
    const QStringList before = Dump();
    try {
        Restorer(2.4).RestoreInPlace(Archive(QStringLiteral("newer.zip")));
        ADD_FAILURE() << "restored";
    } catch (const EkvBackupArchiveError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("newer version"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Dump(), before);
}

TEST_P(BackupEngineTest, AStoreWhileTheBackupReadsGoesOnAndStaysOutOfTheArchive)
{
    const QStringList before = Dump();
    const QString archive = Archive(QStringLiteral("moment.zip"));
    EXPECT_EQ(BackUpWhileStoring(archive), QString());
    EXPECT_EQ(Rows(QStringLiteral("Things")), 61);
    EXPECT_EQ(Rows(QStringLiteral("ShopInfo")), 1);

    // The database as it was when the backup began, in every table.
    EXPECT_EQ(ArchivedRows(archive, QStringLiteral("Things")), 60);
    EXPECT_EQ(ArchivedRows(archive, QStringLiteral("ShopInfo")), 0);
    Restorer(2.5).RestoreInPlace(archive);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Rows(QStringLiteral("ShopInfo")), 0);
}

TEST_P(BackupEngineTest, TablesFilledAtOnceSeeTheBackupsMoment)
{
    if (fDatabase.IsPostgres())
        GTEST_SKIP() << "a SQLite file's helpers";
    // Prices as the program stores them, so that no table goes again row by
    // row on the backup's own connection (which would hide what a helper
    // saw).
    fBroker->Execute(QStringLiteral("UPDATE Things SET Price = Count * 0.25"));
    TBackupWriter(fBroker.get(), &fModel, 2.5).Write(Archive(QStringLiteral("alone.zip")));
    // Things, counted after another station stored its 61st row, goes to a
    // helper that has read nothing yet: it must still see the 60 rows of
    // the backup's moment.
    const QString archive = Archive(QStringLiteral("helpers.zip"));
    EXPECT_EQ(BackUpWhileStoring(archive, 61), QString());
    EXPECT_EQ(Rows(QStringLiteral("Things")), 61);

    const TBackupManifest alone = ReadBackupManifest(Archive(QStringLiteral("alone.zip")), 2.5);
    const TBackupManifest helped = ReadBackupManifest(archive, 2.5);
    ASSERT_EQ(alone.Tables.size(), helped.Tables.size());
    for (size_t i = 0; i < alone.Tables.size(); ++i) {
        EXPECT_EQ(alone.Tables[i].Rows, helped.Tables[i].Rows) << alone.Tables[i].Name.toStdString();
        EXPECT_EQ(alone.Tables[i].ContentSha256, helped.Tables[i].ContentSha256) << alone.Tables[i].Name.toStdString();
    }
}

TEST_P(BackupEngineTest, WithoutWriteAheadLoggingTheBackupKeepsWritersOut)
{
    if (fDatabase.IsPostgres())
        GTEST_SKIP() << "a SQLite file's journal mode";
    // A reader of a file in rollback-journal mode keeps writers out all the
    // same: the backup holds the write lock and fills its entries as ever.
    fBroker->Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    const QStringList before = Dump();
    const QString archive = Archive(QStringLiteral("locked.zip"));
    EXPECT_EQ(BackUpWhileStoring(archive), QStringLiteral("database is locked"));
    EXPECT_EQ(ArchivedRows(archive, QStringLiteral("Things")), 60);
    fBroker->Execute(QStringLiteral("DELETE FROM Things WHERE Count > 30"));
    Restorer(2.5).RestoreInPlace(archive);
    EXPECT_EQ(Dump(), before);
}

// With write-ahead logging each row is summed and its values checked on
// its way into the entry; in rollback-journal mode one statement fills the
// entry and the workers read it back for that, in parts. Both give the
// same rows and checksums.
TEST_P(BackupEngineTest, RowsSummedOnTheirWayInGiveTheChecksumsOfTheEntryReadBack)
{
    if (fDatabase.IsPostgres())
        GTEST_SKIP() << "a SQLite file's journal mode";
    // Prices of whole ten-thousandths, as the program stores them: every
    // value as the row-by-row copy writes it, so no table goes again that
    // way.
    fBroker->Execute(QStringLiteral("UPDATE Things SET Price = Count * 0.25"));
    // Forms the engine may hold that the backup turns: money of whole
    // units, a negative amount, a boolean stored as 2 (false) and -1.
    fBroker->Execute(QStringLiteral("UPDATE Things SET Price = 7 WHERE Count = 3"));
    fBroker->Execute(QStringLiteral("UPDATE Things SET Price = -12.3456 WHERE Count = 5"));
    fBroker->Execute(QStringLiteral("UPDATE Things SET Active = 2 WHERE Count = 4"));
    fBroker->Execute(QStringLiteral("UPDATE Things SET Active = -1 WHERE Count = 6"));
    // Values of every other kind: empty and accented text beside none, a
    // whole weight and a fraction, a date-time, bytes and no bytes.
    const QString note = QStringLiteral("INSERT INTO Notes (Class, Id, UpdateCount, Body, Weight, Taken, Picture) "
                                        "VALUES ('TNote', ?, 1, ?, ?, ?, ?)");
    fBroker->Execute(note, {QStringLiteral("n1"), QString(""), 0.1, QStringLiteral("2024-02-29T13:45:00.000"),
                            QByteArray("\0\x01\xff", 3)});
    fBroker->Execute(note, {QStringLiteral("n2"), QStringLiteral("Crème brûlée ✓"), 2, QVariant(), QByteArray("")});
    fBroker->Execute(note, {QStringLiteral("n3"), QVariant(), -1e300, QVariant(), QVariant()});
    // Bodies long enough to fill more than one of the entry writer's
    // batches (1 MiB): rows handed over are summed as those left for the end.
    for (const char* id : {"long1", "long2", "long3"})
        fBroker->Execute(note, {QString::fromLatin1(id), QString(600 * 1024, QLatin1Char(id[4])), 1.5, QVariant(),
                                QVariant()});
    TBackupWriter summing(fBroker.get(), &fModel, 2.5);
    QStringList steps;
    summing.Progress.OnProgress = [&](const QString& aMessage, int, bool&) {
        if (aMessage.startsWith(QLatin1String("Backing up")))
            steps << aMessage;
    };
    summing.Write(Archive(QStringLiteral("summed.zip")));
    for (const char* table : {"Backing up Things...", "Backing up Notes..."})
        EXPECT_EQ(steps.count(QLatin1String(table)), 1) << steps.join(QLatin1Char(' ')).toStdString();
    fBroker->Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    TBackupWriter parts(fBroker.get(), &fModel, 2.5);
    parts.CheckPartRows = 7;
    parts.Write(Archive(QStringLiteral("readback.zip")));

    const TBackupManifest summed = ReadBackupManifest(Archive(QStringLiteral("summed.zip")), 2.5);
    const TBackupManifest readBack = ReadBackupManifest(Archive(QStringLiteral("readback.zip")), 2.5);
    ASSERT_EQ(summed.Tables.size(), readBack.Tables.size());
    for (size_t i = 0; i < summed.Tables.size(); ++i) {
        EXPECT_EQ(summed.Tables[i].Name.toStdString(), readBack.Tables[i].Name.toStdString());
        EXPECT_EQ(summed.Tables[i].Rows, readBack.Tables[i].Rows) << summed.Tables[i].Name.toStdString();
        EXPECT_EQ(summed.Tables[i].ContentSha256.toStdString(), readBack.Tables[i].ContentSha256.toStdString())
            << summed.Tables[i].Name.toStdString();
    }
    EXPECT_EQ(ArchivedRows(Archive(QStringLiteral("summed.zip")), QStringLiteral("Things")), 60);
    EXPECT_EQ(ArchivedRows(Archive(QStringLiteral("summed.zip")), QStringLiteral("Notes")), 6);
}

// Whatever the database sets for a new session (how doubles, bytes and
// date-times are written), the backup reads every value as it is stored,
// through one COPY and through a cursor (tables with a column of a type
// the model does not make) alike, the largest amounts too, and the restore
// gives it back.
TEST_P(BackupEngineTest, ValuesComeBackWhateverTheDatabaseSets)
{
    if (!fDatabase.IsPostgres())
        GTEST_SKIP() << "settings of a PostgreSQL session";
    const double weights[] = {1e-9, 0.1 + 0.2, 10007199.37, 123456789.12345678, std::numeric_limits<double>::max()};
    QByteArray picture;
    for (int i = 0; i < 256; ++i)
        picture.append(char(i));
    for (int i = 0; i < int(std::size(weights)); ++i)
        fBroker->Execute(QStringLiteral("INSERT INTO Notes (Class, Id, UpdateCount, Body, Weight, Taken, Picture) "
                                        "VALUES ('TNote', ?, 1, ?, ?, ?, ?)"),
                         {QStringLiteral("n%1").arg(i), QStringLiteral("note %1").arg(i), weights[i],
                          fBroker->BindDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 123)).addDays(i)),
                          picture + QByteArray::number(i)});
    for (const char* price : {"922337203685477.5807", "-922337203685477.5807"})
        fBroker->Execute(QStringLiteral("UPDATE Things SET Price = CAST(? AS NUMERIC) WHERE Count = ?"),
                         {QLatin1String(price), price[0] == '-' ? 2 : 1});
    const auto values = [this] {
        QStringList rows;
        QSqlQuery q =
            fBroker->Execute(QStringLiteral("SELECT Id, Body, Weight, Taken, Picture FROM Notes ORDER BY Id"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(q.value(0).toString(), q.value(1).toString(),
                             QString::number(q.value(2).toDouble(), 'g', QLocale::FloatingPointShortest),
                             q.value(3).toDateTime().toString(Qt::ISODateWithMs),
                             QString::fromLatin1(q.value(4).toByteArray().toHex()));
        q = fBroker->Execute(QStringLiteral("SELECT Id, Price FROM Things WHERE Count < 3 ORDER BY Id"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        return rows.join(QLatin1Char('\n')).toStdString();
    };
    const std::string before = values();
    ASSERT_EQ(std::count(before.begin(), before.end(), '\n'), std::ssize(weights) + 2);
    QSqlQuery named = fBroker->Execute(QStringLiteral("SELECT current_database()"));
    ASSERT_TRUE(named.next());
    const QString database = named.value(0).toString();
    for (const char* setting : {"extra_float_digits = -15", "bytea_output = escape", "DateStyle = 'German'"})
        fBroker->Execute(QStringLiteral("ALTER DATABASE %1 SET %2").arg(database, QLatin1String(setting)));
    for (const bool cursor : {false, true}) {
        SCOPED_TRACE(cursor ? "through a cursor" : "through COPY");
        if (cursor) {
            fBroker->Execute(QStringLiteral("ALTER TABLE Notes ALTER COLUMN Body TYPE name"));
            fBroker->Execute(QStringLiteral("ALTER TABLE Things ALTER COLUMN Name TYPE name"));
        }
        const QString archive = Archive(cursor ? QStringLiteral("cursor.zip") : QStringLiteral("copy.zip"));
        {
            // A session begun under the database's settings, as a station's.
            const std::unique_ptr<TBroker> station = fDatabase.NewBroker(&fModel);
            TBackupWriter(station.get(), &fModel, 2.5).Write(archive);
        }
        fBroker->Execute(QStringLiteral("UPDATE Notes SET Weight = 0, Taken = NULL, Picture = NULL"));
        fBroker->Execute(QStringLiteral("UPDATE Things SET Price = 0"));
        Restorer(2.5).RestoreInPlace(archive);
        EXPECT_EQ(values(), before);
    }
}

// A date-time the program cannot hold ('infinity', a date before Christ, a
// year past 9999) is backed up and restored as what it is, never as NULL
// or another date.
TEST_P(BackupEngineTest, DatesTheProgramCannotHoldComeBackAsTheyWere)
{
    const char* const dates[] = {"infinity", "-infinity", "0044-03-15 12:00:00 BC", "10000-01-01 00:00:00"};
    for (int i = 0; i < int(std::size(dates)); ++i)
        fBroker->Execute(QStringLiteral("INSERT INTO Notes (Class, Id, UpdateCount, Body, Taken) VALUES ('TNote', ?, "
                                        "1, 'x', ?)"),
                         {QStringLiteral("d%1").arg(i), QString::fromLatin1(dates[i])});
    const auto values = [this] {
        QStringList rows;
        QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT Id, CAST(Taken AS TEXT) FROM Notes ORDER BY Id"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        return rows.join(QLatin1Char('\n')).toStdString();
    };
    const std::string before = values();
    for (const char* date : dates)
        EXPECT_NE(before.find(date), std::string::npos) << date;
    const int reads = fDatabase.IsPostgres() ? 2 : 1;
    for (int read = 0; read < reads; ++read) {
        SCOPED_TRACE(read == 0 ? "as the engine reads a table" : "through a cursor");
        if (read == 1)
            fBroker->Execute(QStringLiteral("ALTER TABLE Notes ALTER COLUMN Body TYPE name"));
        const QString archive = Archive(QStringLiteral("dates%1.zip").arg(read));
        TBackupWriter(fBroker.get(), &fModel, 2.5).Write(archive);
        fBroker->Execute(QStringLiteral("UPDATE Notes SET Taken = NULL"));
        Restorer(2.5).RestoreInPlace(archive);
        EXPECT_EQ(values(), before);
    }
}

// Rows read past or skipped by anything else on the backup's connection
// while it reads a table through its cursor (here a MOVE between two
// batches) stop the backup with the counts, and no archive is written.
TEST_P(BackupEngineTest, ATableReadShortOfItsRowsStopsTheBackup)
{
    if (!fDatabase.IsPostgres())
        GTEST_SKIP() << "a server's cursor";
    fBroker->Execute(QStringLiteral("INSERT INTO Notes (Class, Id, UpdateCount, Body) SELECT 'TNote', 'n' || g, 1, "
                                    "'note' FROM generate_series(1, 5000) g"));
    // A column of a type the model does not make: the table comes through
    // the cursor, not through one COPY.
    fBroker->Execute(QStringLiteral("ALTER TABLE Notes ALTER COLUMN Body TYPE name"));
    const QString archive = Archive(QStringLiteral("short.zip"));
    TBackupWriter writer(fBroker.get(), &fModel, 2.5);
    bool moved = false;
    writer.Progress.OnItemProgress = [&](const QString&, int, bool&) {
        if (moved || !fBroker->InTransaction())
            return;
        QSqlQuery open = fBroker->Execute(QStringLiteral("SELECT COUNT(*) FROM pg_cursors WHERE name = "
                                                         "'quillary_backup'"));
        if (open.next() && open.value(0).toInt() == 1) {
            fBroker->Execute(QStringLiteral("MOVE FORWARD 100 IN quillary_backup"));
            moved = true;
        }
    };
    try {
        writer.Write(archive);
        ADD_FAILURE() << "a backup short of 100 rows was written";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot back up the table Notes: it holds 5000 rows, but 4900 were "
                                              "read."));
    }
    EXPECT_TRUE(moved);
    EXPECT_FALSE(QFile::exists(archive));
}

INSTANTIATE_BOTH_ENGINES(BackupEngineTest);

} // namespace
