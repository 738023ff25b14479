#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "EventRecorder.h"
#include "PersistenceError.h"
#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "SqliteBroker.h"
#include "kvboModelVersion.h"
#include "kvHooks.h"
#include "qlboErrors.h"
#include "qlboFileAttachment.h"
#include "qlboTerms.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

TEST(DM_DB, CheckServerExistsAsksTheDiscoveryForTheName)
{
    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    auto* db = static_cast<TDM_DB*>(holder.Get());
    TScriptedDatabaseHost* host = ScriptHost(db);
    EXPECT_FALSE(db->CheckServerExists(QStringLiteral("SHOP"))); // no server answers
    int askedFor = 0;
    host->OnDiscoverServers = [&](int aTimeoutMS) {
        askedFor = aTimeoutMS;
        return QStringList{QStringLiteral("Shop"), QStringLiteral("Backroom")};
    };
    EXPECT_TRUE(db->CheckServerExists(QStringLiteral("SHOP")));
    EXPECT_EQ(askedFor, 120);
    EXPECT_FALSE(db->CheckServerExists(QStringLiteral("Office")));
}

TEST(DM_DB, PathsAndMissingFolder)
{
    QString host;
    int port = 0;
    const struct
    {
        const char* Path;
        const char* Host;
        int Port;
    } cases[] = {{"SHOP@192.168.1.20", "192.168.1.20", 16000},
                 {"shop@127.0.0.1:5433", "127.0.0.1", 5433},
                 {"shop@fe80::1", "fe80::1", 16000},
                 {"127.0.0.1:5433", "127.0.0.1", 5433},
                 {"backroom", "backroom", 16000},
                 {"[::1]:5433", "::1", 5433},
                 {"shop@[fe80::1]", "fe80::1", 16000},
                 {"backroom:port", "backroom:port", 16000},
                 {"[::1]:0", "[::1]:0", 16000}};
    for (const auto& c : cases) {
        TDM_DB::SplitServerPath(QString::fromLatin1(c.Path), host, port);
        EXPECT_EQ(host, QString::fromLatin1(c.Host)) << c.Path;
        EXPECT_EQ(port, c.Port) << c.Path;
    }
    EXPECT_TRUE(TDM_DB::DefaultLocalDBFolder().endsWith(QStringLiteral("/Quillary/Data/3.0")));

    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    auto* db = static_cast<TDM_DB*>(holder.Get());
    const QString missing = QuillaryTest::NewTempFolder() + QStringLiteral("/nope");
    TEventRecorder events;
    try {
        db->Connect(missing, true);
        FAIL();
    } catch (const EQLboError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The folder %1 cannot be found.").arg(missing));
    }
    EXPECT_FALSE(db->IsConnected());
    EXPECT_EQ(events.Count(kvecDatabaseConnected), 0);
    EXPECT_TRUE(QDir(TDM_DB::BackupFolder()).exists());
}

namespace {

void WriteFile(const QString& aFile, const QByteArray& aBytes)
{
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(aBytes), aBytes.size());
}

// What a process killed before its checkpoint may leave as the log.
QByteArray RandomBytes(int aCount)
{
    QRandomGenerator random(81);
    QByteArray bytes(aCount, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// An SQLite file of another program, made by the engine itself.
void WriteForeignDatabase(const QString& aFile, const QStringList& aStatements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(aFile).constData(), &db), SQLITE_OK);
    for (const QString& statement : aStatements)
        EXPECT_EQ(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << statement.toStdString();
    sqlite3_close(db);
}

// An SQLite file of another program that ended before it saved its last
// tables in the file: they are in the write-ahead log beside it, which is
// left without its "-shm" index.
void WriteForeignDatabaseWithLog(const QString& aFile)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(aFile).constData(), &db), SQLITE_OK);
    for (const char* statement : {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                                  "CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Item TEXT)",
                                  "INSERT INTO Orders (Item) VALUES ('sign')",
                                  "CREATE VIEW Signs AS SELECT Item FROM Orders"})
        EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << statement;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(QFile::remove(aFile + QStringLiteral("-shm")));
    ASSERT_GT(QFileInfo(aFile + QStringLiteral("-wal")).size(), 0);
}

} // namespace

