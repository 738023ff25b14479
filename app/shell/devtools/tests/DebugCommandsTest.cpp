// The Debug group's commands on a local database, run as an administrator
// runs them: what the dialogs say, how big the window gets, what reaches
// the log, the defaults file and the copied templates.
#include "DatabaseTestSupport.h"
#include "NewObject.h"
#include "PersistentObject.h"
#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "kvDM_DB.h"
#include "kvDebugCommands.h"
#include "kvDebugDataCommands.h"
#include "kvDebugSampleCommands.h"
#include "kvIntfImpl.h"
#include "kvModuleManager.h"
#include "kvProgress.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvShellSessionHost.h"
#include "kvXMLUtils.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogScript.h"
#include "kvuiMainForm.h"
#include "qlboCompanyLogo.h"
#include "qlboCustomer.h"
#include "kvDBDefaults.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QBuffer>
#include <QImage>
#include <QFile>
#include <QLocale>
#include <QMdiArea>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Where CaptureLog puts its lines, null while nothing is captured. It is a global because Qt's
// message handler is a plain function that cannot carry an object along.
QStringList* gLog = nullptr;
// Joins category and message into one text, so "Logo = x" on the category "Variables" becomes
// "Variables: Logo = x". The message type is dropped, and nothing is passed on to the handler
// installed before.
void CaptureLog(QtMsgType, const QMessageLogContext& aContext, const QString& aMessage)
{
    if (gLog)
        *gLog << QString::fromLatin1(aContext.category) + QStringLiteral(": ") + aMessage;
}

// What the log channels write while it lives, with the switch on.
class TLogCapture
{
public:
    // The switch's old state is read in the initialiser, before the body turns it on. gLog is set
    // before the handler is installed, so the first message already has a place to go.
    TLogCapture() : fWasOn(DMCodeSite->Enabled())
    {
        DMCodeSite->SetEnabled(true);
        gLog = &Lines;
        fPrevious = qInstallMessageHandler(CaptureLog);
    }
    // Undoes the constructor from the end backwards: the old handler returns before gLog is
    // cleared and Lines goes away. gLog becomes null, not its earlier value, so captures must not
    // be nested.
    ~TLogCapture()
    {
        qInstallMessageHandler(fPrevious);
        gLog = nullptr;
        DMCodeSite->SetEnabled(fWasOn);
    }
    // A copy would restore the handler and the switch a second time, while gLog still pointed at
    // the first object's Lines.
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    QStringList Lines;

private:
    bool fWasOn;
    QtMessageHandler fPrevious = nullptr;
};

