// Vendors and customers: the address split into the billing fields, the
// placeholder customer, notes, a failing row, and text in the table's code
// page.
#include "Q1ImportTestSupport.h"

#include "kvuiQ1DataImporterForm.h"
#include "qlboCustomer.h"
#include "qlboFileAttachment.h"
#include "qlboNote.h"
#include "qlboVendor.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

struct AddressCase
{
    const char* Name;
    QStringList Lines;
    // Address1, Address2, City, State, Zip
    QStringList Expected;
};

TEST(Q1ParseAddress, SplitsTheCityLineAndTheStreetLinesAbove)
{
    const AddressCase cases[] = {
        {"company line dropped", {"ACME SIGNS", "12 Main St", "Riverton, ST 12345"}, {"12 Main St", "", "Riverton", "ST", "12345"}},
        {"two street lines", {"12 Main St", "Suite 4", "Riverton, ST 12345"}, {"12 Main St", "Suite 4", "Riverton", "ST", "12345"}},
        {"no space after comma", {"12 Main St", "Riverton,ST 12345"}, {"12 Main St", "", "Riverton", "ST", "12345"}},
        {"no state and zip", {"Riverton, Somestate"}, {"", "", "Riverton", "", ""}},
        {"zip with a blank", {"Riverton, ST 12345 XY"}, {"", "", "Riverton", "ST", "12345 XY"}},
        {"lower comma line wins", {"Unit 5, Block B", "Riverton, ST 12345"}, {"Unit 5, Block B", "", "Riverton", "ST", "12345"}},
        {"no comma", {"12 Main St", "Riverton ST 12345"}, {"", "", "", "", ""}},
        {"only the exact contact line dropped, then blanks trimmed", {"  Pat Quill ", "Pat Quill", " 12 Main St  ", " Riverton, ST 12345 "},
         {"Pat Quill", "12 Main St", "Riverton", "ST", "12345"}},
        {"third line and lines below ignored", {"A", "B", "C", "Riverton, ST 1", "USA"}, {"A", "B", "Riverton", "ST", "1"}},
    };
    TQ1DataImporterForm form;
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto customer = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
        auto* company = dynamic_cast<TQLboCustomer*>(customer.Get());
        company->SetCompanyName(QStringLiteral("Acme Signs"));
        company->SetContactName(QStringLiteral("Pat Quill"));
        company->SetBCountry(QStringLiteral("Ruritania"));
        form.ParseAddress(c.Lines, company);
        const QStringList got = {company->BAddress1(), company->BAddress2(), company->BCity(), company->BState(),
                                 company->BZip()};
        EXPECT_EQ(got, c.Expected);
        EXPECT_EQ(company->BCountry(), QStringLiteral("Ruritania"));
    }
}

