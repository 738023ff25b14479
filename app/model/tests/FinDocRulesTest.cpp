// The rules of the document editors on the objects alone: a customer's
// addresses and defaults applied to a document, and the conversion of an
// estimate into a job and back, stored on both engines.
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "kvError.h"
#include "qlboCustomer.h"
#include "qlboDiscount.h"
#include "qlboErrors.h"
#include "qlboEstimate.h"
#include "qlboFinDocRules.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"
#include "qlboWorkHours.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

TObjectRef<TQLboLineItem> LineAt(double aEach)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetSalesTax(nullptr);
    line->SetNonDiscountedEachPrice(aEach);
    line->SetEach(aEach);
    line->SetQuantity(1);
    line->Recalculate();
    return line;
}

TEST(FinDocRules, AddressBlockPutsCompanyThenContactAboveTheLines)
{
    const QStringList lines = {QStringLiteral("12 Main St"), QStringLiteral("Riverton, UT 84065")};
    EXPECT_EQ(qlAddressBlock(QStringLiteral("Acme"), QStringLiteral("Ann Lee"), lines),
              QStringLiteral("Acme\nAnn Lee\n12 Main St\nRiverton, UT 84065"));
    EXPECT_EQ(qlAddressBlock(QStringLiteral("  "), QStringLiteral("Ann Lee"), lines),
              QStringLiteral("Ann Lee\n12 Main St\nRiverton, UT 84065"));
    EXPECT_EQ(qlAddressBlock(QStringLiteral("Acme"), QString(), {}), QStringLiteral("Acme"));
}

TEST(FinDocRules, ProductionDaysRoundHalvesToEven)
{
    const std::pair<double, int> rows[] = {{0, 0}, {2.5, 2}, {3.5, 4}, {1.4, 1}, {1.6, 2}, {-3, 0}, {NAN, 0}};
    for (const auto& [days, working] : rows)
        EXPECT_EQ(qlProductionWorkingDays(days), working) << days;
}

// The customer-applying table: what a customer brings and what the
// document keeps.
TEST(FinDocRules, CustomerBringsAddressesTermsDiscountAndExemption)
{
    auto net30 = NewObject<TQLboTerms>("TQLboTerms");
    auto cod = NewObject<TQLboTerms>("TQLboTerms");
    auto keep = NewObject<TQLboTerms>("TQLboTerms");
    auto ten = NewObject<TQLboDiscount>("TQLboDiscount");
    auto five = NewObject<TQLboDiscount>("TQLboDiscount");
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetCompanyName(QStringLiteral("Acme"));
    customer->SetContactName(QStringLiteral("Ann Lee"));
    customer->SetBAddress1(QStringLiteral("12 Main St"));
    customer->SetSAddress1(QStringLiteral("9 Dock Rd"));
    customer->SetDefaultEstimateTerms(net30.Get());
    customer->SetDefaultInvoiceTerms(cod.Get());
    customer->SetDefaultDiscount(ten.Get());
    customer->SetTaxExempt(true);

    auto estimate = NewObject<TQLboEstimate>("TQLboEstimate");
    estimate->SetTerms(keep.Get());
    qlApplyCustomer(estimate.Get(), customer.Get());
    EXPECT_EQ(estimate->Customer(), customer.Get());
    EXPECT_TRUE(estimate->AddressField(QStringLiteral("BAddress")).startsWith(QStringLiteral("Acme\nAnn Lee\n12 Main St")));
    EXPECT_TRUE(estimate->AddressField(QStringLiteral("SAddress")).startsWith(QStringLiteral("Acme\nAnn Lee\n9 Dock Rd")));
    EXPECT_EQ(estimate->GetTerms(), net30.Get());
    EXPECT_EQ(estimate->Discount(), ten.Get());
    EXPECT_TRUE(estimate->TaxExempt());

    // A job takes the invoice terms; a discount it has stays.
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetDiscount(five.Get());
    qlApplyCustomer(job.Get(), customer.Get());
    EXPECT_EQ(job->GetTerms(), cod.Get());
    EXPECT_EQ(job->Discount(), five.Get());

    // Without default terms the document keeps its own; a customer that is
    // not exempt leaves No Tax checked.
    auto plain = NewObject<TQLboCustomer>("TQLboCustomer");
    plain->SetCompanyName(QStringLiteral("Bolt"));
    qlApplyCustomer(estimate.Get(), plain.Get());
    EXPECT_EQ(estimate->GetTerms(), net30.Get());
    EXPECT_TRUE(estimate->TaxExempt());
    EXPECT_EQ(estimate->Discount(), ten.Get());

    // A customer with no company name (brought in by a contact import)
    // prints under its name in the list.
    auto imported = NewObject<TQLboCustomer>("TQLboCustomer");
    imported->SetUniqueListName(QStringLiteral("Bayside Bakery"));
    imported->SetBAddress1(QStringLiteral("14 Harbor Road"));
    qlApplyCustomer(estimate.Get(), imported.Get());
    EXPECT_TRUE(estimate->AddressField(QStringLiteral("BAddress")).startsWith(QStringLiteral("Bayside Bakery\n14 Harbor Road")))
        << estimate->AddressField(QStringLiteral("BAddress")).toStdString();

    // No customer clears it and every address field.
    estimate->SetAddressField(QStringLiteral("BCity"), QStringLiteral("Riverton"));
    qlApplyCustomer(estimate.Get(), nullptr);
    EXPECT_EQ(estimate->Customer(), nullptr);
    for (const char* field : {"BAddress", "SAddress", "BCity"})
        EXPECT_EQ(estimate->AddressField(QString::fromLatin1(field)), QString()) << field;
}

