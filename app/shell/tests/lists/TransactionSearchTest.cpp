// The transaction search and the "Find Transactions" window on both
// engines: every criterion bound (texts with quotes, wildcards, backslashes,
// NUL or 10,000 characters find what they say), ranges that include both
// ends and whole days, purchase orders only above the general level.
#include "DocumentListsTestSupport.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "kvuiDialogScript.h"
#include "kvuiMemTableModel.h"
#include "loDM_SearchController.h"
#include "loDateRangePickerFrame.h"
#include "louiSearchForm.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboPurchaseOrder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSqlQuery>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using TransactionSearch = DocumentListsTest;

// Sorting makes the comparison independent of the order the search returns, so every expected list
// compared with this one has to be in sorted order too. An empty result gives an empty list.
QStringList Found(const TkvIntfPtr<IloSearchResults>& aResults)
{
    QStringList descriptions;
    for (qint32 i = 0; i < aResults->GetCount(); ++i)
        descriptions << aResults->GetSearchResults(i)->GetDescription();
    descriptions.sort();
    return descriptions;
}

// A document's total comes from its lines; the search reads the stored
// column, set here as another station's store would leave it.
void SetTotal(TBroker* aBroker, TPersistentObject* aDocument, const char* aAmount)
{
    // The update goes straight to the table and takes only the Id from aDocument, whose in-memory
    // object is not touched here. The two bound values must stay in the order of the placeholders,
    // first the amount and then the Id.
    aBroker->Execute(QStringLiteral("UPDATE %1 SET Total = ? WHERE Id = ?")
                         .arg(aBroker->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboFinDoc")))),
                     {aBroker->BindCurrency(Currency::Parse(QString::fromLatin1(aAmount)).Raw()), aDocument->Id()});
}

TEST_P(TransactionSearch, TextsFindWhatTheySayWhateverTheyHold)
{
    const QString nasty[] = {QStringLiteral("O'Brien \"quoted\""), QStringLiteral("100% off_sale"),
                             QStringLiteral("back\\slash ! bang")};
    for (const QString& text : nasty)
        Document(QStringLiteral("TQLboEstimate"), Acme.Get(), text);
    // This is the decoy for the wildcard cases. If % and _ acted as LIKE wildcards, "0% off_"
    // would also match "0 percent offX" in this text, and a lone "%" or "_" would match all four
    // descriptions.
    Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("100 percent offXsale"));
    SetLevel(plGeneralUser);

    struct TCase
    {
        // Mixed case in some texts shows that case is ignored. QChar(0xD800) is half of a
        // surrogate pair, so that text is not valid UTF-16 and has to find nothing without
        // failing.
        QString Text;
        QStringList Expected;
    } cases[] = {
        {QStringLiteral("o'brien \"QUOTED"), {nasty[0]}},
        {QStringLiteral("0% off_"), {nasty[1]}},
        {QStringLiteral("%"), {nasty[1]}},
        {QStringLiteral("_"), {nasty[1]}},
        {QStringLiteral("k\\s"), {nasty[2]}},
        {QStringLiteral("! b"), {nasty[2]}},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("here"), {}},
        {QString(10000, QLatin1Char('x')), {}},
        {QString(QChar(0xD800)), {}},
    };
    for (const TCase& c : cases) {
        // Each case gets a new request, because the criteria of one request add up. The name "acm"
        // is only part of "Acme" and fits all four documents, so the description alone decides the
        // result.
        auto request = DM_SearchController->CreateSearchRequest(sdlSummary, true);
        request->AddNameSearch(QStringLiteral("acm"));
        request->AddDescriptionSearch(c.Text);
        QStringList expected = c.Expected;
        expected.sort();
        // Only the first 20 characters go into the failure message, which keeps the
        // 10,000-character case readable.
        EXPECT_EQ(Found(DM_SearchController->Execute(request.Get())), expected) << c.Text.left(20).toStdString();
    }
    // A number matches whole, whatever it holds.
    auto doc = Document(QStringLiteral("TQLboEstimate"), Bright.Get(), QStringLiteral("Numbered"));
    // Of the whole number, its first two characters and a text with SQL quotes, just the whole
    // number may find the document.
    for (const QString& number : {doc->Number(), doc->Number().left(2), QStringLiteral("' OR '1'='1")}) {
        auto request = DM_SearchController->CreateSearchRequest(sdlSummary, true);
        request->AddNumberSearch(number);
        EXPECT_EQ(DM_SearchController->Execute(request.Get())->GetCount(), number == doc->Number() ? 1 : 0)
            << number.toStdString();
    }
}

