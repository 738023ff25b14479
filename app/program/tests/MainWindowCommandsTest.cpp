// The main window as the program wires it, on a local database of its own:
// each command's permission rule and refusal, the commands whose windows
// are not built yet, the plug-in menus built from the fixture library's
// descriptors, documents opened from the recent items in their editors, a
// new estimate landing on the recent items, and the developer commands.
#include "DatabaseTestSupport.h"
#include "NewObject.h"
#include "QuillaryProgram.h"
#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "UiTestSupport.h"
#include "kvDM_DB.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvSettingsController.h"
#include "kvShellSessionHost.h"
#include "kvUtils.h"
#include "kvuiBasicBrowseListForm.h"
#include "kvuiNewFinDocOpenListForm.h"
#include "kvuiPurchaseOrderOpenListForm.h"
#include "loBrowseJobStatusFlagsForm.h"
#include "louiSearchForm.h"
#include "kvuiDialogScript.h"
#include "kvuiEditEstimateJobForms.h"
#include "kvuiEditPurchaseOrderForm.h"
#include "kvuiHelpWindow.h"
#include "kvuiLookupCombo.h"
#include "kvuiMainForm.h"
#include "kvuiPluginHostForm.h"
#include "kvuiRibbon.h"
#include "loDBConnectionInfo.h"
#include "loDM_MRU_OpenList.h"
#include "loJobTimerForm.h"
#include "loLineItemsFrame.h"
#include "loPluginListDisplayController.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QDialog>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString HiddenPluginID = QStringLiteral("10000000000000000000000000000005");

