// The program as app/main.cpp puts it together (its layers started, the
// build's real plug-ins loaded by the system's start, the main window
// wired), with no slot filled by the test: every slot of the start-up list
// is filled, and each "..." list button and each "Total" link of the
// editors, the group editor and the pricing windows opens its window, on
// both engines. A member added in the browser that a pricing window's "..."
// opened can be chosen beside it as soon as the browser closes. A name from
// data that holds "&" shows as itself in every menu and caption that offers
// it, and choosing it acts on that very name.
#include "ProgramWindowTest.h"

#include "NewObject.h"

#include "QLEditFormFactoryIntf.h"
#include "QuillaryProgram.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "kvCoreModel.h"
#include "kvGodObject.h"
#include "kvLists.h"
#include "kvProgramSlots.h"
#include "kvRegistry.h"
#include "kvShellSessionHost.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiBasicBrowseListForm.h"
#include "kvuiBrowseListsForm.h"
#include "kvuiDialogScript.h"
#include "kvuiEditFinDocForm.h"
#include "kvuiEditPurchaseOrderForm.h"
#include "kvuiFinDocOpenListFrame.h"
#include "kvuiLookupCombo.h"
#include "kvuiMainForm.h"
#include "loEditLineItemGroupForm.h"
#include "loLineItemsFrame.h"
#include "loPOLineItemFrame.h"
#include "qlboCustomer.h"
#include "qlboFinDoc.h"
#include "qlboGroupTemplate.h"
#include "qlboJob.h"
#include "qlboJobStatusFlag.h"
#include "qlboLineItem.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboPartItem.h"
#include "qlboPurchaseOrder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include <elf.h>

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

class ProgramWiring : public ProgramWindowTest
{
protected:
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

};

// Whether the shared library aFile has a segment of thread-local storage.
bool HoldsThreadLocalStorage(const QString& aFile)
{
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << aFile.toStdString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    Elf64_Ehdr header = {};
    if (bytes.size() < qsizetype(sizeof header)
        || std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0 || bytes[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << aFile.toStdString() << " is not a 64-bit ELF file";
        return false;
    }
    std::memcpy(&header, bytes.constData(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        const qsizetype at = qsizetype(header.e_phoff) + qsizetype(i) * header.e_phentsize;
        Elf64_Phdr segment = {};
        if (at < 0 || at + qsizetype(sizeof segment) > bytes.size())
            break;
        std::memcpy(&segment, bytes.constData() + at, sizeof segment);
        if (segment.p_type == PT_TLS)
            return true;
    }
    return false;
}

} // namespace

// A plug-in is a library loaded while the program runs, so thread-local
// storage in it would be dynamic storage, which the sanitizers' leak check
// at the program's end now and then misreads and dies on. None holds any.
TEST(ProgramStart, PlugInsHoldNoThreadLocalStorage)
{
    const QDir folder(QStringLiteral(QUILLARY_PLUGIN_DIR));
    const QStringList plugins = folder.entryList({QStringLiteral("*.so")}, QDir::Files);
    ASSERT_FALSE(plugins.isEmpty());
    for (const QString& plugin : plugins)
        EXPECT_FALSE(HoldsThreadLocalStorage(folder.filePath(plugin))) << plugin.toStdString();
}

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

namespace {

// A name from data and the text a menu entry, a command or a tab is given
// to show it: Qt reads "&" there as a mnemonic mark, "&&" as one "&".
struct TDataName
{
    QString Name;
    QString MenuText;
};

const TDataName cDataNames[] = {
    {QStringLiteral("Signs & Banners"), QStringLiteral("Signs && Banners")},
    {QStringLiteral("R&&D"), QStringLiteral("R&&&&D")},
};

// Pops the menu up and clicks the entry that shows aMenuText, as a user
// does; false when no entry shows it.
bool ClickEntryShowing(QMenu* aMenu, const QString& aMenuText)
{
    aMenu->popup(QPoint(10, 10));
    if (!QTest::qWaitForWindowExposed(aMenu))
        return false;
    QAction* entry = nullptr;
    QStringList shown;
    for (QAction* action : aMenu->actions()) {
        shown << action->text();
        if (!action->isSeparator() && action->text() == aMenuText)
            entry = action;
    }
    if (!entry) {
        aMenu->hide();
        ADD_FAILURE() << "no entry shows " << aMenuText.toStdString() << " among: "
                      << shown.join(QStringLiteral(" | ")).toStdString();
        return false;
    }
    QTest::mouseClick(aMenu, Qt::LeftButton, {}, aMenu->actionGeometry(entry).center());
    return true;
}

// The sub-menu of aMenu whose entry shows aText.
QMenu* SubMenuShowing(const QMenu* aMenu, const QString& aText)
{
    for (const QAction* action : aMenu->actions())
        if (action->menu() && action->text() == aText)
            return action->menu();
    return nullptr;
}

// Runs aPress; the first modal window of class aClass that it opens gets
// aInside, which ends it. Whether it opened.
bool PressIntoModal(const std::function<void()>& aPress, const char* aClass,
                    const std::function<void(QWidget*)>& aInside)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->inherits(aClass))
            return;
        poll.stop();
        opened = true;
        QApplication::setActiveWindow(modal);
        aInside(modal);
        if (modal->isVisible()) {
            ADD_FAILURE() << aClass << " stayed open";
            CloseWindow(modal);
        }
    });
    poll.start();
    aPress();
    poll.stop();
    return opened;
}

