#include "Broker.h"
#include "SqliteBroker.h"
#include "DatabaseTestSupport.h"
#include "QuillaryTest.h"
#include "kvboModelVersion.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "qlboCustomer.h"
#include "qlboNote.h"
#include "qlboUser.h"
#include "qldbBackupLeftovers.h"
#include "qldbBackupRestoreController.h"
#include "qlboErrors.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <zip.h>

namespace {

QByteArray AllBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

// Rows that take every logical type, texts with apostrophes, line breaks
// and letters beyond ASCII, a link table and a blob.
void Populate(TBroker* aBroker)
{
    auto store = [&](const char* aClass, std::initializer_list<std::pair<const char*, QVariant>> aValues) {
        TObjectRef<TPersistentObject> o = TPersistentObject::Create(QString::fromLatin1(aClass));
        o->SetBroker(aBroker);
        for (const auto& [name, value] : aValues)
            o->SetValue(QString::fromLatin1(name), value);
        o->Store();
        return o;
    };
    store("TQLboTerms", {{"UniqueListName", QStringLiteral("Net 30 'special'")},
                         {"ListID", QStringLiteral("Terms")},
                         {"Active", true},
                         {"CreatedDateTime", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 123))},
                         {"TermsType", 2}});
    store("TQLboSalesTax", {{"UniqueListName", QStringLiteral("Zoë's tax")},
                            {"ListID", QStringLiteral("SalesTaxes")},
                            {"Percentage", 8.875}});
    store("TQLboFileAttachment", {{"FileName", QStringLiteral("logo.png")}, {"Attachment", AllBytes()}, {"FileSize", 256}});
    store("TQLboPOLineItem", {{"Each", QVariant::fromValue(Currency::Parse(QStringLiteral("12.3456")))},
                              {"Total", QVariant::fromValue(Currency::Parse(QStringLiteral("-37.0368")))},
                              {"Quantity", 3},
                              {"Taxable", true},
                              {"Description", QStringLiteral("two\nlines")}});
    store("TQLboShopInfo", {{"UniqueListName", QStringLiteral("Sign Co")}, {"ListID", QStringLiteral("ShopInfo")}});
    store("TQLboSystemSettings", {});
    TObjectRef<TPersistentObject> c = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    c->SetBroker(aBroker);
    c->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("O'Neil & Søn"));
    c->SetValue(QStringLiteral("ListID"), QStringLiteral("Customers"));
    const TObjectRef<TPersistentObject> user = store("TQLboUser", {{"UniqueListName", QStringLiteral("Pat")},
                                                                   {"ListID", QStringLiteral("Users")}});
    TObjectRef<TPersistentObject> n = TPersistentObject::Create(QStringLiteral("TQLboNote"));
    static_cast<TQLboNote*>(n.Get())->SetNote(QStringLiteral("Calls before noon"));
    static_cast<TQLboNote*>(n.Get())->SetUser(static_cast<TQLboUser*>(user.Get()));
    static_cast<TQLboCustomer*>(c.Get())->AddNote(static_cast<TQLboNote*>(n.Get()));
    c->Store();
}

QHash<QString, QString> ContentSums(const TBackupManifest& aManifest)
{
    QHash<QString, QString> sums;
    for (const TBackupTableInfo& t : aManifest.Tables)
        sums.insert(t.Name.toLower(), t.ContentSha256);
    return sums;
}

// Rewrites an archive through libzip: aChange edits it before it is
// written again.
void EditArchive(const QString& aFile, const std::function<void(zip_t*)>& aChange)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(aFile).constData(), 0, &error);
    ASSERT_NE(z, nullptr);
    aChange(z);
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

void AddBuffer(zip_t* z, const char* aName, const QByteArray& aBytes)
{
    // libzip reads the buffer at close and frees it then.
    void* copy = std::malloc(size_t(qMax<qsizetype>(aBytes.size(), 1)));
    std::memcpy(copy, aBytes.constData(), size_t(aBytes.size()));
    zip_source_t* s = zip_source_buffer(z, copy, zip_uint64_t(aBytes.size()), 1);
    ASSERT_GE(zip_file_add(z, aName, s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW), 0) << zip_strerror(z);
}

QByteArray ReadEntry(const QString& aFile, const char* aName)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(aFile).constData(), ZIP_RDONLY, &error);
    zip_stat_t st;
    zip_stat(z, aName, 0, &st);
    QByteArray b(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* f = zip_fopen(z, aName, 0);
    zip_fread(f, b.data(), st.size);
    zip_fclose(f);
    zip_discard(z);
    return b;
}

} // namespace

class BackupRestoreTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fFolder = QuillaryTest::NewTempFolder();
        ASSERT_TRUE(DB()->Connect(Path(), true));
        Populate(DB()->Broker());
    }

    QString Archive(const QString& aName) const { return QDir(fFolder).filePath(aName); }

    QString Backup(const QString& aName)
    {
        TBackupRestoreControllerDM c(DB());
        c.Backup(Archive(aName));
        return Archive(aName);
    }

    // Every row of every table, its values by column name (with each
    // value's type as the engine gives it when asked).
    QStringList Dump(bool aWithTypes = false)
    {
        QStringList rows;
        for (const QString& table : DB()->Broker()->TableNames()) {
            QSqlQuery q = DB()->Broker()->Execute(QStringLiteral("SELECT * FROM %1").arg(DB()->Broker()->Identifier(table)));
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.record().fieldName(i).toLower() + QLatin1Char('=')
                            + (aWithTypes ? QString::fromLatin1(q.value(i).typeName()) + QLatin1Char(':') : QString())
                            + q.value(i).toString();
                values.sort();
                rows << table.toLower() + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
        rows.sort();
        return rows;
    }

    // Every index of the database, by table.
    QStringList Indexes()
    {
        QStringList names;
        for (const QString& table : DB()->Broker()->TableNames())
            for (const QString& index : DB()->Broker()->IndexNames(table))
                names << table.toLower() + QLatin1Char('.') + index.toLower();
        names.sort();
        return names;
    }

    // A module on a fresh database of the other engine (or the same engine
    // on PostgreSQL-less machines: then the test skips).
    struct TOther
    {
        TScratchDatabase Scratch;
        TDM_DB* DB = nullptr;
        TkvIntfPtr<IkvDatabase> Holder;
    };
    bool OpenOther(TOther& aOther)
    {
        const TTestEngine engine = IsPostgres() ? TTestEngine::SQLite : TTestEngine::PostgreSQL;
        QString reason;
        if (!aOther.Scratch.Create(engine, QStringLiteral("qlbk"), &reason))
            return false;
        aOther.DB = new TDM_DB;
        aOther.Holder = TkvIntfPtr<IkvDatabase>(aOther.DB);
        ScriptHost(aOther.DB);
        QString path = aOther.Scratch.Folder();
        if (aOther.Scratch.IsPostgres()) {
            const auto& c = aOther.Scratch.Connection();
            RegGate->RegCU()->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerUserName"), c.User);
            RegGate->RegCU()->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDatabase"),
                                          aOther.Scratch.DatabaseName());
            kvSetServerAccessSecret(c.Password.toUtf8());
            path = QStringLiteral("shop-server@%1:%2").arg(c.Host).arg(c.Port);
        }
        aOther.DB->Connect(path, true);
        return true;
    }

    QString fFolder;
};

// SQLite -> archive -> PostgreSQL -> archive -> SQLite (and the other way
// round): every table's rows give the same checksum at each step.
TEST_P(BackupRestoreTest, ArchiveCarriesTheRowsAcrossEngines)
{
    const QString first = Backup(QStringLiteral("first.zip"));
    const TBackupManifest m1 = TBackupRestoreControllerDM::ReadManifest(first);
    EXPECT_EQ(m1.Format, QStringLiteral("quillary-backup"));
    EXPECT_DOUBLE_EQ(m1.ModelVersion, kvCurrentModelVersion);
    EXPECT_EQ(m1.Engine, DB()->Broker()->EngineName());
    EXPECT_TRUE(m1.CreatedUtc.endsWith(QLatin1Char('Z')));
    const QStringList before = Dump();
    const QStringList indexes = Indexes();
    ASSERT_FALSE(indexes.isEmpty());

    QString second;
    {
        TOther other;
        if (!OpenOther(other))
            GTEST_SKIP() << "the other engine is not available";
        TBackupRestoreControllerDM restore(other.DB);
        QStringList progress;
        restore.OnProgress = [&](const QString& aMessage, int aPercent, bool&) {
            progress << aMessage + QLatin1Char(' ') + QString::number(aPercent);
        };
        restore.Restore(first);
        EXPECT_EQ(progress.filter(QStringLiteral("Restoring Terms... ")).size(), 1);
        EXPECT_EQ(progress.last(), QStringLiteral("Done. 100"));
        // The restored rows read back as objects.
        TObjectRef<TPersistentObject> attachment;
        QSqlQuery q = other.DB->Broker()->Execute(QStringLiteral("SELECT Id FROM FileAttachments"));
        ASSERT_TRUE(q.next());
        attachment = TPersistentObject::Retrieve(QStringLiteral("TQLboFileAttachment"), q.value(0).toString(),
                                                 other.DB->Broker());
        ASSERT_TRUE(attachment);
        EXPECT_EQ(attachment->Value(QStringLiteral("Attachment")).toByteArray(), AllBytes());
        QSqlQuery e = other.DB->Broker()->Execute(QStringLiteral("SELECT Each FROM PurchaseOrderLineItems"));
        ASSERT_TRUE(e.next());
        EXPECT_EQ(TBroker::ReadMoney(e.value(0)), Currency::Parse(QStringLiteral("12.3456")));

        TBackupRestoreControllerDM backup(other.DB);
        second = Archive(QStringLiteral("second.zip"));
        backup.Backup(second);
        other.DB->Disconnect(false);
        TBroker::SetDefault(DB()->Broker());
    }
    const TBackupManifest m2 = TBackupRestoreControllerDM::ReadManifest(second);
    EXPECT_NE(m2.Engine, m1.Engine);
    EXPECT_EQ(ContentSums(m2), ContentSums(m1));

    // Back into this engine: the same rows as before.
    DB()->Broker()->Execute(QStringLiteral("DELETE FROM Terms"));
    // Through the broker alone, as the server restores: no connect after
    // the restore builds what it lacks, so the restore leaves every index.
    TBackupRestoreControllerDM back(DB()->Broker());
    back.Restore(second);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Indexes(), indexes);
    const TBackupManifest m3 = TBackupRestoreControllerDM::ReadManifest(Backup(QStringLiteral("third.zip")));
    EXPECT_EQ(ContentSums(m3), ContentSums(m1));
}