QStringList Texts(const QMenu* aMenu)
{
    QStringList texts;
    for (const QAction* action : aMenu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

QMenu* SubMenu(const QMenu* aMenu, const QString& aText)
{
    for (const QAction* action : aMenu->actions())
        if (action->text() == aText)
            return action->menu();
    return nullptr;
}

// Runs aAnswer on the next modal window once it runs (waiting for it: some
// open only after the events of the step that causes them).
void OnNextModal(std::function<void(QWidget* aModal)> aAnswer)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, answer = std::move(aAnswer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

// Closes the next modal window, remembering its class.
void CloseNextModal(QString* aClass = nullptr)
{
    OnNextModal([aClass](QWidget* aModal) {
        if (aClass)
            *aClass = QString::fromLatin1(aModal->metaObject()->className());
        aModal->close();
    });
}

// Prices the line in the next pricing window and closes it with the
// plug-in's OK, as a user would.
void PriceInNextPricingWindow()
{
    OnNextModal([](QWidget* aModal) {
        if (auto* host = qobject_cast<TPricingPluginHostForm*>(aModal))
            host->PricingPlugin()->GetOnClickOK()(nullptr);
        aModal->close();
    });
}

class MainWindowCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFolder = QuillaryTest::NewTempFolder(QStringLiteral("programwindow"));
        auto* db = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
        DM_DB = db;
        for (const char* section : {"ConnectionInfo", "Recent DB Connections", "Users", "Quick Quote"})
            RegGate->RegCU()->EraseSection(QString::fromLatin1(section));
        DM_MRU_OpenList->Clear();
        SessionManager()->SetHost(std::make_unique<TkvShellSessionHost>());
        Form = std::make_unique<TMainForm>();
        Form->SetDiscovery([](int) { return QStringList(); });
        kvWireMainForm(Form.get());
        // The wizard of a new database has tests of its own.
        Form->SetWelcomeWizard([] { return true; });
        // Shown as the program shows it, without the start-up.
        Form->SetStartUpEnabled(false);
        Form->show();
    }
    void CloseChildren()
    {
        for (QMdiSubWindow* child : Form->MdiArea()->subWindowList()) {
            child->setAttribute(Qt::WA_DeleteOnClose);
            child->close();
        }
        kvProcessEvents();
    }
    void TearDown() override
    {
        CloseChildren();
        if (SessionManager()->IsLoggedIn())
            SessionManager()->Logout();
        Form.reset();
        TSessionManager::ReleaseInstance();
        if (DM_DB)
            DM_DB->Disconnect(false);
        DM_DB = nullptr;
        kvgDatabase = nullptr;
        RegGate->RegCU()->EraseSection(QStringLiteral("ConnectionInfo"));
    }

    // A new user of aLevel logged in, after whoever was.
    void LoginAs(TkvUserPermissionLevel aLevel)
    {
        CloseChildren();
        if (SessionManager()->IsLoggedIn())
            SessionManager()->Logout();
        ASSERT_TRUE(::LoginAs(aLevel, fFolder));
        ASSERT_TRUE(SessionManager()->IsLoggedIn());
        kvProcessEvents();
    }
    QAction* Command(const QString& aName) const { return Form->Command(aName); }
    QAction* PluginCommand(const QString& aCaption) const
    {
        for (QAction* action : Form->Commands())
            if (action->objectName().startsWith(QLatin1String("acPlugin")) && action->text() == aCaption)
                return action;
        return nullptr;
    }
    template <class T>
    T* OpenEditor() const
    {
        for (QMdiSubWindow* child : Form->MdiArea()->subWindowList())
            if (auto* editor = qobject_cast<T*>(child->widget()))
                return editor;
        return nullptr;
    }
    TObjectRef<TQLboCustomer> StoredCustomer()
    {
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetUniqueListName(QStringLiteral("Acme"));
        customer->SetCompanyName(QStringLiteral("Acme Signs"));
        customer->Store();
        return customer;
    }

    QString fFolder;
    std::unique_ptr<TMainForm> Form;
};

// Every command above general users refuses a user below its level with
// the same message, whichever way it is reached (its handler runs through
// the window's check, never around it).
TEST_F(MainWindowCommands, CommandsRefuseUsersBelowTheirLevel)
{
    struct TCase
    {
        const char* Command;
        TkvUserPermissionLevel Level;
    };
    const TCase cases[] = {
        {"acManagePlugins", plAdmin},     {"acSystemSettings", plAdmin},   {"acSetUpUsers", plAdmin},
        {"acBackupRestore", plManager},   {"acVendorDashboard", plManager}, {"acCustomers", plManager},
        {"acVendors", plManager},         {"acSalespeople", plManager},     {"acLaborRates", plManager},
        {"acTemplates", plManager},       {"acNewPurchaseOrder", plManager}, {"acViewPurchaseOrders", plManager},
        {"acStatusFlags", plManager},
    };
    for (const TkvUserPermissionLevel user : {plGeneralUser, plManager}) {
        LoginAs(user);
        for (const TCase& c : cases) {
            if (user >= c.Level)
                continue;
            SCOPED_TRACE(c.Command);
            QAction* action = Command(QString::fromLatin1(c.Command));
            ASSERT_NE(action, nullptr);
            EXPECT_FALSE(Form->CommandAllowed(action->objectName()));
            TkvDialogScript script;
            script.Expect(TMainForm::NoPermissionMessage(), mrOk);
            action->trigger();
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_TRUE(Form->MdiArea()->subWindowList().isEmpty());
        }
    }
    // The management plug-ins of the Admin Tools group are the
    // administrator's too.
    QAction* tool = PluginCommand(QStringLiteral("Link Tool"));
    ASSERT_NE(tool, nullptr);
    TkvDialogScript script;
    script.Expect(TMainForm::NoPermissionMessage(), mrOk);
    tool->trigger();
}

// What each level may run opens its window.
TEST_F(MainWindowCommands, AllowedCommandsOpenTheirWindows)
{
    LoginAs(plGeneralUser);
    Command(QStringLiteral("acNewEstimate"))->trigger();
    EXPECT_NE(OpenEditor<TEditEstimateForm>(), nullptr);
    Command(QStringLiteral("acNewJob"))->trigger();
    EXPECT_NE(OpenEditor<TEditJobForm>(), nullptr);
    Command(QStringLiteral("acJobTimer"))->trigger();
    EXPECT_NE(OpenEditor<TJobTimerForm>(), nullptr);

    LoginAs(plManager);
    Command(QStringLiteral("acNewPurchaseOrder"))->trigger();
    EXPECT_NE(OpenEditor<TEditPurchaseOrderForm>(), nullptr);
    // The document lists, the search and the lists open in single child
    // windows: a second trigger brings the open one back.
    Command(QStringLiteral("acOpen"))->trigger();
    EXPECT_NE(OpenEditor<TNewFinDocOpenListForm>(), nullptr);
    Command(QStringLiteral("acViewPurchaseOrders"))->trigger();
    EXPECT_NE(OpenEditor<TPurchaseOrderOpenListForm>(), nullptr);
    Command(QStringLiteral("acFindTransactions"))->trigger();
    EXPECT_NE(OpenEditor<TSearchForm>(), nullptr);
    Command(QStringLiteral("acStatusFlags"))->trigger();
    EXPECT_NE(OpenEditor<TBrowseJobStatusFlagsForm>(), nullptr);
    const qsizetype open = Form->MdiArea()->subWindowList().size();
    Command(QStringLiteral("acStatusFlags"))->trigger();
    Command(QStringLiteral("acOpen"))->trigger();
    EXPECT_EQ(Form->MdiArea()->subWindowList().size(), open);
    Command(QStringLiteral("acCustomers"))->trigger();
    ASSERT_EQ(Form->MdiArea()->subWindowList().size(), open + 1);
    EXPECT_EQ(Form->MdiArea()->subWindowList().last()->widget()->windowTitle(), QStringLiteral("Customers"));

    LoginAs(plAdmin);
    QString opened;
    CloseNextModal(&opened);
    Command(QStringLiteral("acSystemSettings"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("TEditSystemSettingsForm"));
    CloseNextModal(&opened);
    Command(QStringLiteral("acManagePlugins"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("TPluginListDisplayEditorDlg"));
    CloseNextModal(&opened);
    Command(QStringLiteral("acBackupRestore"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("TBackupRestoreDataFilesDlg"));
    CloseNextModal(&opened);
    Command(QStringLiteral("acHealthCheck"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("THealthCheckForm"));
    CloseNextModal(&opened);
    Command(QStringLiteral("acImportContacts"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("TContactConduitWizard"));
    CloseNextModal(&opened);
    Command(QStringLiteral("acImportQ1Data"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("TQ1DataImporterForm"));
    EXPECT_TRUE(SessionManager()->IsLoggedIn());
    CloseNextModal(&opened);
    PluginCommand(QStringLiteral("Link Tool"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("TPluginHostForm"));
}

// Help Contents opens the user guide at its contents; F1 on the main window
// itself opens the main window's page.
TEST_F(MainWindowCommands, HelpContentsAndF1OpenTheGuide)
{
    LoginAs(plAdmin);
    THelpWindow::SetHelpFile(QStringLiteral(QUILLARY_HELP_FILE));
    QAction* contents = Command(QStringLiteral("acHelpContents"));
    ASSERT_NE(contents, nullptr);
    ASSERT_TRUE(contents->isEnabled());
    contents->trigger();
    THelpWindow* help = THelpWindow::Current();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentPage().fileName(), QStringLiteral("index.html"));
    EXPECT_EQ(help->findChild<QTabWidget*>(QStringLiteral("HelpTabs"))->currentWidget()->objectName(),
              QStringLiteral("HelpContents"));
    help->close();

    QTest::keyClick(Form.get(), Qt::Key_F1);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentPage().fileName(), QStringLiteral("main-window.html"));
    help->close();
}

// An import that ran ends the program: the user is told, logged out, and
// the program quits; a second import is asked about first.
TEST_F(MainWindowCommands, AnImportOfTheFirstGenerationEndsTheProgram)
{
    LoginAs(plAdmin);
    SystemSettings->SetQ1DataImported(true);
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("You have previously imported your Quillary 1.98+ Data.  Do you wish to do so again?"),
                      mrCancel);
        Command(QStringLiteral("acImportQ1Data"))->trigger();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(SessionManager()->IsLoggedIn());

    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        modal->done(mrOk); // as the Close button does after a run
    });
    poll->start();
    TkvDialogScript script;
    script.Expect(QStringLiteral("You have previously imported your Quillary 1.98+ Data.  Do you wish to do so again?"),
                  mrOk);
    script.Expect(QStringLiteral("Quillary must be restarted to use the restored database."), mrOk);
    Command(QStringLiteral("acImportQ1Data"))->trigger();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
    // The quit is queued; with no event loop running it ends nothing here.
    QCoreApplication::processEvents();
}

TEST_F(MainWindowCommands, PluginMenusAreBuiltOnceFromTheDescriptors)
{
    // A plug-in the shop hid is in no menu.
    DM_DB->Connect(fFolder, true);
    LoginAs(plAdmin);
    PluginListDisplayController->SetPluginDisplayValue(HiddenPluginID, false);
    PluginListDisplayController->Save();
    // The menus are built at the first login only: start again.
    Form = std::make_unique<TMainForm>();
    kvWireMainForm(Form.get());
    Form->SetWelcomeWizard([] { return true; });
    Form->SetStartUpEnabled(false);
    Form->show();
    LoginAs(plAdmin);
    LoginAs(plAdmin);

    // Fixed entries first; then the pricing plug-ins and the category
    // sorted by caption, whatever the letter case.
    QMenu* quickQuote = Form->QuickQuoteMenu();
    EXPECT_EQ(Texts(quickQuote), (QStringList{QStringLiteral("Line Item Group..."), QStringLiteral("Manage Plugins..."),
                                              QStringLiteral("apple Banners"), QStringLiteral("Vinyl"),
                                              QStringLiteral("Zebra Signs")}));
    // Two plug-ins of one category share the sub-menu the first made.
    QMenu* vinyl = SubMenu(quickQuote, QStringLiteral("Vinyl"));
    ASSERT_NE(vinyl, nullptr);
    EXPECT_EQ(Texts(vinyl), (QStringList{QStringLiteral("Mango Decals"), QStringLiteral("Kiwi Cut")}));

    // Management plug-ins join the Admin Tools group, in their category.
    QStringList admin;
    QMenu* link = nullptr;
    for (QToolButton* button : Form->Ribbon()->Group(QStringLiteral("grpAdminTools"))->Buttons()) {
        admin << button->defaultAction()->text();
        if (button->defaultAction()->text() == QLatin1String("QuickBooks Link"))
            link = button->defaultAction()->menu();
    }
    EXPECT_EQ(admin.mid(4), (QStringList{QStringLiteral("QuickBooks Link"), QStringLiteral("Hourly Rate Wizard")}));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Texts(link), QStringList{QStringLiteral("Link Tool")});

    // A service plug-in and a hidden one have no command; neither has the
    // debug plug-in without the developer tools.
    QStringList captions;
    for (QAction* action : Form->Commands())
        captions << action->text();
    EXPECT_FALSE(captions.contains(QStringLiteral("Service Only")));
    EXPECT_FALSE(captions.contains(QStringLiteral("Hidden Pricing")));
#ifndef QUILLARY_DEV_TOOLS
    EXPECT_FALSE(captions.contains(QStringLiteral("Fixture Debug Tool")));
#endif
    PluginListDisplayController->SetPluginDisplayValue(HiddenPluginID, true);
    PluginListDisplayController->Save();
}

TEST_F(MainWindowCommands, ACheckedOutCopyHidesTheAccountingLinkAndTheHourlyRateWizard)
{
    int notices = 0;
    Form->SetCheckedOutNotice([&] { ++notices; });
    LoginAs(plAdmin);
    QAction* wizard = PluginCommand(QStringLiteral("Hourly Rate Wizard"));
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    SystemSettings->SetCheckedOut(true);
    SystemSettings->Store();
    LoginAs(plAdmin);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(wizard->isVisible());
    for (QToolButton* button : Form->Ribbon()->Group(QStringLiteral("grpAdminTools"))->Buttons()) {
        if (button->defaultAction()->text() == QLatin1String("QuickBooks Link")) {
            EXPECT_FALSE(button->defaultAction()->isVisible());
        }
    }
    SystemSettings->SetCheckedOut(false);
    SystemSettings->Store();
}

// A quick quote cancelled in its pricing window makes no estimate; the
// plug-in is remembered as the user's most recent one either way.
TEST_F(MainWindowCommands, AQuickQuoteCancelledMakesNoEstimate)
{
    LoginAs(plGeneralUser);
    QAction* zebra = PluginCommand(QStringLiteral("Zebra Signs"));
    ASSERT_NE(zebra, nullptr);
    QString opened;
    CloseNextModal(&opened);
    zebra->trigger();
    kvProcessEvents();
    EXPECT_EQ(opened, QStringLiteral("TPricingPluginHostForm"));
    EXPECT_EQ(OpenEditor<TEditEstimateForm>(), nullptr);
    EXPECT_EQ(RegGate->RegCU()->ReadString(QStringLiteral("Quick Quote"), QStringLiteral("Most Recent Plugin"),
                                           QString()),
              QStringLiteral("MenuFixtureZebra"));
}

// A quick quote's estimate moved to the workspace's right edge at a width
// of its own and discarded leaves its place remembered by the estimate
// editor. The new estimate that opens next (with the same caption) comes to
// that place, and needs more width: its editor opens whole inside the
// workspace all the same.
TEST_F(MainWindowCommands, ANewEstimateOpensInsideTheWorkspaceWhereADiscardedQuickQuoteWas)
{
    Form->resize(1366, 768);
    LoginAs(plGeneralUser);
    const QRect workspace = Form->MdiArea()->viewport()->rect();
    QAction* zebra = PluginCommand(QStringLiteral("Zebra Signs"));
    ASSERT_NE(zebra, nullptr);
    PriceInNextPricingWindow();
    zebra->trigger();
    kvProcessEvents();
    TEditEstimateForm* quote = OpenEditor<TEditEstimateForm>();
    ASSERT_NE(quote, nullptr);
    const QString caption = quote->windowTitle();
    QWidget* quoteFrame = quote->parentWidget();
    const int narrow = quote->minimumSizeHint().width() / 2;
    quoteFrame->setGeometry(workspace.width() - narrow - 10, 10, narrow, quoteFrame->height());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Would you like to save %1 before closing?").arg(caption), mrNo);
        quoteFrame->close();
        kvProcessEvents();
    }
    ASSERT_EQ(OpenEditor<TEditEstimateForm>(), nullptr);

    Command(QStringLiteral("acNewEstimate"))->trigger();
    TEditEstimateForm* editor = OpenEditor<TEditEstimateForm>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), caption);
    const QRect opened = editor->parentWidget()->geometry();
    EXPECT_TRUE(workspace.contains(opened)) << opened.x() << "," << opened.y() << " " << opened.width() << "x"
                                            << opened.height() << " in " << workspace.width() << "x"
                                            << workspace.height();
    EXPECT_GE(editor->width(), editor->minimumSizeHint().width());
}

