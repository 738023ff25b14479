/*
 * Tests how a start chooses its database: the remembered session, the connection kept by version
 * 2, a server found on the network, or a new default database. The fixture wipes the remembered
 * connections and the default folder, then scripts the database host so that questions and network
 * scans are served from member variables. A test fills Network, Answers and the registry, runs the
 * controller, then compares the recorded Questions, Scans and Logins. The earlier tests replace
 * the login with a callback, while the later ones go through the session manager and touch real
 * files.
 */
#include "DatabaseTestSupport.h"
#include "QuillaryTest.h"
#include "kvError.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "loReconnectionController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The lower case and the "-shop" ending are deliberate: the name is matched by prefix and without
// regard to case. The address after the @ is repeated in the two server questions below, so the
// three must change together.
const QString kServer = QStringLiteral("quillaryserver2011-shop@10.0.0.7");

// Asked when version 2 left a connection behind. A No here ends the start without a login and
// without offering the default database.
const QString kOfferServerQuestion = QStringLiteral(
    "An Quillary 2011 Multi-User Server was found running on your network at IP address 10.0.0.7.\r\n\r\nWould you "
    "like to connect to it now?");
// Asked when no earlier connection is known. Unlike the question above, a Cancel goes on to the
// default database if its folder does not exist yet.
const QString kFirstStartQuestion = QStringLiteral(
    "An Quillary 2011 Multi-User Server was found at the machine with the IP address 10.0.0.7.\r\n\r\nPress OK to "
    "connect to this Multi-User Server,\r\nor press CANCEL to create a new database on this computer.");
const QString kCreateDefaultQuestion = QStringLiteral("Quillary will now create your default database on this computer.");

QString Version2Question(const QString& aPath)
{
    return QStringLiteral("Your local version 2 database is located at: \r\n\r\n%1.\r\n\r\nPlease click OK to connect "
                          "to that database and upgrade it,\r\nor click CANCEL to start fresh with an empty Quillary "
                          "2011 database in a different location.")
        .arg(aPath);
}

// One call of the login callback, held by value so that it can be checked after the controller is
// gone.
struct TLogin
{
    QString Path;
    TConnectionMode Mode;
    bool Quiet;
    bool WelcomeWizard;
    QString User;
};

class ReconnectionTest : public ::testing::Test
{
protected:
    // Runs before each test and is also called by hand for each row of DecisionTree, so it must
    // reset all state that a run can leave behind, including the queues and records.
    void SetUp() override
    {
        RegGate->RegCU()->EraseSection(QStringLiteral("ConnectionInfo"));
        RegGate->RegCU_V2()->EraseSection(QStringLiteral("ConnectionInfo"));
        QDir(TDM_DB::DefaultLocalDBFolder()).removeRecursively();
        Network.clear();
        Scans.clear();
        Answers.clear();
        Questions.clear();
        Logins.clear();
        fDB = new TDM_DB;
        // The global interface pointer holds the database, while fDB and DM_DB are plain pointers
        // to the same object for direct access.
        kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
        DM_DB = fDB;
        TScriptedDatabaseHost* host = ScriptHost(fDB);
        // OK/Cancel and Yes/No questions share one queue and one record, so a test checks their
        // text and order but not which kind of box was used.
        host->OnConfirm = [this](const QString& aMessage) { return Answer(aMessage); };
        host->OnAskYesNo = [this](const QString& aMessage) { return Answer(aMessage); };
        // Network is read when the scan happens, so a test may change it between two calls on the
        // same controller.
        host->OnDiscoverServers = [this](int aTimeoutMS) {
            Scans.push_back(aTimeoutMS);
            return Network;
        };
    }
    void TearDown() override
    {
        // The reference is dropped before the folder is removed, because some platforms refuse to
        // delete a file that is still open.
        kvgDatabase = nullptr;
        RegGate->RegCU()->EraseSection(QStringLiteral("ConnectionInfo"));
        RegGate->RegCU_V2()->EraseSection(QStringLiteral("ConnectionInfo"));
        QDir(TDM_DB::DefaultLocalDBFolder()).removeRecursively();
    }

