// The purchase-order editor, its line frame and its line editor on a real
// database (both engines), driven through their controls: a new order for
// a vendor with lines added, edited and deleted, stored and read back; the
// recent documents; refused quantities and prices; a vendor not in the
// list; a store conflict; an archived order; dragging lines between orders;
// the printout; the line editor's items of the vendor.
#include "EditorTestSupport.h"
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "UiTestSupport.h"
#include "frmDocumentReports.h"
#include "kvLists.h"
#include "kvUtils.h"
#include "kvuiDateEdit.h"
#include "kvuiDialogScript.h"
#include "kvuiDisplayFormats.h"
#include "kvuiEditFinDocForm.h"
#include "kvuiEditFormFactory.h"
#include "kvuiEditPOLineItemForm.h"
#include "kvuiEditPurchaseOrderForm.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "loPOLineItemFrame.h"
#include "qlboDiscount.h"
#include "qlboJobStatusFlag.h"
#include "qlboPartItem.h"
#include "qlboPurchaseOrder.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboRecentDocuments.h"
#include "qlboSalesTax.h"
#include "qlboServices.h"
#include "qlboTerms.h"
#include "qlboTwoDimensionalItem.h"
#include "qlboVendor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

Currency Money(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

TEditPurchaseOrderForm* Open(TQLboPurchaseOrder* aOrder)
{
    return OpenEditor<TEditPurchaseOrderForm>(aOrder);
}

// Types aText into the look-up and takes it, as a user does: Enter in the
// pop-up of the names that contain it, or leaving the field when none does.
void TypeIntoCombo(TkvLookupCombo* aCombo, const QString& aText)
{
    // The window is the active one again after a dialog it opened.
    QApplication::setActiveWindow(aCombo->window());
    aCombo->setFocus();
    aCombo->lineEdit()->selectAll();
    QTest::keyClicks(aCombo->lineEdit(), aText);
    if (aCombo->completer()->popup()->isVisible())
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    else
        QTest::keyClick(aCombo, Qt::Key_Tab);
}

// Opens the cell's editor, puts aText in it (as typed or pasted) and
// presses Enter.
void TypeIntoCell(QTableView* aGrid, int aRow, int aColumn, const QString& aText)
{
    const QModelIndex index = aGrid->model()->index(aRow, aColumn);
    aGrid->setCurrentIndex(index);
    aGrid->edit(index);
    auto* editor = aGrid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(aText);
    QTest::keyClick(editor, Qt::Key_Return);
    kvProcessEvents();
}

QAction* MenuEntry(QMenu* aMenu, const QString& aText)
{
    for (QAction* a : aMenu->actions())
        if (a->text() == aText)
            return a;
    ADD_FAILURE() << aText.toStdString();
    return nullptr;
}

class PurchaseOrderEditorDb : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ForgetCachedLists();
        fNumbers.emplace(5000);
        qlDBServices().ReliableNumber = [this](const QString&) {
            if (fFailNumbers)
                throw EkvError(QStringLiteral("The number counter is locked."));
            return QString::number(fNumbers->Next++);
        };
        qlRememberRecentDocument() = [this](const QString& aClass, const QString& aId, const QString& aNumber,
                                            const QString& aVendor, const QString&) {
            fRemembered << QStringList{aClass, aId, aNumber, aVendor}.join(QLatin1Char('|'));
        };
        kvgListRegistry->RegisterList(QStringLiteral("TestVinylRolls"), QStringLiteral("Vinyl Roll"),
                                      QStringLiteral("Vinyl Rolls"), ltCustom, QString(), {});
        fVendor = NewBo<TQLboVendor>("TQLboVendor");
        fVendor->SetUniqueListName(QStringLiteral("Acme Supply"));
        fVendor->SetBAddress1(QStringLiteral("5 Dock Rd"));
        fVendor->SetAccountNumber(QStringLiteral("SHOP-42"));
        fVendor->StoreMe();
        fOtherVendor = StoredMember<TQLboVendor>("TQLboVendor", QStringLiteral("Brite Inks"));
        fGrommets = NewBo<TQLboPartItem>("TQLboPartItem");
        fGrommets->SetUniqueListName(QStringLiteral("Grommets"));
        fGrommets->SetVendor(fVendor.Get());
        fGrommets->SetCost(Money("0.25"));
        fGrommets->SetPartNumber(QStringLiteral("G-10"));
        fGrommets->StoreMe();
        fVinyl = NewBo<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem");
        fVinyl->SetUniqueListName(QStringLiteral("Banner Vinyl"));
        fVinyl->SetListID(QStringLiteral("TestVinylRolls"));
        fVinyl->SetVendor(fVendor.Get());
        fVinyl->SetCost(Money("120.50"));
        fVinyl->SetPartNumber(QStringLiteral("BV-54"));
        fVinyl->StoreMe();
        fInk = NewBo<TQLboPartItem>("TQLboPartItem");
        fInk->SetUniqueListName(QStringLiteral("Black Ink"));
        fInk->SetVendor(fOtherVendor.Get());
        fInk->SetCost(Money("40"));
        fInk->StoreMe();
        fTax = StoredMember<TQLboSalesTax>("TQLboSalesTax", QStringLiteral("State 8%"));
        fTax->SetPercentage(8);
        fTax->StoreMe();
        fDiscount = StoredMember<TQLboDiscount>("TQLboDiscount", QStringLiteral("Ten Off"));
        fDiscount->SetPercentage(10);
        fDiscount->StoreMe();
        fTerms = StoredMember<TQLboTerms>("TQLboTerms", QStringLiteral("Net 30"));
        fStatus = StoredMember<TQLboJobStatusFlag>("TQLboJobStatusFlag", QStringLiteral("Ordered"));
    }
    void TearDown() override
    {
        CloseOpenEditors();
        kvProcessEvents();
        if (kvgListRegistry)
            kvgListRegistry->UnRegisterList(QStringLiteral("TestVinylRolls"));
        fNumbers.reset();
        qlRememberRecentDocument() = nullptr;
        fVendor = {};
        fOtherVendor = {};
        fGrommets = {};
        fVinyl = {};
        fInk = {};
        fTax = {};
        fDiscount = {};
        fTerms = {};
        fStatus = {};
        ModelDbTest::TearDown();
    }

    TObjectRef<TQLboPurchaseOrder> NewOrder(std::initializer_list<const char*> aEach = {})
    {
        auto order = TQLboPurchaseOrder::Create(nullptr);
        for (const char* each : aEach) {
            auto line = NewBo<TQLboPOLineItem>("TQLboPOLineItem");
            line->SetDescription(QString::fromLatin1(each));
            line->SetEach(Money(each));
            order->AddLineItem(line.Get());
        }
        order->Recalculate();
        return order;
    }
    TObjectRef<TQLboPurchaseOrder> StoredOrder(std::initializer_list<const char*> aEach = {"10"})
    {
        auto order = NewOrder(aEach);
        order->SetVendor(fVendor.Get());
        order->StoreMe();
        return order;
    }
    static QStringList Descriptions(TQLboPurchaseOrder* aOrder)
    {
        QStringList result;
        for (int i = 0; i < aOrder->LineItemCount(); ++i)
            result << aOrder->GetLineItems(i)->Description();
        return result;
    }

    std::optional<TCountedNumbers> fNumbers;
    bool fFailNumbers = false;
    QStringList fRemembered;
    TObjectRef<TQLboVendor> fVendor, fOtherVendor;
    TObjectRef<TQLboPartItem> fGrommets, fInk;
    TObjectRef<TQLboTwoDimensionalItem> fVinyl;
    TObjectRef<TQLboSalesTax> fTax;
    TObjectRef<TQLboDiscount> fDiscount;
    TObjectRef<TQLboTerms> fTerms;
    TObjectRef<TQLboJobStatusFlag> fStatus;
};

