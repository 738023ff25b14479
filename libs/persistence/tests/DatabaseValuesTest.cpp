// Values as the engines keep them: texts they cannot keep alike, amounts
// and their sums, floating values, sizes, and the values a selector binds.

#include "PersistenceTestSupport.h"

#include "PersistenceError.h"
#include "PostgresBroker.h"
#include "PostgresCopy.h"
#include "Selector.h"
#include "kvCurrency.h"

#include <QLocale>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <limits>

using namespace PersistenceTest;

namespace {

QStringList Ids(const std::vector<TPersistentObjectRef>& aObjects)
{
    QStringList ids;
    for (const auto& o : aObjects)
        ids << o->Value(QStringLiteral("Name")).toString();
    return ids;
}

} // namespace

// Neither engine keeps a NUL character or half of a surrogate pair alike:
// such a text is refused on both, in a value or in an Id.
TEST_P(DatabaseTest, TextsTheEnginesCannotKeepAlikeAreRefused)
{
    const std::pair<QString, const char*> texts[] = {
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), "NUL character"},
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), "not valid Unicode"},
    };
    for (const auto& [text, why] : texts) {
        const std::function<void(TPersistentObject*)> setters[] = {
            [&](TPersistentObject* c) { c->SetValue(QStringLiteral("Name"), text); },
            [&](TPersistentObject* c) { c->SetValue(QStringLiteral("Remarks"), text); },
            [&](TPersistentObject* c) {
                c->Attribute(QStringLiteral("Address"))->ValueObject()->SetValue(QStringLiteral("Street"), text);
            },
            [&](TPersistentObject* c) { c->SetId(text); },
            [&](TPersistentObject* c) {
                c->Attribute(QStringLiteral("Friend"))->SetValueObject(New(QStringLiteral("TTestContact"), text).Get());
            },
            [&](TPersistentObject* c) { c->Attribute(QStringLiteral("Tags"))->Add(New(QStringLiteral("TTestTag"), text).Get()); },
        };
        for (const auto& set : setters) {
            auto contact = New(QStringLiteral("TTestContact"));
            set(contact.Get());
            try {
                contact->Store();
                ADD_FAILURE() << "stored";
            } catch (const EPersistenceError& e) {
                // An embedded part's text is refused as XML first.
                EXPECT_TRUE(e.Message().contains(QLatin1String(why)) || e.Message().contains(QLatin1String("XML cannot carry")))
                    << e.what();
            }
            EXPECT_EQ(contact->UpdateCount(), 0);
        }
        EXPECT_THROW(fBroker->Execute(QStringLiteral("INSERT INTO Tags (Class, Id, UpdateCount, Name) VALUES (?, ?, ?, ?)"),
                                      {QStringLiteral("TTestTag"), QStringLiteral("X"), 1, text}),
                     EPersistenceError);
        TSelector s;
        s.SetCommand(QStringLiteral("SELECT * FROM TTestTag WHERE Name = :Name"));
        s.SetParam(QStringLiteral("Name"), text);
        EXPECT_THROW(s.Open(), EPersistenceError);
    }
    for (const char* table : {"Contacts", "Contacts_Tags", "Tags"})
        EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;

    // No object has such an Id: asking for one finds none, not the object
    // whose Id the engine made of it.
    for (const char* id : {"a", "a?b"})
        New(QStringLiteral("TTestTag"), QString::fromLatin1(id))->Store();
    auto reader = NewBroker();
    for (const auto& [text, why] : texts)
        EXPECT_FALSE(reader->RetrieveObject(QStringLiteral("TTestTag"), text)) << why;
}

