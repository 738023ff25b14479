/*
 * Drives the welcome wizard with simulated keys and clicks against a new database in a temporary
 * folder, then checks the stored rates, taxes and settings. The first test sets up its own
 * database; the later ones share a fixture that does the same. Both put the database in the global
 * DM_DB before seeding defaults and storing a settings object, and disconnect it before clearing
 * DM_DB. Stored values are read back by SQL or by retrieving the object afresh, so a check does
 * not lean on what the wizard shows. Steps inside a modal window are registered with kvWhenModal
 * before the call that opens the window.
 */
#include "Broker.h"
#include "QuillaryTest.h"
#include "kvDBDefaults.h"
#include "kvDM_DB.h"
#include "UiTestSupport.h"
#include "kvuiDialogScript.h"
#include "kvuiHelpWindow.h"
#include "kvuiSalesTaxDlg.h"
#include "kvuiWelcomeWizard.h"
#include "kvuiWindowPlacement.h"
#include "qlboLaborRate.h"
#include "qlboSalesTax.h"
#include "qlboSystemSettings.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives the first column of the first row, or an invalid QVariant when the query finds no row. A
// missing row therefore shows up as a failed comparison in the caller instead of a read past the
// result.
QVariant Scalar(TBroker* aBroker, const QString& aSql)
{
    QSqlQuery q = aBroker->Execute(aSql);
    return q.next() ? q.value(0) : QVariant();
}

// Reads the rate from its table row, not from a labor rate object or a spin box, so a test can
// tell the exact stored amount from the rounded one on display.
Currency StoredRate(TBroker* aBroker, const QString& aId)
{
    return TBroker::ReadMoney(Scalar(aBroker, QStringLiteral("SELECT BaseRate FROM LaborRates WHERE Id='%1'").arg(aId)));
}

const QString cDesign = QStringLiteral("qSystem - Design Labor Rate");
const QString cProduction = QStringLiteral("qSystem - Production Labor Rate");

// Both rates stored through objects of their own, as the hourly-rate
// wizard stores them.
void StoreBothRates(Currency aRate)
{
    // Each pass retrieves a separate object by id, changes it and stores it. An open wizard is not
    // told about this, which is the situation the tests need. The static_cast relies on the class
    // name passed to Retrieve.
    for (const QString& id : {cDesign, cProduction}) {
        TObjectRef<TPersistentObject> rate = TPersistentObject::Retrieve(QStringLiteral("TQLboLaborRate"), id);
        static_cast<TQLboLaborRate*>(rate.Get())->SetRatePerHour(aRate);
        rate->Store();
    }
}

// A new shop's database: the seeded rates (design 65, production 65).
class WelcomeWizardDb : public ::testing::Test
{
protected:
    // Leaves a connected, seeded database with a stored settings object. If the connection fails,
    // the ASSERT leaves SetUp early, and GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        fHolder = TkvIntfPtr<IkvDatabase>(new TDM_DB);
        Db = static_cast<TDM_DB*>(fHolder.Get());
        // Set before the calls below, since TDefaults and TPersistentObject are not handed a
        // database.
        DM_DB = Db;
        ASSERT_TRUE(Db->Connect(QuillaryTest::NewTempFolder(), true));
        TDefaults().Execute();
        TObjectRef<TPersistentObject> settings = TPersistentObject::Create(QStringLiteral("TQLboSystemSettings"));
        // The settings go under the fixed id by which they are looked up later, so a Retrieve with
        // that id finds this object.
        settings->SetId(kvSystemSettingsObjectID);
        settings->Store();
    }
    void TearDown() override
    {
        // Disconnects while fHolder still holds the database; the holder itself goes away with the
        // fixture, after TearDown.
        Db->Disconnect(false);
        DM_DB = nullptr;
    }

    TDM_DB* Db = nullptr;

private:
    // Holds the database for the length of the test; Db is a plain pointer to the same object and
    // must not be used after this is released.
    TkvIntfPtr<IkvDatabase> fHolder;
};

} // namespace