// Gives each test a new folder with its own database, a main window, a logged-in administrator
// named Ada and the debug commands wired to that window. The tests then trigger commands by name
// and check the dialogs through a TkvDialogScript.
class DebugCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFolder = QuillaryTest::NewTempFolder(QStringLiteral("debugcommands"));
        auto* db = new TDM_DB;
        // Both globals name the same object, one through its interface and the other as the class
        // itself. TearDown has to clear both.
        kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
        DM_DB = db;
        // Erased here and again in TearDown, so that nothing kept in this section passes from one
        // test to another.
        RegGate->RegCU()->EraseSection(QStringLiteral("ConnectionInfo"));
        SessionManager()->SetHost(std::make_unique<TkvShellSessionHost>());
        Form = std::make_unique<TMainForm>();
        // Discovery answers with an empty list whatever number it is given, so the results do not
        // depend on what runs around the test machine.
        Form->SetDiscovery([](int) { return QStringList(); });

        // The login below needs the id of a stored user, so the database is first opened directly
        // to store one, then closed and opened again through the login.
        DM_DB->Connect(fFolder, true);
        auto admin = NewObject<TQLboUser>("TQLboUser");
        admin->SetUniqueListName(QStringLiteral("Ada"));
        admin->Permission()->SetPermissionLevel(plAdmin);
        admin->Store();
        const QString adminId = admin->Id();
        // Lets go of the user before the disconnect; the id was copied out above because the login
        // still needs it.
        admin = {};
        DM_DB->Disconnect(false);
        LoginQuietly(fFolder, adminId, cmSingleUser);
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs without
        // a session.
        ASSERT_TRUE(SessionManager()->IsLoggedIn());

        // These functions capture the fixture and use its members when called, so they must not be
        // called after it is gone. TearDown destroys the window first for that reason.
        TkvDebugServices services;
        services.CreateVisualPlugin = [this](const QString& aName) { return fModules.CreateVisualPlugin(aName); };
        services.ReleaseVisualPlugin = [this](TkvIntfPtr<IHYVisualPlugin>& aPlugin) {
            fModules.ReleaseInstance(aPlugin);
        };
        services.TemplateManager = [this] { return Templates; };
        kvAddDebugCommands(Form.get(), std::move(services));
    }
    // The order matters: the window goes first, then the session is logged out while the database
    // object still exists, and the globals are cleared last.
    void TearDown() override
    {
        Form.reset();
        SessionManager()->Logout();
        TSessionManager::ReleaseInstance();
        if (DM_DB)
            DM_DB->Disconnect(false);
        DM_DB = nullptr;
        kvgDatabase = nullptr;
        RegGate->RegCU()->EraseSection(QStringLiteral("ConnectionInfo"));
    }

    // Returns the id and not the object, so a test that wants the customer retrieves it for
    // itself.
    QString AddCustomer(const QString& aName)
    {
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetUniqueListName(aName);
        customer->Store();
        return customer->Id();
    }
    // Uses EXPECT because GoogleTest's ASSERT macros cannot stand in a function that returns a
    // value. A missing command is therefore recorded as a failure and returned as null, which
    // callers must check, as Run does.
    QAction* Command(const QString& aName) const
    {
        QAction* action = Form->Command(aName);
        EXPECT_NE(action, nullptr) << aName.toStdString();
        return action;
    }
    void Run(const QString& aName)
    {
        if (QAction* action = Command(aName))
            action->trigger();
    }

    std::unique_ptr<TMainForm> Form;
    // Shared with the commands through the TemplateManager service, so a test can save templates
    // here and read back what a command made of them.
    TkvIntfPtr<IkvTemplateManager> Templates{new TIkvTemplateManager(std::make_shared<TkvHostWindows>())};

private:
    QString fFolder;
    // The fixture loads no module into it, and the plug-in test below counts on that.
    TkvModuleManager fModules;
};

