// The transaction export on a real shop against the simulated company: an
// estimate, an invoice and a sales receipt with one tax and with two, the
// item of each line from the maps, the discount line and the warnings, the
// "QLT-" numbering, a customer added once, and failures that leave the
// document's AcctLinkID as it was with their log line.
#include "LedgerbridgeShopTest.h"

#include "kvLedgerbridgeMaps.h"
#include "kvLedgerbridgeModel.h"
#include "kvQBTransactionExport.h"
#include "qlboCustomer.h"
#include "qlboDeposit.h"
#include "qlboDiscount.h"
#include "qlboFinDoc.h"
#include "qlboJob.h"
#include "qlboSalesTax.h"

namespace {

const QString Rule = QString(64, QLatin1Char('-'));

class TransactionExport : public LedgerbridgeShop
{
protected:
    void SetUp() override
    {
        LedgerbridgeShop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TqbItem county;
        county.Type = TqbItemType::SalesTax;
        county.Name = county.FullName = QStringLiteral("County Tax");
        Company->AddItemRecord(county);
        StateTax = Tax(QStringLiteral("State"), 6.25);
        CountyTax = Tax(QStringLiteral("County"), 5);
        TenOff = Discount(QStringLiteral("Ten Off"), 10);
        Unmapped = Discount(QStringLiteral("Loyalty"), 5);
        AcmeCustomer = Customer(Acme, Item(Acme, true));

        Maps.Initialize(Services.Get());
        TkvpboQBItemMaps* maps = Maps.ItemMaps();
        maps->DefaultMap()->SetAcctLinkID(Item(QStringLiteral("Signs")));
        const QString taxes = Maps.ListNameForListID(QStringLiteral("SalesTaxes"));
        maps->FindItemMap(taxes, StateTax->Id())->SetAcctLinkID(Item(QStringLiteral("State Tax")));
        maps->FindItemMap(taxes, CountyTax->Id())->SetAcctLinkID(Item(QStringLiteral("County Tax")));
        maps->FindItemMap(Maps.ListNameForListID(QStringLiteral("Discounts")), TenOff->Id())
            ->SetAcctLinkID(Item(QStringLiteral("Discount")));
        // Member maps in this order: a vinyl with an item of its own, a
        // substrate on "[Use Default]"; and the flatbed plug-in's item.
        maps->AddItemMap(TkvpboQBItemMap::New(QStringLiteral("VINYL-ID"), QStringLiteral("Vinyls"),
                                              Item(QStringLiteral("Banners"))).Get());
        maps->AddItemMap(TkvpboQBItemMap::New(QStringLiteral("PANEL-ID"), QStringLiteral("Substrates")).Get());
        maps->AddItemMap(TkvpboQBItemMap::New(QStringLiteral("Flatbed"), QBPricingPlugins,
                                              Item(QStringLiteral("Design"))).Get());
        Settings = TkvpboQBSettings::New();
        Settings->SetUseOwnNumbering(true);
    }

    // The list ID of a QuickBooks item or (aCustomer) customer.
    QString Item(const QString& aName, bool aCustomer = false)
    {
        return aCustomer ? Company->FindCustomer(aName)->ListID : Company->FindItem(aName)->ListID;
    }
    QString ItemName(const TqbRef& aRef) { return aRef.ListID.isEmpty() ? QString() : Company->FindItem(aRef.ListID)->Name; }

    // The exporter with the QuickBooks customers read and the rows of these
    // documents given the action; the customers associated as the wizard
    // proposes.
    std::unique_ptr<TkvQBTransactionExporter> Exporter(QList<TkvQBExportRow>& aRows,
                                                       const QList<QPair<TQLboFinDoc*, TkvQBExportAction>>& aDocs)
    {
        auto exporter = std::make_unique<TkvQBTransactionExporter>(Services.Get(), &Maps, Settings.Get(), Company);
        exporter->RetrieveQuickBooksCustomers();
        aRows = kvQBLoadTransactions(Services.Get());
        for (TkvQBExportRow& row : aRows)
            for (const auto& [doc, action] : aDocs)
                if (row.ID == doc->Id())
                    row.Action = action;
        exporter->PrepareCustomerMappings(aRows);
        return exporter;
    }
    // Exports the documents; returns the log between the opening and the
    // closing lines.
    QStringList Export(const QList<QPair<TQLboFinDoc*, TkvQBExportAction>>& aDocs)
    {
        QList<TkvQBExportRow> rows;
        auto exporter = Exporter(rows, aDocs);
        exporter->ExportTransactions(rows);
        QStringList log = exporter->Log();
        EXPECT_TRUE(log.first().startsWith(QStringLiteral("Beginning Export: ")));
        EXPECT_EQ(log.at(1), Rule);
        EXPECT_TRUE(log.last().startsWith(QStringLiteral("NOTE: It is STRONGLY recommended")));
        EXPECT_EQ(log.at(log.size() - 2), Rule);
        EXPECT_TRUE(log.at(log.size() - 3).startsWith(QStringLiteral("Finished export: ")));
        log = log.mid(2, log.size() - 5);
        if (!log.isEmpty() && log.first().startsWith(QStringLiteral("Added Quillary Placeholder")))
            log.removeFirst();
        return log;
    }
    const TqbSimulatedTxn& LastTxn() { return Company->Transactions().last(); }

