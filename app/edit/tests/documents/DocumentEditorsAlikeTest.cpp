// What the estimate editor and the purchase-order editor do alike through
// the base they share, over both on a real database (both engines): a store
// conflict keeps the user's edits on screen; closing with unsaved work
// asks, and Cancel keeps the window, No discards, Yes stores; an archived
// document is read-only; a stored document goes on the recent documents
// when shown.
#include "EditorTestSupport.h"
#include "Notepad.h"
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "UiTestSupport.h"
#include "kvuiDialogScript.h"
#include "kvuiEditEstimateJobForms.h"
#include "kvuiEditPurchaseOrderForm.h"
#include "kvuiObjectBinding.h"
#include "qlboBaseDoc.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboPurchaseOrder.h"
#include "qlboRecentDocuments.h"
#include "qlboVendor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

namespace {

class DocumentEditorsAlikeDb : public ModelDbTest
{
protected:
    // One of the two editors and a stored document of its kind.
    struct TEditor
    {
        const char* Name;
        // A stored document whose Field holds "PO-1".
        std::function<TObjectRef<TQLboBaseDoc>(DocumentEditorsAlikeDb*)> Stored;
        // A new document, never stored.
        std::function<TObjectRef<TQLboBaseDoc>()> New;
        std::function<TBasicEditForm*(TQLboBaseDoc*)> Open;
        // A text field the user types into, the document's value of it, its
        // table and its column.
        const char* Field;
        std::function<QString(TQLboBaseDoc*)> Value;
        const char* Table;
        const char* Column;
        // The caption of the document's class and the question before
        // closing with unsaved work.
        QString Caption;
        std::function<QString(TQLboBaseDoc*)> CloseQuestion;
    };

    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ForgetCachedLists();
        fNumbers.emplace(1000);
        qlRememberRecentDocument() = [this](const QString&, const QString& aId, const QString&, const QString&,
                                            const QString&) { fRemembered << aId; };
        fCustomer = StoredMember<TQLboCustomer>("TQLboCustomer", QStringLiteral("Acme"));
        fVendor = StoredMember<TQLboVendor>("TQLboVendor", QStringLiteral("Acme Supply"));
    }
    void TearDown() override
    {
        CloseOpenEditors();
        kvProcessEvents();
        fNumbers.reset();
        qlRememberRecentDocument() = nullptr;
        fCustomer = {};
        fVendor = {};
        ModelDbTest::TearDown();
    }

    static std::vector<TEditor> Editors()
    {
        return {
            {"estimate",
             [](DocumentEditorsAlikeDb* aTest) {
                 auto doc = NewBo<TQLboEstimate>("TQLboEstimate");
                 doc->SetCustomer(aTest->fCustomer.Get());
                 doc->SetCustomerPO(QStringLiteral("PO-1"));
                 doc->StoreMe();
                 return TObjectRef<TQLboBaseDoc>(doc.Get());
             },
             [] { return TObjectRef<TQLboBaseDoc>(NewBo<TQLboEstimate>("TQLboEstimate").Get()); },
             [](TQLboBaseDoc* aDoc) -> TBasicEditForm* { return OpenEditor<TEditEstimateForm>(aDoc); }, "CustomerPOEdit",
             [](TQLboBaseDoc* aDoc) { return static_cast<TQLboEstimate*>(aDoc)->GetCustomerPO(); }, "FinDocs", "CustomerPO", QStringLiteral("Estimate"),
             [](TQLboBaseDoc* aDoc) {
                 return QStringLiteral("Would you like to save #%1 - Estimate before closing?")
                     .arg(static_cast<TQLboEstimate*>(aDoc)->Number());
             }},
            {"purchase order",
             [](DocumentEditorsAlikeDb* aTest) {
                 auto order = TQLboPurchaseOrder::Create(nullptr);
                 order->SetVendor(aTest->fVendor.Get());
                 order->SetAccountNumber(QStringLiteral("PO-1"));
                 order->StoreMe();
                 return TObjectRef<TQLboBaseDoc>(order.Get());
             },
             [] { return TObjectRef<TQLboBaseDoc>(TQLboPurchaseOrder::Create(nullptr).Get()); },
             [](TQLboBaseDoc* aDoc) -> TBasicEditForm* { return OpenEditor<TEditPurchaseOrderForm>(aDoc); },
             "AccountNumberEdit",
             [](TQLboBaseDoc* aDoc) { return static_cast<TQLboPurchaseOrder*>(aDoc)->AccountNumber(); },
             "PurchaseOrders", "AccountNumber", QStringLiteral("Purchase Order"),
             [](TQLboBaseDoc*) { return QStringLiteral("Would you like to save before closing?"); }},
        };
    }

