// The estimate and job editors on a real database (both engines), driven
// through their controls: a customer's defaults, renumbering, the close
// questions, tab captions and total colours, re-pricing through the
// plug-in, archived documents, a store conflict, the conversions and the
// deposit.
#include "EditorTestSupport.h"
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "UiTestSupport.h"
#include "dmBaseReport.h"
#include "frmFinDoc.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvuiBasicChildForm.h"
#include "kvuiDateEdit.h"
#include "kvuiDialogScript.h"
#include "kvuiEditEstimateJobForms.h"
#include "kvuiEditFormFactory.h"
#include "kvplHydraHostDatamodule.h"
#include "kvUtils.h"
#include "loEditLineItemGroupForm.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "loLineItemsFrame.h"
#include "loLineItemsModel.h"
#include "qlboCustomer.h"
#include "qlboDeposit.h"
#include "qlboEstimate.h"
#include "qlboHardNumbers.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboRecentDocuments.h"
#include "qlboServices.h"
#include "qlboTerms.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLibrary>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace {

// Reads the counter kept inside the pricing library. The result is -1 when the function cannot be
// resolved, so callers first assert that their starting value is not negative.
int RepriceCount()
{
    // Resolving a symbol loads the library. A shared library loaded twice from the same file is
    // one copy with one set of globals, so this reads the very counter that the plug-in raises.
    static QLibrary library(QStringLiteral(QUILLARY_DOC_FIXTURE_PLUGIN_DIR "/docfixture_pricing.so"));
    using TCount = int (*)();
    static auto count = reinterpret_cast<TCount>(library.resolve("DocFixtureRepriceCount"));
    return count ? count() : -1;
}

// Builds a line whose total is exactly aEach: quantity 1, no quantity discount and no sales tax.
// The tests can then add up prices by hand, as in 100 + 40 = 140. Its hard numbers are not filled
// in here, which is what later makes them differ from the price.
TObjectRef<TQLboLineItem> Line(double aEach, const QString& aPlugin = QString())
{
    auto line = NewBo<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetSalesTax(nullptr);
    line->SetNonDiscountedEachPrice(aEach);
    line->SetEach(aEach);
    line->SetQuantity(1);
    line->SetPluginName(aPlugin);
    line->Recalculate();
    return line;
}

// Runs a real document editor against a stored customer with known defaults. Two hooks that would
// reach outside the editor, the recent documents and the hard-numbers window, are replaced by
// records the tests can read: fRemembered and fHardNumbersShown.
class DocumentEditorDb : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        // When the base was skipped or failed there is no database to store the terms and the
        // customer in.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Lists filled during an earlier test would still offer that test's rows, so they are read
        // again when next needed.
        kvgListRegistry->MarkAllListsForRefreshment();
        // Numbering starts at 1000, which is why the first document of a test is "#1000" in the
        // captions and questions below.
        fNumbers.emplace(1000);
        // The hook captures this fixture and is global, so TearDown has to clear it before the
        // fixture is gone.
        qlRememberRecentDocument() = [this](const QString&, const QString& aId, const QString&, const QString&,
                                            const QString&) { fRemembered << aId; };
        // The terms are stored before the customer, which refers to them as its default.
        fTerms = StoredMember<TQLboTerms>("TQLboTerms", QStringLiteral("Net 30"));
        fCustomer = NewBo<TQLboCustomer>("TQLboCustomer");
        fCustomer->SetUniqueListName(QStringLiteral("Acme"));
        fCustomer->SetCompanyName(QStringLiteral("Acme Signs"));
        fCustomer->SetContactName(QStringLiteral("Ann Lee"));
        fCustomer->SetBAddress1(QStringLiteral("12 Main St"));
        fCustomer->SetDefaultEstimateTerms(fTerms.Get());
        // Differs from what a test gives a document of its own, so it can be seen whether the
        // customer's defaults or the document's values are shown.
        fCustomer->SetTaxExempt(true);
        fCustomer->StoreMe();
        // Counts the requests instead of opening a window, so CheckHardNumbers can be called
        // straight from a test.
        TEditFinDocForm::SetHardNumbersViewer([this](TEditFinDocForm*) { ++fHardNumbersShown; });
    }
    void TearDown() override
    {
        // The editors go first, while the documents' customer, the hooks and the database they may
        // still use are in place. The base TearDown comes last for the same reason.
        CloseOpenEditors();
        TEditFinDocForm::SetHardNumbersViewer(nullptr);
        kvProcessEvents();
        fNumbers.reset();
        qlRememberRecentDocument() = nullptr;
        fCustomer = {};
        fTerms = {};
        ModelDbTest::TearDown();
    }

    // The estimate is neither stored nor given a customer. The totals are worked out after the
    // last line is added, so they cover all the lines.
    TObjectRef<TQLboEstimate> NewEstimate(std::initializer_list<double> aLines = {}, const QString& aPlugin = {})
    {
        auto doc = NewBo<TQLboEstimate>("TQLboEstimate");
        for (double each : aLines)
            doc->LineItem()->AddLineItem(Line(each, aPlugin).Get());
        doc->RecalculateAll();
        return doc;
    }
    // Storing uses up a document number, so the first estimate made this way is 1000.
    TObjectRef<TQLboEstimate> StoredEstimate(std::initializer_list<double> aLines = {100})
    {
        auto doc = NewEstimate(aLines);
        doc->SetCustomer(fCustomer.Get());
        doc->StoreMe();
        return doc;
    }

    // Optional, so that it can be created after the base has set up its database and released
    // before the base takes that down.
    std::optional<TCountedNumbers> fNumbers;
    int fHardNumbersShown = 0;
    QStringList fRemembered;
    TObjectRef<TQLboTerms> fTerms;
    TObjectRef<TQLboCustomer> fCustomer;
};