// A child window that ends itself (its Close button) leaves no empty frame
// in the workspace: the frame goes with it.
TEST_F(MainWindowCommands, AChildWindowThatEndsTakesItsFrameAlong)
{
    LoginAs(plManager);
    const struct
    {
        const char* Command;
        const char* Window;
        const char* Button;
    } cases[] = {
        {"acTemplates", "TManageAllTemplatesForm", "btnClose"},
        {"acNewEstimate", "TEditEstimateForm", "CloseButton"},
        {"acNewPurchaseOrder", "TEditPurchaseOrderForm", "CloseButton"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        Command(QString::fromLatin1(c.Command))->trigger();
        const QList<QMdiSubWindow*> children = Form->MdiArea()->subWindowList();
        ASSERT_EQ(children.size(), 1);
        QWidget* window = children.front()->widget();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->inherits(c.Window)) << window->metaObject()->className();
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(c.Button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        kvProcessEvents();
        EXPECT_TRUE(Form->MdiArea()->subWindowList().isEmpty());
        CloseChildren();
    }
}

TEST_F(MainWindowCommands, ANewEstimateStoredIsARecentItemAndOpensFromThere)
{
    LoginAs(plGeneralUser);
    const auto customer = StoredCustomer();
    kvgListRegistry->FindList(QStringLiteral("Customers"))->Refresh(true);
    Command(QStringLiteral("acNewEstimate"))->trigger();
    TEditEstimateForm* editor = OpenEditor<TEditEstimateForm>();
    ASSERT_NE(editor, nullptr);
    auto* estimate = dynamic_cast<TQLboEstimate*>(editor->eObject());
    ASSERT_NE(estimate, nullptr);
    // The customer chosen in its combo, then Save.
    auto* combo = editor->findChild<TkvLookupCombo*>(QStringLiteral("CustomerCombo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->SetKey(customer->Id()));
    ASSERT_NE(estimate->Customer(), nullptr);
    editor->findChild<QPushButton*>(QStringLiteral("SaveButton"))->click();
    ASSERT_TRUE(estimate->IsPersistent());
    const QString id = estimate->Id();
    ASSERT_GE(DM_MRU_OpenList->Count(), 1);
    EXPECT_EQ(DM_MRU_OpenList->GetItems(0).InstantID, id);
    EXPECT_EQ(DM_MRU_OpenList->GetItems(0).InstantClassName, QStringLiteral("TQLboEstimate"));
    EXPECT_EQ(DM_MRU_OpenList->GetItems(0).CustomerName, QStringLiteral("Acme"));
    EXPECT_EQ(Form->Ribbon()->RecentItemsPane()->count(), DM_MRU_OpenList->Count());

    // Closed, then chosen from the recent items: the estimate's editor.
    editor->parentWidget()->close();
    kvProcessEvents();
    ASSERT_EQ(OpenEditor<TEditEstimateForm>(), nullptr);
    Form->OpenRecentDocument(0);
    editor = OpenEditor<TEditEstimateForm>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->eObject()->Id(), id);
}

// A job on the recent items opens in the job's editor, by its class.
TEST_F(MainWindowCommands, ARecentJobOpensInTheJobEditor)
{
    LoginAs(plGeneralUser);
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetCustomer(StoredCustomer().Get());
    job->Store();
    DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboJob"), job->Id(), job->Number(), QStringLiteral("Acme"),
                                     QString());
    Form->OpenRecentDocument(0);
    TEditJobForm* editor = OpenEditor<TEditJobForm>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->eObject()->Id(), job->Id());
    EXPECT_EQ(OpenEditor<TEditEstimateForm>(), nullptr);
}