TEST(Q1ParseAddress, LinesOfEveryBreakConvention)
{
    EXPECT_EQ(kvQ1AddressLines(QStringLiteral("a\r\nb\rc\nd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(kvQ1AddressLines(QString()).isEmpty());
}

class Q1Parties : public Q1ImportTest
{
};

TEST_F(Q1Parties, VendorsWithTheirAddressCopiedToShipping)
{
    fgWriteImportTable(fFolder, QStringLiteral("supplier"),
                       {{{"Company", QStringLiteral("Acme Signs")},
                         {"Contact", QStringLiteral("Pat")},
                         {"Phone", QStringLiteral("555-0100")},
                         {"Fax", QStringLiteral("555-0101")},
                         {"Email", QStringLiteral("pat@acme.test")},
                         {"Web", QStringLiteral("acme.test")},
                         {"Address", QStringLiteral("Acme Signs\r\n12 Main St\r\nRiverton, ST 12345")}}});
    RunStep(&TkvQ1Importer::ImportVendors);
    auto vendor = Member<TQLboVendor>(QStringLiteral("Vendors"), QStringLiteral("Acme Signs"));
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->CompanyName(), QStringLiteral("Acme Signs"));
    EXPECT_EQ(vendor->ContactName(), QStringLiteral("Pat"));
    EXPECT_EQ(vendor->Phone1(), QStringLiteral("555-0100"));
    EXPECT_EQ(vendor->Fax(), QStringLiteral("555-0101"));
    EXPECT_EQ(vendor->Email(), QStringLiteral("pat@acme.test"));
    EXPECT_EQ(vendor->Website(), QStringLiteral("acme.test"));
    EXPECT_EQ(vendor->BAddress1(), QStringLiteral("12 Main St"));
    EXPECT_EQ(vendor->SAddress1(), QStringLiteral("12 Main St"));
    EXPECT_EQ(vendor->SCity(), QStringLiteral("Riverton"));
    EXPECT_EQ(vendor->SZip(), QStringLiteral("12345"));
    EXPECT_EQ(LogLines(QStringLiteral("Imported ")), QStringList{QStringLiteral("Imported Acme Signs")});
}

TEST_F(Q1Parties, CustomersWithNotesThePlaceholderAndAFailedRow)
{
    // Written in code page 850: the names come back as the same characters.
    fgWriteImportTable(fFolder, QStringLiteral("customer"),
                       {{{"Company", QStringLiteral("Caf\u00e9 Fa\u00e7ade")},
                         {"Phone1", QStringLiteral("555-0200")},
                         {"Phone2", QStringLiteral("555-0201")},
                         {"Notes", QStringLiteral("  Pays late \u00bd the time  ")},
                         {"Address", QStringLiteral("No comma here")}},
                        {{"Company", QString()}},
                        {{"Company", QStringLiteral("Blank Notes Inc")}, {"Notes", QStringLiteral("   ")}}},
                       850);
    RunStep(&TkvQ1Importer::ImportCustomers);

    EXPECT_EQ(Names(QStringLiteral("Customers")),
              (QStringList{"Blank Notes Inc", "Caf\u00e9 Fa\u00e7ade", "[Unknown Customer]"}))
        << fLog.join(QLatin1Char('\n')).toStdString();
    auto unknown = Member<TQLboCustomer>(QStringLiteral("Customers"), QStringLiteral("[Unknown Customer]"));
    EXPECT_EQ(unknown->Id(), QStringLiteral("NoCustomerRecord"));
    EXPECT_FALSE(unknown->Active());

    auto cafe = Member<TQLboCustomer>(QStringLiteral("Customers"), QStringLiteral("Caf\u00e9 Fa\u00e7ade"));
    EXPECT_EQ(cafe->Phone2(), QStringLiteral("555-0201"));
    ASSERT_EQ(cafe->NoteCount(), 1);
    EXPECT_EQ(cafe->GetNotes(0)->Note(), QStringLiteral("Pays late \u00bd the time"));
    // No comma line: no address at all.
    EXPECT_TRUE(cafe->BCity().isEmpty());
    EXPECT_TRUE(cafe->SAddress1().isEmpty());
    EXPECT_EQ(Member<TQLboCustomer>(QStringLiteral("Customers"), QStringLiteral("Blank Notes Inc"))->NoteCount(), 0);

    // The row without a name is logged as failed; the placeholder is not
    // logged.
    EXPECT_EQ(LogLines(QStringLiteral("Failed! ")), QStringList{QStringLiteral("Failed! ")});
    EXPECT_EQ(LogLines(QStringLiteral("Imported ")).size(), 2);
}

TEST_F(Q1Parties, ClearingTheCustomersTakesTheirNotesAndAttachmentsAlong)
{
    fgWriteImportTable(fFolder, QStringLiteral("customer"),
                       {{{"Company", QStringLiteral("Acme Signs")}, {"Notes", QStringLiteral("Pays on time")}}});
    RunStep(&TkvQ1Importer::ImportCustomers);
    auto acme = Member<TQLboCustomer>(QStringLiteral("Customers"), QStringLiteral("Acme Signs"));
    ASSERT_TRUE(acme);
    auto file = TPersistentObject::Create(QStringLiteral("TQLboFileAttachment"));
    auto* attachment = dynamic_cast<TQLboFileAttachment*>(file.Get());
    attachment->SetFileName(QStringLiteral("proof.pdf"));
    attachment->SetAttachment(QByteArrayLiteral("%PDF"));
    acme->AddFileAttachment(attachment);
    acme->Store();
    const auto rows = [this](const char* aTable) {
        QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(aTable)));
        return q.next() ? q.value(0).toInt() : -1;
    };
    ASSERT_EQ(rows("Notes"), 1);
    ASSERT_EQ(rows("FileAttachments"), 1);

    // A second import clears the list: the old customer's parts go with it.
    fgWriteImportTable(fFolder, QStringLiteral("customer"), {});
    acme = {};
    RunStep(&TkvQ1Importer::ImportCustomers);
    EXPECT_EQ(Names(QStringLiteral("Customers")), QStringList{QStringLiteral("[Unknown Customer]")});
    EXPECT_EQ(rows("Notes"), 0);
    EXPECT_EQ(rows("FileAttachments"), 0);
}