// Runs each sample command in three states: both check buttons up, both down with a key entered,
// and both down with the key prompt cancelled. Each state has its own script, so its prompts are
// counted from zero.
TEST_F(DebugCommands, MessageSamplesFollowTheCheckButtons)
{
    struct TCase
    {
        const char* Command;
        TMsgDlgType Type;
        const char* Text;
    };
    const TCase cases[] = {
        {"acDebugMessageInformation", mtInformation, "This is a sample information message."},
        {"acDebugMessageError", mtError, "This is a sample error message."},
        {"acDebugMessageWarning", mtWarning, "This is a sample warning message."},
        {"acDebugMessageConfirmation", mtConfirmation, "This is a sample confirmation message."},
    };
    QAction* cancelVisible = Command(QStringLiteral("miCancelButtonVisibleDEBUG"));
    QAction* dontShow = Command(QStringLiteral("miDontShowThisAgainDEBUG"));
    ASSERT_TRUE(cancelVisible && dontShow);
    EXPECT_EQ(cancelVisible->text(), QStringLiteral("Cancel Button Visible"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        {
            // Both buttons up: OK only, no key asked for.
            TkvDialogScript script;
            script.Expect(QString::fromLatin1(c.Text), mrOk);
            Run(QString::fromLatin1(c.Command));
            ASSERT_EQ(script.Prompts().size(), 1);
            const TkvPrompt& shown = script.Prompts().first();
            EXPECT_EQ(shown.Window, TkvMessageWindow::Program);
            EXPECT_EQ(shown.Type, c.Type);
            EXPECT_EQ(shown.Buttons, TMsgDlgButtons(mbOK));
            EXPECT_TRUE(shown.DontShowKey.isEmpty());
        }
        // These are toggles, so one trigger puts each button down. The matching pair at the end of
        // the loop brings them up again, which the next case's first block depends on.
        cancelVisible->trigger();
        dontShow->trigger();
        {
            // Both down: the key is asked for and handed on, Cancel shows.
            TkvDialogScript script;
            // The key prompt must come before the message, since the key entered there is what the
            // message carries as its DontShowKey.
            script.Expect(QStringLiteral("Enter a setting key value"),
                          TkvPromptAnswer::Text(QStringLiteral("DebugKey")));
            script.Expect(QString::fromLatin1(c.Text), mrCancel);
            Run(QString::fromLatin1(c.Command));
            ASSERT_EQ(script.Prompts().size(), 2);
            EXPECT_EQ(script.Prompts().first().Title, QStringLiteral("Setting"));
            EXPECT_EQ(script.Prompts().last().Buttons, TMsgDlgButtons(mbOK | mbCancel));
            EXPECT_EQ(script.Prompts().last().DontShowKey, QStringLiteral("DebugKey"));
        }
        {
            // A cancelled key shows nothing.
            TkvDialogScript script;
            script.Expect(QStringLiteral("Enter a setting key value"), mrCancel);
            Run(QString::fromLatin1(c.Command));
            // One prompt in all, the key's own, shows that the sample message did not follow.
            EXPECT_EQ(script.Prompts().size(), 1);
        }
        cancelVisible->trigger();
        dontShow->trigger();
    }

    TkvDialogScript script;
    const QString withCaption = QString::fromLatin1(kvDebugCaptionSample);
    // The two expectations stand in the order the commands run below. Their texts differ in the
    // bracketed caption at the front.
    script.Expect(QStringLiteral("[This is a caption]And this should|be a message||split over five lines|with a "
                                 "double space|between lines 2 and 3."),
                  mrOk);
    script.Expect(QStringLiteral("And this should|be a message||split over five lines|with a double space|between "
                                 "lines 2 and 3."),
                  mrOk);
    Run(QStringLiteral("acDebugWithACaption"));
    Run(QStringLiteral("acDebugWithoutACaption"));
    EXPECT_EQ(script.Pending(), 0);
    for (const TkvPrompt& shown : script.Prompts())
        EXPECT_EQ(shown.Type, mtInformation);
}

TEST_F(DebugCommands, WindowSizesMakeANormalWindowOfThatSize)
{
    const std::pair<const char*, QSize> cases[] = {
        {"acDebugWindowSize800x600", {800, 600}},
        {"acDebugWindowSize1024x768", {1024, 768}},
        {"acDebugWindowSize1280x1024", {1280, 1024}},
    };
    for (const auto& [name, size] : cases) {
        SCOPED_TRACE(name);
        // Maximised again before every size, so each command has to leave that state itself.
        // Otherwise the second and third cases would start from a window that is already normal.
        Form->showMaximized();
        Run(QString::fromLatin1(name));
        EXPECT_FALSE(Form->isMaximized());
        // QWidget's size leaves out the window frame, so the numbers are those of the area inside
        // it.
        EXPECT_EQ(Form->size(), size);
    }
}

TEST_F(DebugCommands, ProbesWriteTheLogAndTheSwitchTurnsItOnAndOff)
{
    // A picture of 4 by 2 pixels keeps the base64 text in the log short. The same bytes serve as
    // the stored logo and as the expected log line.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    SystemSettings->CompanyLogo()->SetLogo(png);
    {
        // The capture starts after the logo is set and ends with this block, so the switch is back
        // in its earlier state before the toggle is tested.
        TLogCapture log;
        Form->AddChildWindow(new QWidget);
        Form->AddChildWindow(new QWidget);
        Run(QStringLiteral("acDebugMDIChildCount"));
        Run(QStringLiteral("acSendLogoToCodeSite"));
        // Compares the whole list, so an extra line from anywhere during the capture fails the
        // test too. The two child windows added above account for the count of 2.
        EXPECT_EQ(log.Lines, (QStringList{QStringLiteral("Misellaneous: MDIChildCount = 2"),
                                         QStringLiteral("Variables: Logo = ") + QString::fromLatin1(png.toBase64())}));
    }
    const bool wasOn = DMCodeSite->Enabled();
    Run(QStringLiteral("acToggleCodeSite"));
    EXPECT_EQ(DMCodeSite->Enabled(), !wasOn);
    // The second toggle checks the way back and also leaves the switch as the test found it.
    Run(QStringLiteral("acToggleCodeSite"));
    EXPECT_EQ(DMCodeSite->Enabled(), wasOn);
}

TEST_F(DebugCommands, TheObjectCacheIsLoggedStoreByStoreWithEachObject)
{
    const QString id = AddCustomer(QStringLiteral("Acme Signs"));
    // Holding the reference keeps the customer in use while the cache is written to the log.
    const auto held = TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), id);
    TLogCapture log;
    Run(QStringLiteral("acInspectObjectCache"));
    // Each store's line counts the object lines that follow it.
    const QString channel = QStringLiteral("Misellaneous: ");
    // Matches a name without spaces followed by its count: "Example (2 objects)" yields 2.
    const QRegularExpression header(QStringLiteral("^\\S+ \\((\\d+) objects\\)$"));
    // The number of object lines still due for the current store. After a header announcing 2 it
    // goes 2, 1, 0, and the line after that must be a header again.
    int owed = 0;
    bool customerListed = false;
    for (const QString& line : log.Lines) {
        ASSERT_TRUE(line.startsWith(channel)) << line.toStdString();
        const QString text = line.mid(channel.size());
        if (owed == 0) {
            const QRegularExpressionMatch match = header.match(text);
            ASSERT_TRUE(match.hasMatch()) << text.toStdString();
            owed = match.captured(1).toInt();
            // A store with nothing in it should not get a line at all.
            EXPECT_GT(owed, 0);
            continue;
        }
        --owed;
        customerListed |= text == QStringLiteral("TQLboCustomer ") + id;
    }
    // Anything above 0 means the last store listed fewer objects than it announced. An empty log
    // would also end at 0, and the check for the customer catches that case.
    EXPECT_EQ(owed, 0);
    EXPECT_TRUE(customerListed);
}

