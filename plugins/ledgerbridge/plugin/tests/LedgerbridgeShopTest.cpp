/*
 * Sets up a shop database beside a simulated QuickBooks company and supplies the records that
 * tests work with. SetUp builds the host services, the list manager and the company, whose clock
 * runs on fixed time; TearDown drops them before the database goes. The helpers for customers,
 * taxes, discounts and documents store what they build, so it can be read back. The lookups go to
 * the stored data and not to objects a test still holds.
 */
#include "LedgerbridgeShopTest.h"

#include "ItemsTestSupport.h"
#include "kvLists.h"
#include "qlboCustomer.h"
#include "qlboDiscount.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboSalesTax.h"

#include <QSqlQuery>

void LedgerbridgeShop::SetUp()
{
    ModelDbTest::SetUp();
    // A skip or fatal failure in the base only leaves the base's own SetUp, so it has to be
    // checked here before anything uses the database.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The list registry is global, so lists loaded by an earlier test must be read again from this
    // test's database.
    kvgListRegistry->MarkAllListsForRefreshment();
    Services = TkvIntfPtr<TIQLHostServices>(new TIQLHostServices);
    Lists = Services->GetListManager();
    CompanyTime = QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::OffsetFromUTC, -7 * 3600);
    // Each reading moves the clock on by one second: the first returns 09:00:01, the second
    // 09:00:02. Time stamps are therefore distinct, ascending and the same in each run. The
    // callback uses the fixture's CompanyTime, so the company must not outlive the fixture.
    Company = std::make_shared<TqbSimulatedCompany>(QStringLiteral("Sample Sign Company"), [this] {
        CompanyTime = CompanyTime.addSecs(1);
        return CompanyTime;
    });
    Company->AddSampleRecords();
}

void LedgerbridgeShop::TearDown()
{
    Company.reset();
    Lists = nullptr;
    Services = nullptr;
    ModelDbTest::TearDown();
}

TObjectRef<TQLboCustomer> LedgerbridgeShop::Customer(const QString& aName, const QString& aAcctLinkID,
                                                     const QString& aPhone)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetUniqueListName(aName);
    customer->SetCompanyName(aName);
    customer->SetAcctLinkID(aAcctLinkID);
    customer->SetPhone1(aPhone);
    customer->StoreMe();
    return customer;
}

// Marks the lists for refreshment first, so a customer stored by other code is found too. The
// result is empty when no member has the name.
TObjectRef<TQLboCustomer> LedgerbridgeShop::StoredCustomer(const QString& aName)
{
    kvgListRegistry->MarkAllListsForRefreshment();
    const auto member = Lists->RetrieveItemByName(QStringLiteral("Customers"), aName);
    if (!member)
        return {};
    auto object = TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), member->GetID());
    return TObjectRef<TQLboCustomer>(dynamic_cast<TQLboCustomer*>(object.Get()));
}

// Counts table rows, so a customer stored twice under one name shows as 2.
int LedgerbridgeShop::CustomerCount(const QString& aName)
{
    return RowCount(QStringLiteral("Customers"), QStringLiteral("UniqueListName = ?"), {aName});
}

TObjectRef<TQLboSalesTax> LedgerbridgeShop::Tax(const QString& aName, double aPercent)
{
    auto tax = NewObject<TQLboSalesTax>("TQLboSalesTax");
    tax->SetListID(QStringLiteral("SalesTaxes"));
    tax->SetUniqueListName(aName);
    tax->SetPercentage(aPercent);
    tax->Store();
    return tax;
}

TObjectRef<TQLboDiscount> LedgerbridgeShop::Discount(const QString& aName, double aPercent)
{
    auto discount = NewObject<TQLboDiscount>("TQLboDiscount");
    discount->SetListID(QStringLiteral("Discounts"));
    discount->SetUniqueListName(aName);
    discount->SetPercentage(aPercent);
    discount->Store();
    return discount;
}

TObjectRef<TQLboFinDoc> LedgerbridgeShop::Document(bool aJob, const QString& aNumber, TQLboCustomer* aCustomer,
                                                   const QList<TLine>& aLines, TQLboDiscount* aDiscount)
{
    TObjectRef<TQLboFinDoc> doc;
    // The document is held through the base class, so the rest of the setup is the same for a job
    // and an estimate.
    if (aJob)
        doc = TObjectRef<TQLboFinDoc>(NewObject<TQLboJob>("TQLboJob").Get());
    else
        doc = TObjectRef<TQLboFinDoc>(NewObject<TQLboEstimate>("TQLboEstimate").Get());
    doc->SetCustomer(aCustomer);
    doc->SetTaxExempt(false);
    // Automatic numbering is turned off before the number is set, so the document keeps aNumber.
    doc->SetAutoNumber(false);
    doc->SetNumber(aNumber);
    doc->SetDescription(QStringLiteral("Document ") + aNumber);
    doc->SetDiscount(aDiscount);
    for (const TLine& l : aLines) {
        auto line = NewObject<TQLboLineItem>("TQLboLineItem");
        line->SetDescription(l.Description);
        line->SetPluginName(l.PluginName);
        line->SetPluginDataObject(l.PluginData);
        // Both prices get the same value, so the line starts without a discount of its own.
        line->SetNonDiscountedEachPrice(l.Each);
        line->SetEach(l.Each);
        line->SetQuantity(l.Quantity);
        line->SetSalesTax(l.Tax);
        doc->LineItem()->AddLineItem(line.Get());
    }
    // Runs after the discount and all lines are in place and before storing, so the stored totals
    // include them.
    doc->RecalculateAll();
    doc->StoreMe();
    return doc;
}

QString LedgerbridgeShop::StoredLink(const QString& aDocumentID)
{
    QSqlQuery query = Broker()->Execute(QStringLiteral("SELECT AcctLinkID FROM FinDocs WHERE Id = ?"), {aDocumentID});
    // A missing row gives the marker text, which keeps it apart from a document whose link is
    // empty or NULL.
    return query.next() ? query.value(0).toString() : QStringLiteral("<no document>");
}