TEST_P(DatabaseTest, SelectorBindsEveryValue)
{
    const struct
    {
        const char* Class;
        const char* Name;
        int Age;
    } people[] = {{"TTestContact", "O'Brien", 30}, {"TTestContact", "x' OR '1'='1", 31},
                  {"TTestContact", "Smith", 40},   {"TTestCustomer", "Smith", 50}};
    for (const auto& p : people) {
        auto c = New(QString::fromLatin1(p.Class));
        c->SetValue(QStringLiteral("Name"), QString::fromLatin1(p.Name));
        c->SetValue(QStringLiteral("Age"), p.Age);
        c->Store();
    }

    TSelector s;
    s.SetCommand(QStringLiteral("SELECT * FROM TTestContact WHERE Name = :Name"));
    for (const char* name : {"O'Brien", "x' OR '1'='1"}) {
        s.SetParam(QStringLiteral("Name"), QString::fromLatin1(name));
        EXPECT_EQ(Ids(s.Open()), QStringList{QString::fromLatin1(name)});
        EXPECT_FALSE(s.Sql().contains(QLatin1String(name)));
    }
    s.SetParam(QStringLiteral("Name"), QStringLiteral("'; DROP TABLE Contacts; --"));
    EXPECT_TRUE(s.Open().empty());
    EXPECT_TRUE(fBroker->HasTable(QStringLiteral("Contacts")));

    const struct
    {
        const char* Command;
        QStringList Expected;
    } queries[] = {
        {"select * from TTestContact where UPPER(Name) = UPPER(:Name)", {"Smith"}},
        {"SELECT * FROM ANY TTestContact WHERE Name = 'Smith' ORDER BY Age DESC", {"Smith", "Smith"}},
        {"SELECT * FROM TTestContact WHERE Name = 'O''Brien' AND Age = 30", {"O'Brien"}},
        {"SELECT * FROM TTestContact WHERE Name = \"O'Brien\"", {"O'Brien"}},
        {"SELECT * FROM TTestContact ORDER BY Age", {"O'Brien", "x' OR '1'='1", "Smith"}},
        {"SELECT * FROM TTestCustomer", {"Smith"}},
    };
    for (const auto& q : queries) {
        TSelector query;
        query.SetCommand(QString::fromLatin1(q.Command));
        query.SetParam(QStringLiteral("Name"), QStringLiteral("sMITH"));
        const auto found = query.Open();
        EXPECT_EQ(Ids(found), q.Expected) << q.Command;
        if (QString::fromLatin1(q.Command).contains(QLatin1String("DESC"))) {
            ASSERT_EQ(found.size(), 2u);
            EXPECT_EQ(found[0]->ClassName(), QStringLiteral("TTestCustomer"));
        }
    }

    // References compare by Id; a found object is the live instance.
    auto customer = TSelector(fBroker.get());
    customer.SetCommand(QStringLiteral("SELECT * FROM TTestCustomer"));
    auto smith = customer.Open().front();
    auto doc = New(QStringLiteral("TTestDoc"));
    doc->Attribute(QStringLiteral("Customer"))->SetValueObject(smith.Get());
    doc->Store();
    TSelector byCustomer;
    byCustomer.SetCommand(QStringLiteral("SELECT * FROM TTestDoc WHERE Customer = :c"));
    byCustomer.SetParam(QStringLiteral("c"), smith->Id());
    const auto docs = byCustomer.Open();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].Get(), doc.Get());

    for (const char* bad : {"SELECT * FROM TTestContact WHERE Nope = 1", "SELECT * FROM TTestContact WHERE Name = :Missing",
                            "SELECT Name FROM TTestContact", "SELECT * FROM TNoSuchClass", "SELECT * FROM TTestAddress",
                            "SELECT * FROM TTestContact WHERE Name = 'open", "SELECT * FROM TTestContact; DELETE"}) {
        TSelector query;
        query.SetCommand(QString::fromLatin1(bad));
        EXPECT_THROW(query.Open(), EPersistenceError) << bad;
    }
}

// Hostile nesting ends in a short, clear error, not in a stack overflow.
TEST_P(DatabaseTest, DeeplyNestedSelectorIsAClearError)
{
    const QString where = QStringLiteral("SELECT * FROM TTestContact WHERE ");
    const struct
    {
        QString Command;
        const char* Message;
    } cases[] = {
        {where + QStringLiteral("UPPER(").repeated(50000) + QStringLiteral("Name") + QStringLiteral(")").repeated(50000)
             + QStringLiteral(" = 'x'"),
         "nested more than 32 levels"},
        {where + QStringLiteral("(").repeated(50000) + QStringLiteral("Name = 'x'") + QStringLiteral(")").repeated(50000),
         "a value or an attribute expected"},
    };
    for (const auto& c : cases) {
        TSelector s;
        s.SetCommand(c.Command);
        try {
            s.Open();
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.what();
            EXPECT_LT(e.Message().size(), 500);
        }
    }
    TSelector shallow;
    shallow.SetCommand(where + QStringLiteral("UPPER(UPPER(Name)) = 'X'"));
    EXPECT_TRUE(shallow.Open().empty());
}