TEST_P(DocumentEditorDb, EditorsAreRegisteredForEstimatesAndJobs)
{
    // The global handle is cast down to the concrete factory without a check, which holds only as
    // long as that class is the one registered.
    auto* factory = static_cast<TEditFormFactory*>(EditFormFactory.Get());
    auto estimate = NewEstimate();
    auto job = NewBo<TQLboJob>("TQLboJob");
    // The forms are created but never shown or closed, so the unique pointers delete them.
    std::unique_ptr<TBasicEditForm> a(factory->CreateEditForm(estimate.Get()));
    std::unique_ptr<TBasicEditForm> b(factory->CreateEditForm(job.Get()));
    EXPECT_NE(qobject_cast<TEditEstimateForm*>(a.get()), nullptr);
    EXPECT_NE(qobject_cast<TEditJobForm*>(b.get()), nullptr);
}

// A new estimate made for a customer takes its defaults as it opens; saving
// keeps the window open, stores the estimate and puts it on the recent
// documents; closing after the save asks nothing.
TEST_P(DocumentEditorDb, NewEstimateForACustomerTakesItsDefaultsAndSaves)
{
    auto doc = NewEstimate({40, 60});
    doc->SetCustomer(fCustomer.Get());
    // Closing may delete the editor. QPointer then turns null, and the last check accepts either a
    // deleted or a hidden window.
    QPointer<TEditEstimateForm> editor = OpenEditor<TEditEstimateForm>(doc.Get());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("#1000 - Estimate"));
    EXPECT_TRUE(Child<QPlainTextEdit>(editor, "BillToMemo")->toPlainText().startsWith(
        QStringLiteral("Acme Signs\nAnn Lee\n12 Main St")));
    // Terms and tax exemption were never set on the estimate in this test; both come from the
    // customer.
    EXPECT_EQ(Child<TkvLookupCombo>(editor, "TermsCombo")->currentText(), QStringLiteral("Net 30"));
    EXPECT_TRUE(Child<QCheckBox>(editor, "cbNoTax")->isChecked());
    EXPECT_EQ(Child<TkvLookupCombo>(editor, "CustomerCombo")->currentText(), QStringLiteral("Acme"));
    EXPECT_EQ(Child<QPushButton>(editor, "SaveButton")->text(), QStringLiteral("Save Estimate"));
    EXPECT_EQ(Child<QPushButton>(editor, "CloseButton")->text(), QStringLiteral("Close Estimate"));
    EXPECT_TRUE(Child<QToolButton>(editor, "btnEditCustomer")->isVisible());
    auto* tabs = Child<QTabWidget>(editor, "PageControl");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Items (2)"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("File Attachments"));
    // Opening a document that was never stored does not put it on the recent documents; the save
    // further down does.
    EXPECT_TRUE(fRemembered.isEmpty());

    auto* description = Child<QPlainTextEdit>(editor, "DescriptionMemo");
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("Storefront"));
    // The memo still has the focus when Save is pressed, so this also shows that text being edited
    // reaches the stored row.
    QTest::mouseClick(Child<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(doc->IsPersistent());
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs"), QStringLiteral("Description = 'Storefront'")), 1);
    EXPECT_EQ(fRemembered, QStringList{doc->Id()});
    EXPECT_FALSE(Child<QPushButton>(editor, "SaveButton")->isEnabled());
    // No dialog script is active, so a question at this point would fail the test.
    QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(editor && editor->isVisible());
}

// A quick quote opens a new estimate that already holds its priced line and
// no customer: the customer box suggests nobody, leaving it chooses nobody,
// the work can be saved, and closing asks before it is lost.
TEST_P(DocumentEditorDb, ANewEstimateWithLinesIsUnsavedWorkForNobodyYet)
{
    auto doc = NewEstimate({250});
    QPointer<TEditEstimateForm> editor = OpenEditor<TEditEstimateForm>(doc.Get());
    auto* customer = Child<TkvLookupCombo>(editor, "CustomerCombo");
    // With an empty list the box would be blank in any case and the next check would prove
    // nothing.
    ASSERT_GT(customer->count(), 0);
    EXPECT_TRUE(customer->currentText().isEmpty());
    EXPECT_TRUE(Child<QPushButton>(editor, "SaveButton")->isEnabled());
    customer->setFocus();
    // Leaving the box is the moment at which a combo could settle on its first entry, so the
    // customer is checked again afterwards.
    QTest::keyClick(customer, Qt::Key_Tab);
    EXPECT_EQ(doc->Customer(), nullptr);
    EXPECT_TRUE(customer->currentText().isEmpty());
    {
        TkvDialogScript script;
        // The lines were there before the editor opened and nothing was typed, yet they count as
        // unsaved work.
        script.Expect(QStringLiteral("Would you like to save #1000 - Estimate before closing?"), mrNo);
        QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton);
    }
    EXPECT_FALSE(editor && editor->isVisible());
    EXPECT_FALSE(doc->IsPersistent());

    // The platform's Save key saves it, as the button does.
    auto quote = NewEstimate({250});
    quote->SetCustomer(fCustomer.Get());
    QPointer<TEditEstimateForm> second = OpenEditor<TEditEstimateForm>(quote.Get());
    // The keys go to the customer box and not to the button, so the shortcut has to work from a
    // field of the editor.
    QTest::keySequence(Child<TkvLookupCombo>(second, "CustomerCombo"), QKeySequence::Save);
    EXPECT_TRUE(quote->IsPersistent());
    EXPECT_FALSE(Child<QPushButton>(second, "SaveButton")->isEnabled());
}