TEST_F(MainWindowCommands, TheWindowListNamesTheChildrenLastFirstAndActivatesTheChosenOne)
{
    LoginAs(plGeneralUser);
    Command(QStringLiteral("acNewEstimate"))->trigger();
    Command(QStringLiteral("acNewJob"))->trigger();
    const QList<QMdiSubWindow*> children = Form->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(children.size(), 2);
    Form->RebuildWindowsMenu();
    const QList<QAction*> entries = Form->WindowsMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), children[1]->widget()->windowTitle());
    EXPECT_EQ(entries[1]->text(), children[0]->widget()->windowTitle());
    entries[1]->trigger();
    EXPECT_EQ(Form->MdiArea()->activeSubWindow(), children[0]);
}

// Lists flagged for the items menu: those without a category directly in
// "Plugin items", the others in a sub-menu per category, both sorted by
// name; a category with no such list makes no sub-menu.
TEST_F(MainWindowCommands, ThePluginItemsMenuGroupsListsByCategory)
{
    struct TList
    {
        const char* Name;
        const char* Plural;
        const char* Category;
        bool InMenu;
    };
    const TList lists[] = {
        {"TestSheets", "Sheets", "", true},    {"TestInks", "inks", "", true},
        {"TestVinyls", "Vinyls", "Media", true}, {"TestBoards", "Boards", "Media", true},
        {"TestHidden", "Hidden Things", "Attic", false},
    };
    for (const TList& l : lists)
        kvgListRegistry->RegisterList(QString::fromLatin1(l.Name), QString::fromLatin1(l.Plural),
                                      QString::fromLatin1(l.Plural), ltTerms, QString::fromLatin1(l.Category), {},
                                      QString(), QImage(), l.InMenu);
    const auto unregister = qScopeGuard([&] {
        CloseChildren();
        for (const TList& l : lists)
            kvgListRegistry->UnRegisterList(QString::fromLatin1(l.Name));
    });
    LoginAs(plGeneralUser);
    QMenu* items = Form->PluginItemsMenu();
    EXPECT_EQ(Texts(items), (QStringList{QStringLiteral("inks"), QStringLiteral("Sheets"), QStringLiteral("Media")}));
    QMenu* media = SubMenu(items, QStringLiteral("Media"));
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(Texts(media), (QStringList{QStringLiteral("Boards"), QStringLiteral("Vinyls")}));

    // The lists are the managers': a general user is refused.
    QAction* sheets = Command(QStringLiteral("acItemsList_TestSheets"));
    ASSERT_NE(sheets, nullptr);
    {
        TkvDialogScript script;
        script.Expect(TMainForm::NoPermissionMessage(), mrOk);
        sheets->trigger();
    }
    EXPECT_TRUE(Form->MdiArea()->subWindowList().isEmpty());
    LoginAs(plManager);
    sheets->trigger();
    ASSERT_EQ(Form->MdiArea()->subWindowList().size(), 1);
    auto* browser = qobject_cast<TBasicBrowseListForm*>(Form->MdiArea()->subWindowList().at(0)->widget());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->ListName(), QStringLiteral("TestSheets"));
}