// No stored amount reads back different from what was stored: PostgreSQL
// keeps every amount of the range; SQLite keeps those below 2^39 (a double
// holds them to the ten-thousandth) and refuses a larger one at store,
// before anything is written. Read back as an object, by a selector and by
// plain SQL, and summed exactly.
TEST_P(DatabaseTest, AmountsReadBackExactlyOrAreRefusedAtStore)
{
    const struct
    {
        const char* Amount;
        bool SqliteKeeps;
    } cases[] = {
        {"0.0000", true},
        {"0.0001", true},
        {"-0.0001", true},
        {"99999999999.9999", true},
        {"-99999999999.9999", true},
        {"274877906943.9999", true}, // 2^38 neighbourhood
        {"274877906944.0001", true},
        {"549755813887.9999", true}, // the largest SQLite keeps
        {"-549755813887.9999", true},
        {"549755813888.0000", false}, // 2^39
        {"-549755813888.0000", false},
        {"999999999999.9999", false},
        {"12345678901234.5678", false},
        {"-922337203685477.5807", false}, // the smallest amount, then the largest
        {"922337203685477.5807", false},
    };
    Currency total;
    QStringList stored;
    for (const auto& c : cases) {
        const QString amount = QString::fromLatin1(c.Amount);
        SCOPED_TRACE(c.Amount);
        auto doc = New(QStringLiteral("TTestDoc"));
        doc->Attribute(QStringLiteral("Total"))->SetAsCurrency(Currency::Parse(amount));
        if (!IsPostgres() && !c.SqliteKeeps) {
            try {
                doc->Store();
                ADD_FAILURE() << "stored";
            } catch (const EPersistenceError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Cannot store the TTestDoc %1: the amount %2 of Total is beyond the "
                                                      "largest amount this database keeps exactly, 549755813887.9999")
                                           .arg(doc->Id(), amount));
            }
            EXPECT_EQ(doc->UpdateCount(), 0);
            EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FinDocs WHERE Id = ?"), {doc->Id()}), 0);
            EXPECT_THROW(fBroker->BindCurrency(Currency::Parse(amount).Raw()), EPersistenceError);
            continue;
        }
        doc->Store();
        stored << doc->Id();
        total += Currency::Parse(amount);
        auto reader = NewBroker();
        auto read = reader->RetrieveObject(QStringLiteral("TTestDoc"), doc->Id());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Attribute(QStringLiteral("Total"))->AsCurrency().ToString(), amount);
        TSelector s(reader.get());
        s.SetCommand(QStringLiteral("SELECT * FROM TTestDoc WHERE Total = :Total"));
        s.SetParam(QStringLiteral("Total"), QVariant::fromValue(Currency::Parse(amount)));
        const auto found = s.Open();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->Id(), doc->Id());
        QSqlQuery q = reader->Execute(QStringLiteral("SELECT Total FROM FinDocs WHERE Id = ?"), {doc->Id()});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(TBroker::ReadMoney(q.value(0)).ToString(), amount);
    }
    // The exact sum, over no rows too.
    QSqlQuery sum = fBroker->Execute(
        QStringLiteral("SELECT %1 FROM FinDocs WHERE Total IS NOT NULL").arg(fBroker->MoneySum(QStringLiteral("Total"))));
    ASSERT_TRUE(sum.next());
    EXPECT_EQ(TBroker::ReadMoneySum(sum.value(0)).ToString(), total.ToString());
    QSqlQuery none = fBroker->Execute(
        QStringLiteral("SELECT %1 FROM FinDocs WHERE Id = 'none'").arg(fBroker->MoneySum(QStringLiteral("Total"))));
    ASSERT_TRUE(none.next());
    EXPECT_TRUE(TBroker::ReadMoneySum(none.value(0)).IsZero());
}