TEST_F(DebugCommands, MessagesOfTheLocaleThePluginsTheSchemaAndTheLists)
{
    // The four expectations are queued in the order in which the commands run below.
    TkvDialogScript script;
    script.Expect(QStringLiteral("Currency String: ") + QLocale().currencySymbol(), mrOk);
    // No visual plug-in goes by that name: the framework's error, no crash.
    script.Expect(QStringLiteral("The plugin \"ListTestPlugin\" is not installed."), mrOk);
    // With an empty schema the next expectation would prove nothing, so the test stops here.
    ASSERT_FALSE(kvGetQuillaryXMLSchema().isEmpty());
    script.Expect(kvLineBreaks(kvGetQuillaryXMLSchema()), mrOk);
    script.Expect(QStringLiteral("The list Garments_AcctLink is not registered."), mrOk);
    Run(QStringLiteral("acDebugSystemFormatStrings"));
    Run(QStringLiteral("acDebugShowPlugin"));
    Run(QStringLiteral("acLoadXMLSchema"));
    // The browser closes itself after its error; the timer only ends the
    // wait of a browser left open.
    bool leftOpen = false;
    QTimer ceiling;
    ceiling.setSingleShot(true);
    // Runs inside the browser's own modal event loop, since Run does not return while that window
    // is open. Closing it lets the test go on and fail at the end instead of hanging.
    QObject::connect(&ceiling, &QTimer::timeout, [&leftOpen] {
        if (QWidget* browser = QApplication::activeModalWidget()) {
            leftOpen = true;
            browser->close();
        }
    });
    ceiling.start(QuillaryTest::EventCeilingMS);
    Run(QStringLiteral("acBrowseGarments"));
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(leftOpen);
}

TEST_F(DebugCommands, AboutShowsTheAboutBox)
{
    QString shown;
    // Has to be in place before the command runs, because the box is modal and Run waits until it
    // is closed. The class name is noted before closing.
    const QuillaryTest::TWhenModalShows whenShown([&shown](QWidget* aBox) {
        shown = QString::fromLatin1(aBox->metaObject()->className());
        aBox->close();
    });
    Run(QStringLiteral("acDebugAbout"));
    EXPECT_EQ(shown, QStringLiteral("TAboutForm"));
}

TEST_F(DebugCommands, TemplatesAreCopiedAHundredTimesFromTheFirst)
{
    const QString plugin = QString::fromLatin1(kvDebugTemplatePluginID);
    {
        // Nothing has been saved yet, so the command has no template to copy and must say so.
        TkvDialogScript script;
        script.Expect(QStringLiteral("Couldn't find a template to copy"), mrOk);
        Run(QStringLiteral("acCreate100Templates"));
        EXPECT_EQ(script.Pending(), 0);
    }
    // Two templates with different contents show which one is copied: "A Banner" comes first by
    // name, so its text is the one expected in the copies.
    Templates->SaveTemplate(plugin, QStringLiteral("A Banner"), QStringLiteral("<Banner>3 x 8</Banner>"), true);
    Templates->SaveTemplate(plugin, QStringLiteral("Z Decal"), QStringLiteral("<Decal/>"), true);
    Run(QStringLiteral("acCreate100Templates"));
    QStringList names;
    Templates->GetTemplateNames(plugin, names);
    // The two saved above and the hundred copies.
    ASSERT_EQ(names.size(), 102);
    // Checks both ends and the middle. The tests for 0 and 101 after the loop pin the numbering to
    // 1 through 100.
    for (const int i : {1, 50, 100}) {
        const QString name = QStringLiteral("Template Test %1").arg(i);
        EXPECT_TRUE(names.contains(name)) << i;
        QString data;
        Templates->LoadTemplate(plugin, name, data);
        EXPECT_EQ(data, QStringLiteral("<Banner>3 x 8</Banner>")) << "a copy of the first by name";
    }
    EXPECT_FALSE(names.contains(QStringLiteral("Template Test 0")));
    EXPECT_FALSE(names.contains(QStringLiteral("Template Test 101")));
}

