/*
 * Plays a shop's working day through the real main window, with typed keys and clicks, and checks
 * the result in labels, in the database and in a printed PDF. Modal windows block whoever opens
 * them, so a step first arms WhenModal, then triggers the command, then waits for a flag. Prompts
 * are answered by TkvDialogScript objects that live as long as the prompts are expected. The steps
 * build on each other: the company names, the open editors, fEstimateID and fTotal left by one
 * step are used by later ones. With a demo folder set, Snap also leaves numbered pictures of the
 * day.
 */
#include "DayInTheShop.h"

#include "Broker.h"
#include "QuillaryProgram.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "kvDM_DB.h"
#include "kvGodObject.h"
#include "kvSessions.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiBasicEditObjectForm.h"
#include "kvuiBasicWizard.h"
#include "kvuiBrowseListsForm.h"
#include "kvuiDialogScript.h"
#include "kvuiEditEstimateJobForms.h"
#include "kvuiEditPurchaseOrderForm.h"
#include "kvuiHelpWindow.h"
#include "kvuiLookupCombo.h"
#include "kvuiRibbon.h"
#include "kvuiWelcomeWizard.h"
#include "loDM_MRU_OpenList.h"
#include "loPOLineItemFrame.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"
#include "qlboUserSession.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

using namespace QuillaryDay;

// Each day's test program names its demo files with a prefix of its own,
// so that several days leave their files side by side in one folder.
#ifndef QUILLARY_DAY_PREFIX
#define QUILLARY_DAY_PREFIX ""
#endif

namespace {

QString DayPrefix()
{
    return QStringLiteral(QUILLARY_DAY_PREFIX);
}

// Brings the program up before the first test and takes it down after the last, so that the steps
// of a day share one running system. The order within SetUp and TearDown matters: the strict
// script is the last thing made and the first to go.
class DayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!DemoFolder().isEmpty()) {
            const QString data = QDir(DemoFolder()).filePath(DayPrefix() + QStringLiteral("data"));
            QDir().mkpath(data);
            // Set before the startup object is built, so that the startup and any program started
            // later as a child process find the variable in the environment.
            qputenv("QUILLARY_DATA_ROOT", data.toLocal8Bit());
        }
        fStartup.emplace({QuillaryProgramLibrary});
        // The program loads its plug-ins when it starts; here from the
        // build's plug-ins folder.
        HydraHostDatamodule->SetPluginFolder(QStringLiteral(QUILLARY_PLUGIN_DIR));
        THelpWindow::SetHelpFile(QStringLiteral(QUILLARY_BIN_DIR "/help/quillary.qch"));
        // A prompt script has no test of its own to fail, so its failures are turned into
        // non-fatal test failures here: the running step goes on and the day still ends as failed.
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        // A script without expectations that lives for the whole run: it stands behind the
        // short-lived scripts of the steps, so that a question no step has foreseen counts as a
        // failure.
        fStrict = std::make_unique<TkvDialogScript>();
    }
    void TearDown() override
    {
        fStrict.reset();
        // FinalizeSystem needs the system that the startup object holds up, so it runs before
        // fStartup is reset.
        kvgGodObject->FinalizeSystem();
        fStartup.reset();
    }

private:
    // Both members stay empty until SetUp, because the environment object itself is constructed
    // during static initialization, long before the system may be started.
    std::optional<TkvStartup> fStartup;
    std::unique_ptr<TkvDialogScript> fStrict;
};

// The initializer registers the environment before main runs. GoogleTest takes ownership of the
// pointer, so nothing here deletes it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new DayEnvironment);

} // namespace

namespace QuillaryDay {

// An unset variable gives an empty string, which the other functions read as "no demo wanted": no
// pictures are taken and output goes to temporary folders.
QString DemoFolder()
{
    return qEnvironmentVariable("QUILLARY_DEMO_DIR");
}

// Without a demo folder a temporary one is requested on every call, named after the file:
// "invoice.pdf" asks for "invoice". Callers therefore keep the returned path and pass it on,
// instead of calling again for the same file.
QString OutputFile(const QString& aName)
{
    const QString folder = DemoFolder().isEmpty() ? QuillaryTest::NewTempFolder(QFileInfo(aName).baseName())
                                                  : DemoFolder();
    return QDir(folder).filePath(aName);
}

// Arms a poll and returns at once; call it before the action that opens the window. A modal window
// runs its own event loop inside that action, and the timer fires there. aClass is kept as a bare
// pointer, so pass a literal, and *aDone must live until the window has been handled. Several
// watchers may wait together when their classes differ, since each ignores the other's window.
void WhenModal(const char* aClass, std::function<void(QWidget*)> aAction, bool* aDone)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, aClass, aAction = std::move(aAction), aDone] {
        QWidget* modal = QApplication::activeModalWidget();
        // inherits() compares the class name in Qt's meta-object and accepts derived classes as
        // well. While another modal window lies on top, that one is the active one and this poll
        // keeps waiting.
        if (!modal || !modal->inherits(aClass) || !modal->isVisible())
            return;
        // Stopped before the action runs: the action may open further modal windows, whose event
        // loops would let this timer fire again and repeat the action. deleteLater is used because
        // the timer is still inside its own signal.
        poll->stop();
        poll->deleteLater();
        // The user works in the window: it is the active one.
        QApplication::setActiveWindow(modal);
        // A failing ASSERT in aAction returns from aAction alone, so *aDone turns true all the
        // same. The flag says that the window was met and worked on; whether that went well is
        // told by the recorded failures.
        aAction(modal);
        *aDone = true;
        // A step that failed half-way leaves its window open: closed once
        // the day's patience runs out, so that the day fails instead of
        // waiting for ever (no shorter bound: a loaded machine may keep a
        // window that works open for long).
        QTimer::singleShot(cPatience, modal, [modal = QPointer<QWidget>(modal), aClass] {
            if (!modal || !modal->isVisible())
                return;
            ADD_FAILURE() << aClass << " was left open";
            // Rejecting a dialog ends its exec(), which lets the code that opened it return and
            // the waiting step go on to its own checks.
            if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
                dialog->reject();
            else
                modal->close();
        });
    });
    poll->start();
}