    // Writes the section that SetUp erases. The registry passed in decides whether the connection
    // counts as the last session or as one from version 2.
    static void Remember(TkvRegIniFile* aReg, const QString& aPath, TConnectionMode aMode)
    {
        aReg->WriteString(QStringLiteral("ConnectionInfo"), QStringLiteral("PathToDatabase"), aPath);
        aReg->WriteInteger(QStringLiteral("ConnectionInfo"), QStringLiteral("ConnectionMode"), aMode);
    }

    // Stands in for the real login: it only notes the arguments, so no database is opened or
    // built. The callback captures the fixture and must not outlive it.
    TkvLoginProc Recorder()
    {
        return [this](const TConnectionInfo* aInfo, bool aQuiet, bool aWelcomeWizard, const QString& aUser) {
            Logins.push_back({aInfo->PathToDatabase(), aInfo->ConnectionMode(), aQuiet, aWelcomeWizard, aUser});
        };
    }

    void Run()
    {
        TReconnectionController controller(Recorder());
        controller.Execute();
        // Answers are taken from the queue as questions come, so anything left over means that the
        // controller skipped a question.
        EXPECT_TRUE(Answers.empty()) << "questions expected but not asked";
    }

    bool Answer(const QString& aMessage)
    {
        // Recorded before the queue is checked, so an unexpected question also shows up in
        // Questions. It is then declined, which lets the run finish and report its other failures.
        Questions << aMessage;
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << aMessage.toStdString();
            return false;
        }
        const bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    void ExpectOneQuietLogin(const QString& aPath, TConnectionMode aMode)
    {
        // Stops this helper before Logins[0] is read from an empty list. It returns only from the
        // helper, and the calling test goes on.
        ASSERT_EQ(Logins.size(), 1u);
        EXPECT_EQ(Logins[0].Path, aPath);
        EXPECT_EQ(Logins[0].Mode, aMode);
        EXPECT_TRUE(Logins[0].Quiet);
        EXPECT_FALSE(Logins[0].WelcomeWizard);
        EXPECT_TRUE(Logins[0].User.isEmpty());
    }

    // Not an owner: kvgDatabase holds the object, so this pointer is for use between SetUp and
    // TearDown.
    TDM_DB* fDB = nullptr;
    QStringList Network;
    std::vector<int> Scans;
    std::deque<bool> Answers;
    QStringList Questions;
    std::vector<TLogin> Logins;
};

} // namespace

// The first answering server whose name begins with the prefix, in any case,
// becomes a multi-user connection; other years and other names do not.
TEST_F(ReconnectionTest, ServerScanTakesTheFirstNameWithThePrefix)
{
    TReconnectionController controller(Recorder());
    Network = {QStringLiteral("QuillaryServer2012@10.0.0.2"), QStringLiteral("QuillaryServer201@10.0.0.3"),
               QStringLiteral("Shop@10.0.0.4"), kServer, QStringLiteral("QuillaryServer2011@10.0.0.8")};
    ASSERT_TRUE(controller.Quillary2011ServerExistsOnNetwork());
    EXPECT_EQ(controller.ConnectionInfo().PathToDatabase(), kServer);
    EXPECT_EQ(controller.ConnectionInfo().ConnectionMode(), cmMultiUser);
    EXPECT_EQ(Scans, std::vector<int>{120});

    // An empty network and one with only a 2010 server both count as not found, and neither may
    // overwrite the connection found above.
    for (const QStringList& network : {QStringList(), QStringList{QStringLiteral("QuillaryServer2010@10.0.0.9")}}) {
        Network = network;
        EXPECT_FALSE(controller.Quillary2011ServerExistsOnNetwork());
        EXPECT_EQ(controller.ConnectionInfo().PathToDatabase(), kServer) << "left as it was";
    }
}

TEST_F(ReconnectionTest, TheLastSessionLogsInQuietlyWithoutAskingOrScanning)
{
    // All three sources are present at once, so the result shows that the last session wins over
    // version 2 and over a server, and that no scan is spent on it.
    Remember(RegGate->RegCU(), QStringLiteral("/srv/shop/data"), cmSingleUser);
    Remember(RegGate->RegCU_V2(), QStringLiteral("/old/data"), cmSingleUser);
    Network = {kServer};
    Run();
    ExpectOneQuietLogin(QStringLiteral("/srv/shop/data"), cmSingleUser);
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(Scans.empty());
}