// A plain SUM adds binary doubles on SQLite; the sum of the dialect adds
// ten-thousandths. 10,000 times 1,234,567.8901 is 12,345,678,901.
TEST_P(DatabaseTest, SumsOfMoneyAreExact)
{
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    doc->Attribute(QStringLiteral("Total"))->SetAsCurrency(Currency::Parse(QStringLiteral("1234567.8901")));
    doc->Store();
    fBroker->Execute(QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, Total) "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
                                    "SELECT f.Class, f.Id || CAST(n.i AS VARCHAR(10)), f.UpdateCount, f.Total "
                                    "FROM FinDocs f, n WHERE f.Id = 'D'"));
    QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT COUNT(*), %1 FROM FinDocs").arg(fBroker->MoneySum(QStringLiteral("Total"))));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10000);
    EXPECT_EQ(TBroker::ReadMoneySum(q.value(1)).ToString(), QStringLiteral("12345678901.0000"));
    // A negative term and a group each.
    fBroker->Execute(QStringLiteral("UPDATE FinDocs SET Total = ? WHERE Id = 'D'"),
                     {fBroker->BindCurrency(Currency::Parse(QStringLiteral("-549755813887.9999")).Raw())});
    QSqlQuery grouped = fBroker->Execute(QStringLiteral("SELECT Id = 'D', %1 FROM FinDocs GROUP BY Id = 'D' ORDER BY 1")
                                             .arg(fBroker->MoneySum(QStringLiteral("Total"))));
    ASSERT_TRUE(grouped.next());
    EXPECT_EQ(TBroker::ReadMoneySum(grouped.value(1)).ToString(), QStringLiteral("12344444333.1099"));
    ASSERT_TRUE(grouped.next());
    EXPECT_EQ(TBroker::ReadMoneySum(grouped.value(1)).ToString(), QStringLiteral("-549755813887.9999"));
}

// Every amount SQLite keeps comes back, read and summed, exactly: every
// fraction at the top of the range and below 2^38 and 2^37, both signs.
TEST_P(DatabaseTest, EveryFractionBelowTheLimitRoundTripsOnSqlite)
{
    if (IsPostgres())
        GTEST_SKIP() << "NUMERIC keeps every digit";
    fBroker->Execute(QStringLiteral("CREATE TABLE Amounts (Id INTEGER, Amount NUMERIC(19,4))"));
    std::vector<qint64> raws;
    for (const qint64 whole : {(qint64(1) << 39) - 1, (qint64(1) << 38) - 1, qint64(1) << 38, (qint64(1) << 37) - 1})
        for (qint64 fraction = 0; fraction < 10000; ++fraction)
            for (const qint64 sign : {1, -1})
                raws.push_back(sign * (whole * 10000 + fraction));
    fBroker->BeginTransaction();
    {
        auto insert = fBroker->Prepare(QStringLiteral("INSERT INTO Amounts (Id, Amount) VALUES (?, ?)"));
        for (size_t i = 0; i < raws.size(); ++i) {
            insert->Bind(0, qint64(i));
            insert->Bind(1, fBroker->BindCurrency(raws[i]));
            ASSERT_TRUE(insert->Execute()) << insert->ErrorText().toStdString();
        }
    }
    fBroker->CommitTransaction();
    auto read = fBroker->Prepare(QStringLiteral("SELECT Id, Amount, %1 FROM Amounts GROUP BY Id ORDER BY Id")
                                     .arg(fBroker->MoneySum(QStringLiteral("Amount"))));
    ASSERT_TRUE(read->Execute());
    size_t rows = 0;
    QStringList wrong;
    while (read->Next()) {
        const qint64 expected = raws[size_t(read->Value(0).toLongLong())];
        ++rows;
        if (TBroker::ReadMoney(read->Value(1)).Raw() != expected || TBroker::ReadMoneySum(read->Value(2)).Raw() != expected)
            wrong << QStringLiteral("%1 read as %2, summed as %3")
                         .arg(Currency::FromRaw(expected).ToString(), read->Value(1).toString(), read->Value(2).toString());
    }
    EXPECT_EQ(rows, raws.size());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, first: " << wrong.mid(0, 5).join("; ").toStdString();
}