// Selecting the old text first makes the typing replace it. Commit() then takes the typed text as
// the choice at once, without a Tab or Return that would move the focus or press a default button.
void Choose(TkvLookupCombo* aCombo, const QString& aText)
{
    aCombo->setFocus();
    aCombo->lineEdit()->selectAll();
    QTest::keyClicks(aCombo->lineEdit(), aText);
    aCombo->Commit();
}

// Searches breadth-first: the entries of one menu are compared before those of its submenus, and
// the first match wins. An entry that opens a submenu is descended into but not returned itself,
// even if its caption fits. The caption must match exactly, dots included.
QAction* MenuEntry(QMenu* aMenu, const QString& aCaption)
{
    QList<QMenu*> menus{aMenu};
    while (!menus.isEmpty()) {
        for (QAction* action : menus.takeFirst()->actions()) {
            if (action->menu())
                menus << action->menu();
            else if (action->text() == aCaption)
                return action;
        }
    }
    ADD_FAILURE() << "no menu entry " << aCaption.toStdString();
    return nullptr;
}

// Arms the watcher for the preview window and returns; the caller still has to open the preview.
// aSnap may be empty, and otherwise runs before saving, while the preview is still untouched.
void SaveThePreviewAsPdf(const QString& aPdf, std::function<void(QWidget*)> aSnap, bool* aDone)
{
    WhenModal(
        "TkvReportPreviewForm",
        [aPdf, aSnap = std::move(aSnap)](QWidget* aPreview) {
            if (aSnap)
                aSnap(aPreview);
            // The script lives inside the action, so it covers the file prompt alone. trigger()
            // returns after the prompt has been answered, which is why Pending() can be checked
            // straight after it.
            TkvDialogScript save;
            save.Expect(QStringLiteral("Save as PDF..."), TkvPromptAnswer::Text(aPdf));
            auto* action = aPreview->findChild<QAction*>(QStringLiteral("actSaveAsPdf"));
            // If this fails the preview stays open, and the time limit in WhenModal closes it.
            ASSERT_NE(action, nullptr);
            action->trigger();
            EXPECT_EQ(save.Pending(), 0);
            aPreview->close();
        },
        aDone);
}

// Needs the pdftotext tool on the search path; a tool that cannot be started also ends in the
// failure below. The argument "-" sends the text to standard output.
QString PdfText(const QString& aPdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), aPdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(cPatience)) {
        ADD_FAILURE() << "pdftotext did not read " << aPdf.toStdString();
        return {};
    }
    // The layout option pads columns with blanks. simplified() turns each run of blanks and line
    // breaks into one space, so that a label and an amount far apart on the page can be looked up
    // as "Subtotal $598.90".
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

