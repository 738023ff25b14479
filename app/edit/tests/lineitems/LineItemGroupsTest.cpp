// Line-item groups: making a group of chosen lines (the stored document
// stays whole until it is saved), the group editor on a new and on an
// existing group, and group templates saved and loaded again.
#include "LineItemsTestSupport.h"

#include "kvObjectXML.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "loEditLineItemGroupForm.h"
#include "loSelectItemsToGroupForm.h"
#include "qlboGroupTemplate.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

using namespace LineItemsTest;
using namespace HostTest;

namespace {

// Drives the grouping commands of the line-items frame through their real windows and compares the
// lines, totals, focus and stored rows that result. Each modal window or prompt is answered by
// something armed beforehand: WhenModal for windows, a TkvDialogScript for questions, so the
// arming has to come before the action that opens them. The lines made by Show are named A, B, C
// and so on and priced 10, 20, 30 upwards, which is where the expected totals come from. The
// template tests save a group as text, start another from it and compare the two.
const QString GroupQuestion2 =
    QStringLiteral("This action will create a line item group out of the 2 items you have selected.  Proceed?");

class LineItemGroups : public FrameTest
{
protected:
    // Checks the entries of the selection window as the user would and
    // presses "Group Selected Items".
    static void ChooseAndGroup(QList<int> aRows)
    {
        // This merely arms the answer, and the window opens when the caller triggers the action.
        // The rows are therefore captured by value, as the parameter is gone by then.
        WhenModal([aRows](QWidget* aWindow) {
            auto* list = Find<QListWidget>(aWindow, "CheckListBox1");
            auto* button = Find<QPushButton>(aWindow, "btnGroupSelectedItems");
            // With nothing checked the button must be disabled; it is looked at again after the
            // rows are checked.
            EXPECT_FALSE(button->isEnabled());
            for (int row : aRows) {
                list->setCurrentRow(row);
                // Space toggles the check box of the current entry, so a row listed twice would
                // end up unchecked again.
                QTest::keyClick(list, Qt::Key_Space);
            }
            EXPECT_TRUE(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        });
    }

    int StoredRowsWithId(const QString& aId)
    {
        // Gives 1 while the line is in the database and 0 once it has been deleted, whatever
        // document it belongs to.
        return RowCount(QStringLiteral("LineItems"), QStringLiteral("Id = ?"), {aId});
    }

    TkvIntfPtr<IkvTemplateManager> Templates() const
    {
        // Lets a test save a template directly, without going through the group editor's menu and
        // its prompt for a name.
        return HydraHostDatamodule->HostServices()->GetTemplateManager();
    }
};

TEST_P(LineItemGroups, ChosenLinesBecomeAGroupAtTheEnd)
{
    Show(5);
    TkvDialogScript script;
    script.Expect(GroupQuestion2, mrYes);
    script.Expect(QString(), TkvPromptAnswer::Text(QStringLiteral("Posts")));
    ChooseAndGroup({1, 3});
    Action("acCreateLineItemGroup")->trigger();
    // Nothing pending means that both the question and the prompt for a description really came
    // up.
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(script.Prompts().size(), 2);
    EXPECT_EQ(script.Prompts().at(1).Title, QStringLiteral("New line item group description"));
    EXPECT_EQ(script.Prompts().at(1).Text, QStringLiteral("Enter a description for the new line item group"));
    EXPECT_EQ(script.Prompts().at(1).Value, QStringLiteral("New Line Item Group"));
    // B and D leave their places, the other lines close up, and the group is appended after E
    // instead of standing where B was.
    EXPECT_EQ(Descriptions(), QStringList({"A", "C", "E", "Posts"}));
    TQLboLineItem* group = Root()->GetLineItems(3);
    EXPECT_TRUE(group->IsGroupItem());
    EXPECT_EQ(Descriptions(group), QStringList({"B", "D"}));
    // The group sums its lines, 20 + 40 = 60, and the document's subtotal stays at 10 + 30 + 50 +
    // 60 = 150.
    EXPECT_EQ(group->Total(), Money("60.00"));
    EXPECT_EQ(Estimate->Subtotal(), Money("150.00"));
    EXPECT_EQ(Frame->FocusedRow(), 3);
    // The document is recalculated once for the whole grouping, not once for each line moved.
    EXPECT_EQ(DocumentPasses, 1);
}

TEST_P(LineItemGroups, NoToTheQuestionChangesNothingAndCancelKeepsTheDefaultDescription)
{
    Show(3);
    {
        // The block ends this script before the next one is made, so that the two runs do not
        // share expectations.
        TkvDialogScript script;
        script.Expect(GroupQuestion2, mrNo);
        ChooseAndGroup({0, 2});
        Action("acCreateLineItemGroup")->trigger();
    }
    EXPECT_EQ(Descriptions(), QStringList({"A", "B", "C"}));
    TkvDialogScript script;
    script.Expect(GroupQuestion2, mrYes);
    // Cancel here refuses the description, not the group: the question before it was already
    // answered with Yes.
    script.Expect(QStringLiteral("Enter a description for the new line item group"), mrCancel);
    ChooseAndGroup({0, 2});
    Action("acCreateLineItemGroup")->trigger();
    EXPECT_EQ(Descriptions(), QStringList({"B", "New Line Item Group"}));
}

// Grouping changes the document in memory only: closed without saving, the
// stored estimate still has its lines; saved, the lines taken out are gone
// from the database and the group is there.
TEST_P(LineItemGroups, GroupingLeavesTheStoredDocumentWholeUntilItIsSaved)
{
    Show(5, true);
    const QString id = Estimate->Id();
    const QString b = Root()->GetLineItems(1)->Id();
    const QString d = Root()->GetLineItems(3)->Id();
    // Five lines and the root line that holds them make six rows.
    ASSERT_EQ(RowCount(QStringLiteral("LineItems")), 6);
    {
        TkvDialogScript script;
        script.Expect(GroupQuestion2, mrYes);
        script.Expect(QString(), TkvPromptAnswer::Text(QStringLiteral("Posts")));
        ChooseAndGroup({1, 3});
        Action("acCreateLineItemGroup")->trigger();
    }
    EXPECT_EQ(Descriptions(), QStringList({"A", "C", "E", "Posts"}));
    EXPECT_EQ(RowCount(QStringLiteral("LineItems")), 6);
    EXPECT_EQ(StoredRowsWithId(b), 1);
    EXPECT_EQ(StoredRowsWithId(d), 1);

    // Closed without saving.
    Frame.reset();
    // With the frame and this reference given up, the estimate retrieved next has to show what is
    // stored and not the regrouped object.
    Estimate = {};
    {
        const auto stored = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), id);
        auto* estimate = dynamic_cast<TQLboEstimate*>(stored.Get());
        ASSERT_TRUE(estimate);
        EXPECT_EQ(Descriptions(estimate->LineItem()), QStringList({"A", "B", "C", "D", "E"}));
        EXPECT_EQ(estimate->Subtotal(), Money("150.00"));
        // Kept in the fixture's member, since ShowFrame and the second grouping below work on it
        // after this block has ended.
        Estimate = TObjectRef<TQLboEstimate>(estimate);
    }