// An archive written by an earlier build of this program (the rows of
// Populate, on SQLite) restores on either engine: its rows match the
// checksums it carries, and backed up again they give the same checksums.
TEST_P(BackupRestoreTest, EarlierArchivesRestore)
{
    const QString file = Archive(QStringLiteral("earlier.zip"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/golden/BackupV1.zip"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const TBackupManifest earlier = TBackupRestoreControllerDM::ReadManifest(file);
    // The archive's model may be older than this build's: the connect after
    // the restore upgrades it.
    Host()->OnRunUpgradeWizard = [](const QString&) { return true; };
    TBackupRestoreControllerDM restore(DB());
    restore.Restore(file);
    QSqlQuery q = DB()->Broker()->Execute(QStringLiteral("SELECT UniqueListName FROM Customers"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("O'Neil & Søn"));
    QSqlQuery a = DB()->Broker()->Execute(QStringLiteral("SELECT Attachment FROM FileAttachments"));
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(0).toByteArray(), AllBytes());
    const TBackupManifest again = TBackupRestoreControllerDM::ReadManifest(Backup(QStringLiteral("again.zip")));
    EXPECT_EQ(ContentSums(again), ContentSums(earlier));
}

// Every hostile or damaged archive is refused with a clear message before
// the database is touched.
TEST_P(BackupRestoreTest, HostileArchivesAreRefused)
{
    const QString good = Backup(QStringLiteral("good.zip"));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();
    goodFile.close();
    DB()->Broker()->Execute(QStringLiteral("DELETE FROM Terms"));
    const QStringList before = Dump();

    const QByteArray manifest = ReadEntry(good, "manifest.json");
    auto editManifest = [&](const std::function<void(QJsonObject&)>& aEdit) {
        QJsonObject o = QJsonDocument::fromJson(manifest).object();
        aEdit(o);
        return QJsonDocument(o).toJson();
    };
    auto setTable = [](QJsonObject& o, const QString& aTable, const char* aKey, const QJsonValue& aValue) {
        QJsonArray tables = o.value(QStringLiteral("tables")).toArray();
        bool found = false;
        for (int i = 0; i < tables.size(); ++i) {
            QJsonObject t = tables[i].toObject();
            if (t.value(QStringLiteral("name")).toString() == aTable) {
                t[QString::fromLatin1(aKey)] = aValue;
                tables[i] = t;
                found = true;
            }
        }
        EXPECT_TRUE(found) << "no table " << aTable.toStdString();
        o[QStringLiteral("tables")] = tables;
    };

    const struct
    {
        const char* What;
        std::function<void(const QString& aFile)> Make;
        const char* Message;
    } cases[] = {
        {"not a zip", [](const QString& f) { QFile o(f); o.open(QIODevice::WriteOnly); o.write("PK\x03\x04 nonsense"); },
         "not a zip archive"},
        {"cut short",
         [&](const QString& f) { QFile o(f); o.open(QIODevice::WriteOnly); o.write(goodBytes.left(goodBytes.size() / 2)); },
         "not a zip archive"},
        {"parent folder", [&](const QString& f) { EditArchive(f, [](zip_t* z) { AddBuffer(z, "../evil.sqlite", "x"); }); },
         "an entry has the name"},
        {"absolute", [&](const QString& f) { EditArchive(f, [](zip_t* z) { AddBuffer(z, "/tmp/evil", "x"); }); },
         "an entry has the name"},
        {"not ASCII", [&](const QString& f) { EditArchive(f, [](zip_t* z) { AddBuffer(z, "tables/\xc3\xa9.sqlite", "x"); }); },
         "an entry has the name"},
        {"link",
         [&](const QString& f) {
             EditArchive(f, [](zip_t* z) {
                 AddBuffer(z, "tables/link.sqlite", "/etc/passwd");
                 const zip_int64_t i = zip_name_locate(z, "tables/link.sqlite", 0);
                 zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
             });
         },
         "is a link"},
        {"stray entry", [&](const QString& f) { EditArchive(f, [](zip_t* z) { AddBuffer(z, "tables/extra.sqlite", "x"); }); },
         "entries the manifest does not name"},
        {"wrong checksum",
         [&](const QString& f) {
             EditArchive(f, [&](zip_t* z) { AddBuffer(z, "tables/Terms.sqlite", ReadEntry(good, "tables/SalesTaxes.sqlite")); });
         },
         "does not match its checksum"},
        {"huge count",
         [&](const QString& f) {
             EditArchive(f, [&](zip_t* z) {
                 AddBuffer(z, "manifest.json", editManifest([&](QJsonObject& o) {
                               setTable(o, QStringLiteral("Terms"), "rows", 1e15);
                           }));
             });
         },
         "holds 1e+15 rows"},
        {"wrong count",
         [&](const QString& f) {
             EditArchive(f, [&](zip_t* z) {
                 AddBuffer(z, "manifest.json",
                           editManifest([&](QJsonObject& o) { setTable(o, QStringLiteral("Terms"), "rows", 7); }));
             });
         },
         "holds 1 rows, not 7"},
        // A table said to be empty is read all the same.
        {"rows in a table said empty",
         [&](const QString& f) {
             EditArchive(f, [&](zip_t* z) {
                 AddBuffer(z, "manifest.json",
                           editManifest([&](QJsonObject& o) { setTable(o, QStringLiteral("Terms"), "rows", 0); }));
             });
         },
         "holds 1 rows, not 0"},
        // A table that fails as it goes in does not hide a damaged entry
        // further on, however far the restore got.
        {"damaged after a wrong count",
         [&](const QString& f) {
             EditArchive(f, [&](zip_t* z) {
                 AddBuffer(z, "manifest.json",
                           editManifest([&](QJsonObject& o) { setTable(o, QStringLiteral("Customers"), "rows", 7); }));
                 AddBuffer(z, "tables/Terms.sqlite", ReadEntry(good, "tables/SalesTaxes.sqlite"));
             });
         },
         "does not match its checksum"},
        {"newer model",
         [&](const QString& f) {
             EditArchive(f, [&](zip_t* z) {
                 AddBuffer(z, "manifest.json",
                           editManifest([](QJsonObject& o) { o[QStringLiteral("model_version")] = 3.5; }));
             });
         },
         "was made by a newer version of Quillary"},
        // A model version that is no number is not read as version 0.
        {"model version as text",
         [&](const QString& f) {
             EditArchive(f, [&](zip_t* z) {
                 AddBuffer(z, "manifest.json",
                           editManifest([](QJsonObject& o) { o[QStringLiteral("model_version")] = "99.99"; }));
             });
         },
         "the model version is not a number"},
        {"no model version",
         [&](const QString& f) {
             EditArchive(f, [&](zip_t* z) {
                 AddBuffer(z, "manifest.json",
                           editManifest([](QJsonObject& o) { o.remove(QStringLiteral("model_version")); }));
             });
         },
         "the model version is not a number"},
        // An empty table's rows are checked as any table's.
        {"empty table, wrong rows checksum",
         [&](const QString& f) {
             EditArchive(f, [&](zip_t* z) {
                 AddBuffer(z, "manifest.json", editManifest([&](QJsonObject& o) {
                               setTable(o, QStringLiteral("FinDocs"), "content_sha256",
                                        QString(63, QLatin1Char('0')) + QLatin1Char('1'));
                           }));
             });
         },
         "do not match their checksum"},
        {"no shop info",
         [&](const QString& f) {
             EditArchive(f, [&](zip_t* z) {
                 zip_delete(z, zip_uint64_t(zip_name_locate(z, "tables/ShopInfo.sqlite", 0)));
                 AddBuffer(z, "manifest.json", editManifest([](QJsonObject& o) {
                               QJsonArray kept;
                               for (const QJsonValue v : o.value(QStringLiteral("tables")).toArray())
                                   if (v.toObject().value(QStringLiteral("name")).toString() != QLatin1String("ShopInfo"))
                                       kept.append(v);
                               o[QStringLiteral("tables")] = kept;
                           }));
             });
         },
         "no table shopinfo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const QString file = Archive(QString::fromLatin1(c.What).replace(QLatin1Char(' '), QLatin1Char('_')) + ".zip");
        QFile::copy(good, file);
        c.Make(file);
        TBackupRestoreControllerDM restore(DB());
        try {
            restore.Restore(file);
            ADD_FAILURE() << "restored";
        } catch (const EkvError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.Message))) << e.Message().toStdString();
        }
        EXPECT_EQ(Dump(), before);
    }

    // A bomb: an entry that unpacks to far more than it takes.
    const QString bomb = Archive(QStringLiteral("bomb.zip"));
    QFile::copy(good, bomb);
    EditArchive(bomb, [](zip_t* z) { AddBuffer(z, "tables/Terms.sqlite", QByteArray(8 * 1024 * 1024, '\0')); });
    TBackupRestoreControllerDM restore(DB());
    restore.MaxCompressionRatio = 100;
    try {
        restore.Restore(bomb);
        ADD_FAILURE() << "restored";
    } catch (const EkvBackupArchiveError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("is too large"))) << e.Message().toStdString();
    }
    restore.MaxEntryBytes = 1024;
    EXPECT_THROW(restore.Restore(good), EkvBackupArchiveError);
    EXPECT_EQ(Dump(), before);
}