// A floating value reads back as it was stored on both engines; one that
// SQLite cannot keep (not a number) is refused on both.
TEST_P(DatabaseTest, FloatingValuesReadBackAlikeOnBothEngines)
{
    const double kept[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 0.1 + 0.2};
    for (double value : kept) {
        auto contact = New(QStringLiteral("TTestContact"));
        contact->SetValue(QStringLiteral("Rating"), value);
        contact->Store();
        auto reader = NewBroker();
        auto read = reader->RetrieveObject(QStringLiteral("TTestContact"), contact->Id());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Value(QStringLiteral("Rating")).toDouble(), value);
    }
    auto contact = New(QStringLiteral("TTestContact"));
    contact->SetValue(QStringLiteral("Rating"), std::numeric_limits<double>::quiet_NaN());
    try {
        contact->Store();
        ADD_FAILURE() << "stored";
    } catch (const EPersistenceError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("Rating"))) << e.what();
    }
    EXPECT_EQ(contact->UpdateCount(), 0);
}

// A text longer than its attribute's size is refused on both engines with
// the attribute named (SQLite would keep it whole, PostgreSQL refuse it);
// the size counts characters, not halves of surrogate pairs.
TEST_P(DatabaseTest, TextLongerThanItsSizeIsRefusedOnBothEngines)
{
    const QString fits = QString(49, QLatin1Char('\'')) + QStringLiteral("\U0001F600");
    auto contact = New(QStringLiteral("TTestContact"));
    contact->SetValue(QStringLiteral("Name"), fits);
    contact->Store();
    auto reader = NewBroker();
    EXPECT_EQ(reader->RetrieveObject(QStringLiteral("TTestContact"), contact->Id())->Value(QStringLiteral("Name")).toString(),
              fits);

    for (const QString& tooLong : {fits + QLatin1Char('x'), QString(10000, QLatin1Char('x'))}) {
        contact->SetValue(QStringLiteral("Name"), tooLong);
        try {
            contact->Store();
            ADD_FAILURE() << "stored";
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("Name")) && e.Message().contains(QLatin1String("50"))) << e.what();
        }
        EXPECT_EQ(contact->UpdateCount(), 1);
        EXPECT_TRUE(contact->IsChanged());
    }
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts WHERE UpdateCount = 1")), 1);
}

namespace {

// A double as its shortest exact text, so that a failure shows the digits.
std::string Exact(double aValue)
{
    return QString::number(aValue, 'g', QLocale::FloatingPointShortest).toStdString();
}

// Values of every kind the program stores, with doubles that take all their
// digits (a line's Each of 10,007,199.37, a quantity of 123,456,789.12345678)
// and bytes with NULs.
struct TStoredValues
{
    const double Doubles[7] = {1e-9, 0.1 + 0.2, 10007199.37, 123456789.12345678, 9007199254740994.0,
                               std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min()};
    const QString Name = QStringLiteral("Caf\u00e9 \u20ac \U0001F600 'q' \\ \"n\"");
    const QDateTime Born{QDate(1999, 12, 31), QTime(23, 59, 58, 123)};
    const Currency Balance = Currency::FromRaw(std::numeric_limits<qint64>::max());
    const QByteArray Data = [] {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        return all;
    }();

