// Every way out of the open database or the program, taken in the program
// as wired with an estimate (or a job) open in its editor and its customer
// PO changed: the save question's Yes stores the change and the route goes
// on, No drops it and the route goes on, and Cancel (or Escape in the real
// question, or Cancel at the question whether to close the connection or
// all windows) keeps the program, the editor with its edit and the session,
// and stores nothing. On both engines; switching modes and connecting to
// the server chosen in the ribbon only where the database is a server's.
#include "ProgramWindowTest.h"

#include "Broker.h"
#include "NewObject.h"
#include "QuillaryTest.h"
#include "QuillaryProgram.h"
#include "SqliteBroker.h"
#include "UiTestSupport.h"
#include "kvShellSessionHost.h"
#include "kvuiBasicEditDocumentForm.h"
#include "kvuiDialogScript.h"
#include "kvuiMainForm.h"
#include "loDM_MRU_OpenList.h"
#include "loJobTimerController.h"
#include "loJobTimerForm.h"
#include "qlboCustomer.h"
#include "qlboFinDoc.h"
#include "qlboUserSession.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString cStoredPO = QStringLiteral("PO-77");
const QString cTypedPO = QStringLiteral("PO-88");
const QString cCloseTheConnection = QStringLiteral("In order to perform this operation the current database connection "
                                                   "needs to be closed.  Proceed?");
const QString cCloseAllWindows = QStringLiteral("All windows must be closed to perform this operation.  Proceed?");

enum class TAnswer {
    Yes,
    No,
    Cancel,
    // Escape pressed in the question as the user sees it.
    Escape,
    // Cancel at the question whether to close the connection (or all
    // windows).
    KeepConnection,
};

// The question a route asks before the windows' own.
enum class TFirst {
    Nothing,
    CloseTheConnection,
    CloseAllWindows,
};

const char* AnswerName(TAnswer aAnswer)
{
    switch (aAnswer) {
    case TAnswer::Yes:
        return "Yes";
    case TAnswer::No:
        return "No";
    case TAnswer::Cancel:
        return "Cancel";
    case TAnswer::Escape:
        return "Escape";
    case TAnswer::KeepConnection:
        return "Cancel at closing the connection";
    }
    return "";
}

// What a route does once the child windows agreed to close.
enum class TThen {
    EndsTheProgram,
    EndsTheSession,
    LogsInAgain,
    AsksForAFolder,
    OpensAWindow,
    // Nothing closes: no question, and the session goes on in the other mode.
    SwitchesModes,
    // The backup dialog opens with its restore page, the session going on.
    OffersTheRestore,
};

struct TRoute
{
    const char* Name;
    // The command taken; empty: the main window's close button.
    const char* Command;
    const char* DocumentClass;
    TFirst First;
    TThen Then;
    // The modal window the route opens next (OpensAWindow, OffersTheRestore).
    const char* Window = nullptr;
    bool ServerOnly = false;
    // The modal window the command opens first, and the button pressed in
    // it to go on.
    const char* Through = nullptr;
    const char* ThroughButton = nullptr;
    // Taken in single-user mode (a server's database is locked first).
    bool SingleUserOnly = false;
};

const TRoute cRoutes[] = {
    {"Exit", "acExit", "TQLboEstimate", TFirst::Nothing, TThen::EndsTheProgram},
    {"close button", "", "TQLboJob", TFirst::Nothing, TThen::EndsTheProgram},
    {"Close Database", "acCloseDatabase", "TQLboEstimate", TFirst::Nothing, TThen::EndsTheSession},
    {"Switch Modes", "acSwitchModes", "TQLboEstimate", TFirst::Nothing, TThen::SwitchesModes, nullptr, true},
    {"Switch user", "acSwitchUser", "TQLboEstimate", TFirst::Nothing, TThen::LogsInAgain},
    {"Open Database: local folder", "acConnectToLocalFolder", "TQLboEstimate", TFirst::CloseTheConnection,
     TThen::AsksForAFolder},
    {"Open Database: server", "acConnectToServer", "TQLboEstimate", TFirst::CloseTheConnection, TThen::OpensAWindow,
     "TSelectMultiUserServerDlg"},
    {"Open Database: previous connection", "PreviousConnection0", "TQLboJob", TFirst::CloseTheConnection,
     TThen::LogsInAgain},
    {"Connect To Selected Server", "acConnectToSelectedServer", "TQLboEstimate", TFirst::CloseTheConnection,
     TThen::LogsInAgain, nullptr, true},
    {"New Database", "acNewDatabase", "TQLboEstimate", TFirst::CloseTheConnection, TThen::OpensAWindow,
     "TNewDatabaseForm"},
    {"Restore Backup File", "acRestoreBackupFile", "TQLboEstimate", TFirst::CloseTheConnection, TThen::OpensAWindow,
     "TRestoreWhenDisconnectedWizard"},
    {"Health Check: Backup Now", "acHealthCheck", "TQLboEstimate", TFirst::CloseAllWindows, TThen::OffersTheRestore,
     "TBackupRestoreDataFilesDlg", false, "THealthCheckForm", "btnBackupNow", true},
};

