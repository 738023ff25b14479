// Values that reach an attribute as text, as a number of another kind, from
// XML or from storage: what an attribute cannot hold is refused with a
// clear error, never cut, wrapped or made 0; numbers are written back in
// plain decimals.
#include "PersistenceTestSupport.h"

#include "PersistenceError.h"
#include "PersistentXML.h"
#include "kvCurrency.h"

#include <QSqlQuery>

#include <cmath>
#include <functional>

using namespace PersistenceTest;

namespace {

// Passes only when aSet throws an EPersistenceError whose message contains aSays. A missing or
// badly worded refusal is recorded without ending the test, so a table of cases runs to its end;
// an exception of another type is not caught here.
void ExpectRefused(const std::function<void()>& aSet, const char* aCase, const char* aSays)
{
    try {
        aSet();
        ADD_FAILURE() << aCase << " was taken";
    } catch (const EPersistenceError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String(aSays))) << aCase << ": " << e.what();
    }
}

} // namespace

TEST(ValueConversion, AnIntegerAttributeTakesWholeNumbersInRangeOnly)
{
    // Each accepted value is set over the previous one. The null text follows -2147483648, so the
    // 0 expected for it has to be written and cannot be a leftover. The smallest int is spelled
    // -2147483647 - 1 because the literal 2147483648 does not fit an int.
    auto c = New(QStringLiteral("TTestContact"));
    TAttribute* age = c->Attribute(QStringLiteral("Age"));
    const std::pair<QVariant, int> taken[] = {
        {QStringLiteral(" 42 "), 42}, {QStringLiteral("-2147483648"), -2147483647 - 1}, {QString(), 0},
        {qint64(2147483647), 2147483647}, {12.0, 12}, {true, 1},
    };
    for (const auto& [value, expected] : taken) {
        c->SetValue(QStringLiteral("Age"), value);
        EXPECT_EQ(age->AsInteger(), expected) << value.toString().toStdString();
    }
    // 9 is a marker: the refused SetValue and SetAsText calls below must leave it in place, which
    // the last line of the test checks.
    age->SetAsInteger(9);
    const std::pair<QVariant, const char*> refused[] = {
        {QStringLiteral("5000000000"), "text beyond the range"},
        {QStringLiteral("abc"), "text without digits"},
        {QStringLiteral("12abc"), "digits and letters"},
        {qint64(5000000000), "a 64-bit number beyond the range"},
        {1e10, "a double beyond the range"},
        {std::nan(""), "NaN"},
    };
    for (const auto& [value, what] : refused)
        ExpectRefused([&] { c->SetValue(QStringLiteral("Age"), value); }, what, "is not a whole number");
    ExpectRefused([&] { age->SetAsText(QStringLiteral("5000000000")); }, "SetAsText", "is not a whole number");
    // Reading XML makes an object of its own, so this case does not touch age. Its message has to
    // quote the offending text.
    ExpectRefused([] { TPersistentXML::ObjectFromXML(QStringLiteral("<TTestContact><Age>5000000000</Age></TTestContact>")); },
                  "XML", "5000000000");
    EXPECT_EQ(age->AsInteger(), 9);
}

