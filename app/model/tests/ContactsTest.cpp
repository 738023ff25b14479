// Contacts, companies with their address blocks, customers, vendors and the
// shop record.
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "kvLists.h"
#include "qlboCustomer.h"
#include "qlboDiscount.h"
#include "qlboEstimate.h"
#include "qlboErrors.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboShopInfo.h"
#include "qlboTerms.h"
#include "qlboUser.h"
#include "qlboVendor.h"

#include <gtest/gtest.h>

TEST(Company, AddressBlocks)
{
    struct TCase
    {
        TQLAddress Address;
        QStringList Company;  // the country on the city line
        QStringList Document; // the country on a line of its own
    };
    const TCase cases[] = {
        {{}, {""}, {"", ""}},
        {{"1 Main St", "", "Town", "ST", "12345", "Land"},
         {"1 Main St", "Town, ST 12345 Land"},
         {"1 Main St", "Town, ST 12345", "Land"}},
        {{"", "Unit 4", "Town", "", "12345", ""}, {"Unit 4", "Town, 12345"}, {"Unit 4", "Town, 12345", ""}},
        {{"1 Main St", "Unit 4", "Town", "", "12345", "Land"},
         {"1 Main St", "Unit 4", "Town, 12345 Land"},
         {"1 Main St", "Unit 4", "Town, 12345", "Land"}},
        {{"", "", "", "", "", "Land"}, {" Land"}, {"", "Land"}},
        // A city alone ends without a comma.
        {{"", "", "Bayport", "", "", ""}, {"Bayport"}, {"Bayport", ""}},
        {{"", "", "Bayport", "", "", "Land"}, {"Bayport Land"}, {"Bayport", "Land"}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(qlboAddressLines(c.Address, TQLCountryPlacement::SameLine), c.Company) << c.Company.join('|').toStdString();
        EXPECT_EQ(qlboAddressLines(c.Address, TQLCountryPlacement::OwnLine), c.Document) << c.Document.join('|').toStdString();
    }

    // A customer's billing and shipping blocks read its own fields.
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetBAddress2(QStringLiteral("Unit 4"));
    customer->SetBCity(QStringLiteral("Town"));
    customer->SetBZip(QStringLiteral("12345"));
    customer->SetBCountry(QStringLiteral("Land"));
    customer->SetSCity(QStringLiteral("Port"));
    QStringList lines{QStringLiteral("left over")};
    customer->FetchBAddress(lines);
    EXPECT_EQ(lines, QStringList({"Unit 4", "Town, 12345 Land"}));
    customer->FetchSAddress(lines);
    EXPECT_EQ(lines, QStringList({"Port"}));
    customer->CopyBillingAddressToShippingAddress();
    customer->FetchSAddress(lines);
    EXPECT_EQ(lines, QStringList({"Unit 4", "Town, 12345 Land"}));

    // A document's Bill To and Ship To, as its printouts show them.
    auto estimate = NewObject<TQLboEstimate>("TQLboEstimate");
    estimate->SetAddressField(QStringLiteral("BCity"), QStringLiteral("Bayport"));
    estimate->FetchBAddress(lines);
    EXPECT_EQ(lines, QStringList({"Bayport", ""}));
    estimate->SetAddressField(QStringLiteral("SState"), QStringLiteral("ST"));
    estimate->SetAddressField(QStringLiteral("SCountry"), QStringLiteral("Land"));
    estimate->FetchSAddress(lines);
    EXPECT_EQ(lines, QStringList({"ST", "Land"}));
}

TEST(Company, CompanyNameFillsAnEmptyUniqueName)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetCompanyName(QStringLiteral("Acme"));
    EXPECT_EQ(customer->UniqueListName(), QStringLiteral("Acme"));
    EXPECT_EQ(customer->Description(), QStringLiteral("Acme"));
    customer->SetCompanyName(QStringLiteral("Acme Ltd"));
    EXPECT_EQ(customer->UniqueListName(), QStringLiteral("Acme"));
    EXPECT_EQ(customer->CompanyName(), QStringLiteral("Acme Ltd"));
    // Also when a plug-in sets it.
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    qlQueryBo<IkvCompany>(vendor.Get())->SetCompanyName(QStringLiteral("Supply Co"));
    EXPECT_EQ(vendor->UniqueListName(), QStringLiteral("Supply Co"));
}