// Presses Escape in the question shown for real.
TkvPromptAnswer PressEscape(const TkvPrompt& aPrompt)
{
    kvWhenModal([] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(qobject_cast<QMessageBox*>(box));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    return DialogService->Present(aPrompt);
}

class ClosingRoutes : public ProgramWindowTest
{
protected:
    ClosingRoutes() : ProgramWindowTest(QSize(1366, 768)) {}

    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetUniqueListName(QStringLiteral("Acme"));
        customer->Store();
        fCustomerID = customer->Id();
    }

    // The same database under another name: another server name before
    // the address, or the folder with a separator after it.
    QString OtherNameOfTheDatabase() const
    {
        return IsPostgres() ? QStringLiteral("another-name") + Path().mid(Path().indexOf(QLatin1Char('@')))
                            : Path() + QLatin1Char('/');
    }

    // The window shown and logged in to the test's database, nothing open.
    void Ready()
    {
        if (!fForm->isVisible())
            fForm->show();
        if (!SessionManager()->IsLoggedIn() || SessionManager()->ConnectionInfo().PathToDatabase() != Path())
            LoginQuietly(Path());
        ASSERT_TRUE(SessionManager()->IsLoggedIn());
        kvProcessEvents();
        ASSERT_TRUE(fForm->MdiArea()->subWindowList().isEmpty());
    }

    // A stored document of aClassName with the customer PO PO-77, opened
    // from the recent items in its editor, where PO-88 is typed over it.
    TBasicEditDocumentForm* OpenAndChange(const QString& aClassName)
    {
        const qsizetype before = fForm->MdiArea()->subWindowList().size();
        auto document = NewObject<TQLboFinDoc>(aClassName);
        const TObjectRef<TPersistentObject> customer =
            TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), fCustomerID);
        document->SetCustomer(dynamic_cast<TQLboCustomer*>(customer.Get()));
        document->SetCustomerPO(cStoredPO);
        document->Store();
        fDocumentID = document->Id();
        fDocumentClass = aClassName;
        DM_MRU_OpenList->AddOpenListItem(aClassName, document->Id(), document->Number(), QStringLiteral("Acme"),
                                         QString());
        fForm->OpenRecentDocument(0);
        const QList<QMdiSubWindow*> children = fForm->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        auto* editor = children.size() == before + 1 ? qobject_cast<TBasicEditDocumentForm*>(children.back()->widget())
                                                     : nullptr;
        EXPECT_NE(editor, nullptr) << "no editor of " << aClassName.toStdString();
        if (!editor)
            return nullptr;
        QApplication::setActiveWindow(fForm.get());
        auto* po = editor->findChild<QLineEdit*>(QStringLiteral("CustomerPOEdit"));
        EXPECT_NE(po, nullptr);
        if (!po)
            return nullptr;
        po->setFocus();
        po->selectAll();
        QTest::keyClicks(po, cTypedPO);
        return editor;
    }

    // A connection of its own to the test's database.
    std::unique_ptr<TBroker> OwnBroker() const
    {
        if (IsPostgres())
            return Scratch().NewBroker();
        auto broker = std::make_unique<TSqliteBroker>(QDir(Path()).absoluteFilePath(TDM_DB::DatabaseFileName()));
        broker->Connect();
        return broker;
    }
    // The customer PO stored, read on a connection of its own.
    QString StoredPO() const { return StoredPO(fDocumentClass, fDocumentID); }
    QString StoredPO(const QString& aClassName, const QString& aID) const
    {
        const std::unique_ptr<TBroker> broker = OwnBroker();
        const TObjectRef<TPersistentObject> stored = TPersistentObject::Retrieve(aClassName, aID, broker.get());
        auto* document = dynamic_cast<TQLboFinDoc*>(stored.Get());
        return document ? document->GetCustomerPO() : QStringLiteral("(not stored)");
    }
    int StoredIntervals(const QString& aJobID) const
    {
        const std::unique_ptr<TBroker> broker = OwnBroker();
        QSqlQuery q =
            broker->Execute(QStringLiteral("SELECT COUNT(*) FROM TimesheetIntervals WHERE JobId = ?"), {aJobID});
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Fails the next heartbeat (the session's row is gone, as a purge by
    // another station leaves it) and lets the one after heal the
    // connection.
    void HealByHeartbeat()
    {
        Scalar(QStringLiteral("DELETE FROM Sessions"));
        SessionManager()->KeepUserSessionAlive();
        ASSERT_EQ(SessionManager()->FailedHeartbeatCount(), 1);
        SessionManager()->KeepUserSessionAlive();
        ASSERT_EQ(SessionManager()->FailedHeartbeatCount(), 0);
    }

    // A timer that, while it runs, watches the modal windows shown (the
    // message boxes aside): aThrough's window (when given) gets its button
    // aButton pressed once, queued as the windows that opens are modal, and
    // is closed when it is on top again; every other goes to aOther.
    static std::unique_ptr<QTimer> WatchModals(const char* aThrough, const char* aButton,
                                               std::function<void(QWidget*)> aOther)
    {
        auto poll = std::make_unique<QTimer>();
        poll->setInterval(5);
        auto pressed = std::make_shared<bool>(false);
        QObject::connect(poll.get(), &QTimer::timeout, [=] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || qobject_cast<QMessageBox*>(modal) || !modal->isVisible())
                return;
            if (!aThrough || !modal->inherits(aThrough)) {
                aOther(modal);
                return;
            }
            if (*pressed) {
                modal->close();
                return;
            }
            *pressed = true;
            auto* button = modal->findChild<QPushButton*>(QString::fromLatin1(aButton));
            ASSERT_NE(button, nullptr);
            QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        });
        return poll;
    }

    // Takes or releases the exclusive lock of a server's database, as
    // the health check wants it taken; the main window says so.
    void LockTheServersDatabase(bool aLock)
    {
        TkvDialogScript script;
        script.Expect(aLock ? QStringLiteral("You are now the only user who can use this database until you "
                                             "disconnect or release your lock on the database.")
                            : QStringLiteral("You have released your lock on the database.  Other users may now "
                                             "connect to the database."),
                      mrOk);
        SessionManager()->SetSingleUserMode(aLock);
        EXPECT_EQ(script.Pending(), 0);
    }

    QString SessionID() const
    {
        return SessionManager()->UserSession() ? SessionManager()->UserSession()->Id() : QString();
    }

    // Takes the route as the user would: its command (a menu entry of the
    // previous connections; the server typed into the ribbon's list), or
    // the window's close button.
    void Take(const TRoute& aRoute)
    {
        const QString command = QString::fromLatin1(aRoute.Command);
        if (command.isEmpty()) {
            fForm->windowHandle()->close();
            return;
        }
        if (command == QLatin1String("PreviousConnection0")) {
            fForm->ConnectionFlow()->MovePreviousConnectionToTop(OtherNameOfTheDatabase());
            auto* entry = fForm->ConnectionFlow()->PreviousConnectionsMenu()->findChild<QAction*>(command);
            ASSERT_NE(entry, nullptr);
            entry->trigger();
            return;
        }
        if (command == QLatin1String("acConnectToSelectedServer"))
            fForm->ConnectionFlow()->ServerList()->setEditText(OtherNameOfTheDatabase());
        QAction* action = fForm->Command(command);
        ASSERT_NE(action, nullptr);
        action->trigger();
    }

    void Run(const TRoute& aRoute, TAnswer aAnswer);

    QString fCustomerID;
    QString fDocumentID;
    QString fDocumentClass;
};

