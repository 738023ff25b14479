// The program as app/main.cpp puts it together, on both engines: every menu,
// list or combo box that a window builds from stored members (templates,
// status flags, cover letters, custom messages, items) follows what is
// stored while the window is open. A member is saved, renamed and removed
// through the program's own paths (the template manager, a list member's
// store and dispose), as another window of the station does; templates also
// at another station, as rows written to the shared database and the events
// the relay brings from there. The menu, opened as a user opens it, then
// offers what is stored, and a branch left without members is hidden or
// greyed.
#include "ProgramWindowTest.h"

#include "NewObject.h"

#include "UiTestSupport.h"
#include "kvEvents.h"
#include "kvIntf.h"
#include "kvLists.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "kvuiFinDocOpenListFrame.h"
#include "kvuiFormConventions.h"
#include "kvuiMainForm.h"
#include "loEditLineItemGroupForm.h"
#include "loCustomerDashboard.h"
#include "loLineItemsFrame.h"
#include "loManageAllTemplatesForm.h"
#include "loPOLineItemFrame.h"
#include "qlboCustomer.h"
#include "qlboJob.h"
#include "qlboListMember.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// What a window offers: the texts of a menu's entries, or a list's names;
// none when the branch cannot be opened (hidden or greyed on the way).
using TOffered = std::optional<QStringList>;

// The menu reached from aTop through the entries that show aPath, each
// opened as a user opens it (the parent first, then the entry's submenu):
// the texts of its visible entries.
TOffered Offered(QMenu* aTop, const QStringList& aPath = {})
{
    QMenu* menu = aTop;
    for (qsizetype depth = 0;; ++depth) {
        if (!menu)
            return std::nullopt;
        // A menu with nothing to show does not open.
        menu->popup(QPoint(10, 10));
        if (menu->isVisible()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        }
        QStringList shown;
        QAction* next = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            shown << action->text();
            if (depth < aPath.size() && action->text() == kvMenuText(aPath.at(depth)))
                next = action;
        }
        menu->hide();
        if (depth == aPath.size())
            return shown;
        if (!next || !next->isEnabled())
            return std::nullopt;
        menu = next->menu();
    }
}

// Runs aPress; the first modal window of class aClass it opens gets aInside
// and is closed. Whether it opened.
bool WhileModal(const std::function<void()>& aPress, const char* aClass, const std::function<void(QWidget*)>& aInside)
{
    QWidget* before = QApplication::activeModalWidget();
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before || !modal->isVisible() || !modal->inherits(aClass))
            return;
        poll.stop();
        opened = true;
        QApplication::setActiveWindow(modal);
        aInside(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll.start();
    aPress();
    poll.stop();
    return opened;
}

// A kind of stored member: saved under a name, renamed, removed.
struct TMember
{
    std::function<void(const QString&)> Save;
    std::function<void(const QString&, const QString&)> Rename;
    std::function<void(const QString&)> Remove;
};

TkvIntfPtr<IkvTemplateManager> Templates()
{
    return HydraHostDatamodule->HostServices()->GetTemplateManager();
}

// The templates of a plug-in (or of the groups), through the template
// manager every window uses.
TMember TemplatesOf(const QString& aPluginID)
{
    return {[aPluginID](const QString& aName) {
                Templates()->SaveTemplate(aPluginID, aName, QStringLiteral("<TQLboLineItem/>"), true);
            },
            [aPluginID](const QString& aOld, const QString& aNew) {
                Templates()->RenameTemplate(aPluginID, aOld, aNew);
            },
            [aPluginID](const QString& aName) { Templates()->DeleteTemplate(aPluginID, aName); }};
}

// The templates of a plug-in written at another station: its rows in the
// shared database, then the event the relay brings from that station.
TMember TemplatesAtAnotherStation(const QString& aPluginID,
                                  const std::function<void(const QString&, const QVariantList&)>& aSql)
{
    auto id = std::make_shared<QString>();
    const auto relay = [id](quint16 aCode) {
        kvEventDispatcher->SendEvent(QByteArrayLiteral("another station"), aCode, QString(), 0, 1,
                                     QStringLiteral("TQLboTemplateItem"), *id);
    };
    return {[=](const QString& aName) {
                *id = TPersistentObject::GenerateId();
                aSql(QStringLiteral("INSERT INTO Templates (Class, Id, UpdateCount, PluginID, TemplateName, "
                                    "TemplateData) VALUES (?, ?, 1, ?, ?, ?)"),
                     {QStringLiteral("TQLboTemplateItem"), *id, aPluginID, aName, QStringLiteral("<TQLboLineItem/>")});
                relay(kvecObjectStored);
            },
            [=](const QString&, const QString& aNew) {
                aSql(QStringLiteral("UPDATE Templates SET TemplateName = ?, UpdateCount = 2 WHERE Id = ?"),
                     {aNew, *id});
                relay(kvecObjectStored);
            },
            [=](const QString&) {
                aSql(QStringLiteral("DELETE FROM Templates WHERE Id = ?"), {*id});
                relay(kvecObjectDisposed);
            }};
}

