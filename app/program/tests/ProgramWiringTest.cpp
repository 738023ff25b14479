// The program as app/main.cpp puts it together (its layers started, the
// build's real plug-ins loaded by the system's start, the main window
// wired), with no slot filled by the test: every slot of the start-up list
// is filled, and each "..." list button and each "Total" link of the
// editors, the group editor and the pricing windows opens its window, on
// both engines. A member added in the browser that a pricing window's "..."
// opened can be chosen beside it as soon as the browser closes.
#include "DatabaseTestSupport.h"

#include "QuillaryProgram.h"
#include "UiTestSupport.h"
#include "kvCoreModel.h"
#include "kvGodObject.h"
#include "kvProgramSlots.h"
#include "kvShellSessionHost.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiBasicBrowseListForm.h"
#include "kvuiDialogScript.h"
#include "kvuiLookupCombo.h"
#include "kvuiMainForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

class ProgramEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillaryProgramLibrary});
        // The system's start as the main window runs it: the model, then
        // the plug-ins of the plugins folder through the program's loader.
        HydraHostDatamodule->SetPluginFolder(QStringLiteral(QUILLARY_PLUGIN_DIR));
        kvgGodObject->InitializeSystem();
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        fStrict = std::make_unique<TkvDialogScript>();
    }
    void TearDown() override
    {
        fStrict.reset();
        kvgGodObject->FinalizeSystem();
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
    std::unique_ptr<TkvDialogScript> fStrict;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

// A window as the rows name it: a list browser by its list, else its class.
QString Describe(QWidget* aWindow)
{
    if (auto* browser = qobject_cast<TBasicBrowseListForm*>(aWindow))
        return QStringLiteral("browser ") + browser->ListName();
    return QString::fromLatin1(aWindow->metaObject()->className());
}

void CloseWindow(QWidget* aWindow)
{
    if (auto* dialog = qobject_cast<QDialog*>(aWindow))
        dialog->reject();
    else
        aWindow->close();
}

// Runs aPress; the first modal window it opens (of class aClass, when
// given) gets aInside (when given) and is closed. What opened; empty when
// nothing did.
QString PressForModal(const std::function<void()>& aPress, const std::function<void(QWidget*)>& aInside = {},
                      const char* aClass = nullptr)
{
    QWidget* before = QApplication::activeModalWidget();
    QString opened;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before || !modal->isVisible() || (aClass && !modal->inherits(aClass)))
            return;
        poll.stop();
        opened = Describe(modal);
        QApplication::setActiveWindow(modal);
        if (aInside)
            aInside(modal);
        CloseWindow(modal);
    });
    poll.start();
    aPress();
    poll.stop();
    return opened;
}

// Clicks a label's link where its text is drawn, as a user does.
void ClickLink(QLabel* aLabel)
{
    const QRect area = aLabel->contentsRect();
    const QString text = aLabel->text().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    const int width = QFontMetrics(aLabel->font()).horizontalAdvance(text);
    int x = area.left() + width / 2;
    if (aLabel->alignment() & Qt::AlignRight)
        x = area.right() - width / 2;
    else if (aLabel->alignment() & Qt::AlignHCenter)
        x = area.center().x();
    QTest::mouseClick(aLabel, Qt::LeftButton, {}, QPoint(x, area.center().y()));
}

void Press(QWidget* aControl)
{
    if (auto* label = qobject_cast<QLabel*>(aControl); label && label->text().contains(QLatin1String("<a ")))
        ClickLink(label);
    else if (aControl->isVisible())
        QTest::mouseClick(aControl, Qt::LeftButton);
    else if (auto* button = qobject_cast<QAbstractButton*>(aControl))
        button->click(); // on a page not shown
}

// Every list-edit button of a window (the plug-ins' look-ups and the
// editors' "..." share the hint).
QList<QToolButton*> ListButtons(QWidget* aWindow)
{
    QList<QToolButton*> buttons;
    for (QToolButton* button : aWindow->findChildren<QToolButton*>())
        if (button->toolTip() == QLatin1String("Edit list") && button->isEnabled())
            buttons << button;
    return buttons;
}

