// The template windows: one plug-in's "Manage Templates" (delete several,
// rename) and "Manage All Templates" (the plug-ins and the groups, add,
// copy, delete, rename, edit), on the template manager and a real SQLite
// database.
#include "LineItemsTestSupport.h"

#include "kvEvents.h"
#include "kvManageTemplatesForm.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "loManageAllTemplatesForm.h"
#include "qlboGroupTemplate.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

using namespace LineItemsTest;
using namespace HostTest;

namespace {

// The ID under which these tests save, load and list the flatbed plug-in's templates. Lines carry
// the plug-in's name instead, as in Line(), so the two can't be swapped.
const QString PlatenjetID = QStringLiteral("4F39B13C4DD9432C96FBA65590D3B790");
// Group templates go through the same manager calls as a plug-in's, filed under this pseudo ID.
const QString GroupID = QString::fromLatin1(kvGroupPseudoPluginID);

// Takes the database and the host from FrameTest but doesn't call Show or ShowFrame, so Frame
// stays null here. Grid(), Model(), Child() and Action() would dereference it and must not be used
// without showing a frame first.
class TemplateWindows : public FrameTest
{
protected:
    // The manager itself, for checking what is stored apart from what a window shows.
    // TManageAllTemplatesForm::Templates() is something else: that window's list widget.
    TkvIntfPtr<IkvTemplateManager> Templates() const
    {
        return HydraHostDatamodule->HostServices()->GetTemplateManager();
    }
    QStringList Names(const QString& aPluginID) const
    {
        QStringList names;
        Templates()->GetTemplateNames(aPluginID, names);
        return names;
    }
    // Keeps the row order, so comparing the result with a list of names checks the sorting as well
    // as the contents.
    static QStringList Entries(const QListWidget* aList)
    {
        QStringList entries;
        for (int i = 0; i < aList->count(); ++i)
            entries << aList->item(i)->text();
        return entries;
    }
    // The old selection is cleared first because the list can hold several chosen rows. A failed
    // ASSERT leaves just this helper, and the calling test runs on with nothing selected.
    static void Select(QListWidget* aList, const QString& aName)
    {
        aList->clearSelection();
        const auto found = aList->findItems(aName, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << aName.toStdString();
        aList->setCurrentItem(found.first());
    }
};

TEST_P(TemplateWindows, ManageTemplatesDeletesSeveralAndRenamesOne)
{
    for (const char* name : {"Banner", "Yard sign", "Decal", "Window"})
        Templates()->SaveTemplate(PlatenjetID, QLatin1String(name), QStringLiteral("<x/>"), true);
    // Declared before the observer that counts into it by reference, so it outlives the observer.
    // The four saves above come before the observer and are not counted.
    int stored = 0;
    TkvEventObserver observer([&](const TkvEvent& aEvent) {
        if (aEvent.Code() == kvecObjectStored)
            ++stored;
    });
    // Set up before ManageTemplates is called at the end of the test, since that call opens the
    // window and the steps in here run while it is up.
    WhenModal([&](QWidget* aWindow) {
        auto* form = qobject_cast<TManageTemplatesForm*>(aWindow);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Manage Templates"));
        QListWidget* list = form->ListBox();
        // Saved as Banner, Yard sign, Decal, Window, but shown by name. The row numbers used below
        // count in this sorted order.
        EXPECT_EQ(Entries(list), QStringList({"Banner", "Decal", "Window", "Yard sign"}));
        auto* remove = Find<QPushButton>(aWindow, "DeleteTemplateBtn");
        auto* rename = Find<QPushButton>(aWindow, "RenameBtn");
        list->clearSelection();
        form->ApplyPermissions();
        EXPECT_FALSE(remove->isEnabled());
        EXPECT_FALSE(rename->isEnabled());
        // Two chosen: delete, not rename.
        list->item(0)->setSelected(true);
        // Rows 0 and 2 are Banner and Window, so Decal and Yard sign must be left after the
        // delete.
        list->item(2)->setSelected(true);
        form->ApplyPermissions();
        EXPECT_TRUE(remove->isEnabled());
        EXPECT_FALSE(rename->isEnabled());
        {
            // Each script lives in its own block, so its expected question belongs to the one
            // click made there.
            TkvDialogScript script;
            script.Expect(QStringLiteral("Are you sure you want to delete the selected template(s)?"), mrOk);
            QTest::mouseClick(remove, Qt::LeftButton);
        }
        EXPECT_EQ(Entries(list), QStringList({"Decal", "Yard sign"}));
        // The same name again: nothing happens.
        Select(list, QStringLiteral("Decal"));
        form->ApplyPermissions();
        EXPECT_TRUE(rename->isEnabled());
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("Enter new template name"), TkvPromptAnswer::Text(QStringLiteral("Decal")));
            QTest::mouseClick(rename, Qt::LeftButton);
        }
        // The count has run since before the delete, so zero shows that neither the delete nor the
        // rename to the same name stored an object.
        EXPECT_EQ(stored, 0);
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("Enter new template name"),
                          TkvPromptAnswer::Text(QStringLiteral("Wall decal")));
            QTest::mouseClick(rename, Qt::LeftButton);
        }
        // One real rename stores exactly one object.
        EXPECT_EQ(stored, 1);
        EXPECT_EQ(Entries(list), QStringList({"Wall decal", "Yard sign"}));
        // Closing the window lets ManageTemplates return, so the check after it can run.
        QTest::mouseClick(Find<QPushButton>(aWindow, "CloseBtn"), Qt::LeftButton);
    });
    Templates()->ManageTemplates(PlatenjetID);
    // Asks the manager again, to show that the changes reached the stored templates and not just
    // the window's list.
    EXPECT_EQ(Names(PlatenjetID), QStringList({"Wall decal", "Yard sign"}));
}