// A restore that fails or is cancelled half-way, and a cancelled backup,
// leave what was there.
TEST_P(BackupRestoreTest, FailuresLeaveTheOldDataAndTheOldBackup)
{
    // A table long enough to report progress within its rows.
    TBroker* broker = DB()->Broker();
    broker->BeginTransaction();
    for (int i = 0; i < 1200; ++i)
        broker->Execute(QStringLiteral("INSERT INTO Customers (Class, Id, UpdateCount, UniqueListName, ListID, Active) "
                                       "VALUES ('TQLboCustomer', ?, 1, ?, 'Customers', ?)"),
                        {QStringLiteral("C%1").arg(i), QStringLiteral("Customer %1").arg(i), broker->BindBoolean(true)});
    broker->CommitTransaction();
    const QString good = Backup(QStringLiteral("good.zip"));
    DB()->Broker()->Execute(QStringLiteral("DELETE FROM Terms"));
    const QStringList before = Dump();
    auto databaseBytes = [&] {
        if (IsPostgres())
            return QByteArray();
        DB()->Broker()->Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QFile f(QDir(Path()).filePath(TDM_DB::DatabaseFileName()));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QByteArray bytes = databaseBytes();
    // Nothing of a new database file is left beside the live one.
    const QStringList files = QDir(Path()).entryList(QDir::Files | QDir::Hidden);
    {
        TBackupRestoreControllerDM restore(DB());
        int tables = 0;
        restore.OnBeforeRestoreTable = [&](const QString&) {
            if (++tables == 5)
                throw EQLboError(QStringLiteral("the disk is full"));
        };
        EXPECT_THROW(restore.Restore(good), EQLboError);
        EXPECT_EQ(tables, 5);
    }
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(databaseBytes(), bytes);
    EXPECT_EQ(QDir(Path()).entryList(QDir::Files | QDir::Hidden), files);
    {
        TBackupRestoreControllerDM restore(DB());
        restore.OnProgress = [](const QString& aMessage, int, bool& aAbort) {
            aAbort = aMessage.startsWith(QLatin1String("Restoring Terms"));
        };
        EXPECT_THROW(restore.Restore(good), EkvSilentAbort);
    }
    EXPECT_EQ(Dump(), before);
    {
        // Cancelled among the rows of a table, while they stream in.
        TBackupRestoreControllerDM restore(DB());
        bool inCustomers = false;
        restore.OnProgress = [&](const QString& aMessage, int, bool&) {
            inCustomers = aMessage.startsWith(QLatin1String("Restoring Customers"));
        };
        int reports = 0;
        restore.OnItemProgress = [&](const QString&, int aPercent, bool& aAbort) {
            aAbort = inCustomers && aPercent > 0 && aPercent < 100;
            reports += aAbort ? 1 : 0;
        };
        EXPECT_THROW(restore.Restore(good), EkvSilentAbort);
        EXPECT_EQ(reports, 1);
    }
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(databaseBytes(), bytes);
    EXPECT_EQ(QDir(Path()).entryList(QDir::Files | QDir::Hidden), files);

    // A cancelled backup leaves the last good archive of that name.
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray archive = f.readAll();
    f.close();
    for (const char* at : {"Backing up Terms", "Zipping"}) {
        TBackupRestoreControllerDM backup(DB());
        const QString where = QString::fromLatin1(at);
        backup.OnProgress = [&](const QString& aMessage, int, bool& aAbort) { aAbort = aMessage.startsWith(where); };
        backup.OnItemProgress = backup.OnProgress;
        EXPECT_THROW(backup.Backup(good), EkvSilentAbort) << at;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), archive) << at;
        f.close();
        EXPECT_EQ(QDir(fFolder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{"good.zip"});
    }
}