    // Grouped again and saved.
    ShowFrame();
    {
        TkvDialogScript script;
        script.Expect(GroupQuestion2, mrYes);
        script.Expect(QString(), TkvPromptAnswer::Text(QStringLiteral("Posts")));
        ChooseAndGroup({1, 3});
        Action("acCreateLineItemGroup")->trigger();
    }
    Estimate->StoreMe();
    // The rows of B and D go away although the group holds lines of those names: its lines are
    // stored under other Ids.
    EXPECT_EQ(StoredRowsWithId(b), 0);
    EXPECT_EQ(StoredRowsWithId(d), 0);
    // The root, A, C, E, the group and its two lines make seven rows.
    EXPECT_EQ(RowCount(QStringLiteral("LineItems")), 7);
    Frame.reset();
    Estimate = {};
    const auto stored = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), id);
    auto* estimate = dynamic_cast<TQLboEstimate*>(stored.Get());
    ASSERT_TRUE(estimate);
    EXPECT_EQ(Descriptions(estimate->LineItem()), QStringList({"A", "C", "E", "Posts"}));
    EXPECT_EQ(Descriptions(estimate->LineItem()->GetLineItems(3)), QStringList({"B", "D"}));
    EXPECT_EQ(estimate->Subtotal(), Money("150.00"));
}

