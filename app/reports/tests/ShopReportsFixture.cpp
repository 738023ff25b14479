/*
 * Builds the small shop that the report tests read, and turns a finished report into plain lines
 * they can compare. SetUp creates a scratch database for the engine under test; FillShop then
 * makes the broker, builds the tables from the persistent model and writes the rows, and
 * FillEveryList can add more once those tables exist. Rows go in through Insert, which picks the
 * broker's binding from the type held in each value, so callers only have to supply the right
 * type. The default broker is shared by the whole process: FillShop sets it, and TearDown clears
 * it before the database is dropped.
 */
#include "ShopReportsFixture.h"

#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistentModel.h"
#include "dmBaseReport.h"
#include "kvCurrency.h"
#include "kvReportExport.h"

#include <QRegularExpression>
#include <QSqlQuery>

// Holds the characters that break pasted SQL or act as LIKE wildcards: a single quote, double
// quotes, a percent sign, an underscore and a backslash.
const QString cOBrien = QStringLiteral("O'Brien \"100%\"_\\ Signs");
// Differs from cOBrien only by an X where the underscore stands. A LIKE that takes the underscore
// as a wildcard matches both names, so a filter on cOBrien that also brings in job 2005 has lost
// its escaping.
const QString cOBrienLookalike = QStringLiteral("O'Brien \"100%\"X\\ Signs");

namespace {

// Lives as long as the test program, not one test, so the numbers go on rising across tests and
// engines.
int gShopDatabaseNumber = 0;

// The value must hold a Currency and not a double or a string, because Insert recognises money by
// that type alone and sends it through BindCurrency.
QVariant ShopAmount(const char* aText)
{
    return QVariant::fromValue(Currency::Parse(QString::fromLatin1(aText)));
}

} // namespace

// The year is fixed at 2026 and the minutes at zero, so At(3, 2) is noon on 2 March 2026. Noon
// keeps a document well inside its day when a report's range starts or ends at midnight.
QDateTime ShopReports::At(int aMonth, int aDay, int aHour)
{
    return QDateTime(QDate(2026, aMonth, aDay), QTime(aHour, 0));
}

// Writes one row with every value bound. Column names pass through the broker's Identifier, but
// the table name is put into the statement as it stands, so it must be a plain name from the test
// code.
void ShopReports::Insert(TBroker* aBroker, const QString& aTable, const QVariantMap& aValues)
{
    // Class and UpdateCount lead both lists, and each later column is appended together with its
    // value. That shared order is what ties a question mark to its column.
    QStringList columns{QStringLiteral("Class"), QStringLiteral("UpdateCount")};
    QVariantList values{aValues.value(QStringLiteral("Class")), 1};
    for (auto it = aValues.cbegin(); it != aValues.cend(); ++it) {
        // Class already stands first; a second mention would name the column twice in the INSERT.
        if (it.key() == QLatin1String("Class"))
            continue;
        columns << aBroker->Identifier(it.key());
        const QVariant& v = it.value();
        // The test is on the type inside the variant, not on the column. A date passed as a string
        // would therefore miss BindDateTime and be bound as text.
        if (v.typeId() == QMetaType::QDateTime)
            values << aBroker->BindDateTime(v.toDateTime());
        else if (v.typeId() == QMetaType::Bool)
            values << aBroker->BindBoolean(v.toBool());
        else if (v.metaType() == QMetaType::fromType<Currency>())
            values << aBroker->BindCurrency(v.value<Currency>().Raw());
        else
            values << v;
    }
    // One mark for each column, the two fixed ones included: a row with Class, Id and Active gives
    // four columns and four marks.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    aBroker->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(aTable, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     values);
}

QString ShopReports::NextPrefix()
{
    // Counts up before use, so the first prefix is qlshoprep1 and no two calls in a run return the
    // same one.
    return QStringLiteral("qlshoprep%1").arg(++gShopDatabaseNumber);
}