// The Reports menu lists, sorted, the reports the logged-in user may run,
// and is rebuilt for each user.
TEST_F(MainWindowCommands, TheReportsMenuListsWhatTheUserMayRun)
{
    QStringList shown;
    Form->SetReportSource(
        [](TkvUserPermissionLevel aLevel) {
            QStringList captions{QStringLiteral("Sales by Month"), QStringLiteral("Aging")};
            if (aLevel > plGeneralUser)
                captions << QStringLiteral("Commissions");
            return captions;
        },
        [&](const QString& aCaption) { shown << aCaption; });
    LoginAs(plGeneralUser);
    EXPECT_EQ(Texts(Form->ReportsMenu()), (QStringList{QStringLiteral("Aging"), QStringLiteral("Sales by Month")}));
    EXPECT_TRUE(Command(QStringLiteral("acReports"))->isEnabled());
    LoginAs(plManager);
    EXPECT_EQ(Texts(Form->ReportsMenu()), (QStringList{QStringLiteral("Aging"), QStringLiteral("Commissions"),
                                                       QStringLiteral("Sales by Month")}));
    Form->ReportsMenu()->actions().at(1)->trigger();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Commissions")});
}

// The program's own reports: a general user sees those of every level,
// the others all of them, and the Reports command is enabled.
TEST_F(MainWindowCommands, TheReportsMenuListsTheRegisteredReportsByLevel)
{
    LoginAs(plGeneralUser);
    EXPECT_EQ(Texts(Form->ReportsMenu()),
              (QStringList{QStringLiteral("Open Estimates"), QStringLiteral("Work In Progress Report"),
                           QStringLiteral("Work In Progress Report (Summary)")}));
    EXPECT_TRUE(Command(QStringLiteral("acReports"))->isEnabled());
    LoginAs(plManager);
    EXPECT_EQ(Texts(Form->ReportsMenu()).size(), 8);
}