void TypeInto(QWidget* aWindow, const char* aName, const QString& aText)
{
    auto* edit = aWindow->findChild<QLineEdit*>(QLatin1String(aName));
    ASSERT_NE(edit, nullptr) << aName;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, aText);
    QTest::keyClick(edit, Qt::Key_Tab);
}

TObjectRef<TQLboCustomer> StoredCustomer(const QString& aName)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetListID(QStringLiteral("Customers"));
    customer->SetUniqueListName(aName);
    customer->SetCompanyName(aName);
    customer->StoreMe();
    kvgListRegistry->FindList(QStringLiteral("Customers"))->Refresh(true);
    return customer;
}

// A group template of two lines named aName, its group described as
// aName + " kit".
void SaveGroupTemplate(const QString& aName)
{
    auto group = NewObject<TQLboLineItem>("TQLboLineItem");
    group->SetIsGroupItem(true);
    group->SetDescription(aName + QStringLiteral(" kit"));
    for (const char* line : {"Post", "Panel"}) {
        auto child = NewObject<TQLboLineItem>("TQLboLineItem");
        child->SetDescription(QLatin1String(line));
        group->AddLineItem(child.Get());
    }
    HydraHostDatamodule->HostServices()->GetTemplateManager()->SaveTemplate(
        QString::fromLatin1(kvGroupPseudoPluginID), aName, qlGroupTemplateData(group.Get()), true);
}

} // namespace