    TkvQBMapManager Maps;
    TObjectRef<TkvpboQBSettings> Settings;
    TObjectRef<TQLboSalesTax> StateTax, CountyTax;
    TObjectRef<TQLboDiscount> TenOff, Unmapped;
    TObjectRef<TQLboCustomer> AcmeCustomer;
};

} // namespace

TEST_P(TransactionExport, EachKindWithOneTaxAndWithTwo)
{
    const struct
    {
        TkvQBExportAction Action;
        TqbTxnKind Kind;
        bool TwoTaxes;
        const char* Line;
    } cases[] = {
        {TkvQBExportAction::Estimate, TqbTxnKind::Estimate, false, "Added estimate # %1 to QuickBooks"},
        {TkvQBExportAction::Estimate, TqbTxnKind::Estimate, true, "Added estimate # %1 to QuickBooks"},
        {TkvQBExportAction::Invoice, TqbTxnKind::Invoice, false, "Added invoice # %1 (# QLT-%1 in QB) to QuickBooks"},
        {TkvQBExportAction::Invoice, TqbTxnKind::Invoice, true, "Added invoice # %1 (# QLT-%1 in QB) to QuickBooks"},
        {TkvQBExportAction::SalesReceipt, TqbTxnKind::SalesReceipt, false, "Added sales receipt # %1 to QuickBooks"},
        {TkvQBExportAction::SalesReceipt, TqbTxnKind::SalesReceipt, true, "Added sales receipt # %1 to QuickBooks"},
    };
    int number = 1000;
    for (const auto& c : cases) {
        const QString docNumber = QString::number(++number);
        SCOPED_TRACE(docNumber.toStdString());
        // 2 x 250.00 at 6.25 % = 31.25 tax; 1 x 99.60 at 5 % (or 6.25 %).
        auto doc = Document(false, docNumber, AcmeCustomer.Get(),
                            {{QStringLiteral("Channel letters"), 250, 2, StateTax.Get()},
                             {QStringLiteral("Door vinyl"), 99.6, 1, c.TwoTaxes ? CountyTax.Get() : StateTax.Get()}});
        doc->SetCustomerPO(QStringLiteral("PO-7"));
        doc->StoreMe();
        EXPECT_EQ(Export({{doc.Get(), c.Action}}), QStringList{QString::fromLatin1(c.Line).arg(docNumber)});

        const TqbSimulatedTxn& txn = LastTxn();
        EXPECT_EQ(txn.Ret.Kind, c.Kind);
        EXPECT_EQ(txn.Content.RefNumber, QStringLiteral("QLT-") + docNumber);
        EXPECT_EQ(txn.Content.Customer.ListID, Item(Acme, true));
        EXPECT_EQ(txn.Content.Memo, QStringLiteral("Document ") + docNumber);
        EXPECT_EQ(txn.Content.PONumber, c.Kind == TqbTxnKind::SalesReceipt ? QString() : QStringLiteral("PO-7"));
        EXPECT_FALSE(txn.Content.TxnDate.has_value()); // today's date by default
        ASSERT_EQ(txn.Content.Lines.size(), c.TwoTaxes ? 4 : 2);
        EXPECT_EQ(ItemName(txn.Content.Lines[0].Item), QStringLiteral("Signs"));
        EXPECT_EQ(txn.Content.Lines[0].Desc, QStringLiteral("Channel letters"));
        EXPECT_EQ(txn.Content.Lines[0].Quantity, 2.0);
        EXPECT_EQ(txn.Content.Lines[0].Rate, Currency::Parse(QStringLiteral("250")));
        EXPECT_EQ(txn.Content.Lines[1].Rate, Currency::Parse(QStringLiteral("99.6")));
        if (c.TwoTaxes) {
            // A line per tax with its amount: 500 x 6.25 % = 31.25 and
            // 99.60 x 5 % = 4.98; the placeholder as the tax item.
            EXPECT_EQ(ItemName(txn.Content.Lines[2].Item), QStringLiteral("State Tax"));
            EXPECT_EQ(txn.Content.Lines[2].Rate, Currency::Parse(QStringLiteral("31.25")));
            EXPECT_FALSE(txn.Content.Lines[2].Quantity.has_value());
            EXPECT_EQ(ItemName(txn.Content.Lines[3].Item), QStringLiteral("County Tax"));
            EXPECT_EQ(txn.Content.Lines[3].Rate, Currency::Parse(QStringLiteral("4.98")));
            EXPECT_EQ(txn.Content.ItemSalesTax.FullName, kvQBTaxCalculated);
        } else {
            EXPECT_EQ(ItemName(txn.Content.ItemSalesTax), QStringLiteral("State Tax"));
        }
        EXPECT_EQ(StoredLink(doc->Id()), txn.Ret.TxnID);
    }
    // The placeholder was added once, by the first run.
    int placeholders = 0;
    for (const TqbItem& item : Company->Items())
        placeholders += item.Name == kvQBTaxCalculated;
    EXPECT_EQ(placeholders, 1);
}