// Until the user agrees to build a database in a folder's file that is not
// one, the files are only read: a question or a refusal names the file,
// and a No or any quiet login (a reconnection, which never builds over a
// file) leaves every file byte for byte as it was, with no log or index
// file beside it that was not there. A Yes builds the database in it. An
// empty file beside a log that holds bytes, or a log without its file, is
// refused on every login: opening it would throw the log away.
TEST(DM_DB, AFileThatIsNotADatabaseIsOnlyReadUntilTheUserAgrees)
{
    const QString ask = QStringLiteral("  Click OK to create a new database in it or Cancel if you believe this to "
                                       "be an error.");
    const QString quietly = QStringLiteral("  A new database is created in it only when you agree: connect to the "
                                           "folder with \"Connect To Local Folder\" to be asked.");
    const QString leftAsItIs =
        QStringLiteral("  Quillary leaves it as it is: move it out of the folder, or choose another folder.");
    const QString bothLeft = QStringLiteral("  Quillary leaves both files as they are: restore a backup, or ask for "
                                            "help to recover the data.");
    const QString pointLink = QStringLiteral("  Quillary builds no database through a link: point the link to your "
                                             "database, or remove it to have a new database made in the folder.");
    const QString restoreLink = QStringLiteral("  Quillary builds no database through a link: restore the file it "
                                               "points to, or remove the link to have a new database made in the "
                                               "folder.");
    struct TCase
    {
        const char* Name;
        std::function<void(const QString& aFile)> Make;
        // The file named, %1 its path, {folder} its folder.
        QString Description;
        // Whether a login (not quiet) asks; else every login is refused.
        bool Asks;
        // A refusal's closing words.
        QString Refused;
        // A table of the file that a Yes keeps.
        QString Kept;
    };
    const std::vector<TCase> cases = {
        {"an empty file", [](const QString& aFile) { WriteFile(aFile, {}); },
         QStringLiteral("The database file %1 is empty."), true, quietly, {}},
        {"an empty file beside a log that holds bytes",
         [](const QString& aFile) {
             WriteFile(aFile, {});
             WriteFile(aFile + QStringLiteral("-wal"), RandomBytes(8192));
         },
         QStringLiteral("The database file %1 is empty, but its write-ahead log holds 8192 bytes: the program that "
                        "wrote them ended before it saved them in the database file."),
         false, bothLeft, {}},
        {"a log without its file",
         [](const QString& aFile) { WriteFile(aFile + QStringLiteral("-wal"), RandomBytes(4000)); },
         QStringLiteral("The database file %1 is missing, but its write-ahead log holds 4000 bytes: the program that "
                        "wrote them ended before it saved them in the database file."),
         false, bothLeft, {}},
        {"an SQLite file without tables",
         [](const QString& aFile) { WriteForeignDatabase(aFile, {QStringLiteral("PRAGMA user_version = 7")}); },
         QStringLiteral("The database file %1 holds no tables."), true, quietly, {}},
        {"an SQLite file with other tables (write-ahead logging)",
         [](const QString& aFile) {
             WriteForeignDatabase(aFile, {QStringLiteral("PRAGMA journal_mode = WAL"),
                                          QStringLiteral("CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Item TEXT)"),
                                          QStringLiteral("INSERT INTO Orders (Item) VALUES ('sign')"),
                                          QStringLiteral("CREATE VIEW Signs AS SELECT Item FROM Orders")});
         },
         QStringLiteral("The database file %1 is not a Quillary database: it holds other tables (Orders, Signs)."),
         true, quietly, QStringLiteral("Orders")},
        {"an SQLite file whose tables are in its write-ahead log, without its index", WriteForeignDatabaseWithLog,
         QStringLiteral("The database file %1 is not a Quillary database: it holds other tables (Orders, Signs)."),
         true, quietly, QStringLiteral("Orders")},
        {"a file that is no database",
         [](const QString& aFile) { WriteFile(aFile, QByteArray("Price list, 2026\n").repeated(300)); },
         QStringLiteral("The file %1 is not a database."), false, leftAsItIs, {}},
        // The engine would make a new file where the link leads, or write in
        // another program's file.
        {"a link to a file that is missing",
         [](const QString& aFile) { ASSERT_TRUE(QFile::link(QStringLiteral("Moved.db"), aFile)); },
         QStringLiteral("The database file %1 is a link to {folder}/Moved.db, which cannot be found."), false,
         restoreLink, {}},
        {"a link to an SQLite file of another program",
         [](const QString& aFile) {
             const QString other = QFileInfo(aFile).dir().filePath(QStringLiteral("Orders.sqlite"));
             WriteForeignDatabase(other, {QStringLiteral("CREATE TABLE Orders (Id INTEGER PRIMARY KEY)")});
             ASSERT_TRUE(QFile::link(QStringLiteral("Orders.sqlite"), aFile));
         },
         QStringLiteral("The database file %1 is a link to {folder}/Orders.sqlite, which holds no Quillary database."),
         false, pointLink, {}},
    };
    for (const TCase& c : cases) {
        for (const bool quiet : {true, false}) {
            for (const bool agree : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QString::fromLatin1(c.Name), quiet ? QStringLiteral("quiet login")
                                                                         : QStringLiteral("login"),
                                      agree ? QStringLiteral("Yes") : QStringLiteral("No"))
                                 .toStdString());
                const QString folder = QuillaryTest::NewTempFolder();
                const QString file = QDir(folder).filePath(TDM_DB::DatabaseFileName());
                c.Make(file);
                const std::map<QString, QByteArray> before = FolderBytes(folder);
                TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
                auto* db = static_cast<TDM_DB*>(holder.Get());
                QStringList asked;
                ScriptHost(db)->OnConfirm = [&](const QString& aMessage) {
                    asked << aMessage;
                    return agree;
                };
                const QString described = QString(c.Description)
                                              .replace(QStringLiteral("{folder}"), QDir::toNativeSeparators(folder))
                                              .arg(QDir::toNativeSeparators(file));
                TEventRecorder events;
                if (quiet || !c.Asks) {
                    try {
                        db->Connect(folder, quiet);
                        ADD_FAILURE() << "connected";
                    } catch (const EQLboError& e) {
                        EXPECT_EQ(e.Message(), described + c.Refused);
                    }
                    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
                } else {
                    EXPECT_EQ(db->Connect(folder, quiet), agree);
                    EXPECT_EQ(asked, QStringList{described + ask});
                }
                if (!quiet && c.Asks && agree) {
                    // The database is built in the file, beside what it kept.
                    EXPECT_TRUE(db->FolderContainsQ2DataFiles());
                    if (!c.Kept.isEmpty()) {
                        EXPECT_TRUE(db->Broker()->HasTable(c.Kept));
                    }
                    db->Disconnect(true);
                    continue;
                }
                EXPECT_FALSE(db->IsConnected());
                EXPECT_EQ(events.Count(kvecDatabaseConnected), 0);
                const std::map<QString, QByteArray> after = FolderBytes(folder);
                EXPECT_EQ(after.size(), before.size());
                for (const auto& [name, bytes] : before) {
                    const auto found = after.find(name);
                    EXPECT_TRUE(found != after.end() && found->second == bytes) << name.toStdString();
                }
            }
        }
    }
}