void ClosingRoutes::Run(const TRoute& aRoute, TAnswer aAnswer)
{
    ASSERT_NO_FATAL_FAILURE(Ready());
    const QString sessionBefore = SessionID();
    QPointer<TBasicEditDocumentForm> editor = OpenAndChange(QString::fromLatin1(aRoute.DocumentClass));
    ASSERT_FALSE(editor.isNull());
    const QString question = QStringLiteral("Would you like to save %1 before closing?").arg(editor->windowTitle());

    QString opened;
    bool restoreOffered = false;
    const std::unique_ptr<QTimer> poll = WatchModals(aRoute.Through, aRoute.ThroughButton, [&](QWidget* aModal) {
        opened = QString::fromLatin1(aModal->metaObject()->className());
        if (auto* pages = aModal->findChild<QTabWidget*>(QStringLiteral("Pages"))) {
            const int restore = pages->indexOf(pages->findChild<QWidget*>(QStringLiteral("tsRestore")));
            restoreOffered = restore >= 0 && pages->isTabVisible(restore);
        }
        aModal->close();
    });
    // The health check of a server's database wants it locked.
    const bool locks = aRoute.SingleUserOnly && IsPostgres();
    if (locks)
        LockTheServersDatabase(true);
    {
        TkvDialogScript script;
        if (aRoute.Then == TThen::SwitchesModes) {
            script.Expect(QStringLiteral("You are now the only user who can use this database until you disconnect or "
                                         "release your lock on the database."),
                          mrOk);
        } else {
            if (aRoute.First != TFirst::Nothing)
                script.Expect(aRoute.First == TFirst::CloseTheConnection ? cCloseTheConnection : cCloseAllWindows,
                              aAnswer == TAnswer::KeepConnection ? mrCancel : mrOk);
            switch (aAnswer) {
            case TAnswer::Yes:
                script.Expect(question, mrYes);
                break;
            case TAnswer::No:
                script.Expect(question, mrNo);
                break;
            case TAnswer::Cancel:
                script.Expect(question, mrCancel);
                break;
            case TAnswer::Escape:
                script.Expect(question, PressEscape);
                break;
            case TAnswer::KeepConnection:
                break;
            }
            if ((aAnswer == TAnswer::Yes || aAnswer == TAnswer::No) && aRoute.Then == TThen::AsksForAFolder)
                script.Expect(QStringLiteral("Select folder for database"), mrCancel);
        }
        poll->start();
        Take(aRoute);
        kvProcessEvents();
        poll->stop();
        EXPECT_EQ(script.Pending(), 0) << "questions not asked";
    }
    if (locks)
        LockTheServersDatabase(false);

    const bool goesOn = aRoute.Then != TThen::SwitchesModes && (aAnswer == TAnswer::Yes || aAnswer == TAnswer::No);
    EXPECT_EQ(StoredPO(), aAnswer == TAnswer::Yes && goesOn ? cTypedPO : cStoredPO);
    if (!goesOn) {
        // Everything as it was: the program, the editor with its edit, the
        // session (in the other mode, where the route switched it).
        EXPECT_TRUE(fForm->isVisible());
        ASSERT_FALSE(editor.isNull()) << "the editor closed";
        EXPECT_EQ(fForm->MdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("CustomerPOEdit"))->text(), cTypedPO);
        EXPECT_TRUE(SessionManager()->IsLoggedIn());
        EXPECT_EQ(SessionID(), sessionBefore);
        EXPECT_TRUE(opened.isEmpty()) << opened.toStdString() << " opened";
        if (aRoute.Then == TThen::SwitchesModes) {
            EXPECT_TRUE(SessionManager()->SingleUserMode());
            TkvDialogScript script;
            script.Expect(QStringLiteral("You have released your lock on the database.  Other users may now connect "
                                         "to the database."),
                          mrOk);
            Take(aRoute);
        }
        // Closed for the next case, dropping the edit.
        TkvDialogScript script;
        script.Expect(question, mrNo);
        editor->parentWidget()->close();
        kvProcessEvents();
        return;
    }
    EXPECT_TRUE(editor.isNull()) << "the editor stayed";
    EXPECT_TRUE(fForm->MdiArea()->subWindowList().isEmpty());
    switch (aRoute.Then) {
    case TThen::EndsTheProgram:
        EXPECT_FALSE(fForm->isVisible());
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
        break;
    case TThen::EndsTheSession:
    case TThen::AsksForAFolder:
        EXPECT_TRUE(fForm->isVisible());
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
        break;
    case TThen::OpensAWindow:
        EXPECT_EQ(opened, QString::fromLatin1(aRoute.Window));
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
        break;
    case TThen::LogsInAgain:
        EXPECT_TRUE(SessionManager()->IsLoggedIn());
        EXPECT_NE(SessionID(), sessionBefore);
        break;
    case TThen::OffersTheRestore:
        EXPECT_EQ(opened, QString::fromLatin1(aRoute.Window));
        EXPECT_TRUE(restoreOffered);
        EXPECT_TRUE(SessionManager()->IsLoggedIn());
        EXPECT_EQ(SessionID(), sessionBefore);
        break;
    case TThen::SwitchesModes:
        break;
    }
}

} // namespace