TEST(Company, NewCustomersVendorsAndTheirInterfaces)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    EXPECT_EQ(customer->ListID(), QStringLiteral("Customers"));
    EXPECT_FALSE(customer->TaxExempt());
    EXPECT_FALSE(customer->FlashNotesIcon());
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    EXPECT_EQ(vendor->ListID(), QStringLiteral("Vendors"));
    EXPECT_EQ(vendor->CataloxID(), -1);
    auto shop = NewObject<TQLboShopInfo>("TQLboShopInfo");
    EXPECT_TRUE(shop->ListID().isEmpty());

    auto asCustomer = qlQueryBo<IkvCustomer>(customer.Get());
    ASSERT_TRUE(asCustomer);
    asCustomer->SetTaxExempt(true);
    asCustomer->SetBState(QStringLiteral("ST"));
    asCustomer->SetEmail(QStringLiteral("a@b.example"));
    EXPECT_TRUE(customer->TaxExempt());
    EXPECT_EQ(customer->BState(), QStringLiteral("ST"));
    EXPECT_EQ(customer->Email(), QStringLiteral("a@b.example"));
    EXPECT_FALSE(qlQueryBo<IkvVendor>(customer.Get()));
    auto asVendor = qlQueryBo<IkvVendor>(vendor.Get());
    ASSERT_TRUE(asVendor);
    asVendor->SetCataloxID(812);
    EXPECT_EQ(vendor->CataloxID(), 812);
    EXPECT_TRUE(qlQueryBo<IkvCompany>(shop.Get()));
    EXPECT_FALSE(qlQueryBo<IkvCustomer>(shop.Get()));
}

TEST(Company, NotesAndAttachmentsLists)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    auto other = NewObject<TQLboCustomer>("TQLboCustomer");
    auto first = NewObject<TQLboNote>("TQLboNote");
    auto second = NewObject<TQLboNote>("TQLboNote");
    auto elsewhere = NewObject<TQLboNote>("TQLboNote");
    EXPECT_EQ(customer->AddNote(first.Get()), 0);
    customer->InsertNote(0, second.Get());
    other->AddNote(elsewhere.Get());
    EXPECT_EQ(customer->NoteCount(), 2);
    EXPECT_EQ(customer->IndexOfNote(first.Get()), 1);
    EXPECT_EQ(customer->IndexOfNote(elsewhere.Get()), -1);
    EXPECT_EQ(customer->GetNotes(0), second.Get());
    auto third = NewObject<TQLboNote>("TQLboNote");
    customer->SetNotes(0, third.Get());
    EXPECT_EQ(customer->NoteCount(), 2);
    EXPECT_EQ(customer->GetNotes(0), third.Get());
    EXPECT_EQ(customer->IndexOfNote(second.Get()), -1);
    customer->SetNotes(0, third.Get()); // the same note in its own place
    EXPECT_EQ(customer->GetNotes(0), third.Get());
    EXPECT_EQ(customer->RemoveNote(second.Get()), -1);
    customer->DeleteNote(1);
    EXPECT_EQ(customer->RemoveNote(third.Get()), 0);
    EXPECT_EQ(customer->NoteCount(), 0);

    auto file = NewObject<TQLboFileAttachment>("TQLboFileAttachment");
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    EXPECT_EQ(vendor->AddFileAttachment(file.Get()), 0);
    EXPECT_EQ(vendor->IndexOfFileAttachment(file.Get()), 0);
    vendor->ClearFileAttachments();
    EXPECT_EQ(vendor->FileAttachmentCount(), 0);
}

class ContactsDb : public ModelDbTest
{
};