// Whatever opens a document through the factory opens an order in this
// editor, and an order line in the line editor.
TEST_P(PurchaseOrderEditorDb, FactoryOpensOrdersAndLinesInTheirEditors)
{
    auto order = StoredOrder();
    ASSERT_NE(EditFormFactory.Get(), nullptr);
    EditFormFactory->EditItem(order.Get(), true);
    TEditPurchaseOrderForm* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TEditPurchaseOrderForm*>(w); f && f->isVisible())
            editor = f;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->PurchaseOrder(), order.Get());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Purchase Order"));
    auto* factory = static_cast<TEditFormFactory*>(EditFormFactory.Get());
    std::unique_ptr<TBasicEditForm> lineEditor(factory->CreateEditForm(order->GetLineItems(0)));
    EXPECT_NE(qobject_cast<TEditPOLineItemForm*>(lineEditor.get()), nullptr);
}

// The five list buttons open the vendors, sales taxes, terms, discounts
// and status flags through the shell's list browser.
TEST_P(PurchaseOrderEditorDb, ListButtonsOpenTheirLists)
{
    QStringList opened;
    TEditFinDocForm::SetListBrowser([&opened](const QString& aList, bool) { opened << aList; });
    const auto reset = qScopeGuard([] { TEditFinDocForm::SetListBrowser(nullptr); });
    auto order = StoredOrder();
    auto* editor = Open(order.Get());
    for (int i = 1; i <= 5; ++i)
        QTest::mouseClick(Child<QToolButton>(editor, QStringLiteral("ListEditButton%1").arg(i).toLatin1().constData()),
                          Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({"Vendors", "SalesTaxes", "Terms", "Discounts", "JobStatusFlags"}));
}