// A stored estimate keeps its own values and goes on the recent documents
// when shown.
TEST_P(DocumentEditorDb, StoredEstimateKeepsItsValuesAndIsRemembered)
{
    auto doc = StoredEstimate();
    // The customer is tax exempt and has another address. If opening applied the customer's
    // defaults to a stored estimate, both of these values would be overwritten.
    doc->SetTaxExempt(false);
    doc->SetAddressField(QStringLiteral("BAddress"), QStringLiteral("Kept"));
    doc->StoreMe();
    auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
    EXPECT_EQ(Child<QPlainTextEdit>(editor, "BillToMemo")->toPlainText(), QStringLiteral("Kept"));
    EXPECT_FALSE(Child<QCheckBox>(editor, "cbNoTax")->isChecked());
    EXPECT_EQ(fRemembered, QStringList{doc->Id()});
}

TEST_P(DocumentEditorDb, ChangedNumberIsKeptOnYesAndPutBackOnNo)
{
    for (const int answer : {mrNo, mrYes}) {
        auto doc = NewEstimate({10});
        doc->SetCustomer(fCustomer.Get());
        auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
        auto* number = Child<QLineEdit>(editor, "NumberEdit");
        const QString original = number->text();
        {
            // The question comes when the field is left, so the script has to be in place before
            // the Tab key.
            TkvDialogScript script;
            script.Expect(QStringLiteral("Did you really intend to change the number for this Estimate?"), answer);
            TypeInto(number, QStringLiteral("777"));
            QTest::keyClick(number, Qt::Key_Tab);
        }
        if (answer == mrNo) {
            EXPECT_EQ(number->text(), original);
            // After No the number is still an automatic one, as if it had never been typed over.
            EXPECT_TRUE(doc->AutoNumber());
        } else {
            EXPECT_EQ(number->text(), QStringLiteral("777"));
            // Yes turns automatic numbering off. Otherwise the first store would replace 777 with
            // the next counted number.
            EXPECT_FALSE(doc->AutoNumber());
            QTest::mouseClick(Child<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
            EXPECT_EQ(doc->Number(), QStringLiteral("777")); // not renumbered by its first store
        }
        CloseOpenEditors();
    }
}

// Cancel keeps the window; No closes it, and a document never stored is
// neither read again nor stored.
TEST_P(DocumentEditorDb, CloseQuestionsAndCancellingANeverStoredDocument)
{
    auto doc = NewEstimate({10});
    doc->SetCustomer(fCustomer.Get());
    QPointer<TEditEstimateForm> editor = OpenEditor<TEditEstimateForm>(doc.Get());
    TypeInto(Child<QLineEdit>(editor, "CustomerPOEdit"), QStringLiteral("PO-9"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Would you like to save #1000 - Estimate before closing?"), mrCancel);
        QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton);
    }
    // Stops here if the window was deleted in spite of Cancel, since the next lines use it.
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Would you like to save #1000 - Estimate before closing?"), mrNo);
        QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_FALSE(editor && editor->isVisible());
    EXPECT_FALSE(doc->IsPersistent());
    // The typed text is taken back although there is no stored row to restore the estimate from.
    EXPECT_EQ(doc->GetCustomerPO(), QString());
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs")), 0);
}

// Three lines show as "Items (3)"; without lines the caption is "Items".
// The total is green while the numbers make a profit, light red at a loss,
// light yellow for a general user.
TEST_P(DocumentEditorDb, TabCaptionsAndTotalColours)
{
    auto doc = NewEstimate({10, 20, 30});
    doc->SetCustomer(fCustomer.Get());
    auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
    auto* tabs = Child<QTabWidget>(editor, "PageControl");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Items (3)"));
    auto* total = Child<QLabel>(editor, "TotalLabel");
    // The first argument stands for a general user, the second for a profit. The label is compared
    // with the function here, and the function's own colours are pinned down at the end of the
    // test.
    EXPECT_EQ(total->palette().color(QPalette::Window), TEditFinDocForm::TotalColor(false, true));
    // The first line's price is 10, so a markup of -100 pulls the whole estimate into a loss, not
    // just that line.
    doc->LineItem()->GetLineItems(0)->HardNumbers()->SetMaterialMarkup(Currency::Parse(QStringLiteral("-100")));
    doc->RecalculateAll();
    EXPECT_FALSE(doc->LineItem()->HardNumbers()->IsProfitable());
    // The editor was not reopened: recalculating the document is enough to recolour the label.
    EXPECT_EQ(total->palette().color(QPalette::Window), TEditFinDocForm::TotalColor(false, false));
    // The remaining lines move up after each deletion, so index 0 is deleted until none is left.
    while (doc->LineItem()->LineItemCount() > 0)
        doc->LineItem()->DeleteLineItem(0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Items"));

    EXPECT_EQ(TEditFinDocForm::TotalColor(true, false), QColor(0xFF, 0xFF, 0xCC));
    EXPECT_EQ(TEditFinDocForm::TotalColor(false, true), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(TEditFinDocForm::TotalColor(false, false), QColor(0xFF, 0xCA, 0xCB));
}

// On a 1366 x 768 screen the main window's work area below its ribbon is
// about 1366 x 560: the editor opens within it with its total whole, and
// maximised its lines take the room.
TEST_P(DocumentEditorDb, TheTotalsShowWholeAndTheLinesTakeTheRoom)
{
    const TEditorArea main(1366, 560);
    QMdiArea* area = main.Area();
    auto doc = NewEstimate({780.83});
    auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
    kvProcessEvents();
    // The area wraps the editor in a sub-window. Its geometry is relative to the area's viewport,
    // so the viewport's rectangle is what it has to fit into.
    auto* sub = qobject_cast<QMdiSubWindow*>(editor->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
        << sub->geometry().width() << "x" << sub->geometry().height();
    auto* total = Child<QLabel>(editor, "TotalLabel");
    EXPECT_EQ(total->text(), QStringLiteral("780.83"));
    // The width check finds a label too narrow for its text; the visible region finds one cut off
    // or covered by something else. Either alone would miss the other case.
    EXPECT_GE(total->width(), total->sizeHint().width());
    EXPECT_EQ(total->visibleRegion().boundingRect(), total->rect());

    sub->showMaximized();
    kvProcessEvents();
    auto* grid = Child<QTableView>(editor, "ItemsGrid");
    // Whole-number division counts only the rows that fit completely.
    const int rows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    EXPECT_GE(rows, 5) << "the grid is " << grid->viewport()->height() << " pixels tall";
    EXPECT_EQ(total->visibleRegion().boundingRect(), total->rect());
}

// Numbers that no longer add up to the total re-price each top-level line
// through its plug-in once; numbers that agree open at once, no plug-in
// called.
TEST_P(DocumentEditorDb, HardNumbersRepriceEveryLineOnlyWhenTheyDrift)
{
    // The lines have prices but no hard numbers yet, so the breakdown does not add up to the
    // total. The fourth line, added next, names a plug-in that no library offers.
    auto doc = NewEstimate({10, 20, 30}, QStringLiteral("DocFixturePricing"));
    doc->LineItem()->AddLineItem(Line(5, QStringLiteral("MissingLibraryPlugin")).Get());
    doc->SetCustomer(fCustomer.Get());
    doc->RecalculateAll();
    auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
    // The counter runs on through the whole process, so only the difference from this reading
    // belongs to this test.
    const int before = RepriceCount();
    ASSERT_GE(before, 0);
    editor->CheckHardNumbers();
    // One call for each of the three lines that have a plug-in; the fourth is passed over.
    EXPECT_EQ(RepriceCount() - before, 3);
    EXPECT_EQ(editor->RepricedLineCount(), 3);
    // The numbers are shown even though one line could not be priced.
    EXPECT_EQ(fHardNumbersShown, 1);
    // The line of a missing library is kept and not priced.
    EXPECT_EQ(doc->LineItem()->LineItemCount(), 4);
    // The fixture plug-in books the whole price as material cost, hence 10 for the line priced at
    // 10.
    EXPECT_EQ(doc->LineItem()->GetLineItems(0)->HardNumbers()->GetMaterialCost(), Currency::Parse(QStringLiteral("10")));

    // The unpriced line keeps them apart until it has numbers too; then
    // they agree and nothing is re-priced.
    doc->LineItem()->GetLineItems(3)->HardNumbers()->SetMaterialCost(Currency::Parse(QStringLiteral("5")));
    // The breakdown is now 10 + 20 + 30 + 5 = 65, the same as the total of the prices.
    doc->RecalculateAll();
    editor->CheckHardNumbers();
    EXPECT_EQ(RepriceCount() - before, 3);
    // RepricedLineCount tells about the latest check only: it was 3 and is now 0, while the
    // plug-in's own counter stands still.
    EXPECT_EQ(editor->RepricedLineCount(), 0);
    EXPECT_EQ(fHardNumbersShown, 2);
}

// Looking at the hard numbers is no edit: a document whose numbers agree
// with its total stays unchanged (Save off, nothing asked on closing); a
// re-pricing that changes numbers is a change to save.
TEST_P(DocumentEditorDb, TheTotalCheckMarksADocumentChangedOnlyWhenItChangesIt)
{
    // Without lines both the total and the numbers are zero, so the check finds them in agreement.
    auto* blank = OpenEditor<TEditEstimateForm>(NewEstimate().Get());
    ASSERT_FALSE(Child<QPushButton>(blank, "SaveButton")->isEnabled());
    blank->CheckHardNumbers();
    EXPECT_FALSE(blank->eObject()->IsChanged());
    EXPECT_FALSE(Child<QPushButton>(blank, "SaveButton")->isEnabled());
    EXPECT_TRUE(blank->MayClose()); // no question

    // These lines are stored with prices but without a matching breakdown, so the first check has
    // something to correct.
    auto doc = NewEstimate({10, 20}, QStringLiteral("DocFixturePricing"));
    doc->SetCustomer(fCustomer.Get());
    doc->StoreMe();
    auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
    auto* save = Child<QPushButton>(editor, "SaveButton");
    // Save has to be off before the check, otherwise it being on afterwards would prove nothing.
    ASSERT_FALSE(save->isEnabled());
    editor->CheckHardNumbers();
    EXPECT_EQ(editor->RepricedLineCount(), 2);
    EXPECT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_FALSE(save->isEnabled());
    // The save kept the corrected numbers, so a second check finds nothing to re-price and leaves
    // the estimate unchanged.
    editor->CheckHardNumbers();
    EXPECT_EQ(editor->RepricedLineCount(), 0);
    EXPECT_FALSE(doc->IsChanged());
    EXPECT_FALSE(save->isEnabled());
}

// The group editor's Total checks the group's numbers as the document's
// Total checks the document's: lines whose numbers drifted from their
// prices are re-priced through their plug-ins before the numbers show.
TEST_P(DocumentEditorDb, TheGroupTotalRepricesDriftedLinesBeforeShowingThem)
{
    auto doc = NewEstimate();
    auto group = NewBo<TQLboLineItem>("TQLboLineItem");
    group->SetQuantityDiscount(nullptr);
    group->SetSalesTax(nullptr);
    // A group is itself a line item that holds other lines; its total of 30 is the sum of the 10
    // and the 20 added below.
    group->SetIsGroupItem(true);
    group->SetQuantity(1);
    group->AddLineItem(Line(10, QStringLiteral("DocFixturePricing")).Get());
    group->AddLineItem(Line(20, QStringLiteral("DocFixturePricing")).Get());
    doc->LineItem()->AddLineItem(group.Get());
    doc->RecalculateAll();
    ASSERT_EQ(group->Total(), Currency::Parse(QStringLiteral("30")));

    TkvHostWindows& windows = HydraHostDatamodule->HostWindows();
    // The window callbacks belong to the global host module, so the old one is kept and put back
    // by the scope guard, even when an assertion leaves the test early.
    const auto previous = windows.ShowHardNumbers;
    QList<Currency> shown;
    // Notes the group's total at the moment the window would open. Had the lines been re-priced
    // only afterwards, the first value noted would not be 30.
    windows.ShowHardNumbers = [&](IkvHardNumbers*) { shown << kvHardNumbersTotal(group->HardNumbers()); };
    const auto restore = qScopeGuard([&] { windows.ShowHardNumbers = previous; });
    const int before = RepriceCount();
    ASSERT_GE(before, 0);
    TEditLineItemGroupForm editor;
    // GoModal does not return until the dialog is done, so everything to do inside it is arranged
    // first, ending with the call that closes it.
    kvWhenModal([&] {
        auto* total = editor.findChild<QLabel*>(QStringLiteral("lblTotal"));
        ASSERT_TRUE(total);
        // The link is followed twice: the first look has to correct the numbers, the second must
        // find them right.
        emit total->linkActivated(QStringLiteral("#"));
        emit total->linkActivated(QStringLiteral("#"));
        editor.done(mrCancel);
    });
    editor.GoModal(group.Get(), QString());
    // Once re-priced, the numbers agree and the second look re-prices none.
    EXPECT_EQ(RepriceCount() - before, 2);
    EXPECT_EQ(shown, (QList<Currency>{Currency::Parse(QStringLiteral("30")), Currency::Parse(QStringLiteral("30"))}));
}

TEST_P(DocumentEditorDb, ArchivedEstimateIsReadOnly)
{
    auto doc = StoredEstimate();
    // The flag is stored before the editor opens, so the editor meets an estimate that is already
    // archived.
    doc->SetArchived(true);
    doc->StoreMe();
    auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
    EXPECT_EQ(Child<QLabel>(editor, "EJCaptionLabel")->text(), QStringLiteral("Estimate - Archived"));
    for (const char* name : {"SaveButton", "CustomerCombo", "SalespersonCombo", "NumberEdit", "DateEdit",
                             "CustomerPOEdit", "TermsCombo", "StatusCombo", "DiscountCombo", "ConvertButton",
                             "BillToMemo", "ShipToMemo", "DescriptionMemo", "ProdNotesMemo", "cbNoTax",
                             "edDefProdDays"})
        EXPECT_FALSE(Child<QWidget>(editor, name)->isEnabled()) << name;
    // The frame with the lines has an archived mode of its own, apart from the fields disabled one
    // by one above.
    EXPECT_TRUE(Child<TLineItemsFrame>(editor, "LineItemsFrame1")->ArchivedMode());
    // Printing and closing change nothing in the document and stay available.
    EXPECT_TRUE(Child<QToolButton>(editor, "PrintButton")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(editor, "CloseButton")->isEnabled());
    // The binding between fields and document is read-only too, beyond the disabled look of the
    // fields.
    EXPECT_TRUE(editor->Exposer()->ReadOnly());
}

TEST_P(DocumentEditorDb, PlusAndMinusStepTheDate)
{
    auto doc = NewEstimate({10});
    doc->SetCustomer(fCustomer.Get());
    // The last day of a month, so that stepping has to cross into April and back.
    doc->SetDate(QDate(2024, 3, 31).startOfDay());
    auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
    auto* date = Child<TkvDateEdit>(editor, "DateEdit");
    date->setFocus();
    // "=" steps forward just as "+" does, so on keyboards where they share a key Shift does not
    // matter: March 31 becomes April 1, then April 2.
    QTest::keyClicks(date, QStringLiteral("+="));
    EXPECT_EQ(date->Date(), QDate(2024, 4, 2));
    // "_" steps back like "-". Three keys lead from April 2 over April 1 and March 31 to March 30.
    QTest::keyClicks(date, QStringLiteral("-_-"));
    EXPECT_EQ(date->Date(), QDate(2024, 3, 30));
}

TEST_P(DocumentEditorDb, NumberFieldIsLockedBySettingInAnyLetterCase)
{
    for (const char* value : {"FALSE", "false", "TRUE"}) {
        // A new store for each round, so the value of the round before is not left in it.
        TScopedMemorySettings settings;
        // Has to be in place before the editor opens, because the field is checked without any
        // further refresh.
        settings->AddSetting(QStringLiteral("EnableNumberOnFinDocForm"), QString::fromLatin1(value));
        auto doc = NewEstimate({10});
        auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
        EXPECT_EQ(Child<QLineEdit>(editor, "NumberEdit")->isEnabled(), QLatin1String(value) == QLatin1String("TRUE"))
            << value;
        CloseOpenEditors();
    }
}

// Retain and archive through the editor: the job opens in its editor, the
// estimate's editor closes, and the archived estimate opens on
// "Open Associated Job".
TEST_P(DocumentEditorDb, ConvertingOpensTheJobAndArchivesTheEstimate)
{
    auto doc = StoredEstimate({100, 25});
    QPointer<TEditEstimateForm> editor = OpenEditor<TEditEstimateForm>(doc.Get());
    // The confirmation is modal and comes up within the click on Convert, so its answer is
    // prepared beforehand.
    kvWhenModal([] {
        auto* dialog = qobject_cast<TConversionConfirmationForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Confirm Conversion Choices"));
        EXPECT_EQ(dialog->lblHeadline->text(), QStringLiteral("Convert Estimate #1000 To A Job?"));
        // Retaining the estimate is the choice already made when the dialog opens; the test
        // converts without touching the options.
        EXPECT_TRUE(dialog->rbRetain->isChecked());
        EXPECT_TRUE(dialog->cbArchive->isVisible());
        QTest::mouseClick(dialog->btnConvert, Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(editor, "ConvertButton"), Qt::LeftButton);
    EXPECT_FALSE(editor && editor->isVisible());
    TEditJobForm* jobEditor = nullptr;
    // The job's editor is opened by the conversion and not by the test, so it has to be looked for
    // among the visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TEditJobForm*>(w); f && f->isVisible())
            jobEditor = f;
    ASSERT_NE(jobEditor, nullptr);
    TQLboJob* job = jobEditor->GetJob();
    EXPECT_TRUE(job->IsPersistent());
    // The job takes over the estimate's number instead of using up a new one.
    EXPECT_EQ(job->Number(), QStringLiteral("1000"));
    EXPECT_EQ(Child<QPushButton>(jobEditor, "ConvertButton")->text(), QStringLiteral("Open Associated Estimate"));
    EXPECT_TRUE(doc->Archived());
    // The link is kept on both sides: the estimate holds the job's Id, and the job's button offers
    // the estimate.
    EXPECT_EQ(doc->FinDocID(), job->Id());
    auto* reopened = OpenEditor<TEditEstimateForm>(doc.Get());
    EXPECT_EQ(Child<QPushButton>(reopened, "ConvertButton")->text(), QStringLiteral("Open Associated Job"));
}

// A link to a job that was deleted is cleared, and No converts nothing.
TEST_P(DocumentEditorDb, MissingAssociatedJobClearsTheLink)
{
    auto doc = StoredEstimate();
    // A newly generated Id belongs to no stored job, which gives the same state as a job deleted
    // after the conversion.
    doc->SetFinDocID(TPersistentObject::GenerateId());
    doc->StoreMe();
    auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Associated Job was not found (it must have been deleted at some point).  Would "
                                     "you like to convert this Estimate to a new Job?"),
                      mrNo);
        QTest::mouseClick(Child<QPushButton>(editor, "ConvertButton"), Qt::LeftButton);
    }
    // The link is cleared whatever the answer; No only prevents a new job from being made.
    EXPECT_EQ(doc->FinDocID(), QString());
    EXPECT_EQ(RowCount(QStringLiteral("Jobs")), 0);
}

// A deposit of zero takes today's date as its dialog opens; the job's
// total due is net of it.
TEST_P(DocumentEditorDb, DepositIsTakenAndTheTotalDueIsNetOfIt)
{
    auto job = NewBo<TQLboJob>("TQLboJob");
    job->LineItem()->AddLineItem(Line(200).Get());
    job->SetCustomer(fCustomer.Get());
    job->RecalculateAll();
    // The job is stored before its editor opens, so the row checked at the end is an update that
    // includes the deposit.
    job->StoreMe();
    auto* editor = OpenEditor<TEditJobForm>(job.Get());
    EXPECT_EQ(Child<QLabel>(editor, "lblCustomer")->text(), QStringLiteral("Job For:"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("#1000 - Job"));
    // The deposit dialog runs inside the click on its button, so its steps are set up first.
    kvWhenModal([] {
        auto* dialog = qobject_cast<TEditDepositForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Nothing has been typed yet, so the date can only have been filled in by opening the
        // dialog.
        EXPECT_EQ(dialog->GetDeposit()->Date(), QDate::currentDate());
        TypeInto(Child<QLineEdit>(dialog, "edAmount"), QStringLiteral("50"));
        QTest::mouseClick(dialog->OKButton(), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(editor, "btnDeposit"), Qt::LeftButton);
    EXPECT_EQ(job->Deposit()->Total(), Currency::Parse(QStringLiteral("50")));
    // 200 for the line less the 50 paid.
    EXPECT_EQ(job->Total(), Currency::Parse(QStringLiteral("150")));
    QTest::mouseClick(Child<QPushButton>(editor, "SaveButton"), Qt::LeftButton);
    // The stored Total is the net amount too, not the 200 of the line.
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs"), QStringLiteral("Total = 150")), 1);

    QStringList entries;
    // A separator has no text of its own worth comparing, so it is written as "-" to pin down its
    // place in the menu.
    for (QAction* a : Child<QMenu>(editor, "pmPrint")->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, QStringList({"Invoice", "Work Order", "Job Manifest", "Packing Slip", "-",
                                    "Job Jacket (All of the above)"}));
}

// Opening the Print drop-down of a stored job and closing it again, as a
// user looking at the printouts offered, changes nothing, wherever the
// focus was: Save stays off and closing asks nothing.
TEST_P(DocumentEditorDb, OpeningThePrintMenuLeavesAStoredJobUnchanged)
{
    auto job = NewBo<TQLboJob>("TQLboJob");
    job->LineItem()->AddLineItem(Line(200).Get());
    job->SetCustomer(fCustomer.Get());
    job->SetDueDate(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    job->RecalculateAll();
    job->StoreMe();
    // The first entry clicks no field at all and leaves the focus where opening the editor put it.
    // The same job serves every round, so a change that slipped into it would also show up in
    // later rounds.
    for (const char* field : {"", "CustomerCombo", "NumberEdit", "DateEdit", "CustomerPOEdit", "edDueDate",
                              "DescriptionMemo"}) {
        SCOPED_TRACE(field);
        QPointer<TEditJobForm> editor = OpenEditor<TEditJobForm>(job.Get());
        auto* save = Child<QPushButton>(editor, "SaveButton");
        // Save must be off at the start, or the check after the menu would say nothing.
        ASSERT_FALSE(save->isEnabled());
        if (*field)
            QTest::mouseClick(Child<QWidget>(editor, field), Qt::LeftButton, {}, QPoint(4, 4));

        auto* print = Child<QToolButton>(editor, "PrintButton");
        QMenu* shown = nullptr;
        // An open menu can hold up the click that opened it, so a timer looks for the popup every
        // 5 milliseconds and closes it from inside the event loop.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = menu;
                menu->close();
            }
        });
        closer.start();
        // The arrow at the button's right edge drops the menu down.
        QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(print->width() - 3, print->height() / 2));
        // Waits for the case in which the click returns before the menu has come up and been
        // closed.
        QTRY_VERIFY(shown != nullptr);
        closer.stop();
        EXPECT_EQ(shown, Child<QMenu>(editor, "pmPrint"));
        // Leaving a field may write its value back, so events still waiting are handled before the
        // job is checked for changes.
        kvProcessEvents();
        EXPECT_FALSE(job->IsChanged());
        EXPECT_FALSE(save->isEnabled());

        // A script without any expected prompts: it shows afterwards whether a question was asked.
        TkvDialogScript noQuestions;
        QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton);
        EXPECT_TRUE(noQuestions.Prompts().isEmpty());
        EXPECT_FALSE(editor && editor->isVisible());
        CloseOpenEditors();
    }
}

// Another estimate stored meanwhile: the unsaved estimate shows the next
// number; a stored one keeps its own.
TEST_P(DocumentEditorDb, UnsavedEstimateShowsTheNextNumberAfterAnotherIsStored)
{
    auto doc = NewEstimate({10});
    auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
    EXPECT_EQ(Child<QLineEdit>(editor, "NumberEdit")->text(), QStringLiteral("1000"));
    // Storing this second estimate uses up 1000, the number the open one was showing.
    StoredEstimate();
    // The open editor learns of the store through an event, so the events have to run before its
    // number is read.
    kvProcessEvents();
    EXPECT_EQ(doc->Number(), QStringLiteral("1001"));
    EXPECT_EQ(Child<QLineEdit>(editor, "NumberEdit")->text(), QStringLiteral("1001"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("#1001 - Estimate"));
}

// A customer typed that is not in the list: the item-not-in-list dialog,
// and Cancel puts the combo back.
TEST_P(DocumentEditorDb, TypedCustomerNotInTheListIsPutBackOnCancel)
{
    auto doc = NewEstimate({10});
    doc->SetCustomer(fCustomer.Get());
    auto* editor = OpenEditor<TEditEstimateForm>(doc.Get());
    auto* combo = Child<TkvLookupCombo>(editor, "CustomerCombo");
    bool asked = false;
    // The dialog comes up while the Tab key is being handled, so its Cancel is arranged first;
    // asked tells whether it really appeared.
    CancelItemNotInList(asked);
    combo->setFocus();
    // Selecting the old name makes the typed text replace it instead of being added to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("Nobody Inc"));
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_TRUE(asked);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Acme"));
    EXPECT_EQ(doc->Customer(), fCustomer.Get());
}

// Looking at a stored document's printout is no edit: while the options
// are open the totals count the printing lines only, and afterwards the
// document is as it was, so Save stays off and closing the editor asks
// nothing.
TEST_P(DocumentEditorDb, PrintOptionsOfAStoredDocumentLeaveItUnchanged)
{
    // The report targets are global. The copy taken here is put back by the guard, so later tests
    // do not call a lambda whose captured counter is gone.
    const TkvReportTargets targets = kvReportTargets();
    const auto restore = qScopeGuard([&] { kvReportTargets() = targets; });
    int previews = 0;
    kvReportTargets().Preview = [&](const TkvReportLayout&, const QString&) { ++previews; };
    for (const char* kind : {"TQLboJob", "TQLboEstimate"}) {
        SCOPED_TRACE(kind);
        // The class is picked by name while the code works with the common base, so one body
        // covers jobs and estimates.
        auto doc = NewBo<TQLboFinDoc>(kind);
        doc->LineItem()->AddLineItem(Line(100).Get());
        auto hidden = Line(40);
        // The line of 40 belongs to the document but is not printed, which makes the printed
        // subtotal (100) differ from the full one (140).
        hidden->SetPrint(false);
        doc->LineItem()->AddLineItem(hidden.Get());
        doc->SetCustomer(fCustomer.Get());
        doc->RecalculateAll();
        doc->StoreMe();
        // The cast gives both branches a common base type, which the conditional operator needs.
        QPointer<TEditFinDocForm> editor = qstrcmp(kind, "TQLboJob") == 0
                                               ? static_cast<TEditFinDocForm*>(OpenEditor<TEditJobForm>(doc.Get()))
                                               : OpenEditor<TEditEstimateForm>(doc.Get());
        auto* save = Child<QPushButton>(editor, "SaveButton");
        ASSERT_FALSE(save->isEnabled());

        previews = 0;
        Currency whileOpen;
        kvWhenModal([&] {
            auto* dialog = qobject_cast<TFinDocReportForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Taken while the options are open, when the line that does not print is left out of
            // the totals.
            whileOpen = doc->Subtotal();
            QTest::mouseClick(Child<QPushButton>(dialog, "PreviewButton"), Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(dialog, "CloseButton"), Qt::LeftButton);
        });
        // Clicking the middle of the button opens the options; only the arrow at its right edge
        // drops down the menu.
        QTest::mouseClick(Child<QToolButton>(editor, "PrintButton"), Qt::LeftButton);
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(whileOpen, Currency::FromUnits(100));
        // Closing the options brings the hidden line back into the totals, so the document ends
        // with the same amounts it was stored with.
        EXPECT_EQ(doc->Subtotal(), Currency::FromUnits(140));
        EXPECT_FALSE(doc->IsChanged());
        EXPECT_FALSE(save->isEnabled());

        TkvDialogScript noQuestions;
        QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton);
        EXPECT_TRUE(noQuestions.Prompts().isEmpty());
        EXPECT_FALSE(editor && editor->isVisible());
    }
    // Both stored rows, the job's and the estimate's, still hold the full 140 and not the printed
    // 100.
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs"), QStringLiteral("Total = 140")), 2);
}

// The amount columns of both editors show an eight-digit amount with its
// cents whole, negative too, however the user's locale writes it; a larger
// amount is cut at its left and still ends with its cents.
TEST_P(DocumentEditorDb, AmountColumnsShowAnEightDigitAmountWithItsCents)
{
    // A default-constructed QLocale is the current default, so this keeps the one to restore.
    const QLocale previous;
    const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
    // Any single character that is no digit may stand between the groups, so both 12,345,678.90
    // and 12.345.678,90 match. The optional brackets allow for a negative amount written in them.
    const QRegularExpression eightDigits(QStringLiteral("^\\(?12\\D345\\D678\\D90\\)?$"));
    for (const char* locale : {"en_US", "it_CH", "de_DE"})
        for (const char* kind : {"TQLboEstimate", "TQLboJob"}) {
            SCOPED_TRACE(std::string(locale) + " " + kind);
            // Set before the document and its editor are made, so that the cells are written in
            // this locale from the start.
            QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
            auto doc = NewBo<TQLboFinDoc>(kind);
            // The first two amounts have to fit, with and without a sign; the third has twelve
            // digits before the cents and may be cut.
            for (double each : {12345678.90, -12345678.90, 123456789012.34})
                doc->LineItem()->AddLineItem(Line(each).Get());
            doc->RecalculateAll();
            QPointer<TEditFinDocForm> editor = qstrcmp(kind, "TQLboJob") == 0
                                                   ? static_cast<TEditFinDocForm*>(OpenEditor<TEditJobForm>(doc.Get()))
                                                   : OpenEditor<TEditEstimateForm>(doc.Get());
            kvProcessEvents();
            auto* grid = Child<QTableView>(editor, "ItemsGrid");
            ASSERT_NE(grid, nullptr);
            for (int column : {int(TLineItemsModel::EachColumn), int(TLineItemsModel::ExtendedColumn)}) {
                for (int row : {0, 1}) {
                    const QString text = grid->model()->index(row, column).data().toString();
                    EXPECT_TRUE(eightDigits.match(text).hasMatch()) << text.toStdString();
                    // The model's text is the full amount and kvShownCellText what the grid
                    // displays, so equal texts mean that nothing was cut.
                    EXPECT_EQ(kvShownCellText(grid, grid->model()->index(row, column)).toStdString(),
                              text.toStdString())
                        << "row " << row << ", column " << column;
                }
                const QString large = grid->model()->index(2, column).data().toString();
                const QString shown = kvShownCellText(grid, grid->model()->index(2, column));
                // The last three characters are the decimal sign and the cents. A cell too narrow
                // for the rest has to begin with an ellipsis (U+2026), so a cut amount cannot be
                // taken for a smaller one.
                EXPECT_TRUE(shown.endsWith(large.right(3)) && (shown == large || shown.startsWith(QChar(0x2026))))
                    << shown.toStdString() << " of " << large.toStdString();
            }
            // The next round changes the locale, so no editor from this one is left open.
            CloseOpenEditors();
        }
}

} // namespace

// Parameterised tests run only once they are instantiated, here for both database engines.
INSTANTIATE_BOTH_ENGINES(DocumentEditorDb);