// The tables in a large write-ahead log beside another program's file are
// read where they lie: nothing is copied or made in the temporary folder
// (the system reports every entry made there), and the log stays as it was.
TEST(DM_DB, TheLogOfAForeignFileIsReadWhereItLies)
{
    const QString folder = QuillaryTest::NewTempFolder();
    const QString file = QDir(folder).filePath(TDM_DB::DatabaseFileName());
    const QString log = file + QStringLiteral("-wal");
    WriteForeignDatabaseWithLog(file);
    {
        // A few GB that were never written (a sparse file) after its frames.
        QFile grown(log);
        ASSERT_TRUE(grown.open(QIODevice::ReadWrite));
        ASSERT_TRUE(grown.resize(qint64(3) << 30));
    }
    const QDateTime logWritten = QFileInfo(log).lastModified();
    const QString temporary = QuillaryTest::NewTempFolder();
    const std::optional<QByteArray> tmpdir =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    const auto restore = qScopeGuard([&tmpdir] {
        if (tmpdir)
            qputenv("TMPDIR", *tmpdir);
        else
            qunsetenv("TMPDIR");
    });
    qputenv("TMPDIR", QFile::encodeName(temporary));
    ASSERT_EQ(QDir::cleanPath(QDir::tempPath()), QDir(temporary).canonicalPath());
    const int made = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(made, 0);
    const auto closeMade = qScopeGuard([made] { close(made); });
    ASSERT_GE(inotify_add_watch(made, QFile::encodeName(temporary).constData(), IN_CREATE | IN_MOVED_TO), 0);

    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    QStringList asked;
    ScriptHost(static_cast<TDM_DB*>(holder.Get()))->OnConfirm = [&](const QString& aMessage) {
        asked << aMessage;
        return false;
    };
    EXPECT_FALSE(holder->Connect(folder, false));
    EXPECT_EQ(asked, QStringList{QStringLiteral("The database file %1 is not a Quillary database: it holds other "
                                                "tables (Orders, Signs).  Click OK to create a new database in it or "
                                                "Cancel if you believe this to be an error.")
                                     .arg(QDir::toNativeSeparators(file))});
    QStringList madeThere;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(made, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            madeThere << QString::fromLocal8Bit(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    EXPECT_TRUE(madeThere.isEmpty()) << madeThere.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({TDM_DB::DatabaseFileName(), TDM_DB::DatabaseFileName() + QStringLiteral("-wal")}));
    EXPECT_EQ(QFileInfo(log).size(), qint64(3) << 30);
    EXPECT_EQ(QFileInfo(log).lastModified(), logWritten);
}

// A link to a database of ours is opened where it leads: only building
// goes nowhere through a link.
TEST(DM_DB, ALinkToAQuillaryDatabaseOpensIt)
{
    const QString target = QuillaryTest::NewTempFolder();
    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    ASSERT_TRUE(holder->Connect(target, true));
    holder->Disconnect(true);
    const QString folder = QuillaryTest::NewTempFolder();
    ASSERT_TRUE(QFile::link(QDir(target).filePath(TDM_DB::DatabaseFileName()),
                            QDir(folder).filePath(TDM_DB::DatabaseFileName())));
    EXPECT_TRUE(holder->Connect(folder, false));
    EXPECT_TRUE(static_cast<TDM_DB*>(holder.Get())->FolderContainsQ2DataFiles());
    holder->Disconnect(true);
}

class DM_DBTest : public DatabaseTest
{
};

TEST_P(DM_DBTest, NewDatabaseIsBuiltFromTheModel)
{
    int seeded = 0;
    QStringList progress;
    Host()->OnLoadDefaultData = [&](const TkvProgressCallback&) {
        EXPECT_TRUE(DB()->DBWasJustBuilt());
        ++seeded;
    };
    Host()->OnShowProgress = [&](const QString& aCaption) { progress << aCaption; };
    Host()->OnHideProgress = [&] { progress << QStringLiteral("hidden"); };
    TEventRecorder events;
    ASSERT_TRUE(DB()->Connect(Path(), true));

    // 4006, 4012 with the count, one 4014 per command, 4013; nothing failed.
    const auto codes = events.Codes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.front(), kvecDatabaseConnected);
    EXPECT_EQ(codes[1], kvecSchemaBuildStart);
    const int commands = events.Events[1].IntegerData;
    EXPECT_GT(commands, 10);
    EXPECT_EQ(events.Count(kvecSchemaBuildCommandDone), commands);
    EXPECT_EQ(events.Count(kvecSchemaBuildCommandFailed), 0);
    const auto done = std::find(codes.begin(), codes.end(), kvecSchemaBuildDone);
    ASSERT_NE(done, codes.end());
    EXPECT_EQ(std::count(codes.begin(), done, kvecSchemaBuildCommandDone), commands);
    EXPECT_EQ(seeded, 1);
    EXPECT_EQ(progress, QStringList({"Ready", "hidden"}));
    EXPECT_FALSE(DB()->DBWasJustBuilt());

    QStringList tables;
    DB()->GetTableNames(tables);
    for (const char* t : {"ModelVersion", "Settings", "SalesTaxes", "Terms", "Boilerplate", "JobStatusFlags"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(t), Qt::CaseInsensitive)) << t;
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT ModelVersionNumber FROM ModelVersion WHERE Id=?"),
                            {QStringLiteral("qSystem - Model Version Object")}).toDouble(), kvCurrentModelVersion);
    EXPECT_EQ(DB()->DatabaseLocation(), IsPostgres() ? Path() : QDir(Path()).absolutePath());
    EXPECT_EQ(DB()->IsLocalDatabaseSession(), !IsPostgres());

    // The unique index refuses a second member of a list with the same name.
    auto store = [](const QString& aName, const QString& aList) {
        auto o = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
        auto* t = dynamic_cast<TQLboTerms*>(o.Get());
        t->SetUniqueListName(aName);
        t->SetListID(aList);
        t->StoreMe();
    };
    store(QStringLiteral("Net 30"), QStringLiteral("Terms"));
    EXPECT_THROW(store(QStringLiteral("Net 30"), QStringLiteral("Terms")), EPersistenceError);
    store(QStringLiteral("Net 30"), QStringLiteral("OtherTerms"));
    store(QStringLiteral("net 30"), QStringLiteral("Terms"));

    // Connecting again builds and seeds nothing.
    TEventRecorder again;
    ASSERT_TRUE(DB()->Connect(Path(), false));
    EXPECT_EQ(again.Count(kvecSchemaBuildStart), 0);
    EXPECT_EQ(again.Count(kvecDatabaseDisconnected), 1); // the first connection closed
    EXPECT_EQ(seeded, 1);
}