// Every branch after the last session: the previous generation's connection,
// the first start with and without a server, and the default database.
TEST_F(ReconnectionTest, DecisionTree)
{
    const QString oldLocal = QStringLiteral("/old/quillary/data");
    const QString oldServer = QStringLiteral("OldServer@10.0.0.1");
    const QString defaultFolder = TDM_DB::DefaultLocalDBFolder();
    // One start: what is found, the answers in the order they are used, and the expected
    // questions. An empty LoginPath means that no login may happen, and Mode is then not looked
    // at.
    struct TCase
    {
        const char* Name;
        QString Version2Path;
        bool ServerOnNetwork;
        bool DefaultFolderExists;
        std::deque<bool> Answers;
        QStringList Questions;
        std::optional<QString> LoginPath;
        TConnectionMode Mode;
    };
    // For example, "version 2 local, Cancel, server: Yes" answers false to the upgrade question,
    // then true to the server offer, and must log in to kServer as cmMultiUser. With {false,
    // false} both are declined and the start ends with no login.
    const TCase cases[] = {
        {"version 2 local, OK upgrades it", oldLocal, true, false, {true}, {Version2Question(oldLocal)}, oldLocal,
         cmSingleUser},
        {"version 2 local, Cancel, server: Yes", oldLocal, true, false, {false, true},
         {Version2Question(oldLocal), kOfferServerQuestion}, kServer, cmMultiUser},
        {"version 2 local, Cancel, server: No", oldLocal, true, false, {false, false},
         {Version2Question(oldLocal), kOfferServerQuestion}, std::nullopt, cmAuto},
        // Without a server the default database is offered even when its folder exists.
        {"version 2 local, Cancel, no server", oldLocal, false, true, {false, true},
         {Version2Question(oldLocal), kCreateDefaultQuestion}, defaultFolder, cmSingleUser},
        {"version 2 remote, server: Yes", oldServer, true, false, {true}, {kOfferServerQuestion}, kServer,
         cmMultiUser},
        {"version 2 remote, no server, no default folder", oldServer, false, false, {true}, {kCreateDefaultQuestion},
         defaultFolder, cmSingleUser},
        {"version 2 remote, no server, default folder", oldServer, false, true, {}, {}, std::nullopt, cmAuto},
        {"first start, server: OK", QString(), true, false, {true}, {kFirstStartQuestion}, kServer, cmMultiUser},
        {"first start, server: Cancel", QString(), true, false, {false, true},
         {kFirstStartQuestion, kCreateDefaultQuestion}, defaultFolder, cmSingleUser},
        {"first start, server: Cancel, default folder", QString(), true, true, {false}, {kFirstStartQuestion},
         std::nullopt, cmAuto},
        {"first start, no server, no default folder", QString(), false, false, {true}, {kCreateDefaultQuestion},
         defaultFolder, cmSingleUser},
        {"first start, no server, default declined", QString(), false, false, {false}, {kCreateDefaultQuestion},
         std::nullopt, cmAuto},
        {"first start, no server, default folder", QString(), false, true, {}, {}, std::nullopt, cmAuto},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The framework has already run SetUp once, so each row first undoes that or the row
        // before it. The last row is cleaned up by the framework's own TearDown.
        TearDown();
        SetUp();
        // An empty path writes nothing, which leaves both registries bare and makes the row a
        // first start.
        if (!c.Version2Path.isEmpty())
            Remember(RegGate->RegCU_V2(), c.Version2Path,
                     TConnectionInfo::IsRemotePath(c.Version2Path) ? cmMultiUser : cmSingleUser);
        // The folder is made empty: its existence alone, without a database file, is enough to
        // keep a first start from offering the default database.
        if (c.DefaultFolderExists)
            QDir().mkpath(defaultFolder);
        if (c.ServerOnNetwork)
            Network = {QStringLiteral("Shop@10.0.0.4"), kServer};
        Answers = c.Answers;
        Run();
        EXPECT_EQ(Questions, c.Questions);
        if (c.LoginPath) {
            ExpectOneQuietLogin(*c.LoginPath, c.Mode);
        } else {
            EXPECT_TRUE(Logins.empty());
        }
        // Checks the timeout of whatever scans took place. It does not demand one, since a row
        // that accepts the version 2 database may end before the network matters.
        for (const int timeout : Scans)
            EXPECT_EQ(timeout, 120);
    }
}

