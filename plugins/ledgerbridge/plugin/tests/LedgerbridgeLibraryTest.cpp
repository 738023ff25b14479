// The Ledgerbridge library loaded from its file as the host loads it: what
// its controller registers, a nil host, and the wizard base's pages and
// buttons on the in-memory host.
#include "PersistentModel.h"
#include "PluginHostTest.h"
#include "TestHost.h"
#include "kvModuleManager.h"
#include "kvRegistry.h"
#include "kvuiDialogScript.h"
#include "kvuiModalResult.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Every registration with all its arguments, in order.
class TRegistrationHost : public TTestHost
{
public:
    // What one RegisterVisualPlugin call passed. The two bitmaps are kept only as whether an image
    // came with the call.
    struct TRegistration
    {
        QString Name;
        QString ID;
        TkvRootMenu RootMenu;
        QString Caption;
        QString Category;
        bool MenuBitmap;
        bool CategoryBitmap;
    };
    // Grows in call order, so a test can compare entry i with the i-th wizard it expects.
    QList<TRegistration> Registrations;

    // One pricing plug-in whose caption escapes its ampersand for menus.
    void GetRegisteredPricingPluginNames(QStringList& aStrings) override
    {
        aStrings = {QStringLiteral("SignsPlugin")};
    }
    QString GetPluginCaption(const QString& aName) override
    {
        // A doubled ampersand is how Qt menus and labels write one literal "&". Any other name
        // gets an empty caption.
        return aName == QLatin1String("SignsPlugin") ? QStringLiteral("Signs && Banners") : QString();
    }

    // Records the call first, then hands the same arguments to the base host, so the plug-in is
    // registered there as it would be without the recording.
    void RegisterVisualPlugin(const QString& aPluginName, const QString& aPluginID, TkvRootMenu aRootMenu,
                              const QString& aCaption, const QString& aCategory, const QImage& aMenuBitmap,
                              const QImage& aCategoryBitmap) override
    {
        Registrations.append({aPluginName, aPluginID, aRootMenu, aCaption, aCategory, !aMenuBitmap.isNull(),
                              !aCategoryBitmap.isNull()});
        TTestHost::RegisterVisualPlugin(aPluginName, aPluginID, aRootMenu, aCaption, aCategory, aMenuBitmap,
                                        aCategoryBitmap);
    }
};

// Gives each test a fresh recording host and at most one open wizard. SetHost in SetUp is what
// makes the library register, so Registrations is already filled when a test body starts. Open
// then sets Plugin, Visual and Form, which Child and Buttons work on. A test that opens a second
// wizard first clears Visual and releases Plugin.
class LedgerbridgeLibrary : public ::testing::Test
{
protected:
    // The library as the test program's environment loaded it.
    static void SetUpTestSuite() { Manager = PluginModules; }
    // The manager is only borrowed from the test environment, so the pointer is cleared and
    // nothing is deleted.
    static void TearDownTestSuite() { Manager = nullptr; }
    void SetUp() override
    {
        Host = TkvIntfPtr<TRegistrationHost>(new TRegistrationHost);
        Manager->SetHost(Host->AsInterface());
    }
    void TearDown() override
    {
        // The order matters: the extra interface to the plug-in is dropped before the instance is
        // released, and the host is taken away only once no wizard uses it.
        Visual = {};
        Manager->ReleaseInstance(Plugin);
        Manager->SetHost(nullptr);
    }

    // Creates the wizard by its registered name and shows its window without a modal loop, so the
    // test goes on at once and can click and read the pages itself.
    QWidget* Open(const QString& aName)
    {
        Plugin = Manager->CreateVisualPlugin(aName);
        EXPECT_TRUE(Plugin);
        Visual = kvQuery<IkvVisualPlugin>(Plugin.Get());
        Form = Visual->GetForm();
        // Needed for Buttons and the label checks: Qt reports a child as visible only while its
        // window is shown.
        Form->show();
        return Form;
    }
    // Finds a widget by object name and type in the window opened last; a miss is reported under
    // that name.
    template <class T>
    T* Child(const char* aName) const
    {
        T* child = Form->findChild<T*>(QLatin1String(aName));
        EXPECT_TRUE(child) << aName;
        return child;
    }
    // Which of Prev, Next, Help, Cancel and OK show and which are enabled.
    QString Buttons() const
    {
        // One character per button in the order of the list: "E" shown and enabled, "d" shown but
        // disabled, "-" hidden. "dEdE-" thus reads Prev disabled, Next enabled, Help disabled,
        // Cancel enabled, OK hidden.
        QString state;
        for (const char* name : {"btnPrev", "btnNext", "btnHelp", "btnCancel", "btnOK"}) {
            const auto* button = Child<QPushButton>(name);
            state += button->isVisible() ? (button->isEnabled() ? QLatin1Char('E') : QLatin1Char('d')) : QLatin1Char('-');
        }
        return state;
    }