// Members of a list, stored and disposed as objects.
TMember MembersOf(const char* aClass, const char* aListID)
{
    auto held = std::make_shared<TObjectRef<TQLboListMember>>();
    return {[=](const QString& aName) {
                *held = NewObject<TQLboListMember>(aClass);
                (*held)->SetListID(QLatin1String(aListID));
                (*held)->SetUniqueListName(aName);
                (*held)->StoreMe();
            },
            [=](const QString&, const QString& aNew) {
                (*held)->SetUniqueListName(aNew);
                (*held)->StoreMe();
            },
            [=](const QString&) {
                (*held)->Dispose();
                *held = {};
            }};
}

QString PluginID(const QString& aCaption)
{
    const TkvVisualPluginDescriptorList& descriptors = HydraHostDatamodule->VisualPluginDescriptors();
    for (qint32 i = 0; i < descriptors.Count(); ++i)
        if (descriptors.GetItem(i)->Caption() == aCaption)
            return descriptors.GetItem(i)->ID();
    return QString();
}

const QString cFlatbed = QStringLiteral("Flatbed Digital Printing");

class StoredMembersMenus : public ProgramWindowTest
{
protected:
    // The command's child window gets aInside, then closes.
    void InChild(const char* aCommand, const std::function<void(QWidget*)>& aInside)
    {
        fForm->Command(QLatin1String(aCommand))->trigger();
        kvProcessEvents();
        QWidget* window = ActiveChild();
        ASSERT_NE(window, nullptr) << aCommand;
        aInside(window);
        TkvDialogScript script;
        CloseChildren();
    }
    // The modal window of class aClass that aCommand opens gets aInside.
    void InModal(const char* aCommand, const char* aClass, const std::function<void(QWidget*)>& aInside)
    {
        QAction* command = fForm->Command(QLatin1String(aCommand));
        EXPECT_TRUE(WhileModal([command] { command->trigger(); }, aClass, aInside)) << aClass;
    }
    // The flatbed pricing window, opened from the quick-quote menu; it
    // offers its sample data and settings on first use.
    void InFlatbed(const std::function<void(QWidget*)>& aInside)
    {
        QAction* entry = nullptr;
        QList<QMenu*> menus{fForm->QuickQuoteMenu()};
        while (!menus.isEmpty() && !entry)
            for (QAction* action : menus.takeFirst()->actions()) {
                if (action->menu())
                    menus << action->menu();
                else if (action->text() == cFlatbed)
                    entry = action;
            }
        ASSERT_NE(entry, nullptr);
        TkvDialogScript script;
        script.Expect(QStringLiteral("Since this is the first time you are using the %1 plugin, some default data "
                                     "needs to be added to your database.")
                          .arg(cFlatbed),
                      mrOk);
        script.Expect(QStringLiteral("You haven't configured this plugin yet; would you like to configure it's "
                                     "settings now?"),
                      TkvPromptAnswer{mrNo, {}, {}, true});
        EXPECT_TRUE(WhileModal([entry] { entry->trigger(); }, "TPricingPluginHostForm", aInside));
    }
};

} // namespace