// Leaving a database whose last backup is more than six days old offers a
// backup to managers and administrators, not to general users.
TEST_F(MainWindowCommands, LoggingOutRemindsOfAnOldBackup)
{
    const QString reminder = QStringLiteral("[Database Backup Reminder]The last time you backed up your database was "
                                            "%1 (a week or more ago).||Would you like to back up your database now?")
                                 .arg(kvFormatDate(QDate(2020, 1, 6)));
    LoginAs(plGeneralUser);
    kvgSettingsStore->UpdateSetting(QStringLiteral("LAST_DB_BACKUP_DATE"), QStringLiteral("2020-01-06"));
    SessionManager()->Logout();
    LoginAs(plManager);
    TkvDialogScript script;
    script.Expect(reminder, mrNo);
    Command(QStringLiteral("acCloseDatabase"))->trigger();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
}

// Direct SQL in the health check as the program opens it: a refusal of
// several lines shows whole in its Results box, none of it scrolled away.
TEST_F(MainWindowCommands, DirectSqlShowsAWholeMessageInItsResults)
{
    LoginAs(plAdmin);
    QString shown;
    int lines = 0;
    int hidden = -1;
    OnNextModal([&](QWidget* aModal) {
        auto* tools = aModal->findChild<QComboBox*>(QStringLiteral("cbTool"));
        tools->setCurrentIndex(tools->findText(QStringLiteral("Direct SQL Tool")));
        QTest::keyClicks(aModal->findChild<QPlainTextEdit*>(QStringLiteral("memSQL")),
                         QStringLiteral("DELETE FROM Settings; COMMIT"));
        auto* execute = aModal->findChild<QPushButton*>(QStringLiteral("btnExecute"));
        QTest::mouseClick(execute, Qt::LeftButton);
        EXPECT_TRUE(QuillaryTest::WaitUntil([&] { return execute->isEnabled(); }));
        kvProcessEvents();
        auto* results = aModal->findChild<QPlainTextEdit*>(QStringLiteral("memResults"));
        shown = results->toPlainText();
        for (QTextBlock block = results->document()->begin(); block.isValid(); block = block.next())
            lines += block.layout()->lineCount();
        hidden = results->verticalScrollBar()->maximum();
        aModal->close();
    });
    Command(QStringLiteral("acHealthCheck"))->trigger();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Error: Nothing was run: COMMIT (statement 2 of 2) ")))
        << shown.toStdString();
    EXPECT_GT(lines, 2);
    EXPECT_EQ(hidden, 0);
}