    static TkvModuleManager* Manager;
    TkvIntfPtr<TRegistrationHost> Host;
    TkvIntfPtr<IHYVisualPlugin> Plugin;
    TkvIntfPtr<IkvVisualPlugin> Visual;
    QWidget* Form = nullptr;
};

TkvModuleManager* LedgerbridgeLibrary::Manager = nullptr;

TEST_F(LedgerbridgeLibrary, RegistersTheThreeWizardsUnderQuickBooksLinkInOrder)
{
    const QStringList names = {QStringLiteral("ConfigureLedgerbridgePlugin"),
                               QStringLiteral("LedgerbridgeCustomerImportPlugin"),
                               QStringLiteral("ExportTransactionsToQBPlugin")};
    const QStringList ids = {QStringLiteral("8622A6FF786D4F2C9F6C3D63A0FD39AE"),
                             QStringLiteral("951FF25A646A4DAFBF68F821953C6DBE"),
                             QStringLiteral("9CE1AE45CBBE4E5C806C85C37798CF40")};
    const QStringList captions = {QStringLiteral("Configure Quickbooks Link"),
                                  QStringLiteral("Import Contacts From QuickBooks"),
                                  QStringLiteral("Export Transactions To QuickBooks")};
    // Descriptions come from the factory and captions from the registration; the two differ only
    // for the customer import.
    const QStringList descriptions = {QStringLiteral("Configure Quickbooks Link"),
                                      QStringLiteral("Import Quickbooks Customers"),
                                      QStringLiteral("Export Transactions To QuickBooks")};
    // An assertion that ends the test, because the loop below indexes the list up to 2.
    ASSERT_EQ(Host->Registrations.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const auto& r = Host->Registrations[i];
        EXPECT_EQ(r.Name, names[i]);
        EXPECT_EQ(r.ID, ids[i]);
        EXPECT_EQ(r.RootMenu, kvrmManagement);
        EXPECT_EQ(r.Caption, captions[i]);
        EXPECT_EQ(r.Category, QStringLiteral("QuickBooks Link"));
        EXPECT_FALSE(r.MenuBitmap);
        EXPECT_TRUE(r.CategoryBitmap);
        const TkvPluginDescriptor* factory = Manager->FindPluginDescriptor(names[i]);
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory->Description, descriptions[i]);
        // Each wizard answers its own ID (the export wizard first says that
        // the link is not set up on this host).
        TkvDialogScript script;
        // The script has to be in place before Open, since the message comes up while the wizard
        // is being opened. For the other two wizards it stays empty.
        if (i == 2)
            script.Expect(QStringLiteral("The QuickBooks Link has not been properly configured.  Click Cancel, then "
                                         "select Quick QuickBooks Link > Configure QuickBooks Link in the toolbar to "
                                         "set it up."),
                          mrOk);
        Open(names[i]);
        // Zero means that the expected message did appear and was answered.
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(Visual->GetPluginID(), ids[i]);
        EXPECT_TRUE(Visual->GetAlwaysModal());
        // Released inside the loop so that the next Open starts without a wizard left over from
        // this round.
        Visual = {};
        Manager->ReleaseInstance(Plugin);
    }
    // The library also brings its own stored classes; they must be known to the live model by
    // these names.
    for (const char* name : {"TkvpboQBItemMap", "TkvpboQBItemMaps", "TkvpboQBSettings"})
        EXPECT_TRUE(TPersistentModel::Live()->FindClass(QLatin1String(name))) << name;

    // A nil host: nothing registered and nothing raised.
    Host->Registrations.clear();
    // The list was emptied just before, so an entry found now could only come from this call.
    Manager->SetHost(nullptr);
    EXPECT_TRUE(Host->Registrations.isEmpty());
}