    // Whether the stored row of aDoc holds aValue in the editor's column.
    bool Holds(const TEditor& aEditor, TQLboBaseDoc* aDoc, const QString& aValue)
    {
        return RowCount(QString::fromLatin1(aEditor.Table), QStringLiteral("Id = ? AND %1 = ?").arg(aEditor.Column),
                        {aDoc->Id(), aValue})
               == 1;
    }

    std::optional<TCountedNumbers> fNumbers;
    QStringList fRemembered;
    TObjectRef<TQLboCustomer> fCustomer;
    TObjectRef<TQLboVendor> fVendor;
};

// Another station stored the document meanwhile: the save is refused with
// the conflict message and the user's edits stay on screen.
TEST_P(DocumentEditorsAlikeDb, StoreConflictKeepsTheEditsOnScreen)
{
    for (const TEditor& e : Editors()) {
        SCOPED_TRACE(e.Name);
        auto doc = e.Stored(this);
        TBasicEditForm* editor = e.Open(doc.Get());
        Broker()->Execute(QStringLiteral("UPDATE %1 SET UpdateCount = UpdateCount + 1 WHERE Id = ?")
                              .arg(Broker()->Identifier(QString::fromLatin1(e.Table))),
                          {doc->Id()});
        TypeInto(Child<QLineEdit>(editor, e.Field), QStringLiteral("PO-77"));
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("This %1 was changed or deleted at another station since you opened it, so "
                                         "your changes were not saved.\n\nYour changes are still in this window. "
                                         "Cancel and open it again to see the other station's changes.")
                              .arg(e.Caption),
                          mrOk);
            QTest::mouseClick(Child<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
            EXPECT_EQ(script.Pending(), 0);
        }
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(Child<QLineEdit>(editor, e.Field)->text(), QStringLiteral("PO-77"));
        EXPECT_TRUE(Holds(e, doc.Get(), QStringLiteral("PO-1")));
        CloseOpenEditors();
    }
}

// Cancel keeps the window; No closes it and puts the document back as it
// was stored; Yes stores. Without changes closing asks nothing.
TEST_P(DocumentEditorsAlikeDb, CloseAsksBeforeUnsavedWorkIsLost)
{
    for (const TEditor& e : Editors()) {
        for (const int answer : {mrCancel, mrNo, mrYes}) {
            SCOPED_TRACE(std::string(e.Name) + " " + std::to_string(answer));
            auto doc = e.Stored(this);
            QPointer<TBasicEditForm> editor = e.Open(doc.Get());
            const QString typed = QStringLiteral("PO-%1").arg(answer);
            TypeInto(Child<QLineEdit>(editor, e.Field), typed);
            {
                TkvDialogScript script;
                script.Expect(e.CloseQuestion(doc.Get()), answer);
                QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton);
                EXPECT_EQ(script.Pending(), 0);
            }
            EXPECT_EQ(editor && editor->isVisible(), answer == mrCancel);
            EXPECT_TRUE(Holds(e, doc.Get(), answer == mrYes ? typed : QStringLiteral("PO-1")));
            if (answer == mrNo) {
                EXPECT_EQ(e.Value(doc.Get()), QStringLiteral("PO-1")) << "put back";
            }
            CloseOpenEditors();
        }
        auto doc = e.Stored(this);
        QPointer<TBasicEditForm> editor = e.Open(doc.Get());
        QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton); // a question fails
        EXPECT_FALSE(editor && editor->isVisible());
    }
}