// Each row opens a window, then saves, renames and removes a member while
// it is open; each time, what the window offers is what is stored.
TEST_P(StoredMembersMenus, FollowWhatIsStoredWhileTheWindowIsOpen)
{
    const QString groups = QString::fromLatin1(kvGroupPseudoPluginID);
    const QString flatbed = PluginID(cFlatbed);
    ASSERT_FALSE(flatbed.isEmpty());
    const QStringList groupTemplatesPath{QStringLiteral("Templates"), QStringLiteral("Line Item Group")};
    const auto frameMenu = [](QWidget* aWindow, const QStringList& aPath) {
        auto* frame = aWindow->findChild<TLineItemsFrame*>();
        return frame ? Offered(frame->AddMenu(), aPath) : std::nullopt;
    };
    const auto listOf = [](QListWidget* aList) {
        QStringList names;
        for (int row = 0; aList && row < aList->count(); ++row)
            names << aList->item(row)->text();
        return TOffered(names);
    };
    // A combo's names as its drop-down shows them.
    const auto comboOf = [](QComboBox* aCombo) {
        aCombo->showPopup();
        QStringList names;
        for (int row = 0; row < aCombo->count(); ++row)
            names << aCombo->itemText(row);
        aCombo->hidePopup();
        return TOffered(names);
    };
    // A job for the open list to select.
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetUniqueListName(QStringLiteral("Acme"));
    customer->StoreMe();
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetCustomer(customer.Get());
    job->StoreMe();

    struct TRow
    {
        const char* Window;
        TMember Member;
        // Opens the window; the steps run inside.
        std::function<void(const std::function<void(QWidget*)>&)> Open;
        std::function<TOffered(QWidget*)> Offers;
        // Menus show a name as menu text; lists as it is.
        bool Menu = true;
        // No other member shares the branch: without this one it is
        // hidden or greyed.
        bool Alone = true;
    };
    // A new job's print window, as its Invoice command opens it.
    const auto inPrintWindow = [&](const std::function<void(QWidget*)>& aInside) {
        InChild("acNewJob", [&](QWidget* aEditor) {
            QAction* invoice = aEditor->findChild<QAction*>(QStringLiteral("miInvoice"));
            ASSERT_NE(invoice, nullptr);
            EXPECT_TRUE(WhileModal([invoice] { invoice->trigger(); }, "TFinDocReportForm", aInside));
        });
    };
    const auto sql = [this](const QString& aSql, const QVariantList& aParams) { Scalar(aSql, aParams); };
    const TRow rows[] = {
        {"a job's Add Item > Templates > Line Item Group", TemplatesOf(groups),
         [&](const auto& aInside) { InChild("acNewJob", aInside); },
         [&](QWidget* aWindow) { return frameMenu(aWindow, groupTemplatesPath); }},
        {"a job's Add Item > Templates > Line Item Group, from another station",
         TemplatesAtAnotherStation(groups, sql), [&](const auto& aInside) { InChild("acNewJob", aInside); },
         [&](QWidget* aWindow) { return frameMenu(aWindow, groupTemplatesPath); }},
        {"an estimate's Add Item > Templates > a pricing plug-in", TemplatesOf(flatbed),
         [&](const auto& aInside) { InChild("acNewEstimate", aInside); },
         [&](QWidget* aWindow) { return frameMenu(aWindow, {QStringLiteral("Templates"), cFlatbed}); }},
        {"the group editor's Templates menu", TemplatesOf(groups),
         [&](const auto& aInside) { InModal("acLineItemGroup", "TEditLineItemGroupForm", aInside); },
         [](QWidget* aWindow) { return Offered(qobject_cast<TEditLineItemGroupForm*>(aWindow)->TemplatesMenu()); },
         true, false},
        {"the group editor's Manage Templates list", TemplatesOf(groups),
         [&](const auto& aInside) {
             InModal("acLineItemGroup", "TEditLineItemGroupForm", [&](QWidget* aEditor) {
                 QAction* manage = aEditor->findChild<QAction*>(QStringLiteral("miManageTemplates"));
                 ASSERT_NE(manage, nullptr);
                 EXPECT_TRUE(WhileModal([manage] { manage->trigger(); }, "TManageTemplatesForm", aInside));
             });
         },
         [&](QWidget* aWindow) { return listOf(aWindow->findChild<QListWidget*>(QStringLiteral("ListBox"))); }, false,
         false},
        {"the pricing window's Templates menu", TemplatesOf(flatbed), [&](const auto& aInside) { InFlatbed(aInside); },
         [](QWidget* aWindow) { return Offered(aWindow->findChild<QMenu*>(QStringLiteral("pmTemplates"))); }, true,
         false},
        {"Manage All Templates", TemplatesOf(groups),
         [&](const auto& aInside) {
             InChild("acTemplates", [&](QWidget* aWindow) {
                 auto* manager = qobject_cast<TManageAllTemplatesForm*>(aWindow);
                 ASSERT_NE(manager, nullptr);
                 manager->FocusPlugin(groups);
                 aInside(aWindow);
             });
         },
         [&](QWidget* aWindow) { return listOf(qobject_cast<TManageAllTemplatesForm*>(aWindow)->Templates()); },
         false, false},
        {"Manage All Templates, from another station", TemplatesAtAnotherStation(groups, sql),
         [&](const auto& aInside) {
             InChild("acTemplates", [&](QWidget* aWindow) {
                 qobject_cast<TManageAllTemplatesForm*>(aWindow)->FocusPlugin(groups);
                 aInside(aWindow);
             });
         },
         [&](QWidget* aWindow) { return listOf(qobject_cast<TManageAllTemplatesForm*>(aWindow)->Templates()); },
         false, false},
        {"Estimates And Jobs > Tracking / Status", MembersOf("TQLboJobStatusFlag", "JobStatusFlags"),
         [&](const auto& aInside) {
             InChild("acOpen", [&](QWidget* aWindow) {
                 auto* list = aWindow->findChild<TFinDocOpenListFrame*>();
                 ASSERT_NE(list, nullptr);
                 list->SelectIds({job->Id()});
                 aInside(aWindow);
             });
         },
         [](QWidget* aWindow) {
             return Offered(aWindow->findChild<TFinDocOpenListFrame*>()->PopupMenu(),
                            {QStringLiteral("Tracking / Status")});
         },
         true, false},
        {"a job's print window > Saved Cover Letters", MembersOf("TQLboCoverLetter", "CoverLetters"),
         inPrintWindow,
         [](QWidget* aWindow) {
             auto* button = aWindow->findChild<QToolButton*>(QStringLiteral("SavedCoverLetters"));
             return button ? Offered(button->menu()) : std::nullopt;
         },
         true, false},
        {"a job's print window > Custom Messages", MembersOf("TQLboCustomMessage", "CustomMessages"),
         inPrintWindow,
         [&](QWidget* aWindow) {
             auto* page = aWindow->findChild<QWidget*>(QStringLiteral("tsCustomMessages"));
             auto* combo = aWindow->findChild<QComboBox*>(QStringLiteral("cbCustomMessages"));
             if (!page || !combo)
                 return TOffered();
             aWindow->findChild<QTabWidget*>()->setCurrentWidget(page);
             return comboOf(combo);
         },
         false, false},
        {"a purchase order's Sales Tax", MembersOf("TQLboSalesTax", "SalesTaxes"),
         [&](const auto& aInside) { InChild("acNewPurchaseOrder", aInside); },
         [&](QWidget* aWindow) {
             auto* combo = aWindow->findChild<QComboBox*>(QStringLiteral("cbSalesTax"));
             return combo ? comboOf(combo) : std::nullopt;
         },
         false, false},
        {"a purchase order's Add Item > Other Items", MembersOf("TQLboPartItem", "NoSuchList"),
         [&](const auto& aInside) { InChild("acNewPurchaseOrder", aInside); },
         [](QWidget* aWindow) {
             auto* frame = aWindow->findChild<TPOLineItemFrame*>();
             return frame ? Offered(frame->AddMenu(), {QStringLiteral("Other Items")}) : std::nullopt;
         }},
    };
    const QString first = QStringLiteral("Signs & Banners");
    const QString second = QStringLiteral("Banners & Flags");
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Window);
        row.Open([&](QWidget* aWindow) {
            const auto offers = [&](const QString& aName) {
                const TOffered offered = row.Offers(aWindow);
                // A branch of a menu that opens holds something.
                EXPECT_TRUE(!row.Menu || !offered || !offered->isEmpty());
                return offered && offered->contains(row.Menu ? kvMenuText(aName) : aName);
            };
            EXPECT_FALSE(offers(first));
            row.Member.Save(first);
            kvProcessEvents();
            EXPECT_TRUE(offers(first)) << "saved";
            row.Member.Rename(first, second);
            kvProcessEvents();
            EXPECT_FALSE(offers(first)) << "renamed";
            EXPECT_TRUE(offers(second)) << "renamed";
            row.Member.Remove(second);
            kvProcessEvents();
            EXPECT_FALSE(offers(second)) << "removed";
            if (row.Alone) {
                EXPECT_EQ(row.Offers(aWindow), std::nullopt) << "the empty branch";
            }
        });
    }
}