// On PostgreSQL every value reaches the archive in its neutral form, the
// long forms too: seconds to the microsecond or without a fraction, an
// amount beyond a double's digits, texts with tabs, line breaks and
// backslashes, empty texts and bytes beside NULL. A backup cancelled among
// the rows of a table leaves the connection serving the next one.
TEST_P(BackupRestoreTest, ServerValuesReachTheArchiveExactly)
{
    if (!IsPostgres())
        GTEST_SKIP() << "the server's reading of its rows";
    TBroker* b = DB()->Broker();
    const struct
    {
        const char* Id;
        QVariant When, Text, Active, Type;
        QStringList Expected; // CreatedDateTime, Description, Active, TermsType
    } terms[] = {
        {"x1", QStringLiteral("2024-02-29 13:45:10"), QStringLiteral("tab\there\nback\\slash \\N"), true, 2147483647,
         {"text:'2024-02-29T13:45:10.000'", "text:'tab\there\nback\\slash \\N'", "integer:1", "integer:2147483647"}},
        {"x2", QStringLiteral("2024-02-29 13:45:10.5"), QStringLiteral(""), false, -1,
         {"text:'2024-02-29T13:45:10.500'", "text:''", "integer:0", "integer:-1"}},
        {"x3", QStringLiteral("2024-02-29 13:45:10.123456"), QVariant(), QVariant(), QVariant(),
         {"text:'2024-02-29T13:45:10.123'", "null:NULL", "null:NULL", "null:NULL"}},
        {"x4", QStringLiteral("0044-03-15 12:00:00.07"), QStringLiteral("Zoë's \U0001F600"), true, 0,
         {"text:'0044-03-15T12:00:00.070'", "text:'Zoë''s \U0001F600'", "integer:1", "integer:0"}},
    };
    for (const auto& t : terms)
        b->Execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, CreatedDateTime, Description, Active, "
                                  "TermsType) VALUES ('TQLboTerms', ?, 1, CAST(? AS TIMESTAMP), ?, ?, ?)"),
                   {QString::fromLatin1(t.Id), t.When, t.Text, t.Active, t.Type});
    b->Execute(QStringLiteral("UPDATE PurchaseOrderLineItems SET Each = CAST(? AS NUMERIC), Total = CAST(? AS NUMERIC)"),
               {QStringLiteral("922337203685477.5807"), QStringLiteral("-0.0001")});
    b->Execute(QStringLiteral("INSERT INTO FileAttachments (Class, Id, UpdateCount, Attachment) VALUES "
                              "('TQLboFileAttachment', 'empty', 1, ?), ('TQLboFileAttachment', 'none', 1, NULL)"),
               {QByteArray("")});
    b->BeginTransaction();
    for (int i = 0; i < 1200; ++i)
        b->Execute(QStringLiteral("INSERT INTO Customers (Class, Id, UpdateCount, UniqueListName, ListID, Active) "
                                  "VALUES ('TQLboCustomer', ?, 1, ?, 'Customers', TRUE)"),
                   {QStringLiteral("C%1").arg(i), QStringLiteral("Customer %1").arg(i)});
    b->CommitTransaction();
    {
        TBackupRestoreControllerDM cancelled(DB());
        bool inCustomers = false;
        cancelled.OnProgress = [&](const QString& aMessage, int, bool&) {
            inCustomers = aMessage.startsWith(QLatin1String("Backing up Customers"));
        };
        cancelled.OnItemProgress = [&](const QString&, int aPercent, bool& aAbort) {
            aAbort = inCustomers && aPercent > 0 && aPercent < 100;
        };
        EXPECT_THROW(cancelled.Backup(Archive(QStringLiteral("cancelled.zip"))), EkvSilentAbort);
    }
    const QString archive = Backup(QStringLiteral("exact.zip"));

    // Values of an entry's rows as SQLite's typeof and quote give them, by
    // the row's Id.
    auto values = [&](const char* aTable, const QStringList& aColumns) {
        const QString file = QDir(fFolder).filePath(QStringLiteral("entry.sqlite"));
        QFile::remove(file);
        {
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(ReadEntry(archive, QStringLiteral("tables/%1.sqlite").arg(QLatin1String(aTable)).toUtf8().constData()));
        }
        QHash<QString, QStringList> rows;
        const QString name = QStringLiteral("entry");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QHash<QString, int> positions;
            QSqlQuery c(QStringLiteral("SELECT position, name FROM columns"), db);
            while (c.next())
                positions.insert(c.value(1).toString(), c.value(0).toInt());
            QStringList select{QStringLiteral("c%1").arg(positions.value(QStringLiteral("Id")))};
            for (const QString& column : aColumns)
                select << QStringLiteral("typeof(c%1) || ':' || quote(c%1)").arg(positions.value(column, -1));
            QSqlQuery q(QStringLiteral("SELECT %1 FROM data").arg(select.join(QLatin1Char(','))), db);
            while (q.next()) {
                QStringList row;
                for (int i = 1; i <= aColumns.size(); ++i)
                    row << q.value(i).toString();
                rows.insert(q.value(0).toString(), row);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    };
    const auto termRows = values("Terms", {"CreatedDateTime", "Description", "Active", "TermsType"});
    for (const auto& t : terms)
        EXPECT_EQ(termRows.value(QString::fromLatin1(t.Id)), t.Expected) << t.Id;
    const auto lines = values("PurchaseOrderLineItems", {"Each", "Total"});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.begin().value(), (QStringList{"integer:9223372036854775807", "integer:-1"}));
    const auto files = values("FileAttachments", {"Attachment"});
    EXPECT_EQ(files.value(QStringLiteral("empty")), QStringList{"blob:X''"});
    EXPECT_EQ(files.value(QStringLiteral("none")), QStringList{"null:NULL"});
    EXPECT_EQ(files.size(), 3);
    EXPECT_EQ(values("Customers", {}).size(), 1201);
}