// Selects the old content with Ctrl+A as a key press, not by a method call, so that one function
// serves line edits, spin boxes and editable combo boxes alike. It does not leave the field;
// callers send Tab or Return where the value has to be taken over.
void TypeInto(QWidget* aEditor, const QString& aText)
{
    aEditor->setFocus();
    QTest::keyClick(aEditor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(aEditor, aText);
}

// Gives the first column of the first row. No row gives an invalid QVariant, which reads as 0 or
// as an empty string, so a missing record fails the comparison in the caller instead of crashing
// it.
QVariant Scalar(const QString& aSql)
{
    QSqlQuery q = DM_DB->Broker()->Execute(aSql);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace QuillaryDay

// The counter is padded to two digits, so that the files sort in the order of the day: the third
// picture, named "estimate", ends in "03-estimate.png". Without a demo folder the counter does not
// move.
void DayInTheShop::Snap(QWidget* aWindow, const QString& aName)
{
    if (DemoFolder().isEmpty() || !aWindow)
        return;
    aWindow->grab().save(
        QDir(DemoFolder()).filePath(
            DayPrefix() + QStringLiteral("%1-%2.png").arg(++fPictures, 2, 10, QLatin1Char('0')).arg(aName)),
        "PNG");
}

QAction* DayInTheShop::Command(const char* aName) const
{
    QAction* action = fForm->Command(QString::fromLatin1(aName));
    if (!action)
        ADD_FAILURE() << "no command " << aName;
    return action;
}

// Builds and wires the form but does not show it, so that the caller can arm its scripts and
// watchers before the program's startup questions appear.
void DayInTheShop::NewMainForm()
{
    fForm = std::make_unique<TMainForm>();
    kvWireMainForm(fForm.get());
    // The search for servers is replaced by one that finds none, so that the day does not depend
    // on the network around the machine.
    fForm->SetDiscovery([](int) { return QStringList(); });
}

// Arms the answers to the wizard; the wizard itself comes up once the caller shows the form or
// connects. The design rate of 75 and the 6.5 % State Tax entered here are what CheckTheFirstStart
// looks up and what the totals of the later steps are computed with.
void DayInTheShop::AnswerTheWelcomeWizard(bool* aDone)
{
    WhenModal(
        "TWelcomeWizard",
        [this](QWidget* aWizard) {
            auto* wizard = static_cast<TWelcomeWizard*>(aWizard);
            TypeInto(Control<QDoubleSpinBox>(wizard, "edtDesignRate"), QStringLiteral("75"));
            // Tab leaves the spin box, which makes it take over the typed text as its value.
            QTest::keyClick(Control<QDoubleSpinBox>(wizard, "edtDesignRate"), Qt::Key_Tab);
            bool taxAdded = false;
            // A watcher inside a watcher: it must be armed before btnAdd is clicked, since the
            // click does not return until the tax dialog has closed. For the same reason taxAdded
            // can be checked right after the click, without waiting.
            WhenModal(
                "TSalesTaxDlg",
                [](QWidget* aDialog) {
                    TypeInto(Control<QLineEdit>(aDialog, "edtName"), QStringLiteral("State Tax"));
                    TypeInto(Control<QLineEdit>(aDialog, "edtPercentage"), QStringLiteral("6.5"));
                    QTest::keyClick(Control<QLineEdit>(aDialog, "edtPercentage"), Qt::Key_Return);
                },
                &taxAdded);
            QTest::mouseClick(Control<QPushButton>(wizard, "btnAdd"), Qt::LeftButton);
            EXPECT_TRUE(taxAdded);
            Snap(wizard, QStringLiteral("welcome-wizard"));
            // Two steps forward should reach the last page. The visible OK button is the proof,
            // checked before it is clicked.
            QTest::mouseClick(wizard->NextBtn, Qt::LeftButton);
            QTest::mouseClick(wizard->NextBtn, Qt::LeftButton);
            ASSERT_TRUE(wizard->OKButton->isVisible());
            QTest::mouseClick(wizard->OKButton, Qt::LeftButton);
        },
        aDone);
}

// The script and the wizard's watcher must both stand before show(), because the question about
// the default database and the wizard follow from the start of the form.
void DayInTheShop::StartForTheFirstTime()
{
    NewMainForm();
    TkvDialogScript script;
    script.Expect(QStringLiteral("Quillary will now create your default database on this computer."), mrOk);
    bool welcomed = false;
    AnswerTheWelcomeWizard(&welcomed);
    fForm->resize(1280, 800);
    fForm->show();
    // Waiting runs the event loop, in which the startup and the poll do their work. The wizard's
    // flag and the login are both awaited, as neither alone shows that the start has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcomed && SessionManager()->IsLoggedIn(); }, cPatience));
    EXPECT_EQ(script.Pending(), 0);
    kvProcessEvents();
    Snap(fForm.get(), QStringLiteral("main-window"));
}

// Starts with the local database declined, then creates one on the server. Each half has its own
// script, so that the first question cannot be mixed up with the server's.
void DayInTheShop::StartOnTheServer(const QString& aServerPath)
{
    NewMainForm();
    {
        // The user wants no database on this computer.
        TkvDialogScript script;
        script.Expect(QStringLiteral("Quillary will now create your default database on this computer."), mrCancel);
        fForm->resize(1280, 800);
        fForm->show();
        // An initialized system alone is not enough: the empty script shows that the question was
        // really asked and declined.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fForm->SystemInitialized() && script.Pending() == 0; }, cPatience));
        kvProcessEvents();
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
    }
    // The server typed into the ribbon's server box and connected to.
    auto* servers = Control<QComboBox>(fForm.get(), "cbNetworkServers");
    ASSERT_NE(servers, nullptr);
    TypeInto(servers, aServerPath);
    TkvDialogScript script;
    script.Expect(QStringLiteral("It appears this is the first time you have connected to the multi-user server.  "
                                 "Click OK to create a new database on the server or Cancel if you believe this to "
                                 "be an error."),
                  mrOk);
    bool welcomed = false;
    // Armed before the connect command, because creating the new database on the server brings up
    // the same wizard as a first local start.
    AnswerTheWelcomeWizard(&welcomed);
    Command("acConnectToSelectedServer")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return welcomed && SessionManager()->IsLoggedIn(); }, cPatience));
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(SessionManager()->IsLocalSession());
    kvProcessEvents();
    Snap(fForm.get(), QStringLiteral("main-window"));
}

// Needs a running session. The script ends with the inner block, once the notice has been answered
// within trigger(); during the wait for the mode to change, no further question is expected.
void DayInTheShop::TakeSingleUserMode()
{
    {
        TkvDialogScript single;
        single.Expect(QStringLiteral("You are now the only user who can use this database until you disconnect or "
                                     "release your lock on the database."),
                      mrOk);
        Command("acSwitchModes")->trigger();
        EXPECT_EQ(single.Pending(), 0);
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return SessionManager()->SingleUserMode(); }, cPatience));
}

// Reads the wizard's results from the database and not from the windows, so that it tests what was
// stored. The rate goes through ReadMoney to be compared as money, and the count of 1 also rules
// out a tax stored twice.
void DayInTheShop::CheckTheFirstStart()
{
    ASSERT_NE(SessionManager()->UserSession(), nullptr);
    EXPECT_EQ(SessionManager()->UserSession()->User()->UniqueListName(), QStringLiteral("Admin"));
    EXPECT_TRUE(SystemSettings->WelcomeWizardCompleted());
    EXPECT_EQ(TBroker::ReadMoney(
                  Scalar(QStringLiteral("SELECT BaseRate FROM LaborRates WHERE Id='qSystem - Design Labor Rate'"))),
              Currency::FromUnits(75));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM SalesTaxes WHERE UniqueListName='State Tax'")).toInt(), 1);
}