INSTANTIATE_BOTH_ENGINES(StoredMembersMenus);

// The customer dashboard's command that marks the chosen customer shows the
// name it has now: renamed at another station (its row in the shared
// database, then the event the relay brings), the menu names it so.
TEST_P(StoredMembersMenus, TheDashboardNamesTheChosenCustomerAsStored)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetUniqueListName(QStringLiteral("Signs & Banners"));
    customer->StoreMe();
    InChild("acCustomerDashboard", [&](QWidget* aWindow) {
        auto* dashboard = qobject_cast<TCustomerDashboard*>(aWindow);
        ASSERT_NE(dashboard, nullptr);
        ASSERT_TRUE(dashboard->LocateCustomer(customer->UniqueListName()));
        QMenu* menu = aWindow->findChild<QMenu*>(QStringLiteral("CustomersMenu"));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(Offered(menu).value_or(QStringList()).contains(QStringLiteral("Make Signs && Banners inactive")));

        Scalar(QStringLiteral("UPDATE Customers SET UniqueListName = ?, ModifiedDateTime = ?, UpdateCount = 2 "
                              "WHERE Id = ?"),
               {QStringLiteral("Banners & Flags"), DB()->Broker()->BindDateTime(QDateTime::currentDateTime()),
                customer->Id()});
        kvEventDispatcher->SendEvent(QByteArrayLiteral("another station"), kvecObjectStored, QString(), 0, 2,
                                     QStringLiteral("TQLboCustomer"), customer->Id());
        kvProcessEvents();
        const QStringList shown = Offered(menu).value_or(QStringList());
        EXPECT_TRUE(shown.contains(QStringLiteral("Make Banners && Flags inactive")))
            << shown.join(QStringLiteral(" | ")).toStdString();
    });
}