TEST_P(TemplateWindows, ManageAllListsThePluginsAndTheGroupsAndCopiesDeletesAndRenames)
{
    Templates()->SaveTemplate(PlatenjetID, QStringLiteral("Banner"), QStringLiteral("<x/>"), true);
    auto group = Group(QStringLiteral("Kit"), {Line(QStringLiteral("One"), 1).Get()});
    Templates()->SaveTemplate(GroupID, QStringLiteral("Kit"), qlGroupTemplateData(group.Get()), true);

    // Made after the templates are saved. It is opened with show(), not as a modal window, so the
    // test drives it directly without WhenModal.
    TManageAllTemplatesForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Manage All Templates"));
    // The quick-quote plug-ins and the groups, by name without regard to case.
    QStringList names;
    QStandardItemModel* table = form.PluginTable();
    for (int row = 0; row < table->rowCount(); ++row)
        names << table->item(row, TManageAllTemplatesForm::PluginNameColumn)->text();
    QStringList expected;
    // Built from the registered plug-ins rather than a fixed list, so another quick-quote plug-in
    // doesn't break the test. The groups aren't a plug-in and are added by hand.
    for (const TkvVisualPluginDescriptor* d : HydraHostDatamodule->VisualPluginDescriptorsByRootMenu(kvrmQuickQuote))
        expected << d->Caption();
    expected << QStringLiteral("Line Item Groups");
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, expected);
    // The comparison above would also pass with no plug-in registered at all; this makes sure the
    // flatbed one is there.
    EXPECT_TRUE(names.contains(QStringLiteral("Flatbed Digital Printing")));

    form.FocusPlugin(PlatenjetID);
    QListWidget* list = form.Templates();
    EXPECT_EQ(Entries(list), QStringList{"Banner"});
    // The first template is already selected, so the copy below needs no Select.
    EXPECT_TRUE(list->item(0)->isSelected());

    // Copy: "[Copy] Banner"; copying again asks before it overwrites.
    auto* copy = form.findChild<QPushButton*>(QStringLiteral("btnCopy"));
    ASSERT_TRUE(copy);
    QTest::mouseClick(copy, Qt::LeftButton);
    // Count and presence are checked here, not order; the order is checked on the window's list.
    EXPECT_EQ(Names(PlatenjetID).size(), 2);
    EXPECT_TRUE(Names(PlatenjetID).contains(QStringLiteral("[Copy] Banner")));
    EXPECT_EQ(Entries(list), QStringList({"Banner", "[Copy] Banner"}));
    // Banner has to be the chosen one again, or the copy would not run into the existing "[Copy]
    // Banner".
    Select(list, QStringLiteral("Banner"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("This template exists already.  Overwrite it?"), mrNo);
        QTest::mouseClick(copy, Qt::LeftButton);
        // Zero pending means the overwrite question really was asked; without this check a silent
        // overwrite would pass, as the list looks the same either way.
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(Entries(list), QStringList({"Banner", "[Copy] Banner"}));

    // Rename and delete.
    Select(list, QStringLiteral("[Copy] Banner"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Enter the new name for your template"),
                      TkvPromptAnswer::Text(QStringLiteral("Big banner")));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnRename")), Qt::LeftButton);
    }
    EXPECT_EQ(Entries(list), QStringList({"Banner", "Big banner"}));
    Select(list, QStringLiteral("Banner"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Delete the selected template?"), mrOk);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnDelete")), Qt::LeftButton);
    }
    EXPECT_EQ(Entries(list), QStringList{"Big banner"});
    EXPECT_EQ(Names(PlatenjetID), QStringList{"Big banner"});

    // The groups' templates.
    form.FocusPlugin(GroupID);
    // The same list widget is refilled when the focus moves to another plug-in, so the pointer
    // taken earlier still serves. Kit was saved before the window opened.
    EXPECT_EQ(Entries(list), QStringList{"Kit"});
}