// A customer or vendor made with New in its list window.
void DayInTheShop::AddCompany(const char* aCommand, const char* aEditorClass, const QString& aName)
{
    Command(aCommand)->trigger();
    auto* list = Child<TBrowseListsForm>();
    ASSERT_NE(list, nullptr);
    // The picture's name comes from the command: "acCustomers" loses its first two letters and
    // becomes "customers-list".
    Snap(list, QString::fromLatin1(aCommand).mid(2).toLower() + QStringLiteral("-list"));
    bool stored = false;
    WhenModal(
        aEditorClass,
        [&](QWidget* aEditor) {
            auto* name = Control<QLineEdit>(aEditor, "edName");
            TypeInto(name, aName);
            // Leaves the name field before OK, as a user would. No other field is filled in;
            // AddCustomerAndVendor later finds the typed customer name in both UniqueListName and
            // CompanyName.
            QTest::keyClick(name, Qt::Key_Tab);
            // Five letters are cut here, "TEdit": "TEditCustomerForm" gives "customerform".
            Snap(aEditor, QString::fromLatin1(aEditorClass).mid(5).toLower());
            QTest::mouseClick(static_cast<TBasicEditObjectForm*>(aEditor)->OKButton(), Qt::LeftButton);
        },
        &stored);
    list->findChild<QAction*>(QStringLiteral("actNew"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored; }, cPatience));
    // The list sits inside a parent window, and that is what gets closed. Events are then handled,
    // so that the next call of AddCompany looks for its own list after this one has been closed.
    list->parentWidget()->close();
    kvProcessEvents();
}