// A database that lost a table and a column (or was made by an older
// program) gets them back at the next connect, so that stores work again;
// the rows it holds stay.
TEST_P(DM_DBTest, ConnectAddsTheTablesAndColumnsTheDatabaseLacks)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    auto terms = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
    terms->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Net 30"));
    terms->Store();
    DB()->Broker()->Execute(QStringLiteral("DROP TABLE Boilerplate"));
    DB()->Broker()->Execute(QStringLiteral("ALTER TABLE Terms DROP COLUMN TermsType"));
    DB()->Broker()->Execute(QStringLiteral("DROP INDEX IX_Terms_ListModified"));

    TEventRecorder events;
    ASSERT_TRUE(DB()->Connect(Path(), true));
    EXPECT_EQ(events.Count(kvecSchemaBuildStart), 1);
    EXPECT_EQ(events.Count(kvecSchemaBuildCommandFailed), 0);
    EXPECT_FALSE(DB()->DBWasJustBuilt());
    QStringList steps;
    for (const auto& e : events.Events)
        if (e.Code == kvecSchemaBuildCommandDone)
            steps << e.Text;
    EXPECT_TRUE(steps.contains(QStringLiteral("Create table Boilerplate"))) << steps.join(", ").toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("Add column Terms.TermsType"))) << steps.join(", ").toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("Create index IX_Terms_ListModified on Terms")))
        << steps.join(", ").toStdString();

    auto message = TPersistentObject::Create(QStringLiteral("TQLboCustomMessage"));
    message->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Thanks"));
    EXPECT_NO_THROW(message->Store());
    auto more = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
    more->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Net 60"));
    more->SetValue(QStringLiteral("TermsType"), 2);
    EXPECT_NO_THROW(more->Store());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT TermsType FROM Terms WHERE Id = ?"), {more->Id()}).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Terms WHERE Id = ?"), {terms->Id()}).toInt(), 1);

    // Nothing lacking: nothing is built or said.
    TEventRecorder again;
    ASSERT_TRUE(DB()->Connect(Path(), true));
    EXPECT_EQ(again.Count(kvecSchemaBuildStart), 0);
    EXPECT_EQ(again.Count(kvecSchemaBuildDone), 0);
}