TEST_P(TransactionSearch, RangesIncludeBothEndsAndWholeDays)
{
    // The three dates sit on the edges of the range 1 to 10 March: the first moment of the first
    // day, the last second of the last day, and midnight one second after that.
    auto ten = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("ten"), false,
                        QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    SetTotal(Broker(), ten.Get(), "10.00");
    auto twenty = Document(QStringLiteral("TQLboJob"), Acme.Get(), QStringLiteral("twenty"), false,
                           QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)));
    SetTotal(Broker(), twenty.Get(), "20.00");
    // The true argument archives this document. The searches below that include archives can find
    // it, while the later one for "BRIGHT" without archives must come back empty.
    auto zero = Document(QStringLiteral("TQLboJob"), Bright.Get(), QStringLiteral("zero"), true,
                         QDateTime(QDate(2026, 3, 11), QTime(0, 0)));
    SetTotal(Broker(), zero.Get(), "0.00");
    SetLevel(plGeneralUser);

    struct TCase
    {
        const char* Low;
        // High counts for soBetween alone. The other operators pass "0" here, and "10" with
        // soEquals still finds the total of 10.00.
        const char* High;
        TloSearchOperator Operator;
        QStringList Expected;
    } amounts[] = {
        {"10", "20", soBetween, {"ten", "twenty"}},
        {"10.001", "19.996", soBetween, {"ten", "twenty"}}, // two decimals
        {"0", "0", soBetween, {"zero"}},
        {"10", "0", soEquals, {"ten"}},
        {"10", "0", soGreaterThan, {"twenty"}},
        {"10", "0", soLessThan, {"zero"}},
    };
    // The second case depends on rounding: 10.001 becomes 10.00 and 19.996 becomes 20.00, so both
    // totals lie on the bounds. Unrounded bounds would miss both, and cutting 19.996 to 19.99
    // would lose "twenty".
    for (const TCase& c : amounts) {
        auto request = DM_SearchController->CreateSearchRequest(sdlSummary, true);
        request->AddAmountSearch(Currency::Parse(QString::fromLatin1(c.Low)), Currency::Parse(QString::fromLatin1(c.High)),
                                 c.Operator);
        EXPECT_EQ(Found(DM_SearchController->Execute(request.Get())), c.Expected) << c.Low << " " << c.Operator;
    }
    auto request = DM_SearchController->CreateSearchRequest(sdlSummary, true);
    // The times of day work against the range on purpose. Taken literally, 15:00 on the 1st would
    // drop "ten" and 01:00 on the 10th would drop "twenty"; both are found because only the days
    // count.
    request->AddDateSearch(QDateTime(QDate(2026, 3, 1), QTime(15, 0)), QDateTime(QDate(2026, 3, 10), QTime(1, 0)),
                           soBetween);
    EXPECT_EQ(Found(DM_SearchController->Execute(request.Get())), (QStringList{"ten", "twenty"}));
    // Archives left out; three criteria together.
    request = DM_SearchController->CreateSearchRequest(sdlSummary, false);
    request->AddNameSearch(QStringLiteral("BRIGHT"));
    EXPECT_EQ(DM_SearchController->Execute(request.Get())->GetCount(), 0);
    request = DM_SearchController->CreateSearchRequest(sdlSummary, false);
    request->AddNameSearch(QStringLiteral("cme"));
    // "ten" passes the name and the amount but is dated 1 March, before the range, so only
    // "twenty" meets all three criteria. The default Currency is just a filler for the unused
    // upper bound.
    request->AddAmountSearch(Currency::Parse(QStringLiteral("5")), Currency(), soGreaterThan);
    request->AddDateSearch(QDateTime(QDate(2026, 3, 5), QTime()), QDateTime(QDate(2026, 3, 31), QTime()), soBetween);
    const auto results = DM_SearchController->Execute(request.Get());
    // An ASSERT, because the checks below read result 0 and must not run on an empty list.
    ASSERT_EQ(results->GetCount(), 1);
    EXPECT_EQ(results->GetSearchResults(0)->GetInstantID(), twenty->Id());
    EXPECT_EQ(results->GetSearchResults(0)->GetImageIndex(), 14);
    EXPECT_EQ(results->GetSearchResults(0)->GetName(), QStringLiteral("Acme"));
    EXPECT_EQ(results->GetSearchResults(0)->GetAmount(), Currency::Parse(QStringLiteral("20")));
    EXPECT_EQ(results->GetSearchResults(0)->GetDate(), twenty->Date());
    // Nothing to search for at all is refused.
    EXPECT_ANY_THROW(DM_SearchController->Execute(DM_SearchController->CreateSearchRequest(sdlSummary, true).Get()));
}