// Must run before the quotes and the purchase order, which choose both companies by these names. A
// fatal failure in AddCompany would only leave AddCompany; the macro makes this step stop too.
void DayInTheShop::AddCustomerAndVendor()
{
    ASSERT_NO_FATAL_FAILURE(AddCompany("acCustomers", "TEditCustomerForm", QStringLiteral("Acme Signs")));
    ASSERT_NO_FATAL_FAILURE(AddCompany("acVendors", "TEditVendorForm", QStringLiteral("Vinyl Supply")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CompanyName FROM Customers WHERE UniqueListName='Acme Signs'")).toString(),
              QStringLiteral("Acme Signs"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Vendors WHERE UniqueListName='Vinyl Supply'")).toInt(), 1);
}

QAction* DayInTheShop::QuickQuoteEntry(const QString& aCaption) const
{
    return MenuEntry(fForm->QuickQuoteMenu(), aCaption);
}

// F1 pressed in a control, as a user presses it, shows aPage in the help
// window; the help window is closed again.
void DayInTheShop::ExpectHelpOnF1(QWidget* aControl, const QString& aPage)
{
    ASSERT_NE(aControl, nullptr);
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before setFocus().
    QApplication::setActiveWindow(aControl->window());
    aControl->setFocus();
    QTest::keyClick(aControl, Qt::Key_F1);
    ExpectHelpShown(aPage);
}

// A window's Help button, clicked, shows aPage in the help window.
void DayInTheShop::ExpectHelpOnClick(QAbstractButton* aButton, const QString& aPage)
{
    ASSERT_NE(aButton, nullptr);
    // A click on a disabled button does nothing. Checked here, that case is told apart from a help
    // window that fails to open.
    ASSERT_TRUE(aButton->isEnabled());
    QApplication::setActiveWindow(aButton->window());
    QTest::mouseClick(aButton, Qt::LeftButton);
    ExpectHelpShown(aPage);
}

// The help window has to exist as soon as the key or click is handled, but may take a while to
// show. Only the file name of the page is compared, not its path. Closing the window at the end
// makes the next check wait for a fresh showing, not be content with this one.
void DayInTheShop::ExpectHelpShown(const QString& aPage)
{
    THelpWindow* help = THelpWindow::Current();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([help] { return help->isVisible(); }, cPatience));
    EXPECT_EQ(help->CurrentPage().fileName().toStdString(), aPage.toStdString());
    help->close();
}

// Gives null while no estimate editor is open, so the steps use it both to get the editor and,
// negated, to wait until it has gone.
TEditEstimateForm* DayInTheShop::OpenEstimate()
{
    return Child<TEditEstimateForm>();
}

// A quick quote of the flatbed plug-in: 20 prints of 36 x 48 in on
// corrugated plastic, for the customer, saved.
void DayInTheShop::QuoteAndSave()
{
    TkvDialogScript script;
    script.Expect(QStringLiteral("Since this is the first time you are using the Flatbed Digital Printing "
                                 "plugin, some default data needs to be added to your database."),
                  mrOk);
    script.Expect(
        QStringLiteral("You haven't configured this plugin yet; would you like to configure it's settings now?"),
        TkvPromptAnswer{mrNo, {}, {}, true});
    bool priced = false;
    WhenModal(
        "TPricingPluginHostForm",
        [this](QWidget* aWindow) {
            QApplication::setActiveWindow(aWindow);
            Choose(Control<TkvLookupCombo>(aWindow, "cbFlatbedMedia"), QStringLiteral("Corrugated Plastic 10 mm - 4x8 ft"));
            // Each Tab takes over the value before the next field is filled. A 4 x 8 ft sheet is
            // 48 x 96 in: the 48 in side of a print fills its width, and 36 in goes twice into 96,
            // so two prints fit on a sheet and 20 prints need ten.
            for (const auto& [name, value] :
                 {std::pair{"edQuantity", "20"}, std::pair{"edWidth", "36"}, std::pair{"edLength", "48"}}) {
                auto* edit = Control<QLineEdit>(aWindow, name);
                TypeInto(edit, QString::fromLatin1(value));
                QTest::keyClick(edit, Qt::Key_Tab);
            }
            Snap(aWindow, QStringLiteral("flatbed-pricing"));
            // F1 in a field of the plug-in opens the plug-in's page.
            ExpectHelpOnF1(Control<QLineEdit>(aWindow, "edQuantity"), QStringLiteral("pricing-flatbed.html"));
            // And so does its Help button.
            ExpectHelpOnClick(Control<QPushButton>(aWindow, "btnHelp"), QStringLiteral("pricing-flatbed.html"));
            // The help checks have activated other windows, so the pricing window is made the
            // active one again before OK.
            QApplication::setActiveWindow(aWindow);
            QTest::mouseClick(Control<QPushButton>(aWindow, "btnOK"), Qt::LeftButton);
        },
        &priced);
    QAction* flatbed = QuickQuoteEntry(QStringLiteral("Flatbed Digital Printing"));
    ASSERT_NE(flatbed, nullptr);
    flatbed->trigger();
    // The flag tells that the pricing window was worked through, the second condition that the
    // estimate made from it has opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return priced && OpenEstimate(); }, cPatience));
    EXPECT_EQ(script.Pending(), 0);
    TEditEstimateForm* editor = OpenEstimate();
    // A group for the installation, and a discount line after it.
    bool grouped = false;
    WhenModal(
        "TEditLineItemGroupForm",
        [this](QWidget* aEditor) {
            auto* description = Control<QPlainTextEdit>(aEditor, "memoDescription");
            description->setFocus();
            description->selectAll();
            QTest::keyClicks(description, QStringLiteral("Installation"));
            Snap(aEditor, QStringLiteral("group"));
            QTest::mouseClick(static_cast<TBasicEditObjectForm*>(aEditor)->OKButton(), Qt::LeftButton);
        },
        &grouped);
    editor->findChild<QAction*>(QStringLiteral("miLineItemGroup"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grouped; }, cPatience));
    // Added after the group and the print, because the discount is taken from the items above it.
    editor->findChild<QAction*>(QStringLiteral("miDiscountLineItem"))->trigger();
    kvProcessEvents();
    // The editor belongs to the main window. The group's dialog was the active window before, so
    // the main window is activated again, or the customer combo would not get the focus.
    QApplication::setActiveWindow(fForm.get());
    Choose(Control<TkvLookupCombo>(editor, "CustomerCombo"), QStringLiteral("Acme Signs"));
    QTest::mouseClick(Control<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
    kvProcessEvents();
    Snap(editor, QStringLiteral("estimate"));
    ExpectHelpOnF1(Control<TkvLookupCombo>(editor, "CustomerCombo"), QStringLiteral("estimates.html"));
    QApplication::setActiveWindow(fForm.get());

    // Kept for the later steps, which recognise this estimate by its Id and expect the same total
    // after reopening it and after restoring the backup.
    fEstimateID = editor->eObject()->Id();
    ASSERT_TRUE(editor->eObject()->IsPersistent());
    fTotal = Control<QLabel>(editor, "TotalLabel")->text();
    // 20 prints on ten sheets of the flatbed plug-in's sample media at
    // 665.44, an empty group, and the discount line's 10 % of the items
    // above it (66.544, to the cent): 598.90. The welcome wizard's State
    // Tax (6.5 %) is the default tax, so every line is taxed:
    // 665.44 x 0.065 = 43.2536 and -66.544 x 0.065 = -4.3254 (to four
    // places), together 38.9282, to the cent 38.93; 598.90 + 38.93 = 637.83.
    EXPECT_EQ(fTotal, QStringLiteral("637.83"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Estimates WHERE Id='%1'").arg(fEstimateID)).toInt(), 1);
}

// Chooses a recent item (the newest by default) in the ribbon's File menu.
void DayInTheShop::OpenRecentItem(int aRow)
{
    auto* button = fForm->findChild<QToolButton*>(QStringLiteral("ApplicationButton"));
    ASSERT_NE(button, nullptr);
    bool chosen = false;
    // WhenModal looks for modal windows; here the list pane itself is watched. The poll is started
    // before the click on the button, so that it also runs if the open menu holds up that click.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, qApp, [this, poll, &chosen, aRow] {
        QListWidget* pane = fForm->Ribbon()->RecentItemsPane();
        // Rows count from 0, so row 2 needs at least three items. The check keeps item(aRow) below
        // from being null while the list is still being filled.
        if (!pane->isVisible() || pane->count() <= aRow)
            return;
        poll->stop();
        poll->deleteLater();
        Snap(pane->window(), QStringLiteral("recent-items"));
        // An item view receives its mouse events in the viewport, and visualItemRect() is given in
        // the viewport's coordinates.
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->visualItemRect(pane->item(aRow)).center());
        chosen = true;
    });
    poll->start();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen; }, cPatience));
    kvProcessEvents();
}