TEST(ValueConversion, ACurrencyAttributeRefusesWhatNoAmountCanHold)
{
    auto doc = New(QStringLiteral("TTestDoc"));
    TAttribute* total = doc->Attribute(QStringLiteral("Total"));
    // Amounts are counted in ten-thousandths, so this text is the raw number 9223372036854775807,
    // the last one a signed 64-bit integer holds.
    total->SetAsText(QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(total->AsCurrency(), Currency::Max());
    total->SetValue(QStringLiteral("12.5"));
    const struct
    {
        // Each case carries its own call, so one loop covers SetAsText, SetValue, SetAsFloat and
        // reading from XML.
        std::function<void()> Set;
        const char* Case;
        // The fragment tells the reasons apart: too large, not readable as an amount, NaN or
        // infinite. The whole-units case fits a qint64 as it stands, but 1000000000000000 times
        // 10000 is 10 to the 19th, past the largest raw amount of about 9.22 times 10 to the 18th.
        const char* Says;
    } refusals[] = {
        {[&] { total->SetAsText(QStringLiteral("10000000000000000")); }, "17 digits", "beyond"},
        {[&] { total->SetValue(QStringLiteral("12345678901234567890")); }, "20 digits", "beyond"},
        {[&] { total->SetValue(QStringLiteral("12,5")); }, "a comma", "not an amount"},
        {[&] { total->SetValue(QString::fromUtf8("\u0661\u0662")); }, "Arabic-Indic digits", "not an amount"},
        {[&] { total->SetAsFloat(std::nan("")); }, "NaN", "not a number"},
        {[&] { total->SetValue(HUGE_VAL); }, "infinity", "infinite"},
        {[&] { total->SetValue(1e16); }, "1e16", "beyond"},
        {[&] { total->SetValue(qint64(1000000000000000)); }, "whole units", "beyond"},
        {[] { TPersistentXML::ObjectFromXML(QStringLiteral("<TTestDoc><Total>10000000000000000</Total></TTestDoc>")); },
         "XML", "beyond"},
    };
    for (const auto& r : refusals)
        ExpectRefused(r.Set, r.Case, r.Says);
    // Still the 12.5 set before the refusals: 12.5 times 10000 is 125000.
    EXPECT_EQ(total->AsCurrency(), Currency::FromRaw(125000));
}

TEST(ValueConversion, FloatsAreWrittenInPlainDecimals)
{
    auto line = New(QStringLiteral("TTestDiscountLine"));
    TAttribute* percent = line->Attribute(QStringLiteral("Percent"));
    // -1e21 has to come out as a 1 with 21 zeros, where the usual short form of a double would
    // switch to an exponent.
    const std::pair<double, const char*> cases[] = {
        {8.2, "8.2"}, {100000.0, "100000"}, {0.0001, "0.0001"}, {-1e21, "-1000000000000000000000"}};
    for (const auto& [value, text] : cases) {
        percent->SetAsFloat(value);
        EXPECT_EQ(percent->AsText(), QLatin1String(text));
        const QString xml = TPersistentXML::ObjectToXML(line.Get());
        EXPECT_TRUE(xml.contains(QStringLiteral("<Percent>%1</Percent>").arg(QLatin1String(text)))) << xml.toStdString();
        // Compared without tolerance: the text must carry enough digits to give back the same
        // double.
        EXPECT_EQ(TPersistentXML::ObjectFromXML(xml)->Attribute(QStringLiteral("Percent"))->AsFloat(), value);
    }
}

TEST_P(DatabaseTest, AStoredAmountNoCurrencyCanHoldIsRefusedOnReading)
{
    // The id outlives the block while the object does not. A broker can hand back an object that
    // is still in memory instead of reading its row, so the object is released before the row is
    // changed.
    QString id;
    {
        auto doc = New(QStringLiteral("TTestDoc"));
        doc->SetValue(QStringLiteral("Total"), QStringLiteral("12.5"));
        doc->Store();
        id = doc->Id();
    }
    // The column holds more than the money type: 15 whole digits.
    fBroker->Execute(QStringLiteral("UPDATE FinDocs SET Total = 999999999999999.9999 WHERE Id = ?"), {id});
    // 999999999999999.9999 is 9999999999999999999 ten-thousandths, more than the
    // 9223372036854775807 a raw amount can reach. The failure has to come from Retrieve or from
    // AsCurrency, so both stand inside the try.
    try {
        auto doc = TPersistentObject::Retrieve(QStringLiteral("TTestDoc"), id);
        ADD_FAILURE() << "read as " << doc->Attribute(QStringLiteral("Total"))->AsCurrency().ToString().toStdString();
    } catch (const EkvError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("beyond"))) << e.what();
    }
}