TEST_P(DM_DBTest, DecliningTheNewDatabaseMakesNothing)
{
    QString asked;
    Host()->OnConfirm = [&](const QString& aMessage) {
        asked = aMessage;
        return false;
    };
    TEventRecorder events;
    EXPECT_FALSE(DB()->Connect(Path(), false));
    EXPECT_TRUE(asked.startsWith(IsPostgres() ? QStringLiteral("It appears this is the first time")
                                              : QStringLiteral("The folder you selected does not appear")));
    if (IsPostgres()) {
        // The server's database was there before: it stays open, without tables.
        EXPECT_TRUE(DB()->IsConnected());
        QStringList tables;
        DB()->GetTableNames(tables);
        EXPECT_TRUE(tables.isEmpty());
    } else {
        // Asked before the folder was opened: nothing was made there.
        EXPECT_FALSE(DB()->IsConnected());
        EXPECT_TRUE(QDir(Path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        EXPECT_TRUE(events.Codes().empty());
    }
    // No answer is Cancel too.
    Host()->OnConfirm = nullptr;
    EXPECT_FALSE(DB()->Connect(Path(), false));

    // A database with tables that the program did not make: declining keeps
    // it; a build that cannot finish fails the connect and closes everything:
    // a view in the place of a list table cannot be indexed. (Two terms of
    // one name only leave the unique index of their list out.)
    const auto execute = [&](const QString& aSql) {
        if (IsPostgres()) {
            DB()->Broker()->Execute(aSql);
        } else {
            TSqliteBroker other(QDir(Path()).filePath(TDM_DB::DatabaseFileName()));
            other.Connect();
            other.Execute(aSql);
        }
    };
    execute(QStringLiteral("CREATE TABLE Terms (Class VARCHAR(100), Id VARCHAR(10), UpdateCount INTEGER, "
                           "ListID VARCHAR(32), UniqueListName VARCHAR(200))"));
    execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, ListID, UniqueListName) VALUES "
                           "('TQLboTerms', '1', 1, 'Terms', 'Net 30'), "
                           "('TQLboTerms', '2', 1, 'Terms', 'Net 30')"));
    execute(QStringLiteral("CREATE VIEW CoverLetters AS SELECT 1 AS x"));
    EXPECT_FALSE(DB()->Connect(Path(), false));
    EXPECT_TRUE(IsPostgres() || TDM_DB::FolderContainsQ2DataFiles(Path()));
    Host()->OnConfirm = [](const QString&) { return true; };
    TEventRecorder failing;
    EXPECT_THROW(DB()->Connect(Path(), false), EQLboError);
    EXPECT_GE(failing.Count(kvecSchemaBuildCommandFailed), 1);
    EXPECT_EQ(failing.Codes().back(), kvecDatabaseDisconnected);
    EXPECT_FALSE(DB()->IsConnected());
}

TEST_P(DM_DBTest, ModelVersionDecidesWhetherTheDataIsUsable)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    auto setVersion = [this](double aVersion) {
        DB()->Broker()->Execute(QStringLiteral("UPDATE ModelVersion SET ModelVersionNumber=?"), {aVersion});
    };

    // Older data: the upgrade wizard runs; closing it without OK fails the
    // connect with the upgrade message and closes everything.
    setVersion(3.02);
    QString wizardGot;
    QStringList errors;
    Host()->OnRunUpgradeWizard = [&](const QString& aVersion) {
        wizardGot = aVersion;
        return false;
    };
    Host()->OnShowError = [&](const QString& aMessage) { errors << aMessage; };
    TEventRecorder events;
    EXPECT_THROW(DB()->Connect(Path(), true), EkvSilentAbort);
    EXPECT_EQ(wizardGot, QStringLiteral("3.02"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Quillary failed to upgrade your database.")));
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("\r\nError: Operation aborted")));
    EXPECT_FALSE(DB()->IsConnected());
    EXPECT_EQ(events.Codes().back(), kvecDatabaseDisconnected);

    // A wizard that ends with OK lets the connect go on.
    Host()->OnRunUpgradeWizard = [](const QString&) { return true; };
    EXPECT_TRUE(DB()->Connect(Path(), true));

    // Newer data: the user is offered the update and the program ends.
    setVersion(kvCurrentModelVersion + 0.01);
    bool surfed = false, terminated = false;
    Host()->OnAskYesNo = [](const QString& aMessage) {
        EXPECT_TRUE(aMessage.startsWith(QStringLiteral("You are using an earlier version of Quillary")));
        return true;
    };
    Host()->OnSurfToUpdatePage = [&] { surfed = true; };
    Host()->OnTerminateApplication = [&] { terminated = true; };
    EXPECT_THROW(DB()->Connect(Path(), true), EkvSilentAbort);
    EXPECT_TRUE(surfed);
    EXPECT_TRUE(terminated);
    EXPECT_FALSE(DB()->IsConnected());
}