// Expects the estimate that QuoteAndSave left open, closes it and takes the newest recent item,
// which has to be the one just closed. The editor is looked up anew, as the old pointer is no
// longer valid. The estimate stays open for ConvertAndInvoice.
void DayInTheShop::ReopenTheEstimate()
{
    TEditEstimateForm* estimate = OpenEstimate();
    ASSERT_NE(estimate, nullptr);
    QTest::mouseClick(Control<QPushButton>(estimate, "CloseButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenEstimate(); }, cPatience));
    ASSERT_NO_FATAL_FAILURE(OpenRecentItem());
    estimate = OpenEstimate();
    ASSERT_NE(estimate, nullptr);
    EXPECT_EQ(estimate->eObject()->Id(), fEstimateID);
    EXPECT_EQ(Control<QLabel>(estimate, "TotalLabel")->text(), fTotal);
}

// Starts from the open estimate and ends with the job closed and no estimate open, which
// QuoteAVehicleWrap relies on when it waits for its own estimate.
void DayInTheShop::ConvertAndInvoice()
{
    // Converted into a job (the estimate kept), which takes a deposit.
    TEditEstimateForm* estimate = OpenEstimate();
    ASSERT_NE(estimate, nullptr);
    bool converted = false;
    WhenModal(
        "TConversionConfirmationForm",
        [this](QWidget* aDialog) {
            Snap(aDialog, QStringLiteral("convert"));
            QTest::mouseClick(Control<QPushButton>(aDialog, "btnConvert"), Qt::LeftButton);
        },
        &converted);
    QTest::mouseClick(Control<QPushButton>(estimate, "ConvertButton"), Qt::LeftButton);
    // Conversion replaces one editor by the other, so the step waits until the job's editor is
    // there and the estimate's has gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return converted && Child<TEditJobForm>() && !OpenEstimate(); }, cPatience));
    TEditJobForm* job = Child<TEditJobForm>();
    bool deposited = false;
    WhenModal(
        "TEditDepositForm",
        [this](QWidget* aDialog) {
            auto* amount = Control<QLineEdit>(aDialog, "edAmount");
            TypeInto(amount, QStringLiteral("200.00"));
            QTest::keyClick(amount, Qt::Key_Tab);
            Snap(aDialog, QStringLiteral("deposit"));
            QTest::mouseClick(static_cast<TBasicEditObjectForm*>(aDialog)->OKButton(), Qt::LeftButton);
        },
        &deposited);
    QTest::mouseClick(Control<QPushButton>(job, "btnDeposit"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return deposited; }, cPatience));
    // The job's total is what is left to pay: 637.83 - 200.00.
    EXPECT_EQ(Control<QLabel>(job, "SubtotalLabel")->text(), QStringLiteral("598.90"));
    // The deposit lowers the total but neither the subtotal nor the tax: 598.90 + 38.93 - 200.00 =
    // 437.83.
    EXPECT_EQ(Control<QLabel>(job, "TaxLabel")->text(), QStringLiteral("38.93"));
    EXPECT_EQ(Control<QLabel>(job, "TotalLabel")->text(), QStringLiteral("437.83"));
    QTest::mouseClick(Control<QPushButton>(job, "SaveButton"), Qt::LeftButton);
    kvProcessEvents();
    Snap(job, QStringLiteral("job"));
    const QString jobID = job->eObject()->Id();
    ASSERT_TRUE(job->eObject()->IsPersistent());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Jobs WHERE Id='%1'").arg(jobID)).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Estimates WHERE Id='%1'").arg(fEstimateID)).toInt(), 1);
    EXPECT_EQ(Control<QLabel>(job, "lblDeposit")->text(), QStringLiteral("200.00"));

    // The invoice previewed from the job's Print button and saved as a
    // PDF from the preview; read back as a reader would.
    const QString text = PrintThroughPreview(
        "TInvoiceReportForm", [job] { QTest::mouseClick(Control<QToolButton>(job, "PrintButton"), Qt::LeftButton); },
        OutputFile(QStringLiteral("invoice.pdf")), QStringLiteral("invoice"));
    // These words run from the job's number down to the total and follow the same sums as the
    // screen: 665.44 - 66.54 = 598.90. On a failure the whole text is printed, so that a changed
    // layout can be told from a wrong amount.
    for (const QString& words : {QStringLiteral("Job #1000"), QStringLiteral("36.00 in x 48.00 in corrugated plastic"),
                                 QStringLiteral("$665.44"), QStringLiteral("Installation"), QStringLiteral("-$66.54"),
                                 QStringLiteral("Subtotal $598.90"), QStringLiteral("State Tax $38.93"),
                                 QStringLiteral("Deposit -$200.00"), QStringLiteral("Total $437.83")})
        EXPECT_TRUE(text.contains(words)) << words.toStdString() << " not in: " << text.toStdString();

    // Printing changed nothing: closing the job asks nothing (the script
    // expects no question, so any question fails the day).
    TkvDialogScript closing;
    QTest::mouseClick(Control<QPushButton>(job, "CloseButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Child<TEditJobForm>(); }, cPatience));
}

// Prints by way of two windows, the options dialog and the preview opened from it. Both watchers
// are armed before aOpen runs, because the preview appears while the options dialog's action is
// still under way. Returns the text of the PDF, or an empty string after a recorded failure.
QString DayInTheShop::PrintThroughPreview(const char* aDialogClass, const std::function<void()>& aOpen,
                                          const QString& aPdf, const QString& aPicture)
{
    bool previewed = false;
    bool reported = false;
    SaveThePreviewAsPdf(
        aPdf, [this, aPicture](QWidget* aPreview) { Snap(aPreview, aPicture + QStringLiteral("-preview")); },
        &previewed);
    WhenModal(
        aDialogClass,
        [this, aPicture](QWidget* aDialog) {
            Snap(aDialog, aPicture + QStringLiteral("-options"));
            QTest::mouseClick(Control<QPushButton>(aDialog, "PreviewButton"), Qt::LeftButton);
            // Some dialogs may stay open after the preview; those are closed here, so that aOpen
            // can return.
            if (aDialog->isVisible())
                QTest::mouseClick(Control<QPushButton>(aDialog, "CloseButton"), Qt::LeftButton);
        },
        &reported);
    aOpen();
    // ASSERT macros return without a value and cannot be used in a function that returns a string,
    // hence the failure added by hand.
    if (!QTest::qWaitFor([&] { return previewed && reported; }, cPatience)) {
        ADD_FAILURE() << aDialogClass << " printed no preview";
        return {};
    }
    return PdfText(aPdf);
}

// Orders the ten sheets that the flatbed quote uses up: 10 x 37.00 = 370.00. Needs the vendor from
// AddCustomerAndVendor.
void DayInTheShop::OrderTheSheets()
{
    Command("acNewPurchaseOrder")->trigger();
    auto* order = Child<TEditPurchaseOrderForm>();
    ASSERT_NE(order, nullptr);
    QApplication::setActiveWindow(fForm.get());
    Choose(Control<TkvLookupCombo>(order, "cbVendor"), QStringLiteral("Vinyl Supply"));
    auto* frame = Control<TPOLineItemFrame>(order, "POLineItemFrame1");
    QAction* blank = nullptr;
    for (QAction* action : frame->AddMenu()->actions())
        if (action->text() == QLatin1String("Add Blank Item..."))
            blank = action;
    ASSERT_NE(blank, nullptr);
    blank->trigger();
    QTableView* grid = frame->Grid();
    for (const auto& [column, text] :
         {std::pair{int(TPOLineItemsModel::QuantityColumn), QStringLiteral("10")},
          std::pair{int(TPOLineItemsModel::EachColumn), QStringLiteral("37.00")},
          std::pair{int(TPOLineItemsModel::DescriptionColumn), QStringLiteral("Corrugated plastic 10 mm 4x8 ft")}}) {
        // Row 0 is the blank item just added, the first line of the new order.
        const QModelIndex index = grid->model()->index(0, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        // The grid creates its cell editor as a child of the viewport when edit() is called.
        // Return ends the editing, and the events handled after it let the finished editor go
        // before the next round looks for a new one.
        auto* cell = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(cell, nullptr);
        cell->selectAll();
        QTest::keyClicks(cell, text);
        QTest::keyClick(cell, Qt::Key_Return);
        kvProcessEvents();
    }
    EXPECT_EQ(Control<QLabel>(order, "TotalLabel")->text(), QStringLiteral("370.00"));
    QTest::mouseClick(Control<QPushButton>(order, "SaveButton"), Qt::LeftButton);
    kvProcessEvents();
    Snap(order, QStringLiteral("purchase-order"));
    // Counts all orders without a condition, so this step expects a database in which no purchase
    // order was stored before.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrders")).toInt(), 1);
    QTest::mouseClick(Control<QPushButton>(order, "CloseButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Child<TEditPurchaseOrderForm>(); }, cPatience));
}

// Needs the customer from AddCustomerAndVendor, and no estimate open at the start: an older editor
// would satisfy the wait below at once and be taken for the new one.
void DayInTheShop::QuoteAVehicleWrap()
{
    TkvDialogScript script;
    script.Expect(QStringLiteral("Since this is the first time you are using the Vehicle Wraps plugin, some default "
                                 "data needs to be added to your database."),
                  mrOk);
    script.Expect(
        QStringLiteral("You haven't configured this plugin yet; would you like to configure it's settings now?"),
        TkvPromptAnswer{mrNo, {}, {}, true});
    bool priced = false;
    WhenModal(
        "TPricingPluginHostForm",
        [](QWidget* aWindow) {
            QApplication::setActiveWindow(aWindow);
            Choose(Control<TkvLookupCombo>(aWindow, "cbVehicle"), QStringLiteral("Honda CRV"));
            QTest::mouseClick(Control<QPushButton>(aWindow, "lblFull"), Qt::LeftButton);
            Choose(Control<TkvLookupCombo>(aWindow, "cbPanelMedia"), QStringLiteral("3M Controltac"));
            QTest::mouseClick(Control<QPushButton>(aWindow, "btnOK"), Qt::LeftButton);
        },
        &priced);
    QAction* wraps = QuickQuoteEntry(QStringLiteral("Vehicle Wraps"));
    ASSERT_NE(wraps, nullptr);
    wraps->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return priced && OpenEstimate(); }, cPatience));
    EXPECT_EQ(script.Pending(), 0);
    TEditEstimateForm* editor = OpenEstimate();
    QApplication::setActiveWindow(fForm.get());
    Choose(Control<TkvLookupCombo>(editor, "CustomerCombo"), QStringLiteral("Acme Signs"));
    QTest::mouseClick(Control<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
    kvProcessEvents();
    Snap(editor, QStringLiteral("vehicle-wrap-estimate"));
    // Kept in a local variable on purpose: fEstimateID must go on naming the flatbed estimate,
    // which the restore step looks for.
    const QString id = editor->eObject()->Id();
    ASSERT_TRUE(editor->eObject()->IsPersistent());
    // Line items are stored under the plug-in's internal name, which differs from the menu caption
    // "Vehicle Wraps".
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM LineItems WHERE PluginName='AutofoilPlugin'")).toInt(), 1);
    // No exact price is expected here, just that the plug-in arrived at one.
    EXPECT_NE(Control<QLabel>(editor, "TotalLabel")->text(), QStringLiteral("0.00"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Estimates WHERE Id='%1'").arg(id)).toInt(), 1);
    QTest::mouseClick(Control<QPushButton>(editor, "CloseButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenEstimate(); }, cPatience));
}

// Returns the path of the archive for RestoreIntoAFreshFolder. As the function returns a value,
// its checks are EXPECTs, and the path comes back even after a failure.
QString DayInTheShop::BackUp()
{
    const QString archive = OutputFile(QStringLiteral("shop-backup.zip"));
    bool backedUp = false;
    WhenModal(
        "TBackupRestoreDataFilesDlg",
        [this, archive](QWidget* aDialog) {
            TkvDialogScript save;
            save.Expect(QStringLiteral("Backup your data files to"), TkvPromptAnswer::Text(archive));
            QTest::mouseClick(Control<QPushButton>(aDialog, "btnBackup"), Qt::LeftButton);
            EXPECT_EQ(save.Pending(), 0);
            Snap(aDialog, QStringLiteral("backup"));
            QTest::mouseClick(Control<QPushButton>(aDialog, "btnClose"), Qt::LeftButton);
        },
        &backedUp);
    Command("acBackupRestore")->trigger();
    // backedUp is set while the dialog may still be on its way out, so the step also waits until
    // no modal window is left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backedUp && !QApplication::activeModalWidget(); }, cPatience));
    // The size of a missing file is 0, so this covers both an archive that was not written and an
    // empty one.
    EXPECT_GT(QFileInfo(archive).size(), 0);
    return archive;
}

// Restores the archive into a new folder and checks that the program then works on it. aQuestions
// holds further prompts that the caller expects on the way; each is answered with OK. The flatbed
// estimate must have been saved before the backup was made.
void DayInTheShop::RestoreIntoAFreshFolder(const QString& aArchive, const QStringList& aQuestions)
{
    const QString restored = OutputFile(QStringLiteral("restored"));
    bool restoredDone = false;
    WhenModal(
        "TRestoreWhenDisconnectedWizard",
        [this, aArchive, restored](QWidget* aWizard) {
            auto* wizard = static_cast<TBasicWizard*>(aWizard);
            // Covers the two path prompts of the wizard, while the questions about the connection
            // belong to the script named leave, which is made before the command is triggered.
            TkvDialogScript choose;
            choose.Expect(QStringLiteral("Choose the backup to restore"), TkvPromptAnswer::Text(aArchive));
            choose.Expect(QStringLiteral("Choose the folder to restore into"), TkvPromptAnswer::Text(restored));
            QTest::mouseClick(Control<QPushButton>(aWizard, "btnBrowseFile"), Qt::LeftButton);
            QTest::mouseClick(wizard->NextBtn, Qt::LeftButton);
            QTest::mouseClick(Control<QPushButton>(aWizard, "btnBrowseFolder"), Qt::LeftButton);
            QTest::mouseClick(wizard->NextBtn, Qt::LeftButton);
            EXPECT_EQ(choose.Pending(), 0);
            Snap(aWizard, QStringLiteral("restore"));
            ASSERT_TRUE(wizard->OKButton->isVisible());
            QTest::mouseClick(wizard->OKButton, Qt::LeftButton);
        },
        &restoredDone);
    TkvDialogScript leave;
    leave.Expect(QStringLiteral("In order to perform this operation the current database connection needs to be "
                                "closed.  Proceed?"),
                 mrOk);
    for (const QString& question : aQuestions)
        leave.Expect(question, mrOk);
    Command("acRestoreBackupFile")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return restoredDone && SessionManager()->IsLoggedIn(); }, cPatience));
    EXPECT_EQ(leave.Pending(), 0);
    // Cleaned on both sides, so that a trailing slash or doubled separators make no difference.
    EXPECT_EQ(QDir::cleanPath(DM_DB->PathToData()), QDir::cleanPath(restored));
    // Other documents have been worked on since, so the estimate need not be the newest item any
    // more. Its row is found by Id and passed on to OpenRecentItem, which relies on the menu
    // showing the items in the order of this list. -1 remains if it is not there.
    int row = -1;
    for (int i = 0; i < DM_MRU_OpenList->Count(); ++i)
        if (DM_MRU_OpenList->GetItems(i).InstantID == fEstimateID)
            row = i;
    ASSERT_GE(row, 0);
    ASSERT_NO_FATAL_FAILURE(OpenRecentItem(row));
    TEditEstimateForm* estimate = OpenEstimate();
    ASSERT_NE(estimate, nullptr);
    EXPECT_EQ(estimate->eObject()->Id(), fEstimateID);
    EXPECT_EQ(Control<QLabel>(estimate, "TotalLabel")->text(), fTotal);
    Snap(estimate, QStringLiteral("restored-estimate"));
    QTest::mouseClick(Control<QPushButton>(estimate, "CloseButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenEstimate(); }, cPatience));
}

// Ends the day in this process and starts the built program as a process of its own, which
// inherits the environment, including a data root set in SetUp. After this fForm is null, so no
// step that uses the window may follow without a new start.
void DayInTheShop::CloseAndStartAgain()
{
    fForm->close();
    kvProcessEvents();
    EXPECT_FALSE(SessionManager()->IsLoggedIn());
    // The form is destroyed before the program starts, so that the second process does not run
    // beside a main window of this one.
    fForm.reset();
    QProcess program;
    // The other process writes this picture, so Snap cannot be used; the name still takes the next
    // number of the same series.
    const QString picture = DemoFolder().isEmpty()
                                ? OutputFile(QStringLiteral("main.png"))
                                : QDir(DemoFolder()).filePath(DayPrefix() + QStringLiteral("%1-started-again.png")
                                                                                 .arg(++fPictures, 2, 10, QLatin1Char('0')));
    program.start(QStringLiteral(QUILLARY_BIN_DIR "/quillary"), {QStringLiteral("--screenshot"), picture});
    // Also false when the program could not be started at all; the error string then names the
    // reason.
    ASSERT_TRUE(program.waitForFinished(cPatience)) << program.errorString().toStdString();
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    // This text in the error output means that a prompt came up during the start. A second start
    // must ask nothing, so it fails the day even with exit code 0.
    EXPECT_FALSE(errors.contains(QStringLiteral("answered without a display"))) << errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(picture));
}