TEST_P(TransactionExport, LineItemsFromTheMapsWithUseDefaultFallingThrough)
{
    auto doc = Document(false, QStringLiteral("1101"), AcmeCustomer.Get(),
                        {
                            // Names both members: the vinyl's map comes first.
                            {QStringLiteral("Banner"), 10, 1, nullptr, QStringLiteral("Flatbed"),
                             QStringLiteral("<x><Substrate>PANEL-ID</Substrate><Vinyl>VINYL-ID</Vinyl></x>")},
                            // "[Use Default]": the plug-in's item.
                            {QStringLiteral("Panel"), 10, 1, nullptr, QStringLiteral("Flatbed"),
                             QStringLiteral("<x><Substrate>PANEL-ID</Substrate></x>")},
                            // "[Use Default]" of a plug-in without a map: the default.
                            {QStringLiteral("Other"), 10, 1, nullptr, QStringLiteral("Lettering"),
                             QStringLiteral("<x><Substrate>PANEL-ID</Substrate></x>")},
                        });
    Export({{doc.Get(), TkvQBExportAction::Invoice}});
    const auto& lines = LastTxn().Content.Lines;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(ItemName(lines[0].Item), QStringLiteral("Banners"));
    EXPECT_EQ(ItemName(lines[1].Item), QStringLiteral("Design"));
    EXPECT_EQ(ItemName(lines[2].Item), QStringLiteral("Signs"));
}

TEST_P(TransactionExport, DiscountLineAndWarnings)
{
    // A job of 2 x 250.00 with a mapped 10 % discount and a deposit.
    auto mapped = Document(true, QStringLiteral("2001"), AcmeCustomer.Get(),
                           {{QStringLiteral("Sign"), 250, 2}}, TenOff.Get());
    static_cast<TQLboJob*>(mapped.Get())->Deposit()->SetTotal(Currency::Parse(QStringLiteral("200")));
    mapped->StoreMe();
    // As an invoice: no deposit warning; the discount is a line of 50.00.
    EXPECT_EQ(Export({{mapped.Get(), TkvQBExportAction::Invoice}}),
              QStringList{QStringLiteral("Added invoice # 2001 (# QLT-2001 in QB) to QuickBooks")});
    const auto& lines = LastTxn().Content.Lines;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(ItemName(lines[1].Item), QStringLiteral("Discount"));
    EXPECT_EQ(lines[1].Desc, QStringLiteral("Ten Off"));
    EXPECT_EQ(lines[1].Rate, Currency::Parse(QStringLiteral("50")));

    // The discount without a QuickBooks item is left out; as estimate and
    // as sales receipt the deposit warning follows the added line, then
    // the discount warning.
    auto unmapped = Document(true, QStringLiteral("2002"), AcmeCustomer.Get(),
                             {{QStringLiteral("Sign"), 250, 2}}, Unmapped.Get());
    static_cast<TQLboJob*>(unmapped.Get())->Deposit()->SetTotal(Currency::Parse(QStringLiteral("200")));
    unmapped->StoreMe();
    const QString deposit = QStringLiteral("Warning: Deposit NOT applied because QuickBooks Estimates cannot "
                                           "receive payments.");
    const QString discount = QStringLiteral("Warning! No match for Discount \"Loyalty\" in QuickBooks, so discount "
                                            "line NOT added - check transaction for accuracy");
    EXPECT_EQ(Export({{unmapped.Get(), TkvQBExportAction::Estimate}}),
              (QStringList{QStringLiteral("Added estimate # 2002 to QuickBooks"), deposit, discount}));
    EXPECT_EQ(LastTxn().Content.Lines.size(), 1);
    EXPECT_EQ(Export({{unmapped.Get(), TkvQBExportAction::SalesReceipt}}),
              (QStringList{QStringLiteral("Added sales receipt # 2002 to QuickBooks"), deposit, discount}));
}