// In a list's browser, a member named aName made with "New...": its editor
// filled in and closed with OK. A printer gets a print speed on its page of
// details first, without which it cannot be saved.
void AddInBrowser(QWidget* aBrowser, const QString& aName)
{
    auto* add = aBrowser->findChild<QAction*>(QStringLiteral("actNew"));
    ASSERT_NE(add, nullptr);
    bool edited = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPointer<QWidget> editor = QApplication::activeModalWidget();
        if (!editor || editor == aBrowser || !editor->isVisible())
            return;
        poll.stop();
        edited = true;
        QApplication::setActiveWindow(editor);
        auto* name = editor->findChild<QLineEdit*>(QStringLiteral("edUNL"));
        auto* ok = editor->findChild<QPushButton*>(QStringLiteral("OKButton"));
        EXPECT_TRUE(name && ok) << Describe(editor).toStdString();
        if (name && ok) {
            name->setFocus();
            QTest::keyClicks(name, aName);
            if (auto* speed = editor->findChild<QAbstractButton*>(QStringLiteral("btnAddSpeed")))
                speed->click();
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        // An editor that refused its member is not left open.
        if (editor && editor->isVisible()) {
            ADD_FAILURE() << Describe(editor).toStdString() << " kept " << aName.toStdString();
            CloseWindow(editor);
        }
    });
    poll.start();
    add->trigger();
    poll.stop();
    EXPECT_TRUE(edited) << "no editor for " << aName.toStdString();
}

// Types aName into the look-up beside a list button, as a user chooses a
// member, when the look-up holds it.
void ChooseBeside(QToolButton* aButton, const QString& aName)
{
    auto* combo = aButton->parentWidget()->findChild<TkvLookupCombo*>();
    ASSERT_NE(combo, nullptr) << "no look-up beside " << aButton->objectName().toStdString();
    ASSERT_GE(combo->FindName(aName), 0) << aName.toStdString() << " not in " << combo->objectName().toStdString();
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), aName);
    combo->Commit();
    EXPECT_EQ(combo->currentText(), aName);
    EXPECT_FALSE(combo->Key().isEmpty());
}

constexpr const char* cEveryListButton = "*";

struct TRow
{
    // The main window's command or quick-quote caption that opens the window.
    const char* Window;
    // A button in the window that opens a dialog holding the control; none: the
    // control is in the window itself.
    const char* Within;
    // The control pressed; cEveryListButton: each list button in turn, each of
    // which must open its list's browser, in which a member is added that
    // the look-up beside the button then offers.
    const char* Control;
    // What opens ("browser Terms", "THardNumbersDialog"); for every list
    // button, lists whose browsers must be among those opened.
    QStringList Opens;
};

QStringList Lists(std::initializer_list<const char*> aLists)
{
    QStringList lists;
    for (const char* list : aLists)
        lists << QString::fromLatin1(list);
    return lists;
}

const QString cHardNumbers = QStringLiteral("THardNumbersDialog");

std::vector<TRow> Rows()
{
    std::vector<TRow> rows;
    for (const char* editor : {"acNewEstimate", "acNewJob"}) {
        rows.push_back({editor, nullptr, "ListEditButton1", {QStringLiteral("browser Customers")}});
        rows.push_back({editor, nullptr, "ListEditButton2", {QStringLiteral("browser Salespeople")}});
        rows.push_back({editor, nullptr, "ListEditButton3", {QStringLiteral("browser Terms")}});
        rows.push_back({editor, nullptr, "ListEditButton4", {QStringLiteral("browser Discounts")}});
        rows.push_back({editor, nullptr, "ListEditButton5", {QStringLiteral("browser JobStatusFlags")}});
        rows.push_back({editor, nullptr, "lblTotal", {cHardNumbers}});
    }
    rows.push_back({"acNewPurchaseOrder", nullptr, "ListEditButton1", {QStringLiteral("browser Vendors")}});
    rows.push_back({"acNewPurchaseOrder", nullptr, "ListEditButton2", {QStringLiteral("browser SalesTaxes")}});
    rows.push_back({"acNewPurchaseOrder", nullptr, "ListEditButton3", {QStringLiteral("browser Terms")}});
    rows.push_back({"acNewPurchaseOrder", nullptr, "ListEditButton4", {QStringLiteral("browser Discounts")}});
    rows.push_back({"acNewPurchaseOrder", nullptr, "ListEditButton5", {QStringLiteral("browser JobStatusFlags")}});
    rows.push_back({"acLineItemGroup", nullptr, "lblTotal", {cHardNumbers}});
    const struct
    {
        const char* Caption;
        QStringList Window;
        QStringList Settings;
    } pricing[] = {
        {"Flatbed Digital Printing", Lists({"FlatbedMedia", "Upcharges", "SalesTaxes"}),
         Lists({"FlatbedPrinters", "QuantityDiscounts", "SalesTaxes"})},
        {"Vehicle Wraps", Lists({"Vehicles", "Upcharges", "SalesTaxes"}),
         Lists({"WideFormatPrinters", "QuantityDiscounts", "SalesTaxes"})},
        {"Sandblasted Signs", Lists({"Paints", "Upcharges", "SalesTaxes"}),
         Lists({"Paints", "QuantityDiscounts", "SalesTaxes"})},
    };
    for (const auto& p : pricing) {
        rows.push_back({p.Caption, nullptr, cEveryListButton, p.Window});
        rows.push_back({p.Caption, nullptr, "lblTotal", {cHardNumbers}});
        rows.push_back({p.Caption, "btnConfigure", cEveryListButton, p.Settings});
    }
    return rows;
}