// On SQLite the restore builds a new file beside the live one and swaps it
// in: its rows are those the restore inside the live file gives, also where
// values take the long way in (a text beyond plain UTF-8 letters, a
// date-time that is no date), and the file keeps its permissions with
// nothing left beside it.
TEST_P(BackupRestoreTest, NewFileGivesTheRowsOfTheRestoreInPlace)
{
    if (IsPostgres())
        GTEST_SKIP() << "an embedded database only";
    TBroker* broker = DB()->Broker();
    broker->Execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, UniqueListName, ListID, Active, "
                                   "CreatedDateTime) VALUES ('TQLboTerms', 'T-odd', 1, ?, 'Terms', 1, 'not a date')"),
                    {QStringLiteral("\uD55C\uAD6D terms")});
    const QString file = Backup(QStringLiteral("odd.zip"));
    const QString live = QDir(Path()).filePath(TDM_DB::DatabaseFileName());
    namespace fs = std::filesystem;
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(QFile::encodeName(live).toStdString(), mode, fs::perm_options::replace);
    const QStringList files = QDir(Path()).entryList(QDir::Files | QDir::Hidden);

    TBackupRestoreControllerDM(DB()).Restore(file);
    EXPECT_EQ(fs::status(QFile::encodeName(live).toStdString()).permissions(), mode);
    EXPECT_EQ(QDir(Path()).entryList(QDir::Files | QDir::Hidden), files);
    const QStringList swapped = Dump(true);
    QSqlQuery odd = DB()->Broker()->Execute(QStringLiteral("SELECT UniqueListName, CreatedDateTime FROM Terms WHERE Id = 'T-odd'"));
    ASSERT_TRUE(odd.next());
    EXPECT_EQ(odd.value(0).toString(), QStringLiteral("\uD55C\uAD6D terms"));
    EXPECT_TRUE(odd.value(1).isNull());
    odd.finish();

    // The same archive restored inside the live file, as through the
    // broker alone.
    TBackupRestoreControllerDM(DB()->Broker()).Restore(file);
    EXPECT_EQ(Dump(true), swapped);

    // Another connection to the live file keeps it from being replaced
    // under it: the restore says so and the database stays as it was.
    DB()->Broker()->Execute(QStringLiteral("DELETE FROM Terms WHERE Id = 'T-odd'"));
    const QStringList before = Dump();
    TSqliteBroker other(live);
    other.Connect();
    other.Execute(QStringLiteral("UPDATE Terms SET UpdateCount = 2 WHERE Id = 'nothing'"));
    try {
        TBackupRestoreControllerDM(DB()).Restore(file);
        ADD_FAILURE() << "restored";
    } catch (const EQLboError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("is open elsewhere"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(QDir(Path()).entryList(QDir::Files | QDir::Hidden), files);
}

// A backup taken before the duplicate-name repair, of cover letters that
// repeat a name, restores as the database opens: the rows come back, the
// unique index they break is left out and the user told, and the repair
// then builds it. (SQLite builds a new file, PostgreSQL replaces the
// tables in place.)
TEST_P(BackupRestoreTest, ABackupWhoseNamesRepeatRestoresAndTheRepairBuildsTheIndex)
{
    RepeatCoverLetterNames(DB()->Broker());
    const QString file = Backup(QStringLiteral("repeated.zip"));
    DB()->Broker()->Execute(QStringLiteral("DELETE FROM CoverLetters"));
    QStringList shown;
    Host()->OnShowError = [&](const QString& aMessage) { shown << aMessage; };

    TBackupRestoreControllerDM(DB()).Restore(file);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM CoverLetters WHERE UniqueListName = 'Thanks'")).toInt(), 2);
    EXPECT_TRUE(ToldOfTheCoverLettersIndexLeftOut(shown));
    EXPECT_TRUE(RepairBuildsTheCoverLettersIndex());
}

// On a single-user file each table's entry is filled by one statement and
// then checked; a table holding a value the statement does not give as the
// row-by-row copy does goes again that way. Either way the archive holds
// what a backup inside a caller's transaction (row by row throughout)
// holds: the same rows with the same checksums.
TEST_P(BackupRestoreTest, OneStatementGivesTheValuesOfTheRowByRowCopy)
{
    if (IsPostgres())
        GTEST_SKIP() << "an embedded database only";
    TBroker* b = DB()->Broker();
    // Values the statement turns itself: whole amounts (kept as whole
    // numbers by the column), amounts of four decimals up to the largest
    // kept, booleans other than 0 and 1.
    b->Execute(QStringLiteral("UPDATE PurchaseOrderLineItems SET Each = 5, Total = -549755813887.9999, Taxable = 2"));
    const char* lines[][3] = {{"12.3456", "-0.0001", "-1"}, {"0", "549755813887", "1"}, {"7.25", "0.5", "0"}};
    int n = 0;
    for (const auto& l : lines)
        b->Execute(QStringLiteral("INSERT INTO PurchaseOrderLineItems (Class, Id, UpdateCount, Each, Total, Taxable, "
                                  "Quantity) VALUES ('TQLboPOLineItem', ?, 1, %1, %2, %3, 3)")
                       .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2])),
                   {QStringLiteral("po-%1").arg(++n)});
    // Values it leaves to the row-by-row copy, each in a table of its own
    // kind: texts that are no UTF-8 and bytes in a text column, texts in
    // boolean, whole-number and float columns, date-times not in the
    // program's form, amounts that are no count of ten-thousandths or
    // beyond the largest kept, texts in a bytes column.
    b->Execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, UniqueListName, ListID, Active, TermsType, "
                              "CreatedDateTime) VALUES "
                              "('TQLboTerms', 't1', 1, CAST(X'C328' AS TEXT), 'Terms', 'true', 'abc', '2024-02-29 13:45:10'), "
                              "('TQLboTerms', 't2', 1, X'00FF', 'Terms', 1.5, 2.5, 'not a date'), "
                              "('TQLboTerms', 't3', 1, 'plain', 'Terms', 1, 7, 20240229)"));
    b->Execute(QStringLiteral("UPDATE SalesTaxes SET Percentage = 'eight'"));
    b->Execute(QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, Total) VALUES ('TQLboJob', 'd1', 1, 0.00005), "
                              "('TQLboJob', 'd2', 1, 1000000000000.25), ('TQLboJob', 'd3', 1, 600000000000), "
                              "('TQLboJob', 'd4', 1, 12.5)"));
    b->Execute(QStringLiteral("INSERT INTO FileAttachments (Class, Id, UpdateCount, FileName, Attachment) VALUES "
                              "('TQLboFileAttachment', 'f1', 1, 'a.txt', 'text'), "
                              "('TQLboFileAttachment', 'f2', 1, 'b.txt', X'')"));

    const TBackupManifest oneStatement = TBackupRestoreControllerDM::ReadManifest(Backup(QStringLiteral("fast.zip")));
    b->BeginTransaction();
    const TBackupManifest rowByRow = TBackupRestoreControllerDM::ReadManifest(Backup(QStringLiteral("rows.zip")));
    b->RollbackTransaction();
    ASSERT_EQ(oneStatement.Tables.size(), rowByRow.Tables.size());
    for (size_t i = 0; i < rowByRow.Tables.size(); ++i) {
        const TBackupTableInfo& fast = oneStatement.Tables[i];
        const TBackupTableInfo& slow = rowByRow.Tables[i];
        EXPECT_EQ(fast.Name.toStdString(), slow.Name.toStdString());
        EXPECT_EQ(fast.Rows, slow.Rows) << slow.Name.toStdString();
        EXPECT_EQ(fast.ContentSha256.toStdString(), slow.ContentSha256.toStdString()) << slow.Name.toStdString();
    }
}