// A new document opened in the main window's area, as its command opens
// it, and closed untouched is closed without a question: the focus it
// takes before it is shown writes no field when it moves on.
TEST_P(DocumentEditorsAlikeDb, ANewDocumentClosedUntouchedAsksNothing)
{
    const TEditorArea main(1200, 700);
    for (const TEditor& e : Editors()) {
        SCOPED_TRACE(e.Name);
        auto doc = e.New();
        QPointer<TBasicEditForm> editor = e.Open(doc.Get());
        kvProcessEvents();
        EXPECT_FALSE(doc->IsChanged());
        QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton); // a question fails
        kvProcessEvents();
        EXPECT_FALSE(editor && editor->isVisible());
        CloseOpenEditors();
    }
}

// An archived document shows " - Archived" after its caption, refuses
// edits and cannot be saved; a stored one goes on the recent documents
// once, when shown.
TEST_P(DocumentEditorsAlikeDb, ArchivedIsReadOnlyAndStoredIsRemembered)
{
    for (const TEditor& e : Editors()) {
        SCOPED_TRACE(e.Name);
        fRemembered.clear();
        auto doc = e.Stored(this);
        doc->SetArchived(true);
        doc->StoreMe();
        TBasicEditForm* editor = e.Open(doc.Get());
        EXPECT_EQ(Child<QLabel>(editor, "EJCaptionLabel")->text(), e.Caption + QStringLiteral(" - Archived"));
        EXPECT_TRUE(editor->Exposer()->ReadOnly());
        for (const char* name :
             {"SaveButton", "NumberEdit", "DateEdit", "TermsCombo", "DiscountCombo", "BillToMemo", "ShipToMemo"})
            EXPECT_FALSE(Child<QWidget>(editor, name)->isEnabled()) << name;
        EXPECT_TRUE(Child<QPushButton>(editor, "CloseButton")->isEnabled());
        EXPECT_EQ(fRemembered, QStringList{doc->Id()});
        CloseOpenEditors();
    }
}

// Every document editor shows its document on a sheet of paper that lies
// behind all its controls: a yellow ruled pad for estimates and jobs, a
// pale green squared sheet for purchase orders.
TEST_P(DocumentEditorsAlikeDb, EachDocumentLiesOnItsSheetOfPaper)
{
    const TObjectRef<TQLboBaseDoc> estimate(NewBo<TQLboEstimate>("TQLboEstimate").Get());
    const TObjectRef<TQLboBaseDoc> job(NewBo<TQLboJob>("TQLboJob").Get());
    const TObjectRef<TQLboBaseDoc> order(TQLboPurchaseOrder::Create(nullptr).Get());
    const struct
    {
        const char* Name;
        std::function<TBasicEditForm*()> Open;
        TPadStyle Pad;
        QColor Paper;
    } cases[] = {
        {"estimate", [&] { return OpenEditor<TEditEstimateForm>(estimate.Get()); }, psYellowPad, QColor(255, 255, 220)},
        {"job", [&] { return OpenEditor<TEditJobForm>(job.Get()); }, psYellowPad, QColor(255, 255, 220)},
        {"purchase order", [&] { return OpenEditor<TEditPurchaseOrderForm>(order.Get()); }, psPurchaseOrder,
         QColor(253, 255, 253)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBasicEditForm* editor = c.Open();
        auto* pad = qobject_cast<TNotepad*>(editor->MainPanel());
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad, Child<TNotepad>(editor, "Notepad"));
        EXPECT_EQ(pad->PadStyle(), c.Pad);
        for (const char* name : {"EJCaptionLabel", "NumberEdit", "SaveButton", "TotalLabel"})
            EXPECT_TRUE(pad->isAncestorOf(Child<QWidget>(editor, name))) << name;
        // The paper shows in the margin around the controls.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        EXPECT_EQ(pad->grab().toImage().pixelColor(2, 2), c.Paper);
        CloseOpenEditors();
    }
}

INSTANTIATE_BOTH_ENGINES(DocumentEditorsAlikeDb);

} // namespace