TEST_P(TransactionSearch, PurchaseOrdersOnlyAboveTheGeneralLevelAndAfterTheDocuments)
{
    auto doc = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Vinyl banner"));
    doc->SetCustomerPO(QStringLiteral("PO-77"));
    doc->StoreMe();
    Order(QStringLiteral("Vinyl rolls"));
    // Runs the same search at whatever level is set when it is called. The class names are left
    // unsorted, since the test also checks that documents come before purchase orders.
    const auto search = [&](bool aCustomerPO) {
        auto request = DM_SearchController->CreateSearchRequest(sdlSummary, true);
        request->AddNameSearch(QStringLiteral("c"));
        // "po-7" is only part of the stored "PO-77" and differs in case, yet it has to match.
        if (aCustomerPO)
            request->AddCustomerPOSearch(QStringLiteral("po-7"));
        request->AddDescriptionSearch(QStringLiteral("vinyl"));
        QStringList kinds;
        const auto results = DM_SearchController->Execute(request.Get());
        for (qint32 i = 0; i < results->GetCount(); ++i)
            kinds << results->GetSearchResults(i)->GetInstantClassName();
        return kinds;
    };
    SetLevel(plGeneralUser);
    EXPECT_EQ(search(false), QStringList{"TQLboEstimate"});
    SetLevel(plManager);
    EXPECT_EQ(search(false), (QStringList{"TQLboEstimate", "TQLboPurchaseOrder"}));
    // A customer PO narrows the documents only.
    EXPECT_EQ(search(true), (QStringList{"TQLboEstimate", "TQLboPurchaseOrder"}));
}

TEST_P(TransactionSearch, TheWindowBuildsTheRequestAndOpensNothingThatIsGone)
{
    auto zero = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Free sample"));
    auto paid = Document(QStringLiteral("TQLboJob"), Acme.Get(), QStringLiteral("Paid sign"));
    SetTotal(Broker(), paid.Get(), "45.50");
    SetLevel(plGeneralUser);
    TSearchForm form;
    // The form must be shown before the checks below, as isVisible() is false for every child of a
    // hidden window.
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find Transactions"));
    EXPECT_EQ(form.cbAmount->currentText(), QStringLiteral("Is Greater Than"));
    EXPECT_FALSE(form.edAmount2->isVisible());
    EXPECT_FALSE(form.DateRangePickerFrame1->edStartDate->isVisible());
    EXPECT_TRUE(form.cbIncludeArchives->isChecked());

    // After opening, only totals above 0 are found.
    QTest::mouseClick(form.btnFindNow, Qt::LeftButton);
    ASSERT_EQ(form.ResultCount(), 1);
    EXPECT_EQ(form.Results()->Value(0, 0).toString(), paid->Id());

    // A description alone, or with a number only, is refused.
    QTest::keyClicks(form.edDescriptionContains, QStringLiteral("sign"));
    QTest::keyClicks(form.edNumberContains, paid->Number());
    {
        // The expected message is registered before the click, because the click runs its handler
        // before it returns. Pending() at 0 then proves that the message really appeared.
        TkvDialogScript script;
        script.Expect(QStringLiteral("When searching the description field, you must specify at least one more field "
                                     "to search."),
                      mrOk);
        QTest::mouseClick(form.btnFindNow, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    // The description and number typed earlier are still in their fields, so the name completes a
    // search that is now accepted.
    QTest::keyClicks(form.edNameContains, QStringLiteral("acme"));
    QTest::mouseClick(form.btnFindNow, Qt::LeftButton);
    EXPECT_EQ(form.ResultCount(), 1);

    // "Is Between" 0 and 0 finds a total of exactly 0; a lower bound typed
    // above the upper one raises it.
    form.Reset();
    // The operator's value serves as the index, so the entries of the combo box must keep the
    // order of TloSearchOperator.
    form.cbAmount->setCurrentIndex(soBetween);
    EXPECT_TRUE(form.edAmount2->isVisible());
    QTest::mouseClick(form.btnFindNow, Qt::LeftButton);
    ASSERT_EQ(form.ResultCount(), 1);
    EXPECT_EQ(form.Results()->Value(0, 0).toString(), zero->Id());
    // Selecting first makes the typed text replace the old amount. The upper bound was 0, below
    // 12.5, so it follows and shows 12.50.
    form.edAmount1->selectAll();
    QTest::keyClicks(form.edAmount1, QStringLiteral("12.5"));
    EXPECT_EQ(form.edAmount2->text(), QStringLiteral("12.50"));

    // A row whose document was deleted meanwhile opens nothing.
    form.Reset();
    // After Reset the search is again for totals above 0, so row 0 is the paid job.
    QTest::mouseClick(form.btnFindNow, Qt::LeftButton);
    form.ResultsView->selectRow(0);
    EXPECT_TRUE(form.acOpenTransaction->isEnabled());
    // Deleting after the search leaves the selected row on screen with an Id that no longer exists
    // in the database, which is the state the open action has to cope with.
    paid->Dispose();
    form.acOpenTransaction->trigger();
    form.close();
}

// Without this line the TEST_P bodies above would be compiled but not run, since parameterised
// tests need an instantiation.
INSTANTIATE_BOTH_ENGINES(TransactionSearch);

} // namespace
