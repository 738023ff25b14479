// The line-items frame on an estimate: copying, moving, deleting and
// ungrouping lines, a discount line, typing into the grid, dragging lines
// within a grid and between two documents' grids, archived documents, a
// line whose plug-in is not installed, and a line priced by the real
// flatbed plug-in through the Add menu.
#include "EditorTestSupport.h"
#include "LineItemsTestSupport.h"

#include "kvObjectXML.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

using namespace LineItemsTest;
using namespace HostTest;

namespace {

// Runs the frame's commands, its grid model and its menus against an estimate and checks four
// things together: the order of the lines, the focused row, the subtotal and how often the
// document was recalculated. Show fills the estimate with lines A, B, C and so on at 10, 20, 30
// upwards and builds the frame; ShowFrame builds it on the lines already there. Prompts and
// windows are modal, so their answers are armed before the action that raises them. Tests that
// loop over cases clear the lines first, because the cases share one estimate.
class LineItemsFrame : public FrameTest
{
};

TEST_P(LineItemsFrame, CopyPlacesTheCopyAboveTheLineAndFocusesIt)
{
    struct TCase
    {
        // Both the row that is copied and the row where the copy and the focus are expected
        // afterwards.
        int Row;
        QStringList Expected;
    };
    const TCase cases[] = {
        {0, {"A", "A", "B", "C"}},
        {1, {"A", "B", "B", "C"}},
        {2, {"A", "B", "C", "C"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        Root()->ClearLineItems();
        Show(3);
        ClickRow(c.Row);
        // Read before the click, as the same row holds the copy afterwards.
        const QString copiedId = Root()->GetLineItems(c.Row)->Id();
        QTest::mouseClick(Child<QPushButton>("btnCopyItem"), Qt::LeftButton);
        EXPECT_EQ(Descriptions(), c.Expected);
        EXPECT_EQ(Frame->FocusedRow(), c.Row);
        // A copy of its own: a new Id, the copied line one row down.
        EXPECT_NE(Root()->GetLineItems(c.Row)->Id(), copiedId);
        EXPECT_EQ(Root()->GetLineItems(c.Row + 1)->Id(), copiedId);
        // The three lines sum to 60 and the line at row r costs 10 × (r + 1): copying row 2 adds
        // 30 and gives 90.
        EXPECT_EQ(Estimate->Subtotal(), Money("60.00") + Money("10.00") * qint64(c.Row + 1));
        EXPECT_EQ(DocumentPasses, 1);
    }
}

TEST_P(LineItemsFrame, MovingLinesUpAndDownKeepsTheFocusOnTheLine)
{
    // The first two cases push a line past the top and past the bottom, where the order and the
    // focus must stay as they are.
    const TLineCommandCase cases[] = {
        {0, "acMoveItemUp", {"A", "B", "C", "D"}, 0},
        {3, "acMoveItemDown", {"A", "B", "C", "D"}, 3},
        {1, "acMoveItemUp", {"B", "A", "C", "D"}, 0},
        {1, "acMoveItemDown", {"A", "C", "B", "D"}, 2},
        {2, "acMoveItemDown", {"A", "B", "D", "C"}, 3},
    };
    for (const TLineCommandCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + c.Command);
        Root()->ClearLineItems();
        Show(4);
        ClickRow(c.Row);
        Action(c.Command)->trigger();
        EXPECT_EQ(Descriptions(), c.Expected);
        EXPECT_EQ(Frame->FocusedRow(), c.Focus);
        EXPECT_EQ(Frame->FocusedLineItem()->Description(), c.Expected.at(c.Focus));
        // At most one pass, since a move that changes nothing need not recalculate the document.
        EXPECT_LE(DocumentPasses, 1);
    }
    // From the keyboard as well.
    Root()->ClearLineItems();
    Show(3);
    ClickRow(0);
    // Ctrl+Down in the grid must do the same as the move-down command, focus included.
    QTest::keyClick(Grid(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Descriptions(), QStringList({"B", "A", "C"}));
    EXPECT_EQ(Frame->FocusedRow(), 1);
}

TEST_P(LineItemsFrame, UngroupingPutsTheChildrenWhereTheGroupWas)
{
    struct TCase
    {
        int GroupAt;
        // Has to be at least 1, because the first child is given a nested line below.
        int Children;
        int Answer;
        QStringList Expected;
    };
    const TCase cases[] = {
        {2, 3, mrYes, {"A", "B", "g1", "g2", "g3", "C"}},
        {0, 1, mrYes, {"g1", "A", "B", "C"}},
        {2, 3, mrNo, {"A", "B", "Group", "C"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.GroupAt);
        Root()->ClearLineItems();
        for (const char* d : {"A", "B", "C"})
            Root()->AddLineItem(Line(QLatin1String(d), 10).Get());
        auto group = Group(QStringLiteral("Group"), {});
        for (int i = 1; i <= c.Children; ++i)
            group->AddLineItem(Line(QStringLiteral("g%1").arg(i), 5).Get());
        // Gives g1 a line of its own, to show that ungrouping dissolves one level and leaves
        // deeper ones together.
        group->GetLineItems(0)->AddLineItem(Line(QStringLiteral("nested"), 1).Get());
        Root()->InsertLineItem(c.GroupAt, group.Get());
        // The tree was put together by hand, so it is recalculated before its subtotal is taken as
        // the value to compare with.
        Root()->RecalculateTree();
        const Currency before = Estimate->Subtotal();
        ShowFrame();
        ClickRow(c.GroupAt);
        TkvDialogScript script;
        // The question counts the direct children alone: with three of them it says 3, although g1
        // has a nested line as well.
        script.Expect(QStringLiteral("Performing this operation will take the %1 items in this group, remove them "
                                     "from the group and insert them in the list of items on the quote where the "
                                     "group is now.  Proceed?")
                          .arg(c.Children),
                      c.Answer);
        Action("acUngroupLineItem")->trigger();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(Descriptions(), c.Expected);
        // The lines inside a child come along.
        const int first = c.Expected.indexOf(QStringLiteral("g1"));
        // When the answer is No the group stays closed, g1 is not among the lines and the index is
        // -1, so there is nothing to look into.
        if (first >= 0) {
            EXPECT_EQ(Descriptions(Root()->GetLineItems(first)), QStringList{"nested"});
        }
        // Holds for both answers: the children cost the same inside the group as in its place.
        EXPECT_EQ(Estimate->Subtotal(), before);
    }
}

TEST_P(LineItemsFrame, DeleteAsksAndTakesTheLineOutOfTheDocumentOnly)
{
    Show(3, true);
    ClickRow(1);
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Are you sure you want to delete the selected item?"), mrNo);
        QTest::mouseClick(Child<QPushButton>("btnDeleteItem"), Qt::LeftButton);
    }
    EXPECT_EQ(Descriptions(), QStringList({"A", "B", "C"}));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Are you sure you want to delete the selected item?"), mrYes);
        QTest::mouseClick(Child<QPushButton>("btnDeleteItem"), Qt::LeftButton);
    }
    EXPECT_EQ(Descriptions(), QStringList({"A", "C"}));
    // The focus stays at row 1, which is now C, the line that followed the deleted one.
    EXPECT_EQ(Frame->FocusedRow(), 1);
    EXPECT_EQ(Estimate->Subtotal(), Money("40.00"));
    // Counted over both attempts, so the refused one cost no pass.
    EXPECT_EQ(DocumentPasses, 1);
    // Nothing is stored before the document is.
    EXPECT_EQ(RowCount(QStringLiteral("LineItems")), 4);
    Estimate->StoreMe();
    // The root, A and C remain; the row of B is deleted when the document is stored.
    EXPECT_EQ(RowCount(QStringLiteral("LineItems")), 3);
}

TEST_P(LineItemsFrame, ADiscountLineNeedsALineAboveIt)
{
    ShowFrame();
    // Emits the menu's signal by hand, so that its entries are brought up to date without a popup
    // that would block the test.
    Frame->AddMenu()->aboutToShow();
    QAction* discount = Frame->findChild<QAction*>(QStringLiteral("miDiscountLineItem"));
    ASSERT_TRUE(discount);
    EXPECT_FALSE(discount->isEnabled());
    EXPECT_FALSE(Action("acCreateLineItemGroup")->isEnabled());

    Root()->AddLineItem(Line(QStringLiteral("Banner"), 200).Get());
    // The line was added behind the frame's back, and the commands do not follow until the frame
    // is refreshed.
    Frame->Refresh();
    EXPECT_TRUE(discount->isEnabled());
    // Counts from here, so that the pass checked below belongs to the discount line alone.
    DocumentPasses = 0;
    discount->trigger();
    ASSERT_EQ(Root()->LineItemCount(), 2);
    const TQLboLineItem* line = Root()->GetLineItems(1);
    EXPECT_TRUE(line->IsDiscountLine());
    EXPECT_EQ(Model()->index(1, TLineItemsModel::EachColumn).data().toString(), QStringLiteral("-10%"));
    // Ten percent of the 200.00 above it, shown in parentheses as an amount taken off.
    EXPECT_EQ(Model()->index(1, TLineItemsModel::ExtendedColumn).data().toString(), QStringLiteral("(20.00)"));
    EXPECT_EQ(Model()->index(1, TLineItemsModel::TaxColumn).data().toString(), QString());
    // A discount line has no picture, unlike a group, whose index is 0.
    EXPECT_EQ(Model()->index(1, TLineItemsModel::ItemTypeColumn).data(TLineItemsModel::ImageIndexRole).toInt(), -1);
    EXPECT_FALSE(Model()->flags(Model()->index(1, TLineItemsModel::QuantityColumn)) & Qt::ItemIsEditable);
    // The percentage stands in the price column and can be changed there, while the quantity of a
    // discount is fixed.
    EXPECT_TRUE(Model()->flags(Model()->index(1, TLineItemsModel::EachColumn)) & Qt::ItemIsEditable);
    EXPECT_EQ(Estimate->Subtotal(), Money("180.00"));
    EXPECT_EQ(DocumentPasses, 1);
}

TEST_P(LineItemsFrame, TypingAPriceMarksTheLineOverriddenAndTheTotalsFollow)
{
    Root()->AddLineItem(Group(QStringLiteral("Sign package"), {Line(QStringLiteral("Post"), 15).Get()}).Get());
    Show(2);
    // Rows: the group, A (10), B (20).
    EXPECT_EQ(Model()->index(0, TLineItemsModel::TaxColumn).data().toString(), QStringLiteral("[GROUP]"));
    // A group's price is the sum of its lines, so neither it nor the tax cell can be typed into.
    EXPECT_FALSE(Model()->flags(Model()->index(0, TLineItemsModel::EachColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Model()->flags(Model()->index(0, TLineItemsModel::TaxColumn)) & Qt::ItemIsEditable);
    EXPECT_EQ(Model()->index(0, TLineItemsModel::ItemTypeColumn).data(TLineItemsModel::ImageIndexRole).toInt(), 0);

    // The description does not mark it.
    ClickRow(1, TLineItemsModel::DescriptionColumn);
    QTest::keyClick(Grid(), Qt::Key_F2);
    // F2 opens the cell's editor, which takes the focus, so the keys go to it and not to the grid;
    // Tab then commits the text.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("Vinyl banner"));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(Root()->GetLineItems(1)->Description(), QStringLiteral("Vinyl banner"));
    EXPECT_FALSE(Root()->GetLineItems(1)->Overridden());

    // The quantity does, and the line is drawn blue.
    EXPECT_TRUE(Model()->setData(Model()->index(1, TLineItemsModel::QuantityColumn), QStringLiteral("3")));
    const TQLboLineItem* line = Root()->GetLineItems(1);
    EXPECT_EQ(line->Quantity(), 3);
    EXPECT_TRUE(line->Overridden());
    EXPECT_EQ(line->Total(), Money("30.00"));
    EXPECT_EQ(Model()->index(1, TLineItemsModel::DescriptionColumn).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::blue));
    // The group's 15, three times 10 for the changed line and B's 20 make 65.
    EXPECT_EQ(Estimate->Subtotal(), Money("65.00"));

    // A price typed on a line of the group reaches the group and the
    // document.
    TQLboLineItem* group = Root()->GetLineItems(0);
    // A second model on the group, with no frame around it: the new total has to climb through the
    // line items themselves, up to the estimate.
    TLineItemsModel inner;
    inner.SetRoot(group);
    EXPECT_TRUE(inner.setData(inner.index(0, TLineItemsModel::EachColumn), QStringLiteral("25.50")));
    EXPECT_EQ(group->Total(), Money("25.50"));
    // 25.50 for the group, 30 and 20 for the two lines.
    EXPECT_EQ(Estimate->Subtotal(), Money("75.50"));
}

TEST_P(LineItemsFrame, QuantitiesAndPricesThatAreNoAmountsAreRefused)
{
    Show(1);
    // The bound is the largest signed 64-bit number counted in ten-thousandths.
    const QString largest = QStringLiteral("a line's total can be at most 922,337,203,685,477.5807.");
    struct TCase
    {
        int Column;
        QString Text;
        QString Message;
    };
    // Text that is no number, commas in the wrong places, exponents, values out of range and zero
    // each get a message. The quantity of 100000000000000 would fit by itself, but at a price of
    // 10 the total is 1,000,000,000,000,000 and passes the limit.
    const TCase cases[] = {
        {TLineItemsModel::QuantityColumn, QStringLiteral("abc"), QStringLiteral("'abc' is not a valid number.")},
        {TLineItemsModel::EachColumn, QStringLiteral("1,2,3"),
         QStringLiteral("'1,2,3' is not a valid number: \",\" only separates groups of three digits before the "
                        "decimal mark \".\".")},
        {TLineItemsModel::QuantityColumn, QStringLiteral("100000000000000"),
         QStringLiteral("100000000000000 is beyond the range of amounts: ") + largest},
        {TLineItemsModel::EachColumn, QStringLiteral("1e300"), QStringLiteral("'1e300' is not a valid number.")},
        {TLineItemsModel::EachColumn, QStringLiteral("9999999999999999999"),
         QStringLiteral("9999999999999999999 is beyond the range of amounts: ") + largest},
        {TLineItemsModel::ExtendedColumn, QStringLiteral("922337203685478"),
         QStringLiteral("922337203685478 is beyond the range of amounts: ") + largest},
        {TLineItemsModel::QuantityColumn, QStringLiteral("0"), QStringLiteral("The quantity must be more than 0.")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TkvDialogScript script;
        script.Expect(c.Message, mrOk);
        // A refused entry returns false after its message and leaves the quantity, the price, the
        // overridden mark and the subtotal as they were, so the next case can use the same line.
        EXPECT_FALSE(Model()->setData(Model()->index(0, c.Column), c.Text));
        EXPECT_EQ(script.Pending(), 0);
        const TQLboLineItem* line = Root()->GetLineItems(0);
        EXPECT_EQ(line->Quantity(), 1);
        EXPECT_EQ(line->Each(), 10);
        EXPECT_FALSE(line->Overridden());
        EXPECT_EQ(Estimate->Subtotal(), Money("10.00"));
    }
}

TEST_P(LineItemsFrame, AnArchivedDocumentTakesNoCommand)
{
    Show(2);
    ClickRow(0);
    // Shows that the command was available for this line, so it is the archived mode that switches
    // it off below.
    EXPECT_TRUE(Action("acEditItem")->isEnabled());
    Frame->SetArchivedMode(true);
    for (const char* name : {"acEditItem", "acCopyItem", "acDeleteItem", "acMoveItemUp", "acMoveItemDown",
                             "acUngroupLineItem", "acCreateLineItemGroup", "miDiscountLineItem", "miLineItemGroup"})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    EXPECT_FALSE(Child<QToolButton>("btnAddItem")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("btnCopyItem")->isEnabled());
    // Focusing another row updates the commands again, and that must not bring any of those
    // checked back.
    ClickRow(1);
    EXPECT_FALSE(Action("acEditItem")->isEnabled());
    for (int column = 0; column < TLineItemsModel::ColumnCount; ++column)
        EXPECT_FALSE(Model()->flags(Model()->index(0, column)) & Qt::ItemIsEditable) << column;
    // The model refuses by itself, even when the value does not come through a cell editor.
    EXPECT_FALSE(Model()->setData(Model()->index(0, TLineItemsModel::QuantityColumn), QStringLiteral("5")));
    // Commands called directly change nothing either.
    Frame->acCopyItemExecute();
    Frame->acMoveItemDownExecute();
    EXPECT_EQ(Descriptions(), QStringList({"A", "B"}));
}

// The developer's controls are made only once switched on: "RL"
// recalculates the root line, "RF" the document above it, and the context
// menu shows the focused line's plug-in data.
TEST_P(LineItemsFrame, DeveloperControlsRecalculateAndShowALinesPluginData)
{
    Show(2);
    EXPECT_EQ(Frame->findChild<QPushButton*>(QStringLiteral("btnRF")), nullptr);
    EXPECT_EQ(Frame->findChild<QPushButton*>(QStringLiteral("btnRL")), nullptr);
    EXPECT_EQ(Frame->findChild<QAction*>(QStringLiteral("miShowPluginDataObjectXml")), nullptr);

    TLineItemsFrame::SetDeveloperControls(true);
    // The switch is static and would stay on for later tests; the guard turns it off even when an
    // assertion leaves this test early.
    const auto off = qScopeGuard([] { TLineItemsFrame::SetDeveloperControls(false); });
    const QString xml = QStringLiteral("<TPlatenjetLineItem><Width>24</Width></TPlatenjetLineItem>");
    Root()->GetLineItems(1)->SetPluginDataObject(xml);
    // The frame shown at the start has no such controls, so a new one is built after the switch.
    ShowFrame();
    // A price changed while the root and the document did not follow.
    Root()->RecalculateOff();
    Estimate->RecalculateOff();
    Root()->GetLineItems(0)->SetEach(15);
    Root()->RecalculateOn();
    Estimate->RecalculateOn();
    // Switching recalculation back on does not catch up by itself: the line costs 15 now, but the
    // total is still 10 + 20.
    ASSERT_EQ(Root()->Total(), Money("30.00"));

    QTest::mouseClick(Child<QPushButton>("btnRL"), Qt::LeftButton);
    EXPECT_EQ(Root()->Total(), Money("35.00"));
    // Taken here because RL may have caused passes of its own; what counts is that RF adds exactly
    // one.
    const int passes = DocumentPasses;
    QTest::mouseClick(Child<QPushButton>("btnRF"), Qt::LeftButton);
    EXPECT_EQ(DocumentPasses, passes + 1);
    EXPECT_EQ(Estimate->Subtotal(), Money("35.00"));

    ClickRow(1);
    TkvDialogScript script;
    script.Expect(xml, mrOk);
    QTimer chooser;
    chooser.setInterval(5);
    // The context menu blocks until it is closed, so a timer started beforehand waits for the
    // popup to appear and picks the entry from inside the menu's own event loop.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before the key is sent, so that the choice is made just once.
        chooser.stop();
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("DEBUG: Show PluginDataObject XML"))
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start();
    const QRect cell = Grid()->visualRect(Model()->index(1, TLineItemsModel::DescriptionColumn));
    // Emits the grid's signal in place of a right click; it returns after the menu and the message
    // with the data have been answered.
    emit Grid()->customContextMenuRequested(cell.center());
    EXPECT_EQ(script.Pending(), 0);

    // An archived document's frame takes neither.
    Frame->SetArchivedMode(true);
    EXPECT_FALSE(Child<QPushButton>("btnRF")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("btnRL")->isEnabled());
}

TEST_P(LineItemsFrame, ALineWhosePluginIsMissingIsShownKeptAndNotOpened)
{
    auto lost = Line(QStringLiteral("Engraved plaque"), 45);
    lost->SetPluginName(QStringLiteral("EngraverPlugin"));
    lost->SetPluginDataObject(QStringLiteral("<TEngraverLineItem><Letters>12</Letters></TEngraverLineItem>"));
    Root()->AddLineItem(lost.Get());
    Show(1, true);
    // Index 1 marks a line whose plug-in is missing. Index 0 is the group's picture, so an
    // installed plug-in's own index is moved up by 2.
    EXPECT_EQ(Model()->index(0, TLineItemsModel::ItemTypeColumn).data(TLineItemsModel::ImageIndexRole).toInt(), 1);
    EXPECT_EQ(Model()->index(1, TLineItemsModel::ItemTypeColumn).data(TLineItemsModel::ImageIndexRole).toInt(),
              HydraHostDatamodule->GetDescriptor(QStringLiteral("PlatenjetPlugin"))->ImageIndex() + 2);
    ClickRow(0);
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("This item was priced by the plugin \"EngraverPlugin\", which is not installed, "
                                     "so it cannot be opened.  The item stays on the document as it is."),
                      mrOk);
        QTest::mouseClick(Child<QPushButton>("btnEditItem"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    // Moved, copied and stored, it keeps its plug-in data and its price.
    Action("acMoveItemDown")->trigger();
    // After the move the lost line is at row 1, and its copy goes in above it, so rows 1 and 2
    // both carry the missing plug-in's data.
    Action("acCopyItem")->trigger();
    Estimate->StoreMe();
    const QString id = Estimate->Id();
    Frame.reset();
    Estimate = {};
    const auto stored = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), id);
    auto* estimate = dynamic_cast<TQLboEstimate*>(stored.Get());
    ASSERT_TRUE(estimate);
    TQLboLineItem* root = estimate->LineItem();
    ASSERT_EQ(root->LineItemCount(), 3);
    for (int i : {1, 2}) {
        EXPECT_EQ(root->GetLineItems(i)->PluginName(), QStringLiteral("EngraverPlugin"));
        EXPECT_EQ(root->GetLineItems(i)->PluginDataObject(),
                  QStringLiteral("<TEngraverLineItem><Letters>12</Letters></TEngraverLineItem>"));
        EXPECT_EQ(root->GetLineItems(i)->Total(), Money("45.00"));
    }
    // A at 10 and the plaque twice at 45.
    EXPECT_EQ(estimate->Subtotal(), Money("100.00"));
}

TEST_P(LineItemsFrame, LinesAreDraggedWithinAGridAndCopiedToAnother)
{
    Show(4);
    const auto drag = [](TLineItemsModel* aModel, int aRow) {
        // A model hands over the ownership of the data it makes, so the pointer is held here and
        // freed with the test.
        return std::unique_ptr<QMimeData>(aModel->mimeData({aModel->index(aRow, TLineItemsModel::DescriptionColumn)}));
    };
    // Onto its own row: refused.
    auto data = drag(Model(), 1);
    const QModelIndex own = Model()->index(1, TLineItemsModel::DescriptionColumn);
    // The question and the drop itself are both tried, as the drop has to refuse even when nobody
    // asked first.
    EXPECT_FALSE(Model()->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, own));
    EXPECT_FALSE(Model()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, own));
    // Onto another row: moved there and focused.
    const QModelIndex third = Model()->index(3, TLineItemsModel::QuantityColumn);
    // The target's row counts, not its column. Within one grid the line is moved although the
    // action says copy: B leaves row 1 and lands at row 3.
    EXPECT_TRUE(Model()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, third));
    EXPECT_EQ(Descriptions(), QStringList({"A", "C", "D", "B"}));
    EXPECT_EQ(Frame->FocusedRow(), 3);
    EXPECT_EQ(DocumentPasses, 1);

    // Into another document's grid: a copy with new Ids, the source as it was.
    auto other = NewObject<TQLboEstimate>("TQLboEstimate");
    other->SetCustomer(Customer.Get());
    other->SetTaxExempt(true);
    // Declared after the estimate it shows, so it is destroyed before it.
    TLineItemsFrame otherFrame;
    otherFrame.SetLineItem(other->LineItem());
    // Gives A a child before it is dragged, so that the copy can be checked one level down.
    Root()->GetLineItems(0)->AddLineItem(Line(QStringLiteral("inside"), 3).Get());
    auto group = drag(Model(), 0);
    // An invalid index stands for a drop on no particular row; the line is then added to the other
    // document.
    EXPECT_TRUE(otherFrame.Model()->canDropMimeData(group.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_TRUE(otherFrame.Model()->dropMimeData(group.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    ASSERT_EQ(other->LineItem()->LineItemCount(), 1);
    const TQLboLineItem* copy = other->LineItem()->GetLineItems(0);
    EXPECT_EQ(copy->Description(), QStringLiteral("A"));
    EXPECT_NE(copy->Id(), Root()->GetLineItems(0)->Id());
    ASSERT_EQ(copy->LineItemCount(), 1);
    EXPECT_NE(copy->GetLineItems(0)->Id(), Root()->GetLineItems(0)->GetLineItems(0)->Id());
    EXPECT_EQ(Descriptions(), QStringList({"A", "C", "D", "B"}));
    EXPECT_EQ(Root()->LineItemCount(), 4);

    // An archived grid takes no drop.
    otherFrame.SetArchivedMode(true);
    // The same data was accepted above, so the archived mode alone makes the difference.
    EXPECT_FALSE(otherFrame.Model()->canDropMimeData(group.get(), Qt::CopyAction, -1, -1, QModelIndex()));
}

// The Add menu lists the quick-quote plug-ins; the flatbed plug-in prices a
// new line, which is appended; Cancel adds nothing.
TEST_P(LineItemsFrame, ALineIsAddedThroughThePlugin)
{
    Show(1);
    // The entry's object name is made of a fixed prefix and the plug-in's name.
    QAction* entry = Frame->findChild<QAction*>(QStringLiteral("miPlugin_PlatenjetPlugin"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text(), QStringLiteral("Flatbed Digital Printing"));
    TkvDialogScript script;
    script.Expect(QStringLiteral("Since this is the first time you are using the Flatbed Digital Printing plugin, some "
                                 "default data needs to be added to your database."),
                  mrOk);
    script.Expect(QStringLiteral("You haven't configured this plugin yet; would you like to configure it's settings "
                                 "now?"),
                  TkvPromptAnswer{mrNo, {}, {}, true});
    WhenModal([](QWidget* aWindow) {
        Choose(aWindow, "cbFlatbedMedia", QStringLiteral("Corrugated Plastic 10 mm - 4x8 ft"));
        Type(aWindow, "edQuantity", QStringLiteral("20"));
        Type(aWindow, "edWidth", QStringLiteral("36"));
        Type(aWindow, "edLength", QStringLiteral("48"));
        Click(aWindow, "btnOK");
    });
    entry->trigger();
    // The first-use notice tells; it asks nothing (OK alone).
    ASSERT_GE(script.Prompts().size(), 1);
    EXPECT_EQ(script.Prompts().at(0).Type, mtInformation);
    EXPECT_EQ(script.Prompts().at(0).Buttons, mbOK);
    ASSERT_EQ(Root()->LineItemCount(), 2);
    const TQLboLineItem* line = Root()->GetLineItems(1);
    EXPECT_EQ(line->PluginName(), QStringLiteral("PlatenjetPlugin"));
    EXPECT_EQ(line->Description(), QStringLiteral("36.00 in x 48.00 in corrugated plastic 10 mm"));
    EXPECT_EQ(Frame->FocusedRow(), 1);
    // Compared with the line's own total instead of a fixed price, so the test does not depend on
    // what the plug-in charges.
    EXPECT_EQ(Estimate->Subtotal(), Money("10.00") + line->Total());
    EXPECT_EQ(DocumentPasses, 1);

    // The plug-in's window opens a second time and is cancelled; the count stays at the two lines
    // from before.
    WhenModal([](QWidget* aWindow) { Click(aWindow, "btnCancel"); });
    entry->trigger();
    EXPECT_EQ(Root()->LineItemCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(SQLite, LineItemsFrame, ::testing::Values(TTestEngine::SQLite));

} // namespace