// Hands the broker to the caller, who must keep it alive while it is the default, since SetDefault
// is given only the bare pointer. A failed build is reported but does not stop the filling, so the
// inserts after it may fail as well.
void ShopReports::FillShop(TScratchDatabase& aDatabase, std::unique_ptr<TBroker>& aBroker)
{
    aBroker = aDatabase.NewBroker();
    TBroker::SetDefault(aBroker.get());
    TDatabaseBuilder builder(aBroker.get(), TPersistentModel::Live());
    EXPECT_EQ(builder.Build(), 0);
    TBroker* b = aBroker.get();
    // Fills in the columns that list members share. The extra values arrive by copy, and the
    // shared keys overwrite equal ones in it. ListID is the table's own name here, which suits
    // tables that hold a single list; the items below name their lists themselves.
    auto member = [&](const QString& aTable, const QString& aClass, const QString& aId, const QString& aName,
                      QVariantMap aMore = {}) {
        aMore.insert(QStringLiteral("Class"), aClass);
        aMore.insert(QStringLiteral("Id"), aId);
        aMore.insert(QStringLiteral("UniqueListName"), aName);
        aMore.insert(QStringLiteral("ListID"), aTable);
        aMore.insert(QStringLiteral("Active"), true);
        Insert(b, aTable, aMore);
    };
    member(QStringLiteral("Customers"), QStringLiteral("TQLboCustomer"), QStringLiteral("C1"), cOBrien,
           {{QStringLiteral("ContactName"), QStringLiteral("Pat O'Brien")},
            {QStringLiteral("Phone1"), QStringLiteral("555-0101")}});
    member(QStringLiteral("Customers"), QStringLiteral("TQLboCustomer"), QStringLiteral("C2"), QStringLiteral("Acme"),
           {{QStringLiteral("ContactName"), QStringLiteral("Ann Lane")},
            {QStringLiteral("Phone1"), QStringLiteral("555-0202")}});
    member(QStringLiteral("Customers"), QStringLiteral("TQLboCustomer"), QStringLiteral("C3"), cOBrienLookalike,
           {{QStringLiteral("ContactName"), QStringLiteral("Kim")}});
    member(QStringLiteral("Salespeople"), QStringLiteral("TQLboSalesperson"), QStringLiteral("S1"),
           QStringLiteral("Dana"));
    member(QStringLiteral("Salespeople"), QStringLiteral("TQLboSalesperson"), QStringLiteral("S2"),
           QStringLiteral("Lee"));
    // Jobs 2001 and 2004 refer to this flag by its Id, so the text must be the same in all three
    // places.
    member(QStringLiteral("JobStatusFlags"), QStringLiteral("TQLboJobStatusFlag"),
           QStringLiteral("qSystem - CompletedFlag"), QStringLiteral("Completed"));
    member(QStringLiteral("JobStatusFlags"), QStringLiteral("TQLboJobStatusFlag"), QStringLiteral("F1"),
           QStringLiteral("Proofing"));

    // One estimate or job as text and dates. A null Customer, Salesperson, Status or PO leaves its
    // columns out of the INSERT altogether, and Due is read for jobs only.
    struct TDoc
    {
        const char* Id;
        const char* Class;
        const char* Number;
        QDateTime Date;
        const char* Customer;
        const char* Salesperson;
        const char* Status;
        bool Archived;
        const char* Subtotal;
        const char* Discount;
        const char* Tax;
        QDateTime Due;
        const char* PO;
    };
    // The rows differ so that each filter has something to leave out: 1003 and 2004 are archived,
    // 2004 also falls in February, 1003 has no customer, 2003 has neither salesperson nor status,
    // and 2005 belongs to the lookalike customer.
    const TDoc docs[] = {
        {"E1", "TQLboEstimate", "1001", At(3, 2), "C1", "S1", nullptr, false, "900", "0", "0", {}, nullptr},
        {"E2", "TQLboEstimate", "1002", At(3, 5), "C2", "S2", "F1", false, "200", "20", "10.50", {}, nullptr},
        {"E3", "TQLboEstimate", "1003", At(3, 7), nullptr, nullptr, nullptr, true, "50", "0", "0", {}, nullptr},
        {"J1", "TQLboJob", "2001", At(3, 3), "C1", "S1", "qSystem - CompletedFlag", false, "100", "0", "0", At(3, 20),
         "PO-7"},
        {"J2", "TQLboJob", "2002", At(3, 10), "C2", "S2", "F1", false, "300", "0", "24.75", At(3, 15), nullptr},
        {"J3", "TQLboJob", "2003", At(3, 12), "C2", nullptr, nullptr, false, "80", "0", "0", At(3, 12), nullptr},
        {"J4", "TQLboJob", "2004", At(2, 1), "C1", "S1", "qSystem - CompletedFlag", true, "40", "0", "0", At(2, 5),
         nullptr},
        {"J5", "TQLboJob", "2005", At(3, 4), "C3", "S1", nullptr, false, "7", "0", "0", At(3, 30), nullptr},
    };
    for (const TDoc& d : docs) {
        const QString cls = QString::fromLatin1(d.Class);
        // Worked out in Currency so that the stored total agrees to the cent with its parts: 1002
        // gives 200 - 20 + 10.50 = 190.50.
        const Currency total = Currency::Parse(QString::fromLatin1(d.Subtotal)) -
                               Currency::Parse(QString::fromLatin1(d.Discount)) +
                               Currency::Parse(QString::fromLatin1(d.Tax));
        QVariantMap v{{QStringLiteral("Class"), cls},
                      {QStringLiteral("Id"), QString::fromLatin1(d.Id)},
                      {QStringLiteral("Number"), QString::fromLatin1(d.Number)},
                      {QStringLiteral("Date"), d.Date},
                      {QStringLiteral("Description"), QStringLiteral("Sign %1").arg(QString::fromLatin1(d.Number))},
                      {QStringLiteral("Archived"), d.Archived},
                      {QStringLiteral("Subtotal"), ShopAmount(d.Subtotal)},
                      {QStringLiteral("DiscountAmt"), ShopAmount(d.Discount)},
                      {QStringLiteral("SalesTaxAmount"), ShopAmount(d.Tax)},
                      {QStringLiteral("Total"), QVariant::fromValue(total)}};
        // A reference is a pair of columns, class and Id, and both are written or neither is.
        if (d.Customer) {
            v.insert(QStringLiteral("CustomerClass"), QStringLiteral("TQLboCustomer"));
            v.insert(QStringLiteral("CustomerId"), QString::fromLatin1(d.Customer));
        }
        if (d.Salesperson) {
            v.insert(QStringLiteral("SalespersonClass"), QStringLiteral("TQLboSalesperson"));
            v.insert(QStringLiteral("SalespersonId"), QString::fromLatin1(d.Salesperson));
        }
        if (d.Status) {
            v.insert(QStringLiteral("StatusClass"), QStringLiteral("TQLboJobStatusFlag"));
            v.insert(QStringLiteral("StatusId"), QString::fromLatin1(d.Status));
        }
        if (d.PO)
            v.insert(QStringLiteral("CustomerPO"), QString::fromLatin1(d.PO));
        Insert(b, QStringLiteral("FinDocs"), v);
        // A job takes two rows under the same Class and Id: the common part in FinDocs and the due
        // date in Jobs. A new job here needs both.
        if (cls == QLatin1String("TQLboJob"))
            Insert(b, QStringLiteral("Jobs"),
                   {{QStringLiteral("Class"), cls}, {QStringLiteral("Id"), QString::fromLatin1(d.Id)},
                    {QStringLiteral("DueDate"), d.Due}});
    }

    member(QStringLiteral("Vendors"), QStringLiteral("TQLboVendor"), QStringLiteral("V1"),
           QStringLiteral("Signs Supply"),
           {{QStringLiteral("Phone1"), QStringLiteral("555-0303")},
            {QStringLiteral("BAddress1"), QStringLiteral("1 Main St")},
            {QStringLiteral("BCity"), QStringLiteral("Springfield")},
            {QStringLiteral("BState"), QStringLiteral("IL")},
            {QStringLiteral("BZip"), QStringLiteral("62701")}});
    // Has a name only, so reports also meet a vendor without phone or address.
    member(QStringLiteral("Vendors"), QStringLiteral("TQLboVendor"), QStringLiteral("V2"), QStringLiteral("Vinyl Co"));
    struct TItem
    {
        const char* Table;
        const char* Class;
        const char* Id;
        const char* List;
        const char* Name;
        const char* Vendor;
        const char* Cost;
        const char* Total;
    };
    // Bolt goes in before Anchor, so a list sorted by name cannot be mistaken for one in the order
    // of insertion.
    const TItem items[] = {
        {"PartItems", "TQLboPartItem", "I1", "Hardware", "Bolt", "V1", "1.25", "2.50"},
        {"PartItems", "TQLboPartItem", "I2", "Hardware", "Anchor", "V1", "0.75", "1.50"},
        {"OneDimensionalItems", "TQLboOneDimensionalItem", "I3", "Edging", "Trim", "V1", "3", "6"},
        {"TwoDimensionalItems", "TQLboTwoDimensionalItem", "I4", "Vinyl", "Cast vinyl", "V2", "4", "9"},
        {"Garment", "TQLboGarment", "I5", "Shirts", "Tee", "", "5", "10"},
    };
    for (const TItem& i : items) {
        QVariantMap v{{QStringLiteral("Class"), QString::fromLatin1(i.Class)},
                      {QStringLiteral("Id"), QString::fromLatin1(i.Id)},
                      {QStringLiteral("ListID"), QString::fromLatin1(i.List)},
                      {QStringLiteral("UniqueListName"), QString::fromLatin1(i.Name)},
                      {QStringLiteral("Active"), true},
                      {QStringLiteral("Cost"), ShopAmount(i.Cost)},
                      {QStringLiteral("Total"), ShopAmount(i.Total)}};
        // Tests the first character, not the pointer, so Vendor must point to a string here,
        // unlike the nullable fields of TDoc.
        if (*i.Vendor) {
            v.insert(QStringLiteral("VendorClass"), QStringLiteral("TQLboVendor"));
            v.insert(QStringLiteral("VendorId"), QString::fromLatin1(i.Vendor));
        }
        Insert(b, QString::fromLatin1(i.Table), v);
    }
}