class FinDocConversionDb : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fSaved = qlDBServices();
        qlDBServices().PlaceholderNumber = [this](const QString& aCounter) {
            return QString::number(fNext[aCounter]);
        };
        qlDBServices().ReliableNumber = [this](const QString& aCounter) {
            return QString::number(fNext[aCounter]++);
        };
        fNext[QStringLiteral("HighEstimateNumber")] = 1000;
        fNext[QStringLiteral("HighJobNumber")] = 5000;
        fSettings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
        fInvoiceTerms = StoredMember<TQLboTerms>("TQLboTerms", QStringLiteral("Net 30"));
        fEstimateTerms = StoredMember<TQLboTerms>("TQLboTerms", QStringLiteral("Quote 15 days"));
        fSettings->SetDefaultInvoiceTerms(fInvoiceTerms.Get());
        fSettings->SetDefaultEstimateTerms(fEstimateTerms.Get());
        SetSystemSettings(fSettings.Get());
        fCustomer = StoredMember<TQLboCustomer>("TQLboCustomer", QStringLiteral("Acme"));
    }
    void TearDown() override
    {
        SetSystemSettings(nullptr);
        fCustomer = {};
        fSettings = {};
        fInvoiceTerms = {};
        fEstimateTerms = {};
        qlDBServices() = fSaved;
        ModelDbTest::TearDown();
    }

    TObjectRef<TQLboEstimate> StoredEstimate(double aProductionDays = 0)
    {
        auto estimate = NewObject<TQLboEstimate>("TQLboEstimate");
        estimate->SetCustomer(fCustomer.Get());
        estimate->SetDescription(QStringLiteral("Storefront"));
        estimate->SetProductionDays(aProductionDays);
        estimate->LineItem()->AddLineItem(LineAt(100).Get());
        estimate->LineItem()->AddLineItem(LineAt(25).Get());
        estimate->RecalculateAll();
        estimate->StoreMe();
        return estimate;
    }
    int Documents(const char* aClass)
    {
        return RowCount(QString::fromLatin1(aClass) == QLatin1String("TQLboJob") ? QStringLiteral("Jobs")
                                                                                  : QStringLiteral("Estimates"));
    }
    void RefuseNewDocuments()
    {
        const QString table = Broker()->Identifier(QStringLiteral("FinDocs"));
        if (GetParam() == TTestEngine::PostgreSQL) {
            Broker()->Execute(QStringLiteral("CREATE FUNCTION refuse_document() RETURNS trigger AS $$ BEGIN "
                                             "RAISE EXCEPTION 'document refused'; END $$ LANGUAGE plpgsql"));
            Broker()->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW "
                                             "EXECUTE FUNCTION refuse_document()")
                                  .arg(table));
        } else {
            Broker()->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 "
                                             "BEGIN SELECT RAISE(ABORT, 'document refused'); END")
                                  .arg(table));
        }
    }

    std::map<QString, int> fNext;
    TqlDBServices fSaved;
    TObjectRef<TQLboSystemSettings> fSettings;
    TObjectRef<TQLboTerms> fInvoiceTerms, fEstimateTerms;
    TObjectRef<TQLboCustomer> fCustomer;
};