TEST_P(ClosingRoutes, YesSavesNoDropsAndCancelKeepsEverything)
{
    for (const TRoute& route : cRoutes) {
        SCOPED_TRACE(route.Name);
        if (route.ServerOnly && !IsPostgres()) {
            // A local database has no other mode and no server to choose.
            if (route.Then == TThen::SwitchesModes) {
                EXPECT_FALSE(fForm->CommandVisible(QString::fromLatin1(route.Command)));
            }
            continue;
        }
        for (const TAnswer answer :
             {TAnswer::Yes, TAnswer::No, TAnswer::Cancel, TAnswer::Escape, TAnswer::KeepConnection}) {
            if (answer == TAnswer::KeepConnection && route.First == TFirst::Nothing)
                continue;
            // Switching modes asks nothing: one pass.
            if (route.Then == TThen::SwitchesModes && answer != TAnswer::Cancel)
                continue;
            SCOPED_TRACE(AnswerName(answer));
            Run(route, answer);
        }
    }
}

// Each window answers in turn: a No that an earlier window gave waits until
// every window agreed, so that a Cancel at a later one keeps what the
// earlier ones would have dropped (an editor's edit, the job timer's running
// work), and a No at every window drops it all.
TEST_P(ClosingRoutes, ACancelAtALaterWindowKeepsWhatAnEarlierNoWouldDrop)
{
    QPointer<TBasicEditDocumentForm> estimate = OpenAndChange(QStringLiteral("TQLboEstimate"));
    ASSERT_FALSE(estimate.isNull());
    const QString estimateID = fDocumentID;
    const QString estimateQuestion =
        QStringLiteral("Would you like to save %1 before closing?").arg(estimate->windowTitle());
    // Work started on a job from the open jobs' list, in the job timer.
    auto job = NewObject<TQLboFinDoc>("TQLboJob");
    job->SetCustomer(dynamic_cast<TQLboCustomer*>(
        TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), fCustomerID).Get()));
    job->Store();
    QPointer<TJobTimerForm> timer = JobTimerController->ShowJobTimerForm(job->Id(), true);
    ASSERT_FALSE(timer.isNull());
    ASSERT_NE(timer->WorkingInterval(), nullptr);
    const QString timerQuestion = QStringLiteral("Do you want to save this work interval to Job #%1?").arg(job->Number());
    QPointer<TBasicEditDocumentForm> jobEditor = OpenAndChange(QStringLiteral("TQLboJob"));
    ASSERT_FALSE(jobEditor.isNull());
    const QString jobQuestion = QStringLiteral("Would you like to save %1 before closing?").arg(jobEditor->windowTitle());
    const auto po = [](TBasicEditDocumentForm* aEditor) {
        return aEditor->findChild<QLineEdit*>(QStringLiteral("CustomerPOEdit"))->text();
    };

    {
        TkvDialogScript script;
        script.Expect(estimateQuestion, mrNo).Expect(timerQuestion, mrNo).Expect(jobQuestion, mrCancel);
        fForm->Command(QStringLiteral("acExit"))->trigger();
        kvProcessEvents();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(fForm->isVisible());
    EXPECT_TRUE(SessionManager()->IsLoggedIn());
    ASSERT_FALSE(estimate.isNull());
    ASSERT_FALSE(timer.isNull());
    ASSERT_FALSE(jobEditor.isNull());
    EXPECT_EQ(po(estimate), cTypedPO);
    EXPECT_EQ(po(jobEditor), cTypedPO);
    EXPECT_NE(timer->WorkingInterval(), nullptr);
    EXPECT_TRUE(timer->ClockRuns());

    {
        TkvDialogScript script;
        script.Expect(estimateQuestion, mrNo).Expect(timerQuestion, mrNo).Expect(jobQuestion, mrNo);
        fForm->Command(QStringLiteral("acExit"))->trigger();
        kvProcessEvents();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_FALSE(fForm->isVisible());
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
    EXPECT_TRUE(estimate.isNull());
    EXPECT_TRUE(timer.isNull());
    EXPECT_TRUE(jobEditor.isNull());
    EXPECT_EQ(StoredPO(QStringLiteral("TQLboEstimate"), estimateID), cStoredPO);
    EXPECT_EQ(StoredPO(), cStoredPO);
    EXPECT_EQ(StoredIntervals(job->Id()), 0);
}

// The heartbeat that fails heals the connection while an editor holds a
// change, and again while the health check's backup dialog is open: the
// editor saves its change, the dialog backs up and restores, and the
// program heals once more, logs out and ends, all on what the windows, the
// dialog's controller and the session objects hold.
TEST_P(ClosingRoutes, HealsUnderAnEditorAndTheBackupDialogKeepWhatTheyHold)
{
    ASSERT_NO_FATAL_FAILURE(Ready());
    QPointer<TBasicEditDocumentForm> editor = OpenAndChange(QStringLiteral("TQLboEstimate"));
    ASSERT_FALSE(editor.isNull());
    ASSERT_NO_FATAL_FAILURE(HealByHeartbeat());
    {
        TkvDialogScript script;
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
        EXPECT_TRUE(script.Prompts().isEmpty()) << TkvDialogScript::Words(script.Prompts().value(0)).toStdString();
    }
    EXPECT_EQ(StoredPO(), cTypedPO);

    // The health check of a server's database wants it locked.
    if (IsPostgres())
        LockTheServersDatabase(true);
    const QString zip = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("healed.zip"));
    bool restored = false;
    const std::unique_ptr<QTimer> poll = WatchModals("THealthCheckForm", "btnBackupNow", [&](QWidget* modal) {
        if (!modal->inherits("TBackupRestoreDataFilesDlg"))
            return;
        const auto close = qScopeGuard([modal] { modal->close(); });
        ASSERT_NO_FATAL_FAILURE(HealByHeartbeat());
        TkvDialogScript script;
        script.Expect(QStringLiteral("Backup your data files to"), TkvPromptAnswer::Text(zip));
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btnBackup")), Qt::LeftButton);
        // A change after the backup, which the restore takes back.
        OwnBroker()->Execute(QStringLiteral("UPDATE FinDocs SET CustomerPO = ? WHERE Id = ?"),
                             {QStringLiteral("PO-99"), fDocumentID});
        ASSERT_NO_FATAL_FAILURE(HealByHeartbeat());
        script.Expect(QStringLiteral("Choose the backup to restore"), TkvPromptAnswer::Text(zip));
        script.Expect(QStringLiteral("Do you really want to restore the database stored in %1 and over-write the "
                                     "current database?")
                          .arg(zip),
                      mrOk);
        script.Expect(QStringLiteral("Quillary must be restarted to use the restored database."), mrOk);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("btnRestore")), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        restored = true;
    });
    {
        // The editor holds nothing unsaved: the windows close unasked.
        TkvDialogScript script;
        script.Expect(cCloseAllWindows, mrOk);
        poll->start();
        fForm->Command(QStringLiteral("acHealthCheck"))->trigger();
        kvProcessEvents();
        poll->stop();
        EXPECT_EQ(script.Pending(), 0);
    }
    ASSERT_TRUE(restored);
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(StoredPO(), cTypedPO);

    // Not restarted (the program goes on when its end is refused): the
    // restored database has lost the session's row, and the heartbeat
    // heals again.
    ASSERT_TRUE(SessionManager()->IsLoggedIn());
    ASSERT_NO_FATAL_FAILURE(HealByHeartbeat());
    {
        TkvDialogScript script;
        fForm->Command(QStringLiteral("acExit"))->trigger();
        kvProcessEvents();
    }
    EXPECT_FALSE(fForm->isVisible());
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
    const std::unique_ptr<TBroker> own = OwnBroker();
    QSqlQuery rows = own->Execute(QStringLiteral("SELECT COUNT(*) FROM Sessions"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 0);
}

INSTANTIATE_BOTH_ENGINES(ClosingRoutes);