// Notes and addresses longer than the record holds: whole from the blob
// file, or, when that is gone, the part in the record with a log line
// naming the table, the record and the field.
TEST_F(Q1Parties, LongNotesAndAddressesComeInWholeOrTheirCutIsLogged)
{
    QString note;
    for (int i = 0; note.size() < 2000; ++i)
        note += QStringLiteral("Visit %1: wants the caf\u00e9 sign redone. ").arg(i);
    note = note.left(2000).trimmed();
    QStringList address = {QStringLiteral("12 Main St"), QStringLiteral("Suite 4")};
    for (int i = 0; i < 8; ++i)
        address.append(QStringLiteral("Deliveries at the loading dock behind the shop"));
    address.append(QStringLiteral("Riverton, ST 12345"));
    const QVariantMap northwind = {{"Company", QStringLiteral("Northwind Banners")},
                                   {"Notes", note},
                                   {"Address", address.join(QStringLiteral("\r\n"))}};

    fgWriteImportTable(fFolder, QStringLiteral("customer"), {northwind});
    RunStep(&TkvQ1Importer::ImportCustomers);
    auto customer = Member<TQLboCustomer>(QStringLiteral("Customers"), QStringLiteral("Northwind Banners"));
    ASSERT_TRUE(customer);
    ASSERT_EQ(customer->NoteCount(), 1);
    EXPECT_EQ(customer->GetNotes(0)->Note(), note);
    EXPECT_EQ(customer->BAddress2(), QStringLiteral("Suite 4"));
    EXPECT_EQ(customer->BCity(), QStringLiteral("Riverton")); // on the address's last line, past the record's part
    EXPECT_TRUE(LogLines(QStringLiteral("Memo cut")).isEmpty());

    const QVariantMap acme = {{"Company", QStringLiteral("Acme Signs")}, {"Notes", QStringLiteral("Pays on time")}};
    fgWriteImportTable(fFolder, QStringLiteral("customer"), {acme, northwind});
    ASSERT_TRUE(QFile::remove(QDir(fFolder).filePath(QStringLiteral("customer.MB"))));
    RunStep(&TkvQ1Importer::ImportCustomers);
    customer = Member<TQLboCustomer>(QStringLiteral("Customers"), QStringLiteral("Northwind Banners"));
    ASSERT_TRUE(customer);
    ASSERT_EQ(customer->NoteCount(), 1);
    EXPECT_EQ(customer->GetNotes(0)->Note(), note.left(230).trimmed());
    const QString why = QStringLiteral(": only its first 230 bytes were read (the blob file customer.MB is missing).");
    EXPECT_EQ(LogLines(QStringLiteral("Memo cut")),
              (QStringList{QStringLiteral("Memo cut: table customer, record 2, field Address") + why,
                           QStringLiteral("Memo cut: table customer, record 2, field Notes") + why}));
}

} // namespace