// Retain and archive, retain only, discard: the job is stored with every
// line, and the estimate is kept as chosen and linked both ways, or gone.
TEST_P(FinDocConversionDb, OutcomesRetainArchiveAndDiscard)
{
    struct TRow
    {
        bool Retain;
        bool Archive;
    };
    for (const TRow row : {TRow{true, true}, TRow{true, false}, TRow{false, true}}) {
        SCOPED_TRACE(testing::Message() << "retain " << row.Retain << " archive " << row.Archive);
        auto estimate = StoredEstimate();
        const QString estimateId = estimate->Id();
        auto converted = qlConvertFinDoc(estimate.Get(), {row.Retain, row.Archive}, false);
        auto* job = dynamic_cast<TQLboJob*>(converted.Get());
        ASSERT_NE(job, nullptr);
        EXPECT_NE(job->Id(), estimateId);
        EXPECT_TRUE(job->IsPersistent());
        EXPECT_EQ(job->Number(), estimate->Number()); // one series: the estimate's number
        EXPECT_EQ(job->GetTerms(), fInvoiceTerms.Get());
        EXPECT_EQ(job->Description(), QStringLiteral("Storefront"));
        EXPECT_FALSE(job->Archived());
        const QString jobId = job->Id();
        converted = {};
        estimate = {};
        auto storedJob = Reread<TQLboJob>("TQLboJob", jobId);
        ASSERT_TRUE(storedJob);
        EXPECT_EQ(storedJob->LineItem()->LineItemCount(), 2);
        EXPECT_EQ(storedJob->Total(), Currency::Parse(QStringLiteral("125")));
        auto storedEstimate = Reread<TQLboEstimate>("TQLboEstimate", estimateId);
        if (row.Retain) {
            ASSERT_TRUE(storedEstimate);
            EXPECT_EQ(storedEstimate->Archived(), row.Archive);
            EXPECT_EQ(storedEstimate->FinDocID(), jobId);
            EXPECT_EQ(storedJob->FinDocID(), estimateId);
        } else {
            EXPECT_FALSE(storedEstimate);
            EXPECT_EQ(storedJob->FinDocID(), QString());
        }
    }
}

TEST_P(FinDocConversionDb, SeparateSeriesGiveTheJobTheNextJobNumber)
{
    auto estimate = StoredEstimate();
    auto job = qlConvertFinDoc(estimate.Get(), {true, true}, true);
    EXPECT_EQ(estimate->Number(), QStringLiteral("1000"));
    EXPECT_EQ(job->Number(), QStringLiteral("5000"));
}

TEST_P(FinDocConversionDb, DueDateCountsRoundedProductionDaysInWorkingDays)
{
    for (const double days : {0.0, 2.5, 3.5}) {
        auto estimate = StoredEstimate(days);
        const QDateTime before = QDateTime::currentDateTime();
        auto job = qlConvertFinDoc(estimate.Get(), {false, false}, false);
        const QDate expected =
            fSettings->WorkHours()->FutureDateForWorkingDays(qlProductionWorkingDays(days), before).date();
        EXPECT_EQ(dynamic_cast<TQLboJob*>(job.Get())->DueDate(), expected) << days;
    }
}