// Every route that offers a name from data in a menu or a command's caption,
// through the program's own windows as a user clicks them: the name holding
// "&" (or "&&") shows as itself, and choosing it acts on that exact name.
TEST_P(ProgramWiring, NamesFromDataShowAsThemselvesAndActOnThatName)
{
    const QString flatbed = QStringLiteral("Flatbed Digital Printing");
    bool flatbedUsed = false;
    // The estimate or order editor a command opens as a child window.
    const auto openEditor = [this](const char* aCommand) {
        fForm->Command(QLatin1String(aCommand))->trigger();
        kvProcessEvents();
        return qobject_cast<TBasicEditForm*>(ActiveChild());
    };
    // Closes a new document's editor without keeping it.
    const auto discard = [](QWidget* aEditor) {
        TkvDialogScript script;
        script.Expect(QString(), mrNo);
        aEditor->close();
        kvProcessEvents();
    };

    struct TRoute
    {
        const char* Name;
        std::function<void(const TDataName&)> Run;
    };
    const TRoute routes[] = {
        {"the group editor's Templates menu",
         [&](const TDataName& aName) {
             SaveGroupTemplate(aName.Name);
             EXPECT_FALSE(PressForModal([this] { fForm->Command(QStringLiteral("acLineItemGroup"))->trigger(); },
                                       [&](QWidget* aWindow) {
                                           auto* editor = qobject_cast<TEditLineItemGroupForm*>(aWindow);
                                           ASSERT_NE(editor, nullptr);
                                           ASSERT_TRUE(ClickEntryShowing(editor->TemplatesMenu(), aName.MenuText));
                                           EXPECT_EQ(editor->Group()->Description(), aName.Name + QStringLiteral(" kit"));
                                           EXPECT_EQ(editor->Group()->LineItemCount(), 2);
                                       },
                                       "TEditLineItemGroupForm")
                              .isEmpty());
         }},
        {"an estimate's Add Item > Templates > Line Item Group",
         [&](const TDataName& aName) {
             SaveGroupTemplate(aName.Name);
             TBasicEditForm* editor = openEditor("acNewEstimate");
             ASSERT_NE(editor, nullptr);
             auto* frame = editor->findChild<TLineItemsFrame*>();
             ASSERT_NE(frame, nullptr);
             QMenu* groups = SubMenuShowing(frame->TemplatesMenu(), QStringLiteral("Line Item Group"));
             ASSERT_NE(groups, nullptr);
             EXPECT_TRUE(PressIntoModal([&] { ClickEntryShowing(groups, aName.MenuText); }, "TEditLineItemGroupForm",
                                        [](QWidget* aWindow) {
                                            QTest::mouseClick(aWindow->findChild<QPushButton*>(QStringLiteral("OKButton")),
                                                              Qt::LeftButton);
                                        }));
             TQLboLineItem* root = dynamic_cast<TQLboFinDoc*>(editor->eObject())->LineItem();
             ASSERT_EQ(root->LineItemCount(), 1);
             EXPECT_EQ(root->GetLineItems(0)->Description(), aName.Name + QStringLiteral(" kit"));
             EXPECT_EQ(root->GetLineItems(0)->LineItemCount(), 2);
             discard(editor);
         }},
        {"a pricing window's Templates menu",
         [&](const TDataName& aName) {
             QAction* entry = QuickQuote(flatbed);
             ASSERT_NE(entry, nullptr);
             TkvDialogScript script;
             if (!std::exchange(flatbedUsed, true)) {
                 script.Expect(QStringLiteral("Since this is the first time you are using the %1 plugin, some default "
                                              "data needs to be added to your database.")
                                   .arg(flatbed),
                               mrOk);
                 script.Expect(QStringLiteral("You haven't configured this plugin yet; would you like to configure it's "
                                              "settings now?"),
                               TkvPromptAnswer{mrNo, {}, {}, true});
             }
             script.Expect(QStringLiteral("Enter the name for your new template"), TkvPromptAnswer::Text(aName.Name));
             EXPECT_FALSE(PressForModal([entry] { entry->trigger(); },
                                        [&](QWidget* aWindow) {
                                            auto* templates = aWindow->findChild<QMenu*>(QStringLiteral("pmTemplates"));
                                            ASSERT_NE(templates, nullptr);
                                            TypeInto(aWindow, "edQuantity", QStringLiteral("7"));
                                            ASSERT_TRUE(ClickEntryShowing(templates, QStringLiteral("Save as template...")));
                                            TypeInto(aWindow, "edQuantity", QStringLiteral("3"));
                                            ASSERT_TRUE(ClickEntryShowing(templates, aName.MenuText));
                                            EXPECT_EQ(aWindow->findChild<QLineEdit*>(QStringLiteral("edQuantity"))->text(),
                                                      QStringLiteral("7"));
                                        },
                                        "TPricingPluginHostForm")
                              .isEmpty());
             EXPECT_EQ(script.Pending(), 0);
         }},
        {"an estimate's Add Item > Templates > a pricing plug-in",
         [&](const TDataName& aName) {
             TBasicEditForm* editor = openEditor("acNewEstimate");
             ASSERT_NE(editor, nullptr);
             auto* frame = editor->findChild<TLineItemsFrame*>();
             ASSERT_NE(frame, nullptr);
             QMenu* templates = SubMenuShowing(frame->TemplatesMenu(), flatbed);
             ASSERT_NE(templates, nullptr);
             EXPECT_TRUE(PressIntoModal([&] { ClickEntryShowing(templates, aName.MenuText); }, "TPricingPluginHostForm",
                                        [](QWidget* aWindow) {
                                            EXPECT_EQ(aWindow->findChild<QLineEdit*>(QStringLiteral("edQuantity"))->text(),
                                                      QStringLiteral("7"));
                                            QTest::mouseClick(aWindow->findChild<QPushButton*>(QStringLiteral("btnOK")),
                                                              Qt::LeftButton);
                                        }));
             TQLboLineItem* root = dynamic_cast<TQLboFinDoc*>(editor->eObject())->LineItem();
             ASSERT_EQ(root->LineItemCount(), 1);
             EXPECT_EQ(root->GetLineItems(0)->Quantity(), 7);
             discard(editor);
         }},
        {"a purchase order's Add Item menu",
         [&](const TDataName& aName) {
             auto part = NewObject<TQLboPartItem>("TQLboPartItem");
             part->SetListID(QStringLiteral("NoSuchList"));
             part->SetUniqueListName(aName.Name);
             part->StoreMe();
             TBasicEditForm* editor = openEditor("acNewPurchaseOrder");
             ASSERT_NE(editor, nullptr);
             auto* frame = editor->findChild<TPOLineItemFrame*>();
             ASSERT_NE(frame, nullptr);
             QMenu* others = SubMenuShowing(frame->AddMenu(), QStringLiteral("Other Items"));
             ASSERT_NE(others, nullptr);
             ASSERT_TRUE(ClickEntryShowing(others, aName.MenuText));
             TQLboPurchaseOrder* order = frame->PurchaseOrder();
             ASSERT_EQ(order->LineItemCount(), 1);
             EXPECT_EQ(order->GetLineItems(0)->ItemID(), part->Id());
             EXPECT_EQ(order->GetLineItems(0)->Description(), aName.Name);
             discard(editor);
         }},
        {"the Reports menu",
         [&](const TDataName& aName) {
             QStringList shown;
             fForm->SetReportSource([&](TkvUserPermissionLevel) { return QStringList{aName.Name}; },
                                    [&](const QString& aReport) { shown << aReport; });
             ASSERT_TRUE(ClickEntryShowing(fForm->ReportsMenu(), aName.MenuText));
             EXPECT_EQ(shown, QStringList{aName.Name});
         }},
        {"the open list's Tracking / Status menu",
         [&](const TDataName& aName) {
             auto flag = NewObject<TQLboJobStatusFlag>("TQLboJobStatusFlag");
             flag->SetListID(QStringLiteral("JobStatusFlags"));
             flag->SetUniqueListName(aName.Name);
             flag->StoreMe();
             kvgListRegistry->FindList(QStringLiteral("JobStatusFlags"))->Refresh(true);
             auto job = NewObject<TQLboJob>("TQLboJob");
             job->SetCustomer(StoredCustomer(aName.Name + QStringLiteral(" customer")).Get());
             job->StoreMe();
             fForm->Command(QStringLiteral("acOpen"))->trigger();
             kvProcessEvents();
             auto* list = ActiveChild() ? ActiveChild()->findChild<TFinDocOpenListFrame*>() : nullptr;
             ASSERT_NE(list, nullptr);
             list->SelectIds({job->Id()});
             list->PopupMenu()->popup(QPoint(10, 10));
             list->PopupMenu()->hide();
             QMenu* status = SubMenuShowing(list->PopupMenu(), QStringLiteral("Tracking / Status"));
             ASSERT_NE(status, nullptr);
             ASSERT_TRUE(ClickEntryShowing(status, aName.MenuText));
             const auto stored = TPersistentObject::Retrieve(QStringLiteral("TQLboJob"), job->Id());
             const auto* changed = dynamic_cast<const TQLboJob*>(stored.Get());
             ASSERT_NE(changed, nullptr);
             ASSERT_NE(changed->Status(), nullptr);
             EXPECT_EQ(changed->Status()->Id(), flag->Id());
         }},
        {"a list browser's command that marks the chosen member",
         [&](const TDataName& aName) {
             const auto customer = StoredCustomer(aName.Name);
             fForm->Command(QStringLiteral("acCustomers"))->trigger();
             kvProcessEvents();
             auto* browser = qobject_cast<TBrowseListsForm*>(ActiveChild());
             ASSERT_NE(browser, nullptr);
             ASSERT_TRUE(browser->SelectMember(customer->Id()));
             ASSERT_TRUE(ClickEntryShowing(browser->TasksMenu(),
                                           QStringLiteral("Make %1 inactive").arg(aName.MenuText)));
             EXPECT_EQ(Scalar(QStringLiteral("SELECT Active FROM Customers WHERE Id = ?"), {customer->Id()}).toBool(),
                       false);
             browser->parentWidget()->close();
             kvProcessEvents();
         }},
        {"the Windows menu",
         [&](const TDataName& aName) {
             const auto customer = StoredCustomer(aName.Name + QStringLiteral(" window"));
             EditFormFactory->EditItem(customer.Get(), true);
             kvProcessEvents();
             QWidget* editor = ActiveChild();
             ASSERT_NE(editor, nullptr);
             fForm->Command(QStringLiteral("acNewEstimate"))->trigger();
             kvProcessEvents();
             ASSERT_NE(ActiveChild(), editor);
             ASSERT_TRUE(ClickEntryShowing(fForm->WindowsMenu(), aName.MenuText + QStringLiteral(" window")));
             EXPECT_EQ(ActiveChild(), editor);
         }},
        {"the Previous Connections menu",
         [&](const TDataName& aName) {
             const QFileInfo folder(QuillaryTest::NewTempFolder(aName.Name));
             const QString shown =
                 folder.path() + QLatin1Char('/') + aName.MenuText + folder.fileName().mid(aName.Name.size());
             RegGate->RegCU()->WriteString(QStringLiteral("Recent DB Connections"), QStringLiteral("Connection1"),
                                           folder.filePath());
             fForm->LoadUIState();
             TkvDialogScript script;
             script.Expect(QStringLiteral("In order to perform this operation the current database connection needs "
                                          "to be closed.  Proceed?"),
                           mrOk);
             if (IsPostgres())
                 script.Expect(QString(), mrOk); // from the server to a local folder: sure?
             // The folder is new: its database is made.
             Host()->OnConfirm = [](const QString&) { return true; };
             ASSERT_TRUE(ClickEntryShowing(fForm->Command(QStringLiteral("DatabaseMRUListMenuItem"))->menu(), shown));
             kvProcessEvents();
             EXPECT_TRUE(SessionManager()->IsLoggedIn());
             EXPECT_EQ(SessionManager()->ConnectionInfo().PathToDatabase(), folder.filePath());
         }},
    };
    for (const TDataName& name : cDataNames)
        for (const TRoute& route : routes) {
            // The connection changes once, at the very end, to a folder of
            // the last name.
            if (QLatin1String(route.Name) == QLatin1String("the Previous Connections menu") &&
                &name != &cDataNames[std::size(cDataNames) - 1])
                continue;
            SCOPED_TRACE(std::string(route.Name) + ": " + name.Name.toStdString());
            route.Run(name);
            // Each route starts on the bare main window.
            for (QMdiSubWindow* child : fForm->MdiArea()->subWindowList()) {
                child->setAttribute(Qt::WA_DeleteOnClose);
                TkvDialogScript script;
                child->close();
            }
            kvProcessEvents();
        }
}