TEST(WelcomeWizard, RatesPostAtOnceTaxesAreListedAndFinishMarksItDone)
{
    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    auto* db = static_cast<TDM_DB*>(holder.Get());
    DM_DB = db;
    ASSERT_TRUE(db->Connect(QuillaryTest::NewTempFolder(), true));
    TDefaults().Execute();
    {
        TObjectRef<TPersistentObject> settings = TPersistentObject::Create(QStringLiteral("TQLboSystemSettings"));
        settings->SetId(kvSystemSettingsObjectID);
        settings->Store();
    }
    {
        // The wizard lives in a block of its own, so it is destroyed before the settings are read
        // again and the database is disconnected.
        TWelcomeWizard wizard;
        wizard.show();
        EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Welcome To Quillary"));
        EXPECT_EQ(wizard.HelpContext(), 1080);
        // The program's picture on the left of the pages.
        auto* picture = wizard.findChild<QLabel*>(QStringLiteral("imgSide"));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isVisible());
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_LT(picture->geometry().right(), wizard.PageControl->geometry().left());
        auto* design = wizard.findChild<QDoubleSpinBox*>(QStringLiteral("edtDesignRate"));
        auto* add = wizard.findChild<QPushButton*>(QStringLiteral("btnAdd"));
        auto* edit = wizard.findChild<QPushButton*>(QStringLiteral("btnEdit"));
        auto* remove = wizard.findChild<QPushButton*>(QStringLiteral("btnDelete"));
        ASSERT_TRUE(design && add && edit && remove);
        EXPECT_DOUBLE_EQ(design->value(), 65);
        // No tax has been added yet, so there is nothing to edit or delete; both buttons are
        // checked again once taxes exist.
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_FALSE(remove->isEnabled());

        // The row must hold 80 straight after the value changes, with no page change and no Finish
        // in between.
        design->setValue(80);
        EXPECT_EQ(TBroker::ReadMoney(Scalar(db->Broker(), QStringLiteral("SELECT BaseRate FROM LaborRates WHERE "
                                                                         "Id='qSystem - Design Labor Rate'"))),
                  Currency::FromUnits(80));
        // One small dialog takes the name and the percentage: a blank, out
        // of range or misread number is refused with a message naming the
        // field, the name typed is kept, and "6.5%" is a percentage.
        bool added = false;
        // Registered before the click on btnAdd, because that click returns only once the dialog
        // has closed. An ASSERT in here leaves just the callback, so the outcome is carried out
        // through added.
        kvWhenModal([&added] {
            auto* dialog = qobject_cast<TSalesTaxDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QApplication::setActiveWindow(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sales Tax"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("edtName"));
            auto* percentage = dialog->findChild<QLineEdit*>(QStringLiteral("edtPercentage"));
            EXPECT_EQ(dialog->focusWidget(), name);
            QTest::keyClicks(name, QStringLiteral("State Tax"));
            QTest::keyClick(name, Qt::Key_Tab);
            EXPECT_EQ(dialog->focusWidget(), percentage);
            const std::pair<const char*, const char*> refused[] = {
                {"650", "Percentage: 650 is not a percentage from 0 to 100."},
                {"", "Percentage: type the tax's percentage, for example 6.5%."},
                {"6,5", "Percentage: '6,5' is not a valid number: \",\" only separates groups of three digits "
                        "before the decimal mark \".\"."},
            };
            // Every case starts by emptying the field, which matters for the blank one: typing ""
            // sends no keys, so older text would stay. The script is set up before Return so that
            // it can answer the message. 650 fails the range of 0 to 100, and 6,5 fails because
            // one digit, not three, follows the comma.
            for (const auto& [typed, message] : refused) {
                percentage->selectAll();
                QTest::keyClick(percentage, Qt::Key_Delete);
                QTest::keyClicks(percentage, QLatin1String(typed));
                TkvDialogScript script;
                script.Expect(QLatin1String(message), mrOk);
                QTest::keyClick(percentage, Qt::Key_Return);
                EXPECT_EQ(script.Pending(), 0) << typed;
                EXPECT_TRUE(dialog->isVisible()) << typed;
                EXPECT_EQ(name->text(), QStringLiteral("State Tax"));
                EXPECT_EQ(dialog->focusWidget(), percentage) << typed;
            }
            // The refused 6,5 is still in the field; selecting it lets the new text replace it.
            percentage->selectAll();
            QTest::keyClicks(percentage, QStringLiteral("6.5%"));
            QTest::keyClick(percentage, Qt::Key_Return);
            added = !dialog->isVisible();
            // A dialog still open here would keep the click on btnAdd from returning, so it is
            // closed by force and the test fails on added instead of hanging.
            if (!added)
                dialog->reject();
        });
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_TRUE(added);
        EXPECT_EQ(wizard.SalesTaxCount(), 1);
        // The query needs no WHERE because exactly one tax exists at this point; "6.5%" is stored
        // as 6.5, not as 0.065.
        EXPECT_DOUBLE_EQ(Scalar(db->Broker(), QStringLiteral("SELECT Percentage FROM SalesTaxes")).toDouble(), 6.5);
        // The first tax becomes the one documents charge; a second does not.
        // It is the built-in default record, which new pricing plug-in
        // settings also name as the tax of new lines.
        const QString first = Scalar(db->Broker(), QStringLiteral("SELECT Id FROM SalesTaxes")).toString();
        EXPECT_EQ(first, kvDefaultSalesTaxID);
        // The second tax is accepted with the OK button, where the first was accepted with Return.
        kvWhenModal([] {
            auto* dialog = qobject_cast<TSalesTaxDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edtName")), QStringLiteral("City Tax"));
            auto* percentage = dialog->findChild<QLineEdit*>(QStringLiteral("edtPercentage"));
            percentage->selectAll();
            QTest::keyClicks(percentage, QStringLiteral("1"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(wizard.SalesTaxCount(), 2);
        // Retrieved after the second tax was added, so the comparison with first shows that adding
        // City Tax did not move the default away from State Tax.
        TObjectRef<TPersistentObject> stored =
            TPersistentObject::Retrieve(QStringLiteral("TQLboSystemSettings"), kvSystemSettingsObjectID);
        ASSERT_TRUE(stored);
        auto* defaultTax = static_cast<TQLboSystemSettings*>(stored.Get())->DefaultSalesTax();
        ASSERT_NE(defaultTax, nullptr);
        EXPECT_EQ(defaultTax->Id(), first);
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_TRUE(remove->isEnabled());
        {
            TkvDialogScript script;
            // The answer is No, so the count has to stay at 2.
            script.Expect(QStringLiteral("Are you sure you want to delete the selected sales tax?"), mrNo);
            QTest::mouseClick(remove, Qt::LeftButton);
        }
        EXPECT_EQ(wizard.SalesTaxCount(), 2);

        // A rate still being typed is posted by Finish.
        auto* production = wizard.findChild<QDoubleSpinBox*>(QStringLiteral("edtProductionRate"));
        production->selectAll();
        // No Tab or Return follows the digits, so the test itself does not commit the edit; 70
        // must still be in the table at the end.
        QTest::keyClicks(production, QStringLiteral("70"));
        wizard.Next();
        wizard.Next();
        ASSERT_TRUE(wizard.OKButton->isVisible());
        QTest::mouseClick(wizard.OKButton, Qt::LeftButton);
        EXPECT_EQ(wizard.result(), mrOk);
    }
    // Retrieved once the wizard is gone, so the completed mark is read from a newly fetched
    // object.
    TObjectRef<TPersistentObject> settings =
        TPersistentObject::Retrieve(QStringLiteral("TQLboSystemSettings"), kvSystemSettingsObjectID);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(static_cast<TQLboSystemSettings*>(settings.Get())->WelcomeWizardCompleted());
    EXPECT_EQ(TBroker::ReadMoney(Scalar(db->Broker(), QStringLiteral("SELECT BaseRate FROM LaborRates WHERE "
                                                                     "Id='qSystem - Production Labor Rate'"))),
              Currency::FromUnits(70));
    db->Disconnect(false);
    DM_DB = nullptr;
}

// The hourly-rate wizard, run from the link, writes both rates through
// objects of its own, as the plug-in does: the wizard shows them, and
// Finish writes back only what the user changed in it afterwards.
TEST_F(WelcomeWizardDb, RatesTheHourlyRateWizardWroteAreShownAndKeptByFinish)
{
    // Four decimals are chosen on purpose: the spin boxes show 107.41, so writing the shown value
    // back would store 107.41 in place of 107.4074 and the last checks would fail.
    const Currency hourly = Currency::Parse(QStringLiteral("107.4074"));
    int runs = 0;
    TWelcomeWizard wizard;
    // Stands in for the plug-in: it checks the name asked for, counts the runs and stores both
    // rates before returning to the wizard.
    wizard.RunVisualPlugin = [&](const QString& aName) {
        EXPECT_EQ(aName, QStringLiteral("HourlyRateWizard"));
        ++runs;
        StoreBothRates(hourly);
    };
    wizard.show();
    wizard.Next();
    auto* design = wizard.findChild<QDoubleSpinBox*>(QStringLiteral("edtDesignRate"));
    auto* production = wizard.findChild<QDoubleSpinBox*>(QStringLiteral("edtProductionRate"));
    auto* link = wizard.findChild<QLabel*>(QStringLiteral("lblHourlyRateWizard"));
    ASSERT_TRUE(design && production && link);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    design->setFocus();
    design->selectAll();
    // This edit comes before the hourly rates are written. Tab takes the focus away and 75 is
    // stored, so Finish must later not treat the old edit as a change and write over 107.4074.
    QTest::keyClicks(design, QStringLiteral("75"));
    QTest::keyClick(design, Qt::Key_Tab);
    EXPECT_EQ(StoredRate(Db->Broker(), cDesign), Currency::FromUnits(75));

    // Clicks 8 pixels in from the label's left edge at half its height, instead of at the centre,
    // which is where mouseClick goes by default.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(8, link->height() / 2));
    ASSERT_EQ(runs, 1);
    EXPECT_DOUBLE_EQ(design->value(), 107.41);
    EXPECT_DOUBLE_EQ(production->value(), 107.41);

    // Finish with the rates left alone keeps the wizard's exact rate.
    wizard.Next();
    // Both boxes show 107.41 at this point and have not been touched since the rates were
    // reloaded, so the exact 107.4074 must survive in both rows.
    QTest::mouseClick(wizard.OKButton, Qt::LeftButton);
    EXPECT_EQ(wizard.result(), mrOk);
    EXPECT_EQ(StoredRate(Db->Broker(), cDesign), hourly);
    EXPECT_EQ(StoredRate(Db->Broker(), cProduction), hourly);
}

// A rate changed after the hourly-rate wizard ran is stored over the
// wizard's, the other rate stays as the wizard wrote it.
TEST_F(WelcomeWizardDb, ARateChangedAfterTheHourlyRateWizardIsStored)
{
    const Currency hourly = Currency::Parse(QStringLiteral("107.4074"));
    TWelcomeWizard wizard;
    wizard.RunVisualPlugin = [&](const QString&) { StoreBothRates(hourly); };
    wizard.show();
    wizard.Next();
    auto* production = wizard.findChild<QDoubleSpinBox*>(QStringLiteral("edtProductionRate"));
    auto* link = wizard.findChild<QLabel*>(QStringLiteral("lblHourlyRateWizard"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(8, link->height() / 2));
    production->setFocus();
    production->selectAll();
    // Only production is typed over, so Finish has to decide for each rate separately: production
    // becomes 90, while design shows 107.41 but keeps 107.4074.
    QTest::keyClicks(production, QStringLiteral("90"));
    wizard.Next();
    QTest::mouseClick(wizard.OKButton, Qt::LeftButton);
    EXPECT_EQ(wizard.result(), mrOk);
    EXPECT_EQ(StoredRate(Db->Broker(), cDesign), hourly);
    EXPECT_EQ(StoredRate(Db->Broker(), cProduction), Currency::FromUnits(90));
}

// Help, pressed in the wizard as the program opens it, shows the help window
// wholly on the screen with room above it for the title bar that the
// window manager adds once it has framed it (it is placed before that),
// also when it is as tall as the screen. Escape closes it and leaves the
// wizard open.
TEST_F(WelcomeWizardDb, HelpOpensWithItsTitleBarOnTheScreen)
{
    THelpWindow::SetHelpFile(QStringLiteral(QUILLARY_HELP_FILE));
    // The untouched size goes first, since the second pass resizes the help window to the full
    // available height before the wizard opens.
    for (const bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "as tall as the screen" : "as the program opens it");
        if (tall) {
            THelpWindow* help = THelpWindow::Instance();
            help->resize(help->width(), help->screen()->availableGeometry().height());
        }
        TWelcomeWizard wizard;
        // Filled by the callback and checked after GoModal returns. A default QRect is invalid, so
        // if the callback stops early the isValid check reports it before the positions are
        // compared.
        QRect frame;
        QRect client;
        QRect available;
        bool wizardStayed = false;
        kvWhenModal([&] {
            QTest::mouseClick(wizard.findChild<QPushButton*>(QStringLiteral("HelpButton")), Qt::LeftButton);
            THelpWindow* help = THelpWindow::Current();
            ASSERT_NE(help, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(help));
            EXPECT_EQ(help->CurrentPage().fileName(), QStringLiteral("welcome-wizard.html"));
            // The positions are taken while the help window is exposed, before Escape closes it.
            frame = help->frameGeometry();
            client = help->geometry();
            available = help->screen()->availableGeometry();
            QApplication::setActiveWindow(help);
            QTest::keyClick(help->findChild<QWidget*>(QStringLiteral("HelpBrowser")), Qt::Key_Escape);
            EXPECT_FALSE(help->isVisible());
            // Noted before the reject below, which closes the wizard in any case and would hide
            // whether Escape had closed it too.
            wizardStayed = wizard.isVisible();
            // Closes the help window even if Escape failed to, so it is not left open for the next
            // pass; rejecting the wizard then lets GoModal return.
            help->close();
            wizard.reject();
        });
        wizard.GoModal(poScreenCenter, false);
        ASSERT_TRUE(frame.isValid());
        EXPECT_TRUE(wizardStayed);
        EXPECT_TRUE(available.contains(frame));
        // The frame a window manager adds: a title bar of the reserve's
        // height above the client area, borders around it.
        const QRect framed = client.marginsAdded(kvFrameReserve());
        EXPECT_TRUE(available.contains(framed)) << "framed at " << framed.x() << "," << framed.y() << " "
                                                << framed.width() << "x" << framed.height() << " on a screen of "
                                                << available.width() << "x" << available.height();
    }
}