    // Name, Rating, Born, Active, Data and Balance as read.
    void Expect(const QVariantList& aRow, double aRating, const char* aWhere) const
    {
        ASSERT_EQ(aRow.size(), 6) << aWhere;
        EXPECT_EQ(aRow[0].toString(), Name) << aWhere;
        EXPECT_EQ(Exact(aRow[1].toDouble()), Exact(aRating)) << aWhere;
        EXPECT_EQ(aRow[2].toDateTime(), Born) << aWhere;
        EXPECT_EQ(aRow[3], QVariant(false)) << aWhere;
        EXPECT_EQ(aRow[4].toByteArray(), Data) << aWhere;
        EXPECT_EQ(TBroker::ReadMoney(aRow[5]).Raw(), Balance.Raw()) << aWhere;
    }
    void Expect(const TPersistentObject* aContact, double aRating, const char* aWhere) const
    {
        ASSERT_TRUE(aContact) << aWhere;
        QVariantList row;
        for (const char* attribute : {"Name", "Rating", "Born", "Active", "Data"})
            row << aContact->Value(QLatin1String(attribute));
        row << QString(aContact->Attribute(QStringLiteral("Balance"))->AsCurrency().ToString());
        Expect(row, aRating, aWhere);
    }
};

// Stores the values through a session that aConnect begins and reads them
// back on new ones: as objects retrieved and stored again, found by a
// selector, read by a statement with values, by one typed by hand and by a
// COPY. Ends with the objects stored again (Age 8).
void ExpectStoredValuesReadBack(const std::function<std::unique_ptr<TBroker>()>& aConnect)
{
    const TStoredValues v;
    const int count = int(std::size(v.Doubles));
    QStringList ids;
    {
        std::unique_ptr<TBroker> program = aConnect();
        for (double rating : v.Doubles) {
            auto contact = New(QStringLiteral("TTestContact"));
            contact->SetBroker(program.get());
            contact->SetValue(QStringLiteral("Name"), v.Name);
            contact->SetValue(QStringLiteral("Rating"), rating);
            contact->Attribute(QStringLiteral("Balance"))->SetAsCurrency(v.Balance);
            contact->SetValue(QStringLiteral("Active"), false);
            contact->SetValue(QStringLiteral("Born"), v.Born);
            contact->SetValue(QStringLiteral("Data"), v.Data);
            contact->Store();
            ids << contact->Id();
        }
    }
    {
        std::unique_ptr<TBroker> reader = aConnect();
        for (int i = 0; i < count; ++i) {
            auto read = reader->RetrieveObject(QStringLiteral("TTestContact"), ids[i]);
            v.Expect(read.Get(), v.Doubles[i], "retrieved");
            ASSERT_TRUE(read);
            read->SetValue(QStringLiteral("Age"), 8);
            read->Store();
        }
    }
    std::unique_ptr<TBroker> reader = aConnect();
    const QString read = QStringLiteral("SELECT Name, Rating, Born, Active, Data, Balance FROM Contacts WHERE Id = ");
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(Exact(v.Doubles[i]));
        TSelector s(reader.get());
        s.SetCommand(QStringLiteral("SELECT * FROM TTestContact WHERE Rating = :Rating AND Age = 8"));
        s.SetParam(QStringLiteral("Rating"), v.Doubles[i]);
        const auto found = s.Open();
        ASSERT_EQ(found.size(), 1u);
        v.Expect(found[0].Get(), v.Doubles[i], "selected");
        QSqlQuery q = reader->Execute(read + QStringLiteral("?"), {ids[i]});
        ASSERT_TRUE(q.next());
        v.Expect(QVariantList{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)}, v.Doubles[i],
                 "executed");
        const TBroker::TStatementResult typed = reader->ExecuteStatement(read + QStringLiteral("'%1'").arg(ids[i]));
        ASSERT_EQ(typed.Rows.size(), 1);
        v.Expect(typed.Rows[0], v.Doubles[i], "typed");
    }
    // The backup's read of whole tables.
    std::vector<double> sorted(std::begin(v.Doubles), std::end(v.Doubles));
    std::sort(sorted.begin(), sorted.end());
    TPostgresCopyOut copy(reader.get(), QStringLiteral("SELECT Rating, Born, Data FROM Contacts ORDER BY Rating"));
    for (double rating : sorted) {
        ASSERT_TRUE(copy.Next());
        EXPECT_EQ(Exact(copy.Field(0).toByteArray().toDouble()), Exact(rating));
        EXPECT_EQ(copy.Field(1).toByteArray(), QByteArray("1999-12-31 23:59:58.123"));
        QByteArray bytes;
        EXPECT_TRUE(TPostgresCopyOut::DecodeBytes(copy.Field(2), bytes));
        EXPECT_EQ(bytes, v.Data);
    }
    EXPECT_FALSE(copy.Next());
    // Kinds of column the objects leave out.
    QSqlQuery q = reader->Execute(QStringLiteral("SELECT CAST(? AS NUMERIC), CAST(? AS BIGINT), CAST(? AS DATE), "
                                                 "CAST(? AS BOOLEAN)"),
                                  {QStringLiteral("-123456789012345678901234567890.123456789"),
                                   Q_INT64_C(9007199254740993), QDate(2026, 1, 2), true});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("-123456789012345678901234567890.123456789"));
    EXPECT_EQ(q.value(1).toLongLong(), Q_INT64_C(9007199254740993));
    EXPECT_EQ(q.value(2).toDate(), QDate(2026, 1, 2));
    EXPECT_EQ(q.value(3), QVariant(true));
}

} // namespace