// The default database lands in Data/3.0 under the data root, made with its
// missing parents before the login builds it.
TEST_F(ReconnectionTest, TheDefaultDatabaseFolderIsMadeUnderTheDataRoot)
{
    // Fatal on purpose: the next step deletes a tree built from the same root, and the test means
    // nothing if the default folder lies elsewhere.
    ASSERT_EQ(QDir::cleanPath(TDM_DB::DefaultLocalDBFolder()),
              QDir::cleanPath(qEnvironmentVariable("QUILLARY_DATA_ROOT") + QStringLiteral("/Quillary/Data/3.0")));
    // Removes the parent too, so that both Data and 3.0 have to be created.
    QDir(qEnvironmentVariable("QUILLARY_DATA_ROOT") + QStringLiteral("/Quillary/Data")).removeRecursively();
    Answers = {true};
    bool folderThereAtLogin = false;
    TReconnectionController controller([&](const TConnectionInfo* aInfo, bool, bool, const QString&) {
        // Looked up inside the callback, because a check after Execute could not tell whether the
        // folder was there before the login.
        folderThereAtLogin = QFileInfo(aInfo->PathToDatabase()).isDir();
    });
    // Where it goes is said (a start without a display answers unseen).
    static QStringList said;
    // The list is static because a Qt message handler is a plain function pointer and its lambda
    // can capture nothing. It therefore keeps its contents if the test is repeated in one process.
    said.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& aContext, const QString& aMessage) {
            if (QLatin1String(aContext.category) == QLatin1String("quillary.startup"))
                said << aMessage;
        });
    // Puts the earlier handler back however the test body ends, so later tests do not log into
    // this one.
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    controller.Execute();
    EXPECT_TRUE(folderThereAtLogin);
    EXPECT_EQ(Questions, QStringList{kCreateDefaultQuestion});
    EXPECT_EQ(said, QStringList{QStringLiteral("creating the default database in ")
                                + QDir::cleanPath(TDM_DB::DefaultLocalDBFolder())});
}

// With the session manager: a first start without a server builds the
// default database, logs in to it and remembers it, so that the next start
// goes straight back to it without a question.
TEST_F(ReconnectionTest, FirstStartLogsInToTheNewDefaultDatabaseAndTheNextStartReturns)
{
    // Runs when the test body ends, which is before TearDown lets go of the database.
    const auto release = qScopeGuard([] { TSessionManager::ReleaseInstance(); });
    Answers = {true};
    // Built without a callback, so the login goes through the session manager, as the checks below
    // show.
    TReconnectionController().Execute();
    EXPECT_EQ(Questions, QStringList{kCreateDefaultQuestion});
    ASSERT_TRUE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(QDir::cleanPath(fDB->DatabaseLocation()), QDir::cleanPath(TDM_DB::DefaultLocalDBFolder()));
    EXPECT_TRUE(TDM_DB::FolderContainsQ2DataFiles(TDM_DB::DefaultLocalDBFolder()));
    SessionManager()->Logout();
    ASSERT_FALSE(fDB->IsConnected());

    // The single answer has been used up, so a question on the second start would fail in Answer
    // as well as in the check below.
    Questions.clear();
    TReconnectionController().Execute();
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(QDir::cleanPath(fDB->DatabaseLocation()), QDir::cleanPath(TDM_DB::DefaultLocalDBFolder()));
    SessionManager()->Logout();
}