class ProgramWiring : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fForm = std::make_unique<TMainForm>();
        kvWireMainForm(fForm.get());
        fForm->SetDiscovery([](int) { return QStringList(); });
        // The wizard of a new database has tests of its own.
        fForm->SetWelcomeWizard([] { return true; });
        fForm->SetStartUpEnabled(false);
        fForm->resize(1280, 800);
        fForm->show();
        ASSERT_TRUE(StartQuietSession(Path(), std::make_unique<TkvShellSessionHost>()));
        kvProcessEvents();
    }
    void TearDown() override
    {
        if (fForm) {
            for (QMdiSubWindow* child : fForm->MdiArea()->subWindowList()) {
                child->setAttribute(Qt::WA_DeleteOnClose);
                child->close();
            }
            kvProcessEvents();
        }
        if (SessionManager()->IsLoggedIn())
            SessionManager()->Logout();
        fForm.reset();
        TSessionManager::ReleaseInstance();
        DatabaseTest::TearDown();
    }

    // The browsers the main window shows as child windows, closed.
    QStringList TakeChildBrowsers()
    {
        QStringList browsers;
        for (QMdiSubWindow* child : fForm->MdiArea()->subWindowList())
            if (auto* browser = qobject_cast<TBasicBrowseListForm*>(child->widget())) {
                browsers << Describe(browser);
                child->setAttribute(Qt::WA_DeleteOnClose);
                child->close();
            }
        kvProcessEvents();
        return browsers;
    }
    QWidget* ActiveChild() const
    {
        QMdiSubWindow* sub = fForm->MdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    QAction* QuickQuote(const QString& aCaption) const
    {
        QList<QMenu*> menus{fForm->QuickQuoteMenu()};
        while (!menus.isEmpty())
            for (QAction* action : menus.takeFirst()->actions()) {
                if (action->menu())
                    menus << action->menu();
                else if (action->text() == aCaption)
                    return action;
            }
        return nullptr;
    }

    // Presses a row's control in aWindow (a modeless editor: the browsers
    // open as child windows; else modal over it).
    void PressRow(const TRow& aRow, QWidget* aWindow, bool aModeless)
    {
        SCOPED_TRACE(std::string(aRow.Window) + (aRow.Within ? std::string(" > ") + aRow.Within : "") + " > " +
                     aRow.Control);
        if (aRow.Within) {
            auto* within = aWindow->findChild<QAbstractButton*>(QString::fromLatin1(aRow.Within));
            ASSERT_NE(within, nullptr);
            const QString opened = PressForModal([within] { Press(within); }, [&](QWidget* aDialog) {
                TRow inner = aRow;
                inner.Within = nullptr;
                PressRow(inner, aDialog, false);
            });
            EXPECT_FALSE(opened.isEmpty()) << "nothing opened";
            return;
        }
        if (QLatin1String(aRow.Control) == QLatin1String(cEveryListButton)) {
            const QList<QToolButton*> buttons = ListButtons(aWindow);
            EXPECT_GE(buttons.size(), aRow.Opens.size());
            QStringList browsed;
            for (QToolButton* button : buttons) {
                // One list may have several buttons, in the window and in its settings.
                static int added = 0;
                const QString name = QStringLiteral("Added %1 %2").arg(++added).arg(button->objectName());
                const QString opened =
                    PressForModal([button] { Press(button); }, [&](QWidget* aBrowser) { AddInBrowser(aBrowser, name); });
                EXPECT_TRUE(opened.startsWith(QLatin1String("browser "))) << "beside " << button->objectName().toStdString()
                                                                            << ": " << opened.toStdString();
                browsed << opened.mid(8);
                ChooseBeside(button, name);
            }
            for (const QString& list : aRow.Opens)
                EXPECT_TRUE(browsed.contains(list)) << list.toStdString() << " not among " << browsed.join(u' ').toStdString();
            return;
        }
        auto* control = aWindow->findChild<QWidget*>(QString::fromLatin1(aRow.Control));
        ASSERT_NE(control, nullptr);
        const bool browser = aRow.Opens.value(0).startsWith(QLatin1String("browser "));
        if (aModeless && browser) {
            Press(control);
            EXPECT_EQ(TakeChildBrowsers().join(u' ').toStdString(), aRow.Opens.join(u' ').toStdString());
            QApplication::setActiveWindow(fForm.get());
            return;
        }
        EXPECT_EQ(PressForModal([control] { Press(control); }).toStdString(), aRow.Opens.value(0).toStdString());
    }

    std::unique_ptr<TMainForm> fForm;
};

} // namespace