TEST_P(LineItemGroups, ANewGroupStaysOnlyWhenTheEditorEndsWithOK)
{
    Show(1);
    QAction* newGroup = Frame->findChild<QAction*>(QStringLiteral("miLineItemGroup"));
    ASSERT_TRUE(newGroup);
    WhenModal([](QWidget* aWindow) {
        EXPECT_EQ(aWindow->windowTitle(), QStringLiteral("Line Item Group"));
        QTest::mouseClick(Find<QPushButton>(aWindow, "CancelButton"), Qt::LeftButton);
    });
    newGroup->trigger();
    EXPECT_EQ(Descriptions(), QStringList{"A"});
    // The cancelled group still costs one pass over the document, although the list ends as it
    // began.
    EXPECT_EQ(DocumentPasses, 1);

    WhenModal([](QWidget* aWindow) {
        auto* description = Find<QPlainTextEdit>(aWindow, "memoDescription");
        EXPECT_EQ(description->toPlainText(), QStringLiteral("Line Item Group"));
        description->setFocus();
        // Selecting everything first lets the typed text replace the default description instead
        // of being added to it.
        description->selectAll();
        QTest::keyClicks(description, QStringLiteral("Lobby sign"));
        QTest::mouseClick(Find<QPushButton>(aWindow, "OKButton"), Qt::LeftButton);
    });
    newGroup->trigger();
    EXPECT_EQ(Descriptions(), QStringList({"A", "Lobby sign"}));
    EXPECT_TRUE(Root()->GetLineItems(1)->IsGroupItem());
    EXPECT_EQ(Frame->FocusedRow(), 1);
}

TEST_P(LineItemGroups, TheGroupEditorChangesTheGroupOnOKAndPutsItBackOnCancel)
{
    // Added before Show, so the group is row 0 and A follows it as row 1.
    Root()->AddLineItem(Group(QStringLiteral("Sign package"),
                              {Line(QStringLiteral("Post"), 15).Get(), Line(QStringLiteral("Panel"), 25).Get()})
                            .Get());
    Show(1);
    // Rows: the group (40), A (10).
    const auto editGroup = [this](bool aOK) {
        WhenModal([aOK](QWidget* aWindow) {
            // The group editor has a line-items frame of its own; the copy is made in that one,
            // not in the frame of the document.
            auto* frame = aWindow->findChild<TLineItemsFrame*>();
            ASSERT_TRUE(frame);
            // The group's second line copied, its quantity doubled.
            frame->FocusRow(1);
            QTest::mouseClick(frame->findChild<QPushButton*>(QStringLiteral("btnCopyItem")), Qt::LeftButton);
            // The total follows at once inside the editor: 15 + 25 + 25 = 65, before the quantity
            // is doubled.
            EXPECT_EQ(Find<QLineEdit>(aWindow, "edTotal")->text(), QStringLiteral("65.00"));
            Type(aWindow, "edQuantity", QStringLiteral("2"));
            QTest::mouseClick(Find<QPushButton>(aWindow, aOK ? "OKButton" : "CancelButton"), Qt::LeftButton);
        });
        ClickRow(0, TLineItemsModel::ItemTypeColumn);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           Grid()->visualRect(Model()->index(0, TLineItemsModel::ItemTypeColumn)).center());
    };
    // Cancel comes first, so that the run with OK starts from the untouched group and its numbers
    // also show that nothing was left over.
    editGroup(false);
    // The pointer is used again after the second run, so the editor has to change and restore this
    // very object rather than put another in its place.
    TQLboLineItem* group = Root()->GetLineItems(0);
    EXPECT_EQ(Descriptions(group), QStringList({"Post", "Panel"}));
    EXPECT_EQ(group->Quantity(), 1);
    EXPECT_EQ(group->Total(), Money("40.00"));
    EXPECT_EQ(Estimate->Subtotal(), Money("50.00"));

    editGroup(true);
    EXPECT_EQ(Descriptions(group), QStringList({"Post", "Panel", "Panel"}));
    EXPECT_EQ(group->Quantity(), 2);
    // The lines now sum to 65 and the quantity is 2, giving 130; with A's 10 the document comes to
    // 140.
    EXPECT_EQ(group->Total(), Money("130.00"));
    EXPECT_EQ(Estimate->Subtotal(), Money("140.00"));
}