TEST_P(TransactionExport, NumberingFollowsTheSettings)
{
    auto doc = Document(false, QStringLiteral("3001"), AcmeCustomer.Get(), {{QStringLiteral("Sign"), 10, 1}});
    Settings->SetNumberingPrefix(QString());
    Export({{doc.Get(), TkvQBExportAction::Invoice}});
    EXPECT_EQ(LastTxn().Content.RefNumber, QStringLiteral("3001"));
    // Off: the accounting program numbers the invoice itself.
    Settings->SetUseOwnNumbering(false);
    EXPECT_EQ(Export({{doc.Get(), TkvQBExportAction::Invoice}}),
              QStringList{QStringLiteral("Added invoice # 3001 (# 1 in QB) to QuickBooks")});

    // "QLT-" and a number of nine digits is longer than the reference
    // number's 11 characters: nothing is sent, the log says why and the
    // document keeps the link it had.
    Settings->SetUseOwnNumbering(true);
    Settings->SetNumberingPrefix(QStringLiteral("QLT"));
    auto longNumber = Document(false, QStringLiteral("123456789"), AcmeCustomer.Get(),
                               {{QStringLiteral("Sign"), 10, 1}});
    const int before = int(Company->Transactions().size());
    const QStringList log = Export({{longNumber.Get(), TkvQBExportAction::Invoice}});
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Failed to add invoice 123456789 to QuickBooks: "))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("RefNumber"))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("11"))) << log[0].toStdString();
    EXPECT_EQ(Company->Transactions().size(), before);
    EXPECT_EQ(StoredLink(longNumber->Id()), QString());
}

TEST_P(TransactionExport, CustomersAssociatedAndANewOneAddedOnce)
{
    // Linked to Blue Cafe under another name; named as QuickBooks names
    // Acme in another case; and one QuickBooks does not know.
    auto linked = Customer(QStringLiteral("The Blue"), Item(QStringLiteral("Blue Cafe"), true));
    auto cased = Customer(QStringLiteral("acme hardware"));
    const QString contact = QStringLiteral("Maximiliana Theodora Fitzgerald-Worthington III"); // 47
    auto fresh = Customer(QStringLiteral("Cedar Sign Shop"));
    fresh->SetContactName(contact);
    fresh->StoreMe();
    auto d1 = Document(false, QStringLiteral("4001"), linked.Get(), {{QStringLiteral("Sign"), 10, 1}});
    auto d2 = Document(false, QStringLiteral("4002"), cased.Get(), {{QStringLiteral("Sign"), 10, 1}});
    auto d3 = Document(false, QStringLiteral("4003"), fresh.Get(), {{QStringLiteral("Sign"), 10, 1}});
    auto d4 = Document(true, QStringLiteral("4004"), fresh.Get(), {{QStringLiteral("Sign"), 10, 1}});

    QList<TkvQBExportRow> rows;
    auto exporter = Exporter(rows, {{d1.Get(), TkvQBExportAction::Invoice},
                                    {d2.Get(), TkvQBExportAction::Invoice},
                                    {d3.Get(), TkvQBExportAction::Invoice},
                                    {d4.Get(), TkvQBExportAction::Estimate}});
    QStringList associations;
    for (const auto& [customer, qbName] : exporter->Associations())
        associations << customer + QLatin1Char('>') + qbName;
    associations.sort();
    EXPECT_EQ(associations, (QStringList{QStringLiteral("Cedar Sign Shop><< Create As New >>"),
                                         QStringLiteral("The Blue>Blue Cafe"),
                                         QStringLiteral("acme hardware>Acme Hardware")}));
    exporter->ExportTransactions(rows);
    EXPECT_EQ(exporter->Log().count(QStringLiteral("Added customer Cedar Sign Shop to QuickBooks")), 1);

    const TqbCustomer* added = Company->FindCustomer(QStringLiteral("Cedar Sign Shop"));
    ASSERT_TRUE(added);
    // The contact cut to the program's 41 characters.
    EXPECT_EQ(added->Contact, contact.left(41));
    EXPECT_EQ(added->BillAddress.Addr1, QStringLiteral("Cedar Sign Shop"));
    EXPECT_EQ(added->BillAddress.Addr2, contact.left(41));
    EXPECT_EQ(StoredCustomer(QStringLiteral("Cedar Sign Shop"))->AcctLinkID(), added->ListID);
    EXPECT_EQ(StoredCustomer(QStringLiteral("acme hardware"))->AcctLinkID(), Item(Acme, true));
    QStringList customers;
    for (const TqbSimulatedTxn& txn : Company->Transactions())
        customers << txn.Content.Customer.FullName;
    customers.sort(); // the host lists the documents in no particular order
    EXPECT_EQ(customers, (QStringList{Acme, QStringLiteral("Blue Cafe"), QStringLiteral("Cedar Sign Shop"),
                                      QStringLiteral("Cedar Sign Shop")}));
}