TEST_P(DM_DBTest, StaleSessionsArePurged)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    const QString insert = QStringLiteral("INSERT INTO Sessions (Class, Id, UpdateCount, KeepAliveDateTime) "
                                          "VALUES ('TQLboUserSession', ?, 1, ?)");
    b->Execute(insert, {QStringLiteral("old"), b->BindDateTime(QDateTime::currentDateTime().addSecs(-600))});
    b->Execute(insert, {QStringLiteral("fresh"), b->BindDateTime(QDateTime::currentDateTime())});
    ASSERT_TRUE(DB()->Connect(Path(), true));
    // Embedded: every row; server: only those three minutes behind.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Sessions")).toInt(), IsPostgres() ? 1 : 0);
}

TEST_P(DM_DBTest, ClockAndTransactions)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(ServerNow(), before);
    kvgIsLoggedIn = true;
    const QDateTime server = ServerNow();
    kvgIsLoggedIn = false;
    EXPECT_LT(qAbs(server.secsTo(QDateTime::currentDateTime())), 120);

    // The clock goes on inside a transaction: stamps written late in a long
    // transaction are late.
    kvgIsLoggedIn = true;
    const auto loggedOut = qScopeGuard([] { kvgIsLoggedIn = false; });
    DB()->StartTransaction();
    const QDateTime first = ServerNow();
    QDateTime second;
    EXPECT_TRUE(QuillaryTest::WaitUntil([&] {
        second = ServerNow();
        return second > first;
    })) << first.toString(Qt::ISODateWithMs).toStdString() << " " << second.toString(Qt::ISODateWithMs).toStdString();
    DB()->CommitTransaction();
}