TEST_P(ContactsDb, CustomerWithDefaultsNotesAndFilesRoundTrip)
{
    auto tax = NewObject<TQLboSalesTax>("TQLboSalesTax");
    tax->SetPercentage(6);
    tax->SetUniqueListName(QStringLiteral("State"));
    tax->StoreMe();
    auto terms = StoredMember<TQLboTerms>("TQLboTerms", QStringLiteral("Net 30"));
    auto discount = StoredMember<TQLboDiscount>("TQLboDiscount", QStringLiteral("Friends"));
    auto salesperson = StoredMember<TQLboSalesperson>("TQLboSalesperson", QStringLiteral("Lee"));
    auto user = StoredMember<TQLboUser>("TQLboUser", QStringLiteral("Dana"));

    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetCompanyName(QStringLiteral("Acme"));
    customer->SetBZip(QStringLiteral("12345"));
    customer->SetDefaultSalesTax(tax.Get());
    customer->SetDefaultEstimateTerms(terms.Get());
    customer->SetDefaultInvoiceTerms(terms.Get());
    customer->SetDefaultDiscount(discount.Get());
    customer->SetDefaultSalesperson(salesperson.Get());
    auto note = NewObject<TQLboNote>("TQLboNote");
    note->SetNote(QStringLiteral("Prefers e-mail."));
    note->SetUser(user.Get());
    customer->AddNote(note.Get());
    auto file = NewObject<TQLboFileAttachment>("TQLboFileAttachment");
    const QByteArray bytes = QByteArray("\x00\x01\xff binary", 10);
    file->LoadAttachment(WriteTestFile(QStringLiteral("logo.ai"), bytes));
    customer->AddFileAttachment(file.Get());
    customer->StoreMe();
    const QString id = customer->Id();
    note = {};
    file = {};
    customer = {};
    EXPECT_EQ(RowCount(QStringLiteral("Customers_Notes")), 1);
    EXPECT_EQ(RowCount(QStringLiteral("Customers_FileAttachments")), 1);

    auto stored = Reread<TQLboCustomer>("TQLboCustomer", id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->UniqueListName(), QStringLiteral("Acme"));
    EXPECT_EQ(stored->ListID(), QStringLiteral("Customers"));
    ASSERT_NE(stored->DefaultSalesTax(), nullptr);
    EXPECT_EQ(stored->DefaultSalesTax()->Percentage(), 6);
    EXPECT_EQ(stored->DefaultEstimateTerms(), stored->DefaultInvoiceTerms());
    ASSERT_NE(stored->DefaultDiscount(), nullptr);
    ASSERT_NE(stored->DefaultSalesperson(), nullptr);
    EXPECT_EQ(stored->DefaultSalesperson()->UniqueListName(), QStringLiteral("Lee"));
    ASSERT_EQ(stored->NoteCount(), 1);
    EXPECT_EQ(stored->GetNotes(0)->Note(), QStringLiteral("Prefers e-mail."));
    ASSERT_EQ(stored->FileAttachmentCount(), 1);
    EXPECT_EQ(stored->GetFileAttachments(0)->Attachment(), bytes);
    EXPECT_EQ(stored->GetFileAttachments(0)->FileSize(), 10);

    // Parts go with their owner; a note without a user stops the store.
    auto bad = NewObject<TQLboNote>("TQLboNote");
    stored->AddNote(bad.Get());
    EXPECT_THROW(stored->StoreMe(), EQLboInvalidOperation);
    stored->RemoveNote(bad.Get());
    stored->Dispose();
    EXPECT_EQ(RowCount(QStringLiteral("Notes")), 0);
    EXPECT_EQ(RowCount(QStringLiteral("FileAttachments")), 0);
}

TEST_P(ContactsDb, VendorsAndBlankNames)
{
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    EXPECT_THROW(vendor->StoreMe(), EQLboInvalidOperation);
    vendor->SetCompanyName(QStringLiteral("Supply Co"));
    vendor->SetAccountNumber(QStringLiteral("A-77"));
    vendor->StoreMe();
    const QString id = vendor->Id();
    vendor = {};
    auto stored = Reread<TQLboVendor>("TQLboVendor", id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->CataloxID(), -1);
    EXPECT_EQ(stored->AccountNumber(), QStringLiteral("A-77"));
    EXPECT_EQ(stored->ListID(), QStringLiteral("Vendors"));
}

TEST_P(ContactsDb, BuiltInListsLoadTheStoredPeople)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetCompanyName(QStringLiteral("Acme"));
    customer->SetContactName(QStringLiteral("Ann Lee"));
    customer->StoreMe();
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    vendor->SetCompanyName(QStringLiteral("Supply Co"));
    vendor->StoreMe();
    auto salesperson = NewObject<TQLboSalesperson>("TQLboSalesperson");
    salesperson->SetLastName(QStringLiteral("Lee"));
    salesperson->StoreMe();
    StoredMember<TQLboUser>("TQLboUser", QStringLiteral("Dana"));

    TkvListRegistry registry;
    const std::pair<const char*, const char*> members[] = {
        {"Customers", "Acme"}, {"Vendors", "Supply Co"}, {"Salespeople", "Lee"}, {"Users", "Dana"}};
    for (const auto& [listName, uniqueName] : members) {
        TkvCachedList* list = registry.FindList(QString::fromLatin1(listName));
        ASSERT_NE(list, nullptr) << listName;
        list->Refresh(true);
        EXPECT_EQ(list->ErrorLoadingList(), leNone) << listName;
        auto member = list->RetrieveListMemberByName(QString::fromLatin1(uniqueName));
        ASSERT_TRUE(member) << listName;
        EXPECT_EQ(member->ClassName(), list->InstantObjectClassName()) << listName;
    }
    EXPECT_EQ(registry.FindList(QStringLiteral("Customers"))->ListMemberIDForName(QStringLiteral("Acme")),
              customer->Id());
}

INSTANTIATE_BOTH_ENGINES(ContactsDb);