// A customer name over the accounting program's 41 characters cannot be
// cut without naming another customer: the customer is not added, its
// document fails with its line and keeps its AcctLinkID.
TEST_P(TransactionExport, OverLongNameFailsWithItsLogLine)
{
    const QString name = QStringLiteral("Northern Illinois Regional Sign Fabricators LLC"); // 47
    auto customer = Customer(name);
    auto doc = Document(false, QStringLiteral("5001"), customer.Get(), {{QStringLiteral("Sign"), 10, 1}});
    const QStringList log = Export({{doc.Get(), TkvQBExportAction::Invoice}});
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Failed to add customer ") + name + QStringLiteral(" to QuickBooks: ")))
        << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("41"))) << log[0].toStdString();
    EXPECT_EQ(log[1], QStringLiteral("Failed to add invoice 5001 to QuickBooks: its customer is not in QuickBooks"));
    EXPECT_EQ(StoredLink(doc->Id()), QString());
    EXPECT_EQ(StoredCustomer(name)->AcctLinkID(), QString());
    EXPECT_TRUE(Company->Transactions().isEmpty());
}

TEST_P(TransactionExport, DocumentWithoutLinesIsSkipped)
{
    auto empty = Document(false, QStringLiteral("6001"), AcmeCustomer.Get(), {});
    EXPECT_EQ(Export({{empty.Get(), TkvQBExportAction::Invoice}}),
              QStringList{QStringLiteral("Cannot add transaction # 6001 to QuickBooks: no line items")});
    EXPECT_EQ(StoredLink(empty->Id()), QString());
}

TEST(TransactionExportRows, FilterByExportedAndKind)
{
    TkvQBExportRow job;
    job.Class = QStringLiteral("tqlbojob");
    TkvQBExportRow exportedJob = job;
    exportedJob.AcctLinkID = QStringLiteral("TXN-1");
    TkvQBExportRow estimate;
    estimate.Class = kvQBEstimateClass;
    const struct
    {
        const TkvQBExportRow* Row;
        bool Include;
        TkvQBDocumentChoice Choice;
        bool Shows;
    } cases[] = {
        {&job, false, TkvQBDocumentChoice::JobsOnly, true},
        {&exportedJob, false, TkvQBDocumentChoice::JobsOnly, false},
        {&exportedJob, true, TkvQBDocumentChoice::JobsOnly, true},
        {&estimate, false, TkvQBDocumentChoice::JobsOnly, false},
        {&estimate, false, TkvQBDocumentChoice::EstimatesOnly, true},
        {&job, false, TkvQBDocumentChoice::EstimatesOnly, false},
        {&job, false, TkvQBDocumentChoice::EstimatesAndJobs, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Row->Shows(c.Include, c.Choice), c.Shows) << c.Row->Class.toStdString() << int(c.Choice);
}

INSTANTIATE_BOTH_ENGINES(TransactionExport);