// A long table filled by one statement is checked in parts on several
// workers, by the backup and by the restore into a new file; the parts give
// the rows and checksums of the whole, and a value the statement gives
// wrongly in a later part sends the table row by row.
TEST_P(BackupRestoreTest, ATableCheckedInPartsGivesTheRowsOfTheWholeCheck)
{
    TBroker* b = DB()->Broker();
    b->BeginTransaction();
    for (int i = 0; i < 60; ++i)
        b->Execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, UniqueListName, ListID, TermsType) "
                                  "VALUES ('TQLboTerms', ?, 1, ?, 'Terms', ?)"),
                   {QStringLiteral("part-%1").arg(i), QStringLiteral("Term %1").arg(i), i});
    b->CommitTransaction();
    const auto backup = [&](const QString& aName, qint64 aPartRows) {
        TBackupRestoreControllerDM c(DB());
        c.CheckPartRows = aPartRows;
        c.Backup(Archive(aName));
        return TBackupRestoreControllerDM::ReadManifest(Archive(aName));
    };
    const auto sameRows = [](const TBackupManifest& aOne, const TBackupManifest& aOther) {
        ASSERT_EQ(aOne.Tables.size(), aOther.Tables.size());
        for (size_t i = 0; i < aOne.Tables.size(); ++i) {
            EXPECT_EQ(aOne.Tables[i].Rows, aOther.Tables[i].Rows) << aOne.Tables[i].Name.toStdString();
            EXPECT_EQ(aOne.Tables[i].ContentSha256, aOther.Tables[i].ContentSha256) << aOne.Tables[i].Name.toStdString();
        }
    };
    const TBackupManifest whole = backup(QStringLiteral("whole.zip"), 20000);
    sameRows(backup(QStringLiteral("parts.zip"), 7), whole);
    const QStringList before = Dump();
    const auto restore = [&](const QString& aName, qint64 aPartRows) {
        TBackupRestoreControllerDM c(DB());
        c.CheckPartRows = aPartRows;
        c.Restore(Archive(aName));
    };
    restore(QStringLiteral("parts.zip"), 7);
    EXPECT_EQ(Dump(), before);
    // Rows whose parts do not sum to the manifest's checksum are refused.
    QFile::copy(Archive(QStringLiteral("parts.zip")), Archive(QStringLiteral("tampered.zip")));
    QJsonObject manifest = QJsonDocument::fromJson(ReadEntry(Archive(QStringLiteral("parts.zip")), "manifest.json")).object();
    QJsonArray tables = manifest.value(QStringLiteral("tables")).toArray();
    for (int i = 0; i < tables.size(); ++i)
        if (tables[i].toObject().value(QStringLiteral("name")).toString() == QLatin1String("Terms")) {
            QJsonObject t = tables[i].toObject();
            t[QStringLiteral("content_sha256")] = QString(64, QLatin1Char('0'));
            tables[i] = t;
        }
    manifest[QStringLiteral("tables")] = tables;
    EditArchive(Archive(QStringLiteral("tampered.zip")),
                [&](zip_t* z) { AddBuffer(z, "manifest.json", QJsonDocument(manifest).toJson()); });
    try {
        restore(QStringLiteral("tampered.zip"), 7);
        ADD_FAILURE() << "restored";
    } catch (const EkvBackupArchiveError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("do not match their checksum"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Dump(), before);

    if (IsPostgres())
        return; // the server's tables come out row by row: no parts to check
    // A whole number stored as text in the last part (on the connection the
    // restore opened).
    b = DB()->Broker();
    b->Execute(QStringLiteral("UPDATE Terms SET TermsType = 'x59' WHERE Id = 'part-59'"));
    b->BeginTransaction();
    const TBackupManifest rowByRow = backup(QStringLiteral("rows.zip"), 20000);
    b->RollbackTransaction();
    sameRows(backup(QStringLiteral("late.zip"), 7), rowByRow);
    // Restored in parts, the value in the last part sends the table row by
    // row as the whole check does.
    restore(QStringLiteral("late.zip"), 20000);
    const QStringList checkedWhole = Dump(true);
    restore(QStringLiteral("late.zip"), 7);
    EXPECT_EQ(Dump(true), checkedWhole);
}