// A start whose last session's database file cannot be opened without
// harm: emptied beside a log that holds bytes (a program that ended before
// its checkpoint), or a link to a file that is gone (a drive not there).
// The quiet login names the file, first, with what to do; it logs nobody in
// and builds no database, in the folder or where the link leads; the files
// stay as they were, to be recovered.
TEST_F(ReconnectionTest, TheLastSessionsFileThatCannotBeOpenedIsNamedAndLeftAsItIs)
{
    // Collects the error messages in order instead of showing them, so the test can compare their
    // full text.
    class TShownHost : public TkvSessionHost
    {
    public:
        QStringList Shown;
        void ShowError(const QString& aMessage) override { Shown << aMessage; }
    };
    const auto release = qScopeGuard([] { TSessionManager::ReleaseInstance(); });
    // Only the path is made up here and no file is created, which is what leaves the link in the
    // second case without a target.
    const QString elsewhere = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("Quillary.db"));
    const struct
    {
        const char* Name;
        std::function<void(const QString& aFile)> Make;
        // %1 the file.
        QString Shown;
    } cases[] = {
        {"an emptied file beside its log",
         [](const QString& aFile) {
             // Leaves a database file of 0 bytes beside a "-wal" log of 8192 bytes, the figure
             // that the expected message quotes.
             for (const auto& [name, bytes] : {std::pair{aFile, QByteArray()},
                                               std::pair{aFile + QStringLiteral("-wal"), QByteArray(8192, '\x5a')}}) {
                 QFile f(name);
                 ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                 ASSERT_EQ(f.write(bytes), bytes.size());
             }
         },
         QStringLiteral("The database file %1 is empty, but its write-ahead log holds 8192 bytes: the program that "
                        "wrote them ended before it saved them in the database file.  Quillary leaves both files as "
                        "they are: restore a backup, or ask for help to recover the data.")},
        {"a link to a file that is gone",
         [&elsewhere](const QString& aFile) { ASSERT_TRUE(QFile::link(elsewhere, aFile)); },
         QStringLiteral("The database file %1 is a link to %2, which cannot be found.  Quillary builds no database "
                        "through a link: restore the file it points to, or remove the link to have a new database "
                        "made in the folder.")
             .arg(QStringLiteral("%1"), QDir::toNativeSeparators(elsewhere))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto host = std::make_unique<TShownHost>();
        // The session manager takes over the host, so a plain pointer is kept to read the
        // messages. It is good for this turn only, as the next turn sets another host.
        TShownHost* shown = host.get();
        SessionManager()->SetHost(std::move(host));
        const QString folder = QuillaryTest::NewTempFolder();
        const QString file = QDir(folder).filePath(TDM_DB::DatabaseFileName());
        c.Make(file);
        // Taken before the start so that names and contents can be compared afterwards; an added,
        // removed or changed file would show.
        const std::map<QString, QByteArray> before = FolderBytes(folder);
        Remember(RegGate->RegCU(), folder, cmSingleUser);

        // The failed login leaves Execute as an exception, after the host has been given the
        // message. It must not fall through to a question or to another database.
        EXPECT_THROW(TReconnectionController().Execute(), EkvSilentAbort);
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
        EXPECT_FALSE(fDB->IsConnected());
        EXPECT_TRUE(Questions.isEmpty());
        // The link case passed "%1" back in for itself when it filled in "%2", so the place for
        // the file is still open and one call completes both texts.
        EXPECT_EQ(shown->Shown, QStringList{c.Shown.arg(QDir::toNativeSeparators(file))})
            << shown->Shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(FolderBytes(folder), before);
        // Creating a file through a dangling link would make its target, so this catches a
        // database built outside the folder, which the comparison above could miss.
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
    }
}

// A start whose last session's folder is there but whose database file went
// (moved, or deleted by hand): the reconnection builds no new database by
// itself. It asks, naming the folder (nobody chose it now): a No leaves the
// folder empty and nobody logged in, a Yes builds the database there and
// logs in to it.
TEST_F(ReconnectionTest, TheLastSessionsFolderWithoutItsFileIsAskedAbout)
{
    const auto release = qScopeGuard([] { TSessionManager::ReleaseInstance(); });
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "Yes" : "No");
        // Each turn gets its own folder, so the Yes turn does not depend on what the No turn left
        // behind.
        const QString folder = QuillaryTest::NewTempFolder();
        Remember(RegGate->RegCU(), folder, cmSingleUser);
        Questions.clear();
        Answers = {agree};

        TReconnectionController().Execute();
        // Exactly one question is expected in both turns, so a No must not lead on to the offer of
        // a default database.
        EXPECT_EQ(Questions, QStringList{QStringLiteral("The folder %1, which Quillary connected to last time, no "
                                                        "longer holds its database file Quillary.db.  Click OK to "
                                                        "create a new database in this folder or Cancel if you "
                                                        "believe this to be an error.")
                                             .arg(QDir::toNativeSeparators(folder))})
            << Questions.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(SessionManager()->IsLoggedIn(), agree);
        if (agree) {
            EXPECT_TRUE(TDM_DB::FolderContainsQ2DataFiles(folder));
            SessionManager()->Logout();
        } else {
            EXPECT_FALSE(fDB->IsConnected());
            // Hidden entries are listed too, so that a leftover file cannot go unnoticed.
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        }
    }
}