// Needs the tables that FillShop builds, so it comes after it. The list name is a parameter of its
// own because it can differ from the table, as with LaborRates and LaborRates_AcctLink.
void ShopReports::FillEveryList(TBroker* aBroker)
{
    auto member = [&](const char* aTable, const char* aClass, const char* aId, const char* aList, const char* aName,
                      QVariantMap aMore) {
        aMore.insert(QStringLiteral("Class"), QString::fromLatin1(aClass));
        aMore.insert(QStringLiteral("Id"), QString::fromLatin1(aId));
        aMore.insert(QStringLiteral("ListID"), QString::fromLatin1(aList));
        aMore.insert(QStringLiteral("UniqueListName"), QString::fromLatin1(aName));
        aMore.insert(QStringLiteral("Active"), true);
        Insert(aBroker, QString::fromLatin1(aTable), aMore);
    };
    member("SalesTaxes", "TQLboSalesTax", "T1", "SalesTaxes", "State Tax",
           {{QStringLiteral("Percentage"), 7.25}, {QStringLiteral("TaxType"), 0}});
    member("SalesTaxes", "TQLboSalesTax", "T2", "SalesTaxes", "Metro Group",
           {{QStringLiteral("Percentage"), 1.5}, {QStringLiteral("TaxType"), 1}});
    member("Discounts", "TQLboDiscount", "D1", "Discounts", "Repeat Customer", {{QStringLiteral("Percentage"), 12.5}});
    member("Terms", "TQLboTerms", "R1", "Terms", "Net 30",
           {{QStringLiteral("Description"), QStringLiteral("Net 30 days")}, {QStringLiteral("TermsType"), 1}});
    member("LaborRates", "TQLboLaborRate", "L1", "LaborRates_AcctLink", "Design",
           {{QStringLiteral("BaseRate"), ShopAmount("65")}, {QStringLiteral("BaseRateInterval"), 0}});
    // The Id carries on from I1 to I5 in FillShop.
    member("ThreeDimensionalItems", "TQLboThreeDimensionalItem", "I6", "Letters", "Foam letter",
           {{QStringLiteral("Cost"), ShopAmount("2.25")}, {QStringLiteral("Total"), ShopAmount("4.50")}});
}