// What a backup or restore killed half-way left (its staging folders, the
// new database file beside the live one) goes at the next start, backup or
// restore; only that.
TEST_P(BackupRestoreTest, LeftoversOfADeadBackupOrRestoreGoNextTime)
{
    // A restore stages in a folder private to the user.
    const QString temp = RestoreStagingFolder();
    const QString live = IsPostgres() ? QString() : static_cast<TSqliteBroker*>(DB()->Broker())->FileName();
    const auto plant = [&] {
        QDir(fFolder).mkpath(QStringLiteral(".backup-Ab12Cd/tables"));
        QDir(temp).mkpath(QStringLiteral("quillary-restore-Ef34Gh"));
        if (!live.isEmpty()) {
            QFile(live + QStringLiteral(".restore-Ij56Kl")).open(QIODevice::WriteOnly);
            QFile(live + QStringLiteral(".restore-Ij56Kl-journal")).open(QIODevice::WriteOnly);
        }
    };
    const auto leftovers = [&] {
        QStringList found;
        for (const QString& f : {QDir(fFolder).filePath(QStringLiteral(".backup-Ab12Cd")),
                                 QDir(temp).filePath(QStringLiteral("quillary-restore-Ef34Gh")),
                                 live + QStringLiteral(".restore-Ij56Kl"), live + QStringLiteral(".restore-Ij56Kl-journal")})
            if (QFileInfo::exists(f))
                found << QFileInfo(f).fileName();
        return found;
    };
    QFile keep(QDir(fFolder).filePath(QStringLiteral(".backup-notes")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    plant();
    const QString file = Backup(QStringLiteral("after.zip"));
    EXPECT_FALSE(leftovers().contains(QStringLiteral(".backup-Ab12Cd")));
    TBackupRestoreControllerDM(DB()).Restore(file);
    EXPECT_EQ(leftovers(), QStringList());
    if (!live.isEmpty()) {
        plant();
        DB()->Disconnect(true);
        ASSERT_TRUE(DB()->Connect(Path(), true));
        EXPECT_EQ(leftovers(), QStringList{QStringLiteral(".backup-Ab12Cd")}) << "a start clears a restore's work";
    }
    EXPECT_TRUE(keep.exists());
}

TEST(BackupRestore, ProgressRoundsHalvesToEven)
{
    const struct
    {
        qint64 Part, Whole;
        int Percent;
    } cases[] = {{1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {1, 3, 33}, {2, 3, 67}, {1, 200, 0}, {3, 200, 2}, {0, 0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(kvProgressPercent(c.Part, c.Whole), c.Percent) << c.Part << "/" << c.Whole;
}

INSTANTIATE_BOTH_ENGINES(BackupRestoreTest);