TEST_P(TemplateWindows, GroupTemplatesAreAddedAndEditedInTheGroupEditor)
{
    TManageAllTemplatesForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.FocusPlugin(GroupID);
    // Relies on the test starting with no group templates, whatever the other tests saved.
    EXPECT_EQ(form.Templates()->count(), 0);

    // Add: the group editor on a new group, then its name.
    TkvDialogScript script;
    script.Expect(QStringLiteral("Enter a name for the new template"), TkvPromptAnswer::Text(QStringLiteral("Kit")));
    // Both the name's answer and these steps must be in place before btnAdd is clicked, because
    // the click runs through the editor and the name question before it returns.
    WhenModal([](QWidget* aWindow) {
        auto* description = Find<QPlainTextEdit>(aWindow, "memoDescription");
        description->setFocus();
        description->selectAll();
        QTest::keyClicks(description, QStringLiteral("Post kit"));
        Type(aWindow, "edQuantity", QStringLiteral("2"));
        QTest::mouseClick(Find<QPushButton>(aWindow, "OKButton"), Qt::LeftButton);
    });
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnAdd")), Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Entries(form.Templates()), QStringList{"Kit"});
    // Kept as the baseline that the cancelled edit is compared with.
    QString data;
    Templates()->LoadTemplate(GroupID, QStringLiteral("Kit"), data);
    // An empty group to load into, used again after the second edit.
    auto loaded = Group(QString(), {});
    qlLoadGroupTemplateData(loaded.Get(), data);
    EXPECT_EQ(loaded->Description(), QStringLiteral("Post kit"));
    EXPECT_EQ(loaded->Quantity(), 2);

    // Edit, ended with Cancel: the stored template stays as it was.
    WhenModal([](QWidget* aWindow) {
        // Shows that the editor opens on the stored template, not on a new group.
        EXPECT_EQ(Find<QPlainTextEdit>(aWindow, "memoDescription")->toPlainText(), QStringLiteral("Post kit"));
        Type(aWindow, "edQuantity", QStringLiteral("5"));
        QTest::mouseClick(Find<QPushButton>(aWindow, "CancelButton"), Qt::LeftButton);
    });
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnEdit")), Qt::LeftButton);
    QString after;
    Templates()->LoadTemplate(GroupID, QStringLiteral("Kit"), after);
    // Compares the whole stored text, so a change to any field would show, not just one to the
    // quantity.
    EXPECT_EQ(after, data);

    // Edit, ended with OK: stored over it without a question.
    WhenModal([](QWidget* aWindow) {
        Type(aWindow, "edQuantity", QStringLiteral("5"));
        QTest::mouseClick(Find<QPushButton>(aWindow, "OKButton"), Qt::LeftButton);
    });
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnEdit")), Qt::LeftButton);
    Templates()->LoadTemplate(GroupID, QStringLiteral("Kit"), after);
    // Loads over the group that held quantity 2, so the 5 can only come from the newly stored
    // data.
    qlLoadGroupTemplateData(loaded.Get(), after);
    EXPECT_EQ(loaded->Quantity(), 5);
    EXPECT_EQ(loaded->Description(), QStringLiteral("Post kit"));
}

// TEST_P bodies run only when instantiated; with one engine listed, each test runs once.
INSTANTIATE_TEST_SUITE_P(SQLite, TemplateWindows, ::testing::Values(TTestEngine::SQLite));

} // namespace