// A group saved as a template and started again from it: its values and
// its lines, with new Ids.
TEST_P(LineItemGroups, AGroupTemplateReproducesTheGroup)
{
    auto rule = NewObject<TQLboQuantityDiscount>("TQLboQuantityDiscount");
    rule->SetUniqueListName(QStringLiteral("Volume"));
    rule->StoreMe();
    // Holds a group inside the group, so that the copy is checked two levels deep. One kit costs
    // 15 + 4 × 1 = 19, and three of them 57.
    auto group = Group(QStringLiteral("Post kit"),
                       {Line(QStringLiteral("Post"), 15).Get(),
                        Group(QStringLiteral("Hardware"), {Line(QStringLiteral("Bolt"), 1, 4).Get()}).Get()});
    group->SetQuantity(3);
    group->SetQuantityDiscount(rule.Get());
    // The rule is set but switched off. Both values must come through the template, and the
    // expected 57.00 has no discount in it.
    group->SetApplyQuantityDiscount(false);
    Root()->AddLineItem(group.Get());
    Show(0);

    // Saved from the group editor.
    TkvDialogScript script;
    script.Expect(QStringLiteral("Enter the name for your new template"), TkvPromptAnswer::Text(QStringLiteral("Post kit")));
    WhenModal([](QWidget* aWindow) {
        auto* editor = qobject_cast<TEditLineItemGroupForm*>(aWindow);
        ASSERT_TRUE(editor);
        editor->TemplatesMenu()->findChild<QAction*>(QStringLiteral("miSaveAsTemplate"))->trigger();
        QStringList entries;
        for (QAction* entry : editor->TemplatesMenu()->actions())
            entries << entry->text();
        // The new template shows up in the menu of the editor that is still open, without the
        // window being opened again.
        EXPECT_EQ(entries, QStringList({"Save as template...", "Manage Templates...", "", "Post kit"}));
        // Cancel ends the editing of the group but does not take the saved template back: the
        // frame's menu offers it below.
        QTest::mouseClick(Find<QPushButton>(aWindow, "CancelButton"), Qt::LeftButton);
    });
    Frame->FocusRow(0);
    Action("acEditItem")->trigger();
    EXPECT_EQ(script.Pending(), 0);

    // The frame's Templates menu offers it; a new group starts from it.
    Frame->BuildAddMenu();
    QMenu* groups = nullptr;
    // Just entries with a submenu are considered, and the text picks the one for groups.
    for (QAction* root : Frame->TemplatesMenu()->actions())
        if (root->menu() && root->text() == QStringLiteral("Line Item Group"))
            groups = root->menu();
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->actions().size(), 1);
    EXPECT_EQ(groups->actions().at(0)->text(), QStringLiteral("Post kit"));
    // Choosing the template opens the group editor on a group already filled from it; OK then
    // keeps that group.
    WhenModal([](QWidget* aWindow) {
        EXPECT_EQ(Find<QPlainTextEdit>(aWindow, "memoDescription")->toPlainText(), QStringLiteral("Post kit"));
        QTest::mouseClick(Find<QPushButton>(aWindow, "OKButton"), Qt::LeftButton);
    });
    groups->actions().at(0)->trigger();
    ASSERT_EQ(Root()->LineItemCount(), 2);
    TQLboLineItem* copy = Root()->GetLineItems(1);
    EXPECT_TRUE(copy->IsGroupItem());
    EXPECT_EQ(copy->Description(), QStringLiteral("Post kit"));
    EXPECT_EQ(copy->Quantity(), 3);
    EXPECT_EQ(copy->QDiscID(), rule->Id());
    EXPECT_FALSE(copy->ApplyQuantityDiscount());
    EXPECT_NE(copy->Id(), group->Id());
    ASSERT_EQ(Descriptions(copy), QStringList({"Post", "Hardware"}));
    EXPECT_EQ(Descriptions(copy->GetLineItems(1)), QStringList{"Bolt"});
    EXPECT_NE(copy->GetLineItems(0)->Id(), group->GetLineItems(0)->Id());
    // New Ids are needed at every depth, since a nested line that kept its Id would share it with
    // the original in the same document.
    EXPECT_NE(copy->GetLineItems(1)->GetLineItems(0)->Id(), group->GetLineItems(1)->GetLineItems(0)->Id());
    EXPECT_EQ(copy->Total(), group->Total());
    EXPECT_EQ(copy->Total(), Money("57.00"));
}