TEST(DM_DB, CreateDatabaseInFolder)
{
    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    auto* db = static_cast<TDM_DB*>(holder.Get());
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("create"));
    const QString file = folder + QStringLiteral("/") + TDM_DB::DatabaseFileName();
    QFile notes(file + QStringLiteral(".notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    TEventRecorder first;
    EXPECT_TRUE(db->CreateDatabaseInFolder(folder));
    EXPECT_FALSE(db->IsConnected());
    EXPECT_EQ(first.Count(kvecDatabaseDisconnected), 1);
    EXPECT_TRUE(QFile::exists(file));
    const auto stamp = [&] {
        TSqliteBroker b(file);
        b.Connect();
        QSqlQuery q = b.Execute(QStringLiteral("SELECT COUNT(*) FROM ModelVersion"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    ASSERT_EQ(stamp(), 1);

    // Without an answer nothing is deleted; Cancel neither.
    EXPECT_FALSE(db->CreateDatabaseInFolder(folder));
    auto* host = ScriptHost(db);
    QStringList asked;
    host->OnConfirm = [&](const QString& aMessage) {
        asked << aMessage;
        return false;
    };
    EXPECT_FALSE(db->CreateDatabaseInFolder(folder));
    EXPECT_EQ(asked, QStringList{QStringLiteral("The folder you have selected is not empty.  Create database anyway?")});
    EXPECT_EQ(stamp(), 1);

    // OK: the database files go and a new one is built; other files stay.
    host->OnConfirm = [](const QString&) { return true; };
    TEventRecorder events;
    EXPECT_TRUE(db->CreateDatabaseInFolder(folder));
    EXPECT_EQ(events.Count(kvecSchemaBuildStart), 1);
    EXPECT_TRUE(notes.exists());

    // A creation that fails closes once.
    const QString other = QuillaryTest::NewTempFolder(QStringLiteral("create-fails"));
    host->OnLoadDefaultData = [](const TkvProgressCallback&) { throw EQLboError(QStringLiteral("seeding failed")); };
    TEventRecorder failing;
    EXPECT_THROW(db->CreateDatabaseInFolder(other), EQLboError);
    EXPECT_EQ(failing.Count(kvecDatabaseDisconnected), 1);
    EXPECT_FALSE(db->IsConnected());
}

namespace {

const int kWriterStores = 150;

// One station writing: in each of its transactions it reads, then stores a
// list member of its own.
void RunWriter(const QString& aFolder, const QString& aTag)
{
    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    auto* db = static_cast<TDM_DB*>(holder.Get());
    ASSERT_TRUE(db->Connect(aFolder, true));
    for (int i = 0; i < kWriterStores; ++i) {
        db->StartTransaction();
        db->Broker()->Execute(QStringLiteral("SELECT COUNT(*) FROM Terms"));
        auto o = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
        dynamic_cast<TQLboTerms*>(o.Get())->SetUniqueListName(QStringLiteral("%1 %2").arg(aTag).arg(i));
        dynamic_cast<TQLboTerms*>(o.Get())->StoreMe();
        db->CommitTransaction();
    }
    db->Disconnect(false);
}

} // namespace

// The second station of TwoWriterProcessesOnOneFileBothSucceed: this test
// program run again, told the folder and its tag through the environment.
TEST(DM_DBWriter, DISABLED_StoresInTheFolderItIsGiven)
{
    const QString folder = qEnvironmentVariable("QUILLARY_WRITER_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by TwoWriterProcessesOnOneFileBothSucceed";
    RunWriter(folder, qEnvironmentVariable("QUILLARY_WRITER_TAG"));
}

TEST(DM_DB, TwoWriterProcessesOnOneFileBothSucceed)
{
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("two-writers"));
    {
        TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
        ASSERT_TRUE(holder->CreateDatabaseInFolder(folder));
    }
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* tag : {"A", "B"}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLARY_WRITER_FOLDER"), folder);
        env.insert(QStringLiteral("QUILLARY_WRITER_TAG"), QString::fromLatin1(tag));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=DM_DBWriter.DISABLED_StoresInTheFolderItIsGiven")});
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(180000));
        const QByteArray output = p->readAll();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << output.toStdString();
    }
    TSqliteBroker check(QDir(folder).filePath(TDM_DB::DatabaseFileName()));
    check.Connect();
    QSqlQuery q = check.Execute(QStringLiteral("SELECT COUNT(*) FROM Terms"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2 * kWriterStores);
}

TEST_P(DM_DBTest, CompleteListAndTables)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    for (const char* name : {"Net 30", "COD"}) {
        auto o = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
        auto* t = dynamic_cast<TQLboTerms*>(o.Get());
        t->SetUniqueListName(QString::fromLatin1(name));
        t->SetActive(QString::fromLatin1(name) != QLatin1String("COD"));
        t->StoreMe();
    }
    MemTable table;
    DB()->GetCompleteList(QStringLiteral("Terms"), table, true);
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.TotalRowCount(), 2);
    EXPECT_EQ(table.ActiveIndex(), QStringLiteral("ID"));
    for (const char* index : {"ListID_ID", "UniqueListName", "Class_ID", "Class_UniqueListName"})
        EXPECT_TRUE(table.HasIndex(QString::fromLatin1(index))) << index;
    DB()->GetCompleteList(QStringLiteral("Terms"), table, false);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_THROW(DB()->GetCompleteList(QStringLiteral("Terms; DROP TABLE Terms"), table, false), EQLboError);
    EXPECT_FALSE(DB()->CreateMemTable(QStringLiteral("SELECT * FROM NoSuchTable")));
    EXPECT_TRUE(DB()->FolderContainsQ2DataFiles());
    if (!IsPostgres()) {
        QStringList tables;
        TDM_DB::GetTablesInFolder(Path(), tables);
        EXPECT_TRUE(tables.contains(QStringLiteral("Terms"), Qt::CaseInsensitive));
        DB()->Disconnect(true);
        EXPECT_TRUE(TDM_DB::FolderContainsQ2DataFiles(Path()));
        TDM_DB::DeleteDataFilesFromFolder(Path());
        EXPECT_FALSE(TDM_DB::FolderContainsQ2DataFiles(Path()));
    }
}

TEST_P(DM_DBTest, BackupAndPreservedCopy)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    if (IsPostgres()) {
        // The multi-user service makes the copy; it is connected for the call
        // (to at most 15 characters of the address) when it was not.
        bool connected = false, refuse = false;
        QStringList calls;
        Host()->OnIsMultiUserServiceConnected = [&] { return connected; };
        Host()->OnConnectMultiUserService = [&](const QString& aAddress) {
            calls << QStringLiteral("connect ") + aAddress;
            connected = !refuse;
        };
        Host()->OnDisconnectMultiUserService = [&] {
            calls << QStringLiteral("disconnect");
            connected = false;
        };
        bool answer = false;
        Host()->OnCopyTablesToChildFolder = [&](const QString& aFolder) {
            calls << QStringLiteral("copy ") + aFolder;
            return answer;
        };
        const QString address = Path().mid(Path().indexOf(QLatin1Char('@')) + 1).left(15);
        const struct
        {
            bool Refuse;
            bool Answer;
            const char* Error;
        } cases[] = {{true, false, "Could not connect to remote service."},
                     {false, false, "Multi-User Server Failed To Copy New Tables."},
                     {false, true, nullptr}};
        for (const auto& c : cases) {
            refuse = c.Refuse;
            answer = c.Answer;
            calls.clear();
            try {
                DB()->CopyDataFilesToChildFolder(QStringLiteral("Before"));
                EXPECT_EQ(c.Error, nullptr);
            } catch (const EQLboError& e) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(c.Error));
            }
            QStringList expected{QStringLiteral("connect ") + address};
            if (!c.Refuse)
                expected << QStringLiteral("copy Before") << QStringLiteral("disconnect");
            EXPECT_EQ(calls, expected) << c.Answer;
        }
        EXPECT_THROW(DB()->BackupDatabase(false), EQLboError);
        // The seams hold this test's locals: gone before the module closes.
        Host()->OnIsMultiUserServiceConnected = nullptr;
        Host()->OnConnectMultiUserService = nullptr;
        Host()->OnDisconnectMultiUserService = nullptr;
        Host()->OnCopyTablesToChildFolder = nullptr;
        return;
    }

    auto o = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
    dynamic_cast<TQLboTerms*>(o.Get())->SetUniqueListName(QStringLiteral("Net 30"));
    dynamic_cast<TQLboTerms*>(o.Get())->StoreMe();
    TBroker* b = DB()->Broker();
    auto file = TPersistentObject::Create(QStringLiteral("TQLboFileAttachment"));
    dynamic_cast<TQLboFileAttachment*>(file.Get())->SetAttachment("a");
    dynamic_cast<TQLboFileAttachment*>(file.Get())->StoreMe();
    const auto count = [](const QString& aFile, const char* aTable) {
        TSqliteBroker copy(aFile);
        copy.Connect();
        QSqlQuery q = copy.Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(aTable)));
        const int n = q.next() ? q.value(0).toInt() : -1;
        q = QSqlQuery();
        copy.Disconnect();
        return n;
    };
    const QString backup = QDir(TDM_DB::BackupFolder()).filePath(TDM_DB::DatabaseFileName());
    for (bool exclude : {false, true}) {
        DB()->BackupDatabase(exclude);
        EXPECT_EQ(count(backup, "Terms"), 1);
        EXPECT_EQ(count(backup, "FileAttachments"), exclude ? 0 : 1);
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM FileAttachments")).toInt(), 1);

    // A file of the user's beside the backup stays; a backup that fails
    // (no copy can be taken inside a transaction) leaves the last one.
    QFile notes(backup + QStringLiteral(".notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    DB()->BackupDatabase(false);
    EXPECT_TRUE(notes.exists());
    DB()->StartTransaction();
    b->Execute(QStringLiteral("DELETE FROM Terms"));
    EXPECT_THROW(DB()->BackupDatabase(false), EkvError);
    b->RollbackTransaction();
    EXPECT_EQ(count(backup, "Terms"), 1);
    EXPECT_EQ(QDir(TDM_DB::BackupFolder()).entryList(QDir::Files),
              QStringList({TDM_DB::DatabaseFileName(), TDM_DB::DatabaseFileName() + QStringLiteral(".notes.txt")}));

    // The preserved copy; an existing one is replaced only with consent.
    const QString copy = QDir(Path()).filePath(QStringLiteral("Before upgrade/") + TDM_DB::DatabaseFileName());
    DB()->CopyDataFilesToChildFolder(QStringLiteral("Before upgrade"));
    EXPECT_EQ(count(copy, "Terms"), 1);
    b->Execute(QStringLiteral("DELETE FROM Terms"));
    QString asked;
    Host()->OnConfirm = [&](const QString& aMessage) {
        asked = aMessage;
        return false;
    };
    EXPECT_THROW(DB()->CopyDataFilesToChildFolder(QStringLiteral("Before upgrade")), EkvSilentAbort);
    EXPECT_EQ(asked, QStringLiteral("The destination folder for the preserved copy of your database already exists.  "
                                    "Do you want to overwrite it?"));
    EXPECT_EQ(count(copy, "Terms"), 1);
    Host()->OnConfirm = [](const QString&) { return true; };
    DB()->CopyDataFilesToChildFolder(QStringLiteral("Before upgrade"));
    EXPECT_EQ(count(copy, "Terms"), 0);

    // Links lead nowhere outside the data folder: a child that is a link is
    // refused, and a link inside an old copy goes as a link.
    const QString outside = QuillaryTest::NewTempFolder(QStringLiteral("outside"));
    QFile keep(outside + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QFile::link(outside, QDir(Path()).filePath(QStringLiteral("Linked"))));
    EXPECT_THROW(DB()->CopyDataFilesToChildFolder(QStringLiteral("Linked")), EQLboError);
    const QString escape = QDir(Path()).filePath(QStringLiteral("Before upgrade/escape"));
    ASSERT_TRUE(QFile::link(outside, escape));
    DB()->CopyDataFilesToChildFolder(QStringLiteral("Before upgrade"));
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep.txt"});
    EXPECT_FALSE(QFileInfo(escape).isSymLink());
    EXPECT_EQ(count(copy, "Terms"), 0);
    for (const char* bad : {"../outside", "a/b", "..", ""})
        EXPECT_THROW(DB()->CopyDataFilesToChildFolder(QString::fromLatin1(bad)), EQLboError) << bad;
}

INSTANTIATE_BOTH_ENGINES(DM_DBTest);
