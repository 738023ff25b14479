#pragma once

// A stored estimate of plain lines on a real SQLite file, shown in a
// line-items frame, and what the tests read back of it.

#include "HostTestSupport.h"
#include "ModelTestSupport.h"
#include "NewObject.h"
#include "kvLists.h"
#include "kvuiGuard.h"
#include "loLineItemsFrame.h"
#include "loLineItemsModel.h"
#include "qlboCustomer.h"
#include "qlboDiscountLineItem.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"
#include "qlboQuantityDiscount.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace LineItemsTest {

inline Currency Money(const char* aText)
{
    return *Currency::FromString(QString::fromLatin1(aText));
}

// A plain line of that description at aEach, no quantity discount, no tax.
inline TObjectRef<TQLboLineItem> Line(const QString& aDescription, double aEach, double aQuantity = 1)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetSTaxID(QString());
    line->SetDescription(aDescription);
    line->SetPluginName(QStringLiteral("PlatenjetPlugin"));
    line->SetNonDiscountedEachPrice(aEach);
    line->SetEach(aEach);
    line->SetQuantity(aQuantity);
    return line;
}

inline TObjectRef<TQLboLineItem> Group(const QString& aDescription, std::initializer_list<TQLboLineItem*> aChildren)
{
    auto group = NewObject<TQLboLineItem>("TQLboLineItem");
    group->SetQuantityDiscount(nullptr);
    group->SetSTaxID(QString());
    group->SetIsGroupItem(true);
    group->SetDescription(aDescription);
    for (TQLboLineItem* child : aChildren)
        group->AddLineItem(child);
    return group;
}

class FrameTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        kvgListRegistry->MarkAllListsForRefreshment();
        Customer = NewObject<TQLboCustomer>("TQLboCustomer");
        Customer->SetCompanyName(QStringLiteral("Acme Signs"));
        Customer->StoreMe();
        Estimate = NewObject<TQLboEstimate>("TQLboEstimate");
        Estimate->SetCustomer(Customer.Get());
        Estimate->SetTaxExempt(true);
        Estimate->SetAfterRecalculate([this](TQLboObject*) { ++DocumentPasses; });
    }
    void TearDown() override
    {
        Frame.reset();
        if (Estimate)
            Estimate->SetAfterRecalculate({});
        Estimate = {};
        Customer = {};
        ModelDbTest::TearDown();
    }

    // The estimate's lines A, B, C... at 10, 20, 30... each; stored when
    // asked; shown in a frame.
    void Show(int aLines, bool aStore = false)
    {
        for (int i = 0; i < aLines; ++i)
            Estimate->LineItem()->AddLineItem(
                Line(QString(QChar('A' + i)), 10.0 * (i + 1)).Get());
        Estimate->LineItem()->RecalculateTree();
        Estimate->Recalculate();
        if (aStore)
            Estimate->StoreMe();
        ShowFrame();
    }

    void ShowFrame()
    {
        Frame = std::make_unique<TLineItemsFrame>();
        Frame->resize(700, 400);
        Frame->SetLineItem(Estimate->LineItem());
        Frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
        DocumentPasses = 0;
    }

    TQLboLineItem* Root() const { return Estimate->LineItem(); }

    QStringList Descriptions(TQLboLineItem* aRoot = nullptr) const
    {
        TQLboLineItem* root = aRoot ? aRoot : Root();
        QStringList result;
        for (int i = 0; i < root->LineItemCount(); ++i)
            result << root->GetLineItems(i)->Description();
        return result;
    }

    QTableView* Grid() const { return Frame->Grid(); }
    TLineItemsModel* Model() const { return Frame->Model(); }

    // Clicks a cell of a row as the user would.
    void ClickRow(int aRow, int aColumn = TLineItemsModel::DescriptionColumn)
    {
        const QRect cell = Grid()->visualRect(Model()->index(aRow, aColumn));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Moves the grid's focus to a cell with the keyboard's reach (a click
    // on a selected row would open the cell's editor after a pause).
    void FocusCell(int aRow, int aColumn)
    {
        Grid()->setFocus();
        Grid()->setCurrentIndex(Model()->index(aRow, aColumn));
    }

    // Opens the cell's editor with F2, types over its text and ends with
    // Enter.
    void TypeInCell(int aRow, int aColumn, const QString& aText)
    {
        FocusCell(aRow, aColumn);
        QTest::keyClick(Grid(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, aText);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    template <class T>
    T* Child(const char* aName) const
    {
        T* child = Frame->findChild<T*>(QLatin1String(aName));
        EXPECT_TRUE(child) << aName;
        return child;
    }

    QAction* Action(const char* aName) const
    {
        auto* action = Frame->findChild<QAction*>(QLatin1String(aName));
        EXPECT_TRUE(action) << aName;
        return action;
    }

    TObjectRef<TQLboCustomer> Customer;
    TObjectRef<TQLboEstimate> Estimate;
    std::unique_ptr<TLineItemsFrame> Frame;
    int DocumentPasses = 0;
};

} // namespace LineItemsTest