// Every slot, hook and registry of the start-up list is filled by the
// program's own start, and the list holds every slot the start fills.
TEST(ProgramStart, FillsEverySlot)
{
    EXPECT_FALSE(kvProgramSlots().empty());
    EXPECT_EQ(kvEmptyProgramSlots().join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(kvUnlistedProgramFills().join(QStringLiteral(", ")).toStdString(), "");
}

// Each row's control opens its window in the program as wired.
TEST_P(ProgramWiring, ListButtonsAndTotalsOpenTheirWindows)
{
    const std::vector<TRow> rows = Rows();
    for (size_t first = 0; first < rows.size();) {
        const QString window = QString::fromLatin1(rows[first].Window);
        size_t end = first;
        while (end < rows.size() && window == QLatin1String(rows[end].Window))
            ++end;
        const auto pressAll = [&](QWidget* aWindow, bool aModeless) {
            for (size_t i = first; i < end; ++i)
                PressRow(rows[i], aWindow, aModeless);
        };
        SCOPED_TRACE(window.toStdString());
        if (window == QLatin1String("acNewEstimate") || window == QLatin1String("acNewJob") ||
            window == QLatin1String("acNewPurchaseOrder")) {
            QAction* command = fForm->Command(window);
            ASSERT_NE(command, nullptr);
            command->trigger();
            kvProcessEvents();
            QWidget* editor = ActiveChild();
            ASSERT_NE(editor, nullptr);
            pressAll(editor, true);
            // Looking at the lists and the hard numbers changed nothing:
            // closing the new document asks nothing.
            TkvDialogScript script;
            editor->close();
            kvProcessEvents();
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(fForm->MdiArea()->subWindowList().size(), 0);
        } else if (window.startsWith(QLatin1String("ac"))) {
            QAction* command = fForm->Command(window);
            ASSERT_NE(command, nullptr);
            EXPECT_FALSE(PressForModal([command] { command->trigger(); },
                                       [&](QWidget* aWindow) { pressAll(aWindow, false); })
                             .isEmpty());
        } else {
            QAction* entry = QuickQuote(window);
            ASSERT_NE(entry, nullptr);
            TkvDialogScript script;
            // Each pricing plug-in offers its sample data on first use.
            script.Expect(QStringLiteral("Since this is the first time you are using the %1 plugin, some default "
                                         "data needs to be added to your database.")
                              .arg(window),
                          mrOk);
            script.Expect(
                QStringLiteral("You haven't configured this plugin yet; would you like to configure it's settings now?"),
                TkvPromptAnswer{mrNo, {}, {}, true});
            EXPECT_EQ(PressForModal([entry] { entry->trigger(); }, [&](QWidget* aWindow) { pressAll(aWindow, false); },
                                    "TPricingPluginHostForm"),
                      QStringLiteral("TPricingPluginHostForm"));
            EXPECT_EQ(script.Pending(), 0);
        }
        first = end;
    }
}

INSTANTIATE_BOTH_ENGINES(ProgramWiring);