TEST_F(DebugCommands, DefaultsGoToTheDesktopUnderAPlainFileNameOnly)
{
    const QString question = QStringLiteral(
        "Enter a file name for the defaults file (which will be placed on your desktop) or leave blank to create "
        "the redistributable defaults");
    // The export goes to the real desktop, so a random id in the name keeps it from meeting a file
    // already there. The file is removed once it has been read.
    const QString name = QStringLiteral("debug-defaults-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + u'/' + name +
                         QStringLiteral(".xml");
    EXPECT_EQ(kvDebugDefaultsFilePath(name), path);
    AddCustomer(QStringLiteral("Acme Signs"));
    {
        TkvDialogScript script;
        script.Expect(question, TkvPromptAnswer::Text(name));
        Run(QStringLiteral("acExportDefaults"));
        EXPECT_EQ(script.Pending(), 0);
    }
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.contains("Acme Signs")) << text.left(400).toStdString();
    // Ada is the administrator stored by SetUp, so a user is in the database to be left out.
    EXPECT_FALSE(text.contains("Ada")) << "users are no defaults";
    written.close();
    written.remove();

    // A parent folder, a subfolder, a backslash and a bare ".." are refused. Each is tried twice:
    // the path function must throw, and the command must turn that into a message instead of a
    // file.
    for (const QString& bad : {QStringLiteral("../escape"), QStringLiteral("sub/name"), QStringLiteral("a\\b"),
                               QStringLiteral("..")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(kvDebugDefaultsFilePath(bad), EkvError);
        TkvDialogScript script;
        script.Expect(question, TkvPromptAnswer::Text(bad));
        script.Expect(QStringLiteral("\"%1\" is not a file name: leave out every folder.").arg(bad), mrOk);
        Run(QStringLiteral("acExportDefaults"));
        EXPECT_EQ(script.Pending(), 0);
    }

    // A blank name asks first; No writes nothing.
    const bool beside = QFile::exists(kvDefaultsFilePath());
    TkvDialogScript script;
    script.Expect(question, TkvPromptAnswer::Text(QString()));
    script.Expect(QStringLiteral("Are you really sure? This is a pretty big deal"), mrNo);
    Run(QStringLiteral("acExportDefaults"));
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(script.Prompts().last().Buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(QFile::exists(kvDefaultsFilePath()), beside);
}

TEST_F(DebugCommands, AttachmentsAreAddedAsOftenAsAskedWithProgress)
{
    const QString id = AddCustomer(QStringLiteral("Acme Signs"));
    const QString file = QuillaryTest::NewTempFolder(QStringLiteral("attach")) + QStringLiteral("/proof.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("proof");
    // Closing writes the buffered text out, so the file has its content before the command reads
    // it.
    out.close();

    TkvDialogScript script;
    // The command asks twice, first for the file and then for the number of copies. The second
    // question names the customer, which is the one added above.
    script.Expect(QStringLiteral("Add File Attachments"), TkvPromptAnswer::Text(file));
    script.Expect(QStringLiteral("How many times to add this attachment to Acme Signs?"),
                  TkvPromptAnswer::Text(QStringLiteral("3")));
    Run(QStringLiteral("acAddFileAttachments"));
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(ProgressDialog->Position(), 100);

    // The customer is retrieved by its id, and the cast gives null if the object is of another
    // class, which the next check catches. The new reference is taken within the same statement,
    // while the temporary one from Retrieve still exists.
    auto stored = TObjectRef<TQLboCustomer>(
        dynamic_cast<TQLboCustomer*>(TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), id).Get()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->FileAttachmentList().Count(), 3);
}

} // namespace