// Whatever the database, the role or the connection's options set for a
// new session (how doubles, bytes and dates are written, the encoding, the
// schema searched, ...), every kind of value the program stores reads back
// exactly on a new session, and an object stored again keeps its values.
TEST_P(DatabaseTest, ValuesReadBackWhateverTheDatabaseRoleOrConnectionSets)
{
    if (!IsPostgres())
        GTEST_SKIP() << "settings of a PostgreSQL session";
    QSqlQuery named = fBroker->Execute(QStringLiteral("SELECT current_database()"));
    ASSERT_TRUE(named.next());
    const QString database = named.value(0).toString();
    const std::pair<QString, QString> odd[] = {
        {"extra_float_digits", "-15"},
        {"extra_float_digits", "0"},
        {"bytea_output", "escape"},
        {"DateStyle", "German"},
        {"DateStyle", "SQL, DMY"},
        {"DateStyle", "Postgres, YMD"},
        {"IntervalStyle", "sql_standard"},
        {"IntervalStyle", "iso_8601"},
        {"TimeZone", "Pacific/Chatham"},
        {"TimeZone", "America/St_Johns"},
        {"client_encoding", "LATIN1"},
        {"standard_conforming_strings", "off"},
        {"search_path", "pg_catalog"},
        {"default_transaction_read_only", "on"},
    };
    struct TConfiguration
    {
        QString Name;
        QStringList Set;
        QString Reset;
        QString Options;
    };
    std::vector<TConfiguration> configurations;
    for (const auto& [name, value] : odd)
        configurations.push_back({QStringLiteral("database %1 = %2").arg(name, value),
                                  {QStringLiteral("ALTER DATABASE %1 SET %2 = '%3'").arg(database, name, value)},
                                  QStringLiteral("ALTER DATABASE %1 RESET ALL").arg(database),
                                  QString()});
    // The first odd value of each, all at once: for the role in this
    // database, and in the connection's options.
    TConfiguration role{QStringLiteral("role"), {},
                        QStringLiteral("ALTER ROLE CURRENT_USER IN DATABASE %1 RESET ALL").arg(database), QString()};
    QStringList options;
    QSet<QString> taken;
    for (const auto& [name, value] : odd) {
        if (value.contains(QLatin1Char(' ')) || taken.contains(name))
            continue;
        taken.insert(name);
        role.Set << QStringLiteral("ALTER ROLE CURRENT_USER IN DATABASE %1 SET %2 = '%3'").arg(database, name, value);
        options << QStringLiteral("-c %1=%2").arg(name, value);
    }
    configurations.push_back(role);
    configurations.push_back(
        {QStringLiteral("options"), {}, QString(), QStringLiteral("options='%1'").arg(options.join(QLatin1Char(' ')))});

    const QuillaryTest::TPostgresConnection server = QuillaryTest::PostgresConnection();
    for (const TConfiguration& c : configurations) {
        SCOPED_TRACE(c.Name.toStdString());
        for (const QString& sql : c.Set)
            fBroker->Execute(sql);
        const auto reset = qScopeGuard([&] {
            if (!c.Reset.isEmpty())
                fBroker->Execute(c.Reset);
            fBroker->Execute(QStringLiteral("DELETE FROM Contacts"));
        });
        try {
            // A new session each time, as a station begins one.
            ExpectStoredValuesReadBack([&] {
                auto broker = std::make_unique<TPostgresBroker>(server.Host, server.Port, database, server.User,
                                                                server.Password);
                broker->SetConnectOptions(c.Options);
                broker->Connect();
                return broker;
            });
        } catch (const EPersistenceError& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
        // As stored again, read on a session begun before the settings.
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM Contacts WHERE Rating = ? AND Age = 8");
        for (double rating : TStoredValues().Doubles)
            EXPECT_EQ(CountRows(stored, {rating}), 1) << Exact(rating);
    }
}

// A value Qt has no type for reads as what it is: an object or transaction
// number past 2^31 unsigned, a date or time Qt cannot hold as the server's
// text, never an invalid date (which reads as none) nor another one. An
// object whose date is such a value is stored again with it untouched.
TEST_P(DatabaseTest, ServerValuesQtCannotHoldReadAsWhatTheyAre)
{
    if (!IsPostgres())
        GTEST_SKIP() << "PostgreSQL's types";
    const struct
    {
        const char* Sql;
        QVariant Expected;
    } cases[] = {
        {"SELECT CAST(4000000000 AS oid)", QVariant(4000000000u)},
        {"SELECT CAST('4294967295' AS xid)", QVariant(4294967295u)},
        {"SELECT CAST('18446744073709551615' AS xid8)", QVariant(Q_UINT64_C(18446744073709551615))},
        {"SELECT CAST('now' AS regproc)", QVariant(QStringLiteral("now"))},
        {"SELECT CAST('2024-02-29' AS DATE)", QVariant(QDate(2024, 2, 29))},
        {"SELECT CAST('infinity' AS DATE)", QVariant(QStringLiteral("infinity"))},
        {"SELECT CAST('-infinity' AS TIMESTAMP)", QVariant(QStringLiteral("-infinity"))},
        {"SELECT CAST('infinity' AS TIMESTAMP WITH TIME ZONE)", QVariant(QStringLiteral("infinity"))},
        {"SELECT CAST('0044-03-15 BC' AS DATE)", QVariant(QStringLiteral("0044-03-15 BC"))},
        {"SELECT CAST('0044-03-15 12:00 BC' AS TIMESTAMP)", QVariant(QStringLiteral("0044-03-15 12:00:00 BC"))},
        {"SELECT CAST('10000-01-01' AS TIMESTAMP)", QVariant(QStringLiteral("10000-01-01 00:00:00"))},
        {"SELECT CAST('24:00' AS TIME)", QVariant(QStringLiteral("24:00:00"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        QSqlQuery q = fBroker->Execute(QString::fromLatin1(c.Sql));
        ASSERT_TRUE(q.next());
        const TBroker::TStatementResult typed = fBroker->ExecuteStatement(QString::fromLatin1(c.Sql));
        ASSERT_EQ(typed.Rows.size(), 1);
        for (const QVariant& value : {q.value(0), typed.Rows[0][0]}) {
            EXPECT_STREQ(value.metaType().name(), c.Expected.metaType().name());
            EXPECT_EQ(value, c.Expected);
        }
    }

    // Such a date stays as it was when its object is stored again, whether
    // or not anyone read it (it reads as none), and is replaced only by a
    // date assigned to it.
    const char* const dates[] = {"infinity", "-infinity", "0044-03-15 12:00:00 BC", "10000-01-01 00:00:00"};
    for (const char* date : dates) {
        for (const bool looked : {false, true}) {
            SCOPED_TRACE(std::string(date) + (looked ? ", its date read" : ""));
            auto contact = New(QStringLiteral("TTestContact"));
            contact->Store();
            fBroker->Execute(QStringLiteral("UPDATE Contacts SET Born = ? WHERE Id = ?"),
                             {QString::fromLatin1(date), contact->Id()});
            const QString born = QStringLiteral("SELECT COUNT(*) FROM Contacts WHERE CAST(Born AS TEXT) = ? AND Id = ? "
                                                "AND Age = ?");
            auto reader = NewBroker();
            auto read = reader->RetrieveObject(QStringLiteral("TTestContact"), contact->Id());
            ASSERT_TRUE(read);
            if (looked) {
                EXPECT_FALSE(read->Value(QStringLiteral("Born")).toDateTime().isValid());
                read->SetValue(QStringLiteral("Born"), QDateTime());
            }
            read->SetValue(QStringLiteral("Age"), 8);
            read->Store();
            EXPECT_EQ(CountRows(born, {QString::fromLatin1(date), contact->Id(), 8}), 1);
            read->SetValue(QStringLiteral("Born"), QDateTime(QDate(2025, 12, 28), QTime(9, 30)));
            read->Store();
            EXPECT_EQ(CountRows(born, {QStringLiteral("2025-12-28 09:30:00"), contact->Id(), 8}), 1);
        }
    }
}