// The first login to a database whose set-up is not finished shows the
// welcome wizard; cancelling it logs out again.
TEST_F(MainWindowCommands, TheWelcomeWizardComesAtTheFirstLoginAndItsCancelLogsOut)
{
    Form = std::make_unique<TMainForm>();
    kvWireMainForm(Form.get());
    Form->SetStartUpEnabled(false);
    Form->show();
    QString opened;
    CloseNextModal(&opened);
    LoginAs(plAdmin);
    kvProcessEvents();
    EXPECT_EQ(opened, QStringLiteral("TWelcomeWizard"));
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
}

TEST_F(MainWindowCommands, TheRecordingSizeIsANormalWindowOf1024By768)
{
    Form->showMaximized();
    Command(QStringLiteral("acRecordingSize"))->trigger();
    EXPECT_FALSE(Form->isMaximized());
    EXPECT_EQ(Form->size(), QSize(1024, 768));
}

TEST_F(MainWindowCommands, HintsShowTheirCaptionAboveTheTextInANarrowBox)
{
    const QString hint = TMainForm::HintText(QStringLiteral("Backup: Saves <everything>: now"));
    EXPECT_TRUE(hint.contains(QStringLiteral("<b>Backup</b><br/>Saves &lt;everything&gt;: now")));
    EXPECT_TRUE(hint.contains(QStringLiteral("width=\"250\"")));
    EXPECT_FALSE(TMainForm::HintText(QStringLiteral("No caption")).contains(QStringLiteral("<b>")));
    EXPECT_EQ(TMainForm::HintText(QStringLiteral("A: ") + QString(2000, QLatin1Char('x'))).count(QLatin1Char('x')),
              1000);
}