// A template removed meanwhile (in another window, at another station)
// loads as nothing: choosing it, in the group editor or in the frame's
// Templates menu, says so and changes nothing.
TEST_P(LineItemGroups, ATemplateGoneMeanwhileSaysSoAndChangesNothing)
{
    const QString groups = QString::fromLatin1(kvGroupPseudoPluginID);
    const QString gone = QStringLiteral("There is no group template named \"Kit\" any more.");
    const auto saveKit = [&] {
        const auto kit = Group(QStringLiteral("Kit"), {Line(QStringLiteral("Bolt"), 1).Get()});
        Templates()->SaveTemplate(groups, QStringLiteral("Kit"), qlGroupTemplateData(kit.Get()), true);
    };
    // Removed at another station: this one hears nothing of it.
    const auto removeKit = [&] {
        // Deletes the row directly in the database, past the template manager, so menus built
        // earlier keep their entry.
        Broker()->Execute(QStringLiteral("DELETE FROM Templates WHERE PluginID = ? AND TemplateName = ?"),
                          {groups, QStringLiteral("Kit")});
    };
    Root()->AddLineItem(Group(QStringLiteral("Sign package"),
                              {Line(QStringLiteral("Post"), 15).Get(), Line(QStringLiteral("Panel"), 25).Get()})
                            .Get());
    saveKit();
    Show(0);

    // In the group editor: the lines stay, the entry goes.
    {
        TkvDialogScript script;
        script.Expect(gone, mrOk);
        WhenModal([&](QWidget* aWindow) {
            auto* editor = qobject_cast<TEditLineItemGroupForm*>(aWindow);
            ASSERT_TRUE(editor);
            QAction* kit = editor->TemplatesMenu()->findChild<QAction*>(QStringLiteral("miTemplate"));
            ASSERT_TRUE(kit);
            // The order matters: the entry is looked up while the template exists, then the row is
            // deleted, and then the stale entry is chosen.
            removeKit();
            kit->trigger();
            EXPECT_EQ(Descriptions(editor->Group()), QStringList({"Post", "Panel"}));
            for (const QAction* entry : editor->TemplatesMenu()->actions())
                EXPECT_NE(entry->objectName(), QStringLiteral("miTemplate"));
            // OK and not Cancel, so that unchanged lines afterwards cannot come from Cancel
            // putting them back.
            QTest::mouseClick(Find<QPushButton>(aWindow, "OKButton"), Qt::LeftButton);
        });
        Frame->FocusRow(0);
        Action("acEditItem")->trigger();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(Descriptions(Root()->GetLineItems(0)), QStringList({"Post", "Panel"}));

    // From the frame's menu: no new group.
    saveKit();
    Frame->BuildAddMenu();
    QAction* kit = nullptr;
    // On an empty submenu value(0) gives a null pointer, which the assertion below catches, where
    // at(0) would be out of range.
    for (QAction* root : Frame->TemplatesMenu()->actions())
        if (root->menu() && root->text() == QStringLiteral("Line Item Group"))
            kit = root->menu()->actions().value(0);
    ASSERT_TRUE(kit);
    removeKit();
    TkvDialogScript script;
    script.Expect(gone, mrOk);
    kit->trigger();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Descriptions(), QStringList{"Sign package"});
}

TEST_P(LineItemGroups, TemplateTextIsTheGroupThenItsLinesSideBySide)
{
    auto group = Group(QStringLiteral("Kit"), {Line(QStringLiteral("One"), 1).Get(), Line(QStringLiteral("Two"), 2).Get()});
    const QString data = qlGroupTemplateData(group.Get());
    // The group itself is written first, under the fixed Id ParentLineItem, which sets it apart
    // from the lines that follow.
    EXPECT_TRUE(data.startsWith(QStringLiteral("<TQLboLineItem><Id>ParentLineItem</Id>")));
    // One element for the group and one for each of its two lines; the lines are not nested inside
    // the group's element.
    EXPECT_EQ(data.count(QStringLiteral("<TQLboLineItem><Id>")), 3);
    EXPECT_EQ(group->LineItemCount(), 2);

    // A template of lines only: the group keeps its own values.
    QString linesOnly;
    // Each line is written as an element of its own and simply joined to the text, with no
    // ParentLineItem element in front.
    for (const char* d : {"Three", "Four"})
        linesOnly += kvInstantObjectToXML(Line(QLatin1String(d), 3).Get());
    auto target = Group(QStringLiteral("Keeps its name"), {Line(QStringLiteral("Old"), 9).Get()});
    target->SetQuantity(2);
    qlLoadGroupTemplateData(target.Get(), linesOnly);
    EXPECT_EQ(target->Description(), QStringLiteral("Keeps its name"));
    EXPECT_EQ(target->Quantity(), 2);
    EXPECT_EQ(Descriptions(target.Get()), QStringList({"Three", "Four"}));
    // The old line is replaced, not added to: two lines at 3 make 6, and the group's own quantity
    // of 2 makes 12.
    EXPECT_EQ(target->Total(), Money("12.00"));

    // A template that is gone: the group keeps its values, loses its lines.
    qlLoadGroupTemplateData(target.Get(), QString());
    EXPECT_EQ(target->Description(), QStringLiteral("Keeps its name"));
    EXPECT_EQ(target->LineItemCount(), 0);

    // A text that is not line items is refused.
    EXPECT_THROW(qlLoadGroupTemplateData(target.Get(), QStringLiteral("<TQLboNote><Id>X</Id></TQLboNote>")),
                 EkvError);
}

INSTANTIATE_TEST_SUITE_P(SQLite, LineItemGroups, ::testing::Values(TTestEngine::SQLite));

} // namespace