TEST_F(LedgerbridgeLibrary, TheFirstPageOffersNextAndTheLastOffersOK)
{
    Open(QStringLiteral("ConfigureLedgerbridgePlugin"));
    EXPECT_EQ(Child<QLabel>("lblStep")->text(), QStringLiteral("Connect To QuickBooks File"));
    EXPECT_FALSE(Child<QLabel>("lblStatus")->isVisible());
    // Prev, Next, Help, Cancel, OK: Prev shows disabled, Help too while there
    // is no help, OK lies under Cancel.
    EXPECT_EQ(Buttons(), QStringLiteral("dEdE-"));
    // The same two steps as in TearDown, needed here because the next Open reuses Plugin, Visual
    // and Form.
    Visual = {};
    Manager->ReleaseInstance(Plugin);

    // The customer wizard opens on its introduction too.
    Open(QStringLiteral("LedgerbridgeCustomerImportPlugin"));
    EXPECT_EQ(Buttons(), QStringLiteral("dEdE-"));
}

// Goes through the configuration wizard twice from the same window: first with no company named,
// where Next must leave the page as it was, then with one named, where Next leads on to the maps
// and the settings.
TEST_F(LedgerbridgeLibrary, NextTestsTheConnectionAndAFailureKeepsTheIntroduction)
{
    const QString section = QStringLiteral("QuickBooks");
    const QString company = QStringLiteral("Company");
    // Removes a company that an earlier run may have left, so the first connection attempt is sure
    // to fail.
    RegGate->RegLMPlain()->DeleteKey(section, company);
    Open(QStringLiteral("ConfigureLedgerbridgePlugin"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Could not connect to QuickBooks: no QuickBooks company file is open on this "
                                     "machine."),
                      mrOk);
        // The message is answered by the script during the click, so the page can be checked as
        // soon as the click returns.
        QTest::mouseClick(Child<QPushButton>("btnNext"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(Child<QLabel>("lblStep")->text(), QStringLiteral("Connect To QuickBooks File"));
    EXPECT_FALSE(Child<QLabel>("lblStatus")->isVisible());
    // Null means no override cursor is left on Qt's stack, so a failed attempt must not leave a
    // busy cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Buttons(), QStringLiteral("dEdE-"));

    // The company named as the README tells a user to, by hand in
    // machine.ini while the program runs: "Next >>" again goes on.
    {
        // Written straight to the file and not through RegGate, so the next click passes only if
        // the new value is read from disk. The block ends the QFile's life, which flushes and
        // closes it before that click.
        QFile ini(QDir(TRegistryGateway::ConfigRoot()).filePath(QStringLiteral("machine.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append | QIODevice::Text));
        // The leading line break keeps the section header on a line of its own even if the file
        // does not end with one.
        ini.write("\n[QuickBooks]\nCompany=Simulated\n");
    }
    // No script is set here: this time the connection must succeed without a prompt.
    QTest::mouseClick(Child<QPushButton>("btnNext"), Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>("lblStep")->text(), QStringLiteral("Map Quillary Items with QuickBooks Items"));
    EXPECT_FALSE(Child<QLabel>("lblStatus")->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Buttons(), QStringLiteral("EEdE-"));
    // The plug-in's caption shows its ampersand once.
    const QAbstractItemModel* associations = Child<QTreeView>("grdAssociations")->model();
    // Takes the first row of each group, which is enough here because this host offers a single
    // pricing plug-in.
    QStringList texts;
    for (int g = 0; g < associations->rowCount(); ++g)
        texts << associations->index(0, 0, associations->index(g, 0)).data().toString();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Default Association"), QStringLiteral("Signs & Banners")}));
    QTest::mouseClick(Child<QPushButton>("btnNext"), Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>("lblStep")->text(), QStringLiteral("Additional Settings"));
    // On the last page Prev, Next and Cancel are hidden, Help stays disabled and only OK can be
    // pressed.
    EXPECT_EQ(Buttons(), QStringLiteral("--d-E"));
    // Takes the company out again, so later tests do not find a connection they did not set up.
    RegGate->RegLMPlain()->DeleteKey(section, company);
}

} // namespace