// Each editor keeps its own size. The vehicle editor and the customer
// editor of a new member share a caption ("New Entry"): the vehicle editor
// closed at a size of its own leaves the customer editor, opened as People
// > Customers > New opens it, at the size the customer editor had.
TEST_P(ProgramWiring, AnEditorKeepsItsOwnSizeBesideAnotherOfTheSameCaption)
{
    RegGate->RegCU()->EraseSection(QStringLiteral("Form States"));
    // "New..." in the browser that aCommand opens; the editor goes to
    // aInside, then closes with Cancel.
    const auto editNew = [&](const char* aCommand, const std::function<void(QWidget*)>& aInside) {
        QAction* command = fForm->Command(QString::fromLatin1(aCommand));
        ASSERT_NE(command, nullptr);
        command->trigger();
        kvProcessEvents();
        QWidget* browser = ActiveChild();
        ASSERT_NE(browser, nullptr);
        auto* add = browser->findChild<QAction*>(QStringLiteral("actNew"));
        ASSERT_NE(add, nullptr);
        EXPECT_FALSE(PressForModal([add] { add->trigger(); }, aInside).isEmpty());
        TakeChildBrowsers();
    };
    QSize customerSize;
    QString customerCaption;
    editNew("acCustomers", [&](QWidget* aEditor) {
        customerSize = aEditor->size();
        customerCaption = aEditor->windowTitle();
    });
    ASSERT_TRUE(customerSize.isValid());
    QString vehicleCaption;
    editNew("acItemsList_Vehicles", [&](QWidget* aEditor) {
        vehicleCaption = aEditor->windowTitle();
        aEditor->resize(customerSize + QSize(60, 40));
    });
    EXPECT_EQ(vehicleCaption, customerCaption);
    QSize again;
    editNew("acCustomers", [&](QWidget* aEditor) { again = aEditor->size(); });
    EXPECT_EQ(again, customerSize);
}

INSTANTIATE_BOTH_ENGINES(ProgramWiring);