// The job is stored before anything happens to the estimate: when it is
// refused, the estimate is still stored as it was, whatever was chosen.
TEST_P(FinDocConversionDb, RefusedJobLeavesTheEstimateAsItWas)
{
    auto estimate = StoredEstimate();
    const QString id = estimate->Id();
    RefuseNewDocuments();
    for (const TConversionConfirmationResults choice : {TConversionConfirmationResults{false, false},
                                                        TConversionConfirmationResults{true, true}}) {
        EXPECT_THROW(qlConvertFinDoc(estimate.Get(), choice, false), EkvError);
        EXPECT_FALSE(estimate->Archived());
        EXPECT_EQ(estimate->FinDocID(), QString());
        EXPECT_EQ(Documents("TQLboEstimate"), 1);
        EXPECT_EQ(Documents("TQLboJob"), 0);
    }
    estimate = {};
    auto stored = Reread<TQLboEstimate>("TQLboEstimate", id);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->Archived());
    EXPECT_EQ(stored->LineItem()->LineItemCount(), 2);
}

// Another station changed the estimate meanwhile: its store fails after the
// job's, and the whole conversion is undone.
TEST_P(FinDocConversionDb, ConflictOnTheEstimateUndoesTheJob)
{
    auto estimate = StoredEstimate();
    Broker()->Execute(QStringLiteral("UPDATE %1 SET UpdateCount = UpdateCount + 1")
                          .arg(Broker()->Identifier(QStringLiteral("FinDocs"))));
    EXPECT_THROW(qlConvertFinDoc(estimate.Get(), {true, true}, false), EkvError);
    EXPECT_FALSE(estimate->Archived());
    EXPECT_EQ(Documents("TQLboJob"), 0);
    EXPECT_EQ(Documents("TQLboEstimate"), 1);
}

TEST_P(FinDocConversionDb, RevertingAJobGivesAnEstimateWithEstimateTerms)
{
    auto estimate = StoredEstimate();
    auto job = qlConvertFinDoc(estimate.Get(), {false, false}, false);
    ASSERT_TRUE(job);
    const QString jobId = job->Id();
    auto back = qlConvertFinDoc(job.Get(), {true, true}, false);
    auto* reverted = dynamic_cast<TQLboEstimate*>(back.Get());
    ASSERT_NE(reverted, nullptr);
    EXPECT_EQ(reverted->GetTerms(), fEstimateTerms.Get());
    EXPECT_EQ(reverted->FinDocID(), jobId);
    EXPECT_TRUE(job->Archived());
    EXPECT_EQ(job->FinDocID(), reverted->Id());
    EXPECT_EQ(Documents("TQLboEstimate"), 1);
    EXPECT_EQ(Documents("TQLboJob"), 1);

    // A refused estimate leaves the job stored and unarchived.
    auto other = qlConvertFinDoc(StoredEstimate().Get(), {false, false}, false);
    RefuseNewDocuments();
    EXPECT_THROW(qlConvertFinDoc(other.Get(), {false, false}, false), EkvError);
    EXPECT_EQ(Documents("TQLboJob"), 2);
    EXPECT_FALSE(other->Archived());
}

// A checked-out copy converts nothing either way, whoever calls: nothing is
// stored, and the source keeps its values.
TEST_P(FinDocConversionDb, CheckedOutCopyRefusesBothDirections)
{
    auto job = qlConvertFinDoc(StoredEstimate().Get(), {false, false}, false);
    auto estimate = StoredEstimate();
    fSettings->SetCheckedOut(true);
    for (TQLboFinDoc* source : {static_cast<TQLboFinDoc*>(estimate.Get()), static_cast<TQLboFinDoc*>(job.Get())}) {
        SCOPED_TRACE(source->ClassName().toStdString());
        try {
            qlConvertFinDoc(source, {true, true}, false);
            ADD_FAILURE() << "converted in a checked out copy";
        } catch (const EQLboInvalidOperation& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("checked out copy"))) << e.Message().toStdString();
        }
        EXPECT_FALSE(source->Archived());
        EXPECT_EQ(source->FinDocID(), QString());
        EXPECT_EQ(Documents("TQLboEstimate"), 1);
        EXPECT_EQ(Documents("TQLboJob"), 1);
    }
    fSettings->SetCheckedOut(false);
    EXPECT_TRUE(qlConvertFinDoc(estimate.Get(), {true, true}, false));
}

} // namespace

INSTANTIATE_BOTH_ENGINES(FinDocConversionDb);