void ShopReports::SetUp()
{
    CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, GetParam(), NextPrefix());
    FillShop(fDatabase, fBroker);
}

// Also runs when SetUp ended before there was a broker, hence the check. The default is cleared
// before the broker is destroyed, so it never points at a dead object, and the database is dropped
// last, when this connection to it is closed.
void ShopReports::TearDown()
{
    if (fBroker) {
        fBroker->Disconnect();
        TBroker::SetDefault(nullptr);
        fBroker.reset();
    }
    fDatabase.Drop();
}

// Lays the report out as text and keeps what follows the first line that starts with a date.
// Without such a line the result is empty. The switch into the body is never turned back, so later
// pages lose only their footers.
QStringList ShopReports::Body(TBaseReportDM& aReport, TQLReportSettings& aSettings)
{
    const QString text = kvReportAsText(aReport.LayoutReport(&aSettings));
    QStringList lines;
    bool inBody = false;
    // Lines are trimmed before the match, so the blank at the end of the pattern asks for more
    // text after the date: "3/31/2026 Page" would match, a bare "3/31/2026" would not.
    static const QRegularExpression dateLine(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4} "));
    static const QRegularExpression pageFooter(QStringLiteral("^\\d+ / \\d+$"));
    // A form feed splits lines too, so the last line of one page cannot run into the first line of
    // the next.
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("[\n\f]")), Qt::SkipEmptyParts)) {
        const QString line = raw.simplified();
        if (line.isEmpty())
            continue;
        if (!inBody) {
            inBody = dateLine.match(line).hasMatch();
            continue;
        }
        if (!pageFooter.match(line).hasMatch())
            lines << line;
    }
    return lines;
}