// A new order as a user makes it: the vendor chosen by name fills the
// address and the account number; a blank line and two catalogue lines
// (the same item twice gives two lines of one) are added and typed in,
// one is deleted; discount, tax and totals follow; saving stores it,
// keeps the window open and puts it on the recent documents with its
// stored number; reopened from the database every field reads back.
TEST_P(PurchaseOrderEditorDb, NewOrderIsMadeSavedAndReadBackFieldByField)
{
    auto order = TQLboPurchaseOrder::Create(nullptr);
    order->SetBillingAddress(QStringLiteral("Our Shop\n1 Main St\n"));
    QPointer<TEditPurchaseOrderForm> editor = Open(order.Get());
    EXPECT_EQ(Child<QLineEdit>(editor, "NumberEdit")->text(), QStringLiteral("5000"));
    EXPECT_FALSE(Child<QPushButton>(editor, "SaveButton")->isEnabled());

    TypeIntoCombo(Child<TkvLookupCombo>(editor, "cbVendor"), QStringLiteral("acme supply"));
    EXPECT_EQ(order->Vendor(), fVendor.Get());
    EXPECT_TRUE(Child<QPlainTextEdit>(editor, "VendorAddressMemo")->toPlainText().startsWith(
        QStringLiteral("Acme Supply\n5 Dock Rd\n")));
    EXPECT_EQ(Child<QLineEdit>(editor, "AccountNumberEdit")->text(), QStringLiteral("SHOP-42"));
    EXPECT_TRUE(Child<QPushButton>(editor, "SaveButton")->isEnabled());

    auto* frame = Child<TPOLineItemFrame>(editor, "POLineItemFrame1");
    QStringList entries;
    for (QAction* a : frame->AddMenu()->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Every item of every vendor, by the plural name of its list; an item
    // of a list that is not registered under "Other Items".
    EXPECT_EQ(entries, QStringList({"Add Blank Item...", "-", "Other Items", "Vinyl Rolls"}));
    QMenu* other = MenuEntry(frame->AddMenu(), QStringLiteral("Other Items"))->menu();
    QStringList others;
    for (QAction* a : other->actions())
        others << a->text();
    EXPECT_EQ(others, QStringList({"Black Ink", "Grommets"}));

    MenuEntry(frame->AddMenu(), QStringLiteral("Add Blank Item..."))->trigger();
    MenuEntry(other, QStringLiteral("Grommets"))->trigger();
    MenuEntry(other, QStringLiteral("Grommets"))->trigger();
    MenuEntry(MenuEntry(frame->AddMenu(), QStringLiteral("Vinyl Rolls"))->menu(), QStringLiteral("Banner Vinyl"))
        ->trigger();
    ASSERT_EQ(order->LineItemCount(), 4);
    for (int row : {1, 2}) {
        const TQLboPOLineItem* line = order->GetLineItems(row);
        EXPECT_EQ(line->Quantity(), 1);
        EXPECT_EQ(line->Each(), Money("0.25"));
        EXPECT_EQ(line->PartNumber(), QStringLiteral("G-10"));
        EXPECT_EQ(line->ItemClass(), QStringLiteral("TQLboPartItem"));
        EXPECT_EQ(line->ItemID(), fGrommets->Id());
        EXPECT_EQ(line->ItemUNL(), QStringLiteral("Grommets"));
    }
    EXPECT_EQ(frame->FocusedRow(), 3);

    QTableView* grid = frame->Grid();
    TypeIntoCell(grid, 0, TPOLineItemsModel::QuantityColumn, QStringLiteral("3"));
    TypeIntoCell(grid, 0, TPOLineItemsModel::EachColumn, QStringLiteral("2.50"));
    TypeIntoCell(grid, 0, TPOLineItemsModel::DescriptionColumn, QStringLiteral("Zip ties"));
    TypeIntoCell(grid, 0, TPOLineItemsModel::PartNumberColumn, QStringLiteral("Z-1"));
    TypeIntoCell(grid, 2, TPOLineItemsModel::QuantityColumn, QStringLiteral("100"));
    grid->model()->setData(grid->model()->index(3, TPOLineItemsModel::TaxableColumn), Qt::Checked,
                           Qt::CheckStateRole);
    EXPECT_EQ(order->GetLineItems(0)->Total(), Money("7.50"));
    EXPECT_EQ(order->Subtotal(), Money("153.25")); // 7.50 + 0.25 + 25.00 + 120.50

    frame->FocusRow(1);
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Are you sure you want to delete the selected item?"), mrYes);
        QTest::mouseClick(Child<QPushButton>(frame, "btnDeleteItem"), Qt::LeftButton);
    }
    EXPECT_EQ(Descriptions(order.Get()), QStringList({"Zip ties", "Grommets", "Banner Vinyl"}));

    TypeIntoCombo(Child<TkvLookupCombo>(editor, "DiscountCombo"), QStringLiteral("Ten Off"));
    TypeIntoCombo(Child<TkvLookupCombo>(editor, "cbSalesTax"), QStringLiteral("State 8%"));
    TypeIntoCombo(Child<TkvLookupCombo>(editor, "TermsCombo"), QStringLiteral("Net 30"));
    TypeIntoCombo(Child<TkvLookupCombo>(editor, "StatusCombo"), QStringLiteral("Ordered"));
    // Discount 10 % of 153.00; tax 8 % of the discounted taxable 108.45:
    // the order keeps 8.676 and 146.376, the editor shows them to the cent.
    EXPECT_EQ(order->SalesTaxAmount(), Money("8.676"));
    EXPECT_EQ(order->Total(), Money("146.376"));
    EXPECT_EQ(Child<QLabel>(editor, "SubtotalLabel")->text(), QStringLiteral("153.00"));
    EXPECT_EQ(Child<QLabel>(editor, "DiscountLabel")->text(), QStringLiteral("15.30"));
    EXPECT_EQ(Child<QLabel>(editor, "TaxLabel")->text(), QStringLiteral("8.68"));
    EXPECT_EQ(Child<QLabel>(editor, "TotalLabel")->text(), QStringLiteral("146.38"));
    TypeInto(Child<QLineEdit>(editor, "AccountNumberEdit"), QStringLiteral("SHOP-43"));
    auto* notes = Child<QPlainTextEdit>(editor, "NotesMemo");
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("Deliver to the back door"));
    TypeInto(Child<TkvDateEdit>(editor, "DateEdit"), kvFormatDate(QDate(2026, 3, 14)));
    EXPECT_TRUE(fRemembered.isEmpty());

    QTest::mouseClick(Child<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_TRUE(order->IsPersistent());
    EXPECT_FALSE(Child<QPushButton>(editor, "SaveButton")->isEnabled());
    EXPECT_EQ(fRemembered, QStringList{QStringLiteral("TQLboPurchaseOrder|%1|5000|Acme Supply").arg(order->Id())});
    QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(editor && editor->isVisible());
    CloseOpenEditors();

    const QString id = order->Id();
    order = {};
    auto reread = Reread<TQLboPurchaseOrder>("TQLboPurchaseOrder", id);
    ASSERT_TRUE(reread);
    auto* again = Open(reread.Get());
    EXPECT_EQ(Child<QLineEdit>(again, "NumberEdit")->text(), QStringLiteral("5000"));
    EXPECT_EQ(Child<TkvDateEdit>(again, "DateEdit")->Date(), QDate(2026, 3, 14));
    EXPECT_EQ(Child<TkvLookupCombo>(again, "cbVendor")->currentText(), QStringLiteral("Acme Supply"));
    EXPECT_EQ(Child<TkvLookupCombo>(again, "TermsCombo")->currentText(), QStringLiteral("Net 30"));
    EXPECT_EQ(Child<TkvLookupCombo>(again, "DiscountCombo")->currentText(), QStringLiteral("Ten Off"));
    EXPECT_EQ(Child<TkvLookupCombo>(again, "StatusCombo")->currentText(), QStringLiteral("Ordered"));
    EXPECT_EQ(Child<TkvLookupCombo>(again, "cbSalesTax")->currentText(), QStringLiteral("State 8%"));
    EXPECT_EQ(Child<QLineEdit>(again, "AccountNumberEdit")->text(), QStringLiteral("SHOP-43"));
    EXPECT_EQ(Child<QPlainTextEdit>(again, "NotesMemo")->toPlainText(), QStringLiteral("Deliver to the back door"));
    EXPECT_TRUE(Child<QPlainTextEdit>(again, "VendorAddressMemo")->toPlainText().startsWith(
        QStringLiteral("Acme Supply\n5 Dock Rd\n")));
    EXPECT_EQ(Child<QPlainTextEdit>(again, "BillToMemo")->toPlainText(), QStringLiteral("Our Shop\n1 Main St\n"));
    EXPECT_EQ(reread->Total(), Money("146.376"));
    EXPECT_EQ(Child<QLabel>(again, "TotalLabel")->text(), QStringLiteral("146.38"));
    QAbstractItemModel* rows = Child<TPOLineItemFrame>(again, "POLineItemFrame1")->Grid()->model();
    ASSERT_EQ(rows->rowCount(), 3);
    const auto row = [rows](int aRow) {
        QStringList cells;
        for (int c = TPOLineItemsModel::QuantityColumn; c < TPOLineItemsModel::TaxableColumn; ++c)
            cells << rows->index(aRow, c).data().toString();
        cells << (rows->index(aRow, TPOLineItemsModel::TaxableColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked
                      ? QStringLiteral("taxable")
                      : QStringLiteral("-"));
        return cells;
    };
    EXPECT_EQ(row(0), QStringList({"3", "Z-1", "Zip ties", "2.50", "7.50", "-"}));
    EXPECT_EQ(row(1), QStringList({"100", "G-10", "Grommets", "0.25", "25.00", "-"}));
    EXPECT_EQ(row(2), QStringList({"1", "BV-54", "Banner Vinyl", "120.50", "120.50", "taxable"}));
    // A stored order goes on the recent documents as it is shown.
    EXPECT_EQ(fRemembered.size(), 2);
}

// A new order whose store fails stays off the recent documents (its edits
// stay on screen); stored at the next try, it goes on them once, with the
// number the store gave it.
TEST_P(PurchaseOrderEditorDb, NewOrderGoesOnTheRecentDocumentsOnlyOnceStored)
{
    auto order = NewOrder({"10"});
    order->SetVendor(fVendor.Get());
    auto* editor = Open(order.Get());
    TypeInto(Child<QLineEdit>(editor, "AccountNumberEdit"), QStringLiteral("SHOP-9"));
    fFailNumbers = true;
    {
        TkvDialogScript script;
        script.Expect(QString(), mrOk);
        QTest::mouseClick(Child<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_FALSE(order->IsPersistent());
    EXPECT_TRUE(fRemembered.isEmpty());
    EXPECT_EQ(Child<QLineEdit>(editor, "AccountNumberEdit")->text(), QStringLiteral("SHOP-9"));
    EXPECT_EQ(RowCount(QStringLiteral("PurchaseOrders")), 0);

    fFailNumbers = false;
    fNumbers->Next = 5007;
    QTest::mouseClick(Child<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
    EXPECT_TRUE(order->IsPersistent());
    EXPECT_EQ(fRemembered, QStringList{QStringLiteral("TQLboPurchaseOrder|%1|5007|Acme Supply").arg(order->Id())});
    TypeInto(Child<QLineEdit>(editor, "AccountNumberEdit"), QStringLiteral("SHOP-10"));
    QTest::mouseClick(Child<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
    EXPECT_EQ(fRemembered.size(), 1);
}

// Quantities and prices written into the grid that are no numbers of
// their kind, or that would take the line's total beyond the range of
// amounts, are refused with the reason; the line keeps its values. (The
// grid's field refuses letters as they are typed; a value that passes it is
// refused when the cell is left.)
TEST_P(PurchaseOrderEditorDb, RefusedQuantitiesAndPricesLeaveTheLineAsItWas)
{
    struct TCase
    {
        int Column;
        const char* Text;
        const char* Message;
        bool Typed;
    };
    const char* const beyond =
        " is beyond the range of amounts: a line's total can be at most 922,337,203,685,477.5807.";
    const TCase cases[] = {
        {TPOLineItemsModel::QuantityColumn, "abc", "'abc' is not a valid whole number.", false},
        {TPOLineItemsModel::QuantityColumn, "1.5", "'1.5' is not a valid whole number.", false},
        {TPOLineItemsModel::QuantityColumn, "0", "The quantity must be more than 0.", true},
        {TPOLineItemsModel::QuantityColumn, "3000000000", "3000000000", true},
        {TPOLineItemsModel::QuantityColumn, "2000000000", "2000000000", true},
        {TPOLineItemsModel::EachColumn, "12x", "'12x' is not a valid amount.", false},
        {TPOLineItemsModel::EachColumn, "9999999999999999999", "9999999999999999999", true},
        {TPOLineItemsModel::EachColumn, "500000000000000", "500000000000000", true},
    };
    auto order = NewOrder({"1000000"});
    order->GetLineItems(0)->SetQuantity(2);
    auto* editor = Open(order.Get());
    QTableView* grid = Child<TPOLineItemFrame>(editor, "POLineItemFrame1")->Grid();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        QString message = QString::fromLatin1(c.Message);
        if (message == QLatin1String(c.Text))
            message += QString::fromLatin1(beyond);
        {
            TkvDialogScript script;
            script.Expect(message, mrOk);
            if (c.Typed)
                TypeIntoCell(grid, 0, c.Column, QString::fromLatin1(c.Text));
            else
                EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, c.Column), QString::fromLatin1(c.Text)));
            EXPECT_EQ(script.Pending(), 0);
        }
        EXPECT_EQ(order->GetLineItems(0)->Quantity(), 2);
        EXPECT_EQ(order->GetLineItems(0)->Each(), Money("1000000"));
        EXPECT_EQ(order->Total(), Money("2000000"));
    }
}

// The order's amount columns show an eight-digit amount with its cents
// whole, as the estimate's do, in the user's locale.
TEST_P(PurchaseOrderEditorDb, AmountColumnsShowAnEightDigitAmountWithItsCents)
{
    const QLocale previous;
    const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
    for (const char* locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        auto order = NewOrder({"12345678.90"});
        auto* editor = Open(order.Get());
        QTableView* grid = Child<TPOLineItemFrame>(editor, "POLineItemFrame1")->Grid();
        for (int column : {int(TPOLineItemsModel::EachColumn), int(TPOLineItemsModel::TotalColumn)}) {
            const QModelIndex cell = grid->model()->index(0, column);
            EXPECT_TRUE(cell.data().toString().startsWith(QStringLiteral("12"))) << cell.data().toString().toStdString();
            EXPECT_EQ(kvShownCellText(grid, cell).toStdString(), cell.data().toString().toStdString()) << column;
        }
        CloseOpenEditors();
    }
}

// The line editor refuses the same, naming the field, and keeps the window
// open; a good value is taken.
TEST_P(PurchaseOrderEditorDb, LineEditorRefusesBadQuantitiesAndPrices)
{
    struct TCase
    {
        const char* Quantity;
        const char* Each;
        const char* Message;
    };
    const TCase cases[] = {
        {"x", "1", "'x' is not a valid whole number."},
        {"1", "ten", "'ten' is not a valid amount."},
        {"2000000000", "1,000,000", "2000000000 is beyond the range of amounts: a line's total can be at most "
                                    "922,337,203,685,477.5807."},
    };
    auto order = StoredOrder({"10"});
    TQLboPOLineItem* line = order->GetLineItems(0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        TEditPOLineItemForm form;
        form.Created();
        kvWhenModal([&] {
            // Pasted: the fields refuse letters as they are typed.
            Child<QLineEdit>(&form, "edQuantity")->setText(QString::fromLatin1(c.Quantity));
            Child<QLineEdit>(&form, "edEach")->setText(QString::fromLatin1(c.Each));
            {
                TkvDialogScript script;
                script.Expect(QString::fromLatin1(c.Message), mrOk);
                QTest::mouseClick(form.OKButton(), Qt::LeftButton);
                EXPECT_EQ(script.Pending(), 0);
            }
            EXPECT_TRUE(form.isVisible());
            QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(form.GoModal(line), mrCancel);
        EXPECT_EQ(line->Quantity(), 1);
        EXPECT_EQ(line->Each(), Money("10"));
    }
    TEditPOLineItemForm form;
    form.Created();
    kvWhenModal([&] {
        TypeInto(Child<QLineEdit>(&form, "edQuantity"), QStringLiteral("4"));
        QTest::mouseClick(form.OKButton(), Qt::LeftButton);
    });
    EXPECT_EQ(form.GoModal(line), mrOk);
    EXPECT_EQ(line->Total(), Money("40"));
    EXPECT_EQ(order->Total(), Money("40"));
}

// The line editor offers the items bought from the order's vendor; a
// chosen item gives the line its name, price and part number and links the
// line to it; the quantity stays. Without a vendor there is nothing to
// choose.
TEST_P(PurchaseOrderEditorDb, LineEditorOffersTheVendorsItems)
{
    auto order = StoredOrder({"10"});
    TQLboPOLineItem* line = order->GetLineItems(0);
    line->SetQuantity(6);
    {
        TEditPOLineItemForm form;
        form.Created();
        kvWhenModal([&] {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Purchase Order Line Item"));
            EXPECT_EQ(Child<QLabel>(&form, "lblItems")->text(), QStringLiteral("Items Purchased From Acme Supply"));
            auto* items = Child<TkvLookupCombo>(&form, "cbItemList");
            QStringList names;
            for (int i = 0; i < items->count(); ++i)
                names << items->itemText(i);
            EXPECT_EQ(names, QStringList({"Banner Vinyl", "Grommets"}));
            TypeIntoCombo(items, QStringLiteral("Banner Vinyl"));
            EXPECT_EQ(Child<QPlainTextEdit>(&form, "DescriptionMemo")->toPlainText(), QStringLiteral("Banner Vinyl"));
            EXPECT_EQ(Child<QLineEdit>(&form, "edPartNumber")->text(), QStringLiteral("BV-54"));
            QTest::mouseClick(form.OKButton(), Qt::LeftButton);
        });
        ASSERT_EQ(form.GoModal(line), mrOk);
    }
    EXPECT_EQ(line->Quantity(), 6);
    EXPECT_EQ(line->Each(), Money("120.50"));
    EXPECT_EQ(line->Total(), Money("723"));
    EXPECT_EQ(line->ItemID(), fVinyl->Id());
    EXPECT_EQ(line->ItemClass(), QStringLiteral("TQLboTwoDimensionalItem"));
    EXPECT_EQ(line->ItemUNL(), QStringLiteral("Banner Vinyl"));

    auto bare = NewOrder({"5"});
    TEditPOLineItemForm form;
    form.Created();
    kvWhenModal([&] {
        EXPECT_EQ(Child<QLabel>(&form, "lblItems")->text(),
                  QStringLiteral("No items to display - select a vendor for PO first."));
        EXPECT_FALSE(Child<TkvLookupCombo>(&form, "cbItemList")->isEnabled());
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(form.GoModal(bare->GetLineItems(0)), mrCancel);
}

// A vendor or sales tax typed that is not in its list: the
// item-not-in-list dialog, and Cancel puts the combo back; the order keeps
// its vendor and its tax. Inactive
// vendors are not offered, unless the order has one.
TEST_P(PurchaseOrderEditorDb, TypedVendorNotInTheListIsPutBackOnCancel)
{
    auto retired = StoredMember<TQLboVendor>("TQLboVendor", QStringLiteral("Retired Co"));
    retired->SetActive(false);
    retired->StoreMe();
    auto order = NewOrder({"10"});
    order->SetVendor(fVendor.Get());
    auto* editor = Open(order.Get());
    auto* combo = Child<TkvLookupCombo>(editor, "cbVendor");
    EXPECT_LT(combo->FindName(QStringLiteral("Retired Co")), 0);
    bool asked = false;
    CancelItemNotInList(asked);
    TypeIntoCombo(combo, QStringLiteral("Nobody Supply"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Acme Supply"));
    EXPECT_EQ(order->Vendor(), fVendor.Get());

    // A sales tax typed that is no sales tax: the same question, and the
    // order keeps having none.
    auto* tax = Child<TkvLookupCombo>(editor, "cbSalesTax");
    CancelItemNotInList(asked);
    TypeIntoCombo(tax, QStringLiteral("Nowhere Tax"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(tax->currentText(), QStringLiteral("[No Tax]"));
    EXPECT_EQ(order->SalesTax(), nullptr);
    CloseOpenEditors();

    auto old = NewOrder({"10"});
    old->SetVendor(retired.Get());
    auto* oldEditor = Open(old.Get());
    EXPECT_EQ(Child<TkvLookupCombo>(oldEditor, "cbVendor")->currentText(), QStringLiteral("Retired Co"));
}

// "[No Tax]" takes the tax off: its amount becomes 0.
TEST_P(PurchaseOrderEditorDb, NoTaxClearsTheSalesTax)
{
    auto order = NewOrder({"100"});
    order->GetLineItems(0)->SetTaxable(true);
    order->SetSalesTax(fTax.Get());
    order->Recalculate();
    ASSERT_EQ(order->SalesTaxAmount(), Money("8"));
    auto* editor = Open(order.Get());
    auto* combo = Child<TkvLookupCombo>(editor, "cbSalesTax");
    EXPECT_EQ(combo->currentText(), QStringLiteral("State 8%"));
    TypeIntoCombo(combo, QStringLiteral("[No Tax]"));
    EXPECT_EQ(order->SalesTax(), nullptr);
    EXPECT_EQ(order->SalesTaxAmount(), Currency());
    EXPECT_EQ(Child<QLabel>(editor, "TotalLabel")->text(), QStringLiteral("100.00"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("[No Tax]"));
}

// Copying puts the copy at the line's place; moving stops at either end
// with the focus on the line.
TEST_P(PurchaseOrderEditorDb, CopyAndMoveKeepTheFocusOnTheLine)
{
    const TLineCommandCase cases[] = {
        {0, "acMoveItemUp", {"1", "2", "3"}, 0},
        {2, "acMoveItemDown", {"1", "2", "3"}, 2},
        {1, "acMoveItemUp", {"2", "1", "3"}, 0},
        {1, "acMoveItemDown", {"1", "3", "2"}, 2},
        {1, "acCopyItem", {"1", "2", "2", "3"}, 1},
    };
    for (const TLineCommandCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + c.Command);
        auto order = NewOrder({"1", "2", "3"});
        auto* editor = Open(order.Get());
        auto* frame = Child<TPOLineItemFrame>(editor, "POLineItemFrame1");
        frame->FocusRow(c.Row);
        const QString id = order->GetLineItems(c.Row)->Id();
        Child<QAction>(frame, c.Command)->trigger();
        EXPECT_EQ(Descriptions(order.Get()), c.Expected);
        EXPECT_EQ(frame->FocusedRow(), c.Focus);
        EXPECT_EQ(order->Subtotal(), c.Expected.size() == 4 ? Money("8") : Money("6"));
        const bool copied = QLatin1String(c.Command) == QLatin1String("acCopyItem");
        EXPECT_EQ(order->GetLineItems(c.Focus)->Id() == id, !copied);
        CloseOpenEditors();
    }
}

// A line dragged from another order is appended as a copy of its own; the
// other order keeps its line; a line is not dropped on its own order.
TEST_P(PurchaseOrderEditorDb, LineDraggedFromAnotherOrderIsAppended)
{
    auto source = NewOrder({"7", "9"});
    auto target = NewOrder({"1"});
    auto* sourceEditor = Open(source.Get());
    auto* targetEditor = Open(target.Get());
    TPOLineItemsModel* from = Child<TPOLineItemFrame>(sourceEditor, "POLineItemFrame1")->Model();
    TPOLineItemsModel* to = Child<TPOLineItemFrame>(targetEditor, "POLineItemFrame1")->Model();
    std::unique_ptr<QMimeData> data(from->mimeData({from->index(1, 0)}));
    ASSERT_TRUE(data);
    EXPECT_FALSE(from->canDropMimeData(data.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_TRUE(to->dropMimeData(data.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_EQ(Descriptions(target.Get()), QStringList({"1", "9"}));
    EXPECT_NE(target->GetLineItems(1)->Id(), source->GetLineItems(1)->Id());
    EXPECT_EQ(target->Total(), Money("10"));
    EXPECT_EQ(Descriptions(source.Get()), QStringList({"7", "9"}));
    EXPECT_EQ(Child<TPOLineItemFrame>(targetEditor, "POLineItemFrame1")->FocusedRow(), 1);
}

// An archived order opens read-only: its caption says so; vendor, number,
// date, terms, discount, the addresses, Save and every line command are
// off; printing still works.
TEST_P(PurchaseOrderEditorDb, ArchivedOrderIsReadOnlyAndPrints)
{
    auto order = StoredOrder({"10", "20"});
    order->SetArchived(true);
    order->StoreMe();
    auto* editor = Open(order.Get());
    EXPECT_EQ(Child<QLabel>(editor, "EJCaptionLabel")->text(), QStringLiteral("Purchase Order - Archived"));
    for (const char* name : {"SaveButton", "cbVendor", "NumberEdit", "DateEdit", "TermsCombo", "DiscountCombo",
                             "VendorAddressMemo", "BillToMemo", "ShipToMemo", "pcAddresses", "btnAddItem",
                             "btnCopyItem", "btnDeleteItem", "LineItemGrid"})
        EXPECT_FALSE(Child<QWidget>(editor, name)->isEnabled()) << name;
    for (const char* name : {"acMoveItemUp", "acMoveItemDown", "acCopyItem", "acDeleteItem"})
        EXPECT_FALSE(Child<QAction>(editor, name)->isEnabled()) << name;
    EXPECT_TRUE(editor->Exposer()->ReadOnly());
    TPOLineItemsModel* lines = Child<TPOLineItemFrame>(editor, "POLineItemFrame1")->Model();
    EXPECT_FALSE(lines->flags(lines->index(0, 0)).testFlag(Qt::ItemIsEditable));

    QString shown;
    kvWhenModal([&] {
        auto* dialog = qobject_cast<TPurchaseOrderReportForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->windowTitle();
        dialog->done(mrCancel);
    });
    QTest::mouseClick(Child<QPushButton>(editor, "PrintButton"), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("Purchase Order"));
}

} // namespace

INSTANTIATE_BOTH_ENGINES(PurchaseOrderEditorDb);