// The developer commands, and the line grids' developer controls, exist
// only in a developer build.
TEST_F(MainWindowCommands, DeveloperCommandsExistOnlyWithTheDeveloperTools)
{
    const char* const names[] = {"acDebug", "acKillSessions", "acSwitchToCheckedOutMode", "acImportXMLObjects",
                                 "acFaker", "acStressTestDatabase"};
#ifdef QUILLARY_DEV_TOOLS
    for (const char* name : names)
        EXPECT_NE(Command(QString::fromLatin1(name)), nullptr) << name;
    ASSERT_NE(Form->DebugMenu(), nullptr);
    ASSERT_NE(Form->Ribbon()->Group(QStringLiteral("grpDebug")), nullptr);
    const QList<QToolButton*> buttons = Form->Ribbon()->Group(QStringLiteral("grpDebug"))->Buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->defaultAction(), Command(QStringLiteral("acDebug")));

    // The administrator's: a manager neither sees them nor runs them.
    LoginAs(plManager);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QAction* action = Command(QString::fromLatin1(name));
        EXPECT_FALSE(Form->CommandAllowed(action->objectName()));
        if (action->menu())
            continue;
        TkvDialogScript script;
        script.Expect(TMainForm::NoPermissionMessage(), mrOk);
        action->trigger();
        EXPECT_EQ(script.Pending(), 0);
    }

    // An administrator runs them; the debug plug-in joins the menu at the
    // login, sorted after the fixed entries.
    LoginAs(plAdmin);
    EXPECT_TRUE(Form->CommandAllowed(QStringLiteral("acKillSessions")));
    const QStringList texts = Texts(Form->DebugMenu());
    EXPECT_EQ(texts.first(), QStringLiteral("! Kill Sessions"));
    EXPECT_EQ(texts.last(), QStringLiteral("Fixture Debug Tool"));
    Command(QStringLiteral("acSwitchToCheckedOutMode"))->trigger();
    EXPECT_TRUE(SystemSettings->CheckedOut());
    EXPECT_TRUE(TLineItemsFrame::DeveloperControls());
#else
    for (const char* name : names)
        EXPECT_EQ(Command(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(Form->DebugMenu(), nullptr);
    EXPECT_EQ(Form->Ribbon()->Group(QStringLiteral("grpDebug")), nullptr);
    for (QAction* action : Form->findChildren<QAction*>())
        EXPECT_NE(action->text(), QStringLiteral("! Kill Sessions"));
    EXPECT_FALSE(TLineItemsFrame::DeveloperControls());
#endif
}

// A management plug-in's own OK or Cancel ends its window: the command
// returns once the plug-in fired it.
TEST_F(MainWindowCommands, AManagementPluginsOwnButtonsCloseItsWindow)
{
    LoginAs(plAdmin);
    QAction* tool = PluginCommand(QStringLiteral("Link Tool"));
    ASSERT_NE(tool, nullptr);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        bool fired = false;
        auto* poll = new QTimer(qApp);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, qApp, [poll, ok, &fired] {
            auto* host = qobject_cast<TPluginHostForm*>(QApplication::activeModalWidget());
            if (!host)
                return;
            poll->stop();
            poll->deleteLater();
            const TkvNotifyEvent handler = ok ? host->Plugin()->GetOnClickOK() : host->Plugin()->GetOnClickCancel();
            fired = bool(handler);
            if (handler)
                handler(nullptr);
            else
                host->close();
        });
        poll->start();
        tool->trigger();
        EXPECT_TRUE(fired);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace
