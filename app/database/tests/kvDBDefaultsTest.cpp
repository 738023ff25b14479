/*
 * Checks the records a new database starts with and the defaults file that carries them. TDefaults
 * creates the fixed records, ExportDefaultsFile writes them to XML, and the import functions add
 * those whose Ids are missing. The tests compare table counts and the progress messages gathered
 * in fProgress, so a test that imports more than once clears that list in between. The last test
 * reads the shipped defaults file itself and checks that a new line item and the status flags can
 * rely on it.
 */
#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "PersistentXML.h"
#include "QuillaryTest.h"
#include "kvDBDefaults.h"
#include "qlboLaborRate.h"
#include "qlboLineItem.h"
#include "qlboLiquidItem.h"
#include "qlboMarkup.h"
#include "qlboTwoDimensionalItem.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

class DBDefaultsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Returns early because a skip or fatal failure in the base SetUp does not end this
        // function, and connecting would then make no sense.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(DB()->Connect(Path(), true));
    }
    // Joins text and percentage with a space, so a final report of "Finished" at 100 is stored as
    // "Finished 100". The lambda holds this fixture's address and is only good while the test
    // runs.
    TkvProgressCallback Recorder()
    {
        return [this](const QString& aText, qint32 aPercent) { fProgress << aText + QLatin1Char(' ') + QString::number(aPercent); };
    }
    // The table name is put into the SQL text because a bound parameter can stand for a value, not
    // for a table.
    int Count(const QString& aTable) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(aTable)).toInt(); }
    QStringList fProgress;
};

TEST_P(DBDefaultsTest, FixedRecordsHaveTheirValues)
{
    TDefaults().Execute();
    // Uses EXPECT because ASSERT needs a function that returns nothing, and this lambda returns
    // the object. The ASSERT below then stops the test before an empty reference is used.
    auto rate = [](const char* aId) {
        TObjectRef<TPersistentObject> o = TPersistentObject::Retrieve(QStringLiteral("TQLboLaborRate"), QString::fromLatin1(aId));
        EXPECT_TRUE(o) << aId;
        return o;
    };
    const auto design = rate("qSystem - Design Labor Rate");
    const auto production = rate("qSystem - Production Labor Rate");
    ASSERT_TRUE(design && production);
    for (const auto& [o, name, isDesign] : {std::tuple{design, "Design", true}, std::tuple{production, "Production", false}}) {
        // The static_cast relies on the object having been retrieved under this very class name.
        auto* r = static_cast<TQLboLaborRate*>(o.Get());
        EXPECT_EQ(r->UniqueListName(), QString::fromLatin1(name));
        EXPECT_EQ(r->BaseRate().Raw(), 650000);
        EXPECT_EQ(r->BaseRateInterval(), briHour);
        EXPECT_EQ(r->IsDesignRate(), isDesign);
    }
    TObjectRef<TPersistentObject> t =
        TPersistentObject::Retrieve(QStringLiteral("TQLboTwoDimensionalItem"), QStringLiteral("Default Transfer Tape"));
    ASSERT_TRUE(t);
    auto* tape = static_cast<TQLboTwoDimensionalItem*>(t.Get());
    EXPECT_EQ(tape->UniqueListName(), QStringLiteral("Generic Transfer Tape"));
    EXPECT_EQ(tape->ListID(), QStringLiteral("TransferTapes"));
    // Measures are read back in a named unit, so the check does not depend on the unit they are
    // kept in. The width of 3600 inches is 300 feet.
    EXPECT_DOUBLE_EQ(tape->Height()->ValueAsUnit(euInches), 48);
    EXPECT_DOUBLE_EQ(tape->GetWidth()->ValueAsUnit(euInches), 3600);
    EXPECT_EQ(tape->Cost(), Currency::FromUnits(110));
    EXPECT_DOUBLE_EQ(tape->Markup()->GetPercentage(), 100);
    TObjectRef<TPersistentObject> p =
        TPersistentObject::Retrieve(QStringLiteral("TQLboLiquidItem"), QStringLiteral("Default BG Paint"));
    ASSERT_TRUE(p);
    auto* paint = static_cast<TQLboLiquidItem*>(p.Get());
    EXPECT_EQ(paint->UniqueListName(), QStringLiteral("Generic Background Paint"));
    EXPECT_EQ(paint->ListID(), QStringLiteral("Paints"));
    EXPECT_DOUBLE_EQ(paint->Coverage()->ValueAsUnit(euSqFeet), 500);
    EXPECT_DOUBLE_EQ(paint->GetVolume()->ValueAsUnit(euQuarts), 1);
    EXPECT_EQ(paint->Cost(), Currency::FromUnits(15));
    EXPECT_DOUBLE_EQ(paint->Markup()->GetPercentage(), 100);
}

// Export, then import into an emptied database twice: the second import
// adds nothing. Users and the shop are never exported.
TEST_P(DBDefaultsTest, ExportAndImportAddOnlyWhatIsMissing)
{
    TDefaults().Execute();
    // Both objects get the name "keep out", so one search of the exported text shows whether
    // either slipped in.
    for (const char* cls : {"TQLboUser", "TQLboShopInfo"}) {
        TObjectRef<TPersistentObject> o = TPersistentObject::Create(QString::fromLatin1(cls));
        o->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("keep out"));
        o->SetValue(QStringLiteral("ListID"), QStringLiteral("x"));
        o->Store();
    }
    const QString folder = QuillaryTest::NewTempFolder();
    // The file must be called defaults.xml, because the import is given only the folder while the
    // export takes a full path.
    const QString file = QDir(folder).filePath(QStringLiteral("defaults.xml"));
    ExportDefaultsFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("keep out")));
    EXPECT_TRUE(text.contains(QStringLiteral("Generic Background Paint")));

    // The rows are deleted by SQL in the three tables that hold the fixed records. Otherwise the
    // import would find the Ids and skip them.
    for (const char* table : {"LaborRates", "TwoDimensionalItems", "LiquidItems"})
        DB()->Broker()->Execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
    ImportDefaultsFile(Recorder(), folder);
    EXPECT_EQ(Count(QStringLiteral("LaborRates")), 2);
    EXPECT_EQ(Count(QStringLiteral("LiquidItems")), 1);
    // Two labor rates, one transfer tape and one paint make the four messages.
    EXPECT_EQ(fProgress.filter(QStringLiteral("Adding ")).size(), 4);
    EXPECT_EQ(fProgress.last(), QStringLiteral("Finished 100"));
    TObjectRef<TPersistentObject> t =
        TPersistentObject::Retrieve(QStringLiteral("TQLboTwoDimensionalItem"), QStringLiteral("Default Transfer Tape"));
    ASSERT_TRUE(t);
    // Checks that a measure, and not just the plain fields, survives the trip through XML.
    EXPECT_DOUBLE_EQ(static_cast<TQLboTwoDimensionalItem*>(t.Get())->Height()->ValueAsUnit(euInches), 48);

    fProgress.clear();
    ImportDefaultsFile(Recorder(), folder);
    // The same four Ids are now present, so the four Adds become four skips and the counts stay as
    // they were.
    EXPECT_EQ(fProgress.filter(QStringLiteral("Adding ")).size(), 0);
    EXPECT_EQ(fProgress.filter(QStringLiteral("Skipping ")).size(), 4);
    EXPECT_EQ(Count(QStringLiteral("LaborRates")), 2);
    EXPECT_EQ(Count(QStringLiteral("TwoDimensionalItems")), 1);
}

// Seven-bit reading, an empty file, a malformed object part-way, and a
// missing file.
TEST_P(DBDefaultsTest, ImportReadsSevenBitTextAndStopsAtWhatItCannotRead)
{
    // Gives the XML of a terms record without storing it, so that only the import can bring it
    // into the table.
    auto terms = [](const QString& aId, const QString& aName) {
        TObjectRef<TPersistentObject> o = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
        o->SetId(aId);
        o->SetValue(QStringLiteral("UniqueListName"), aName);
        o->SetValue(QStringLiteral("ListID"), QStringLiteral("Terms"));
        return TPersistentXML::ObjectToXML(o.Get());
    };
    const QString folder = QuillaryTest::NewTempFolder();
    // Opening for writing empties the old file, so each call replaces the content. The QFile is
    // closed on leaving the lambda, which puts the bytes on disk before the import reads them.
    auto write = [&](const QByteArray& aBytes) {
        QFile f(QDir(folder).filePath(QStringLiteral("defaults.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aBytes);
    };
    // Two whole objects, then T3 cut off inside a tag, then a whole T4. T4 shows whether the
    // import goes on past the broken object.
    write((terms(QStringLiteral("T1"), QStringLiteral("Café")) + terms(QStringLiteral("T2"), QStringLiteral("Net 10"))
           + QStringLiteral("<TQLboTerms><Id>T3</Id><Unique") + terms(QStringLiteral("T4"), QStringLiteral("Net 40")))
              .toUtf8());
    ImportDefaultsFile(Recorder(), folder);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT UniqueListName FROM Terms WHERE Id='T1'")).toString(),
              QStringLiteral("Caf??"));
    // Only T1 and T2 arrive. What was added before the broken object stays, and T4 behind it is
    // not added.
    EXPECT_EQ(Count(QStringLiteral("Terms")), 2);
    // The percentage is taken from the message itself, so only the wording is checked and not the
    // number.
    EXPECT_EQ(fProgress.first(), QStringLiteral("Adding Caf??... ") + fProgress.first().section(QLatin1Char(' '), -1));
    EXPECT_EQ(fProgress.last(), QStringLiteral("Finished 100"));

    fProgress.clear();
    // An empty file still counts as an import and reports its end, whereas a folder without the
    // file, tried next, reports nothing at all.
    write(QByteArray());
    ImportDefaultsFile(Recorder(), folder);
    EXPECT_EQ(fProgress, QStringList{"Finished 100"});

    fProgress.clear();
    ImportDefaultsFile(Recorder(), QuillaryTest::NewTempFolder());
    EXPECT_TRUE(fProgress.isEmpty());

    // A plug-in's own defaults come as a text.
    ImportDefaultsFromString(QStringLiteral("  ") + terms(QStringLiteral("T9"), QStringLiteral("Plug-in terms")) + "\n",
                             {});
    // Two terms from the file and one from the text make three. Blanks around the XML and an empty
    // progress callback are accepted.
    EXPECT_EQ(Count(QStringLiteral("Terms")), 3);
}

// The instantiation covers the whole test suite, including the test defined after it, because
// gtest expands it only once all tests are registered.
INSTANTIATE_BOTH_ENGINES(DBDefaultsTest);

// The defaults file that ships beside the program holds the built-in
// records every new line and document refers to: a new line's quantity
// discount resolves and takes nothing off, and the status flags have names.
TEST_P(DBDefaultsTest, TheShippedDefaultsFileHoldsTheBuiltInRecords)
{
    // The environment variable must name the folder that holds the shipped defaults.xml. The check
    // below stops the test at once if the file is not there.
    const QString bin = qEnvironmentVariable("QUILLARY_BIN_DIR");
    ASSERT_TRUE(QFile::exists(QDir(bin).filePath(QStringLiteral("defaults.xml")))) << bin.toStdString();
    TDefaults().Execute();
    // Runs after TDefaults, as on a new database, so fixed records already made are skipped if the
    // file holds them as well.
    ImportDefaultsFile(Recorder(), bin);

    TObjectRef<TPersistentObject> made = TPersistentObject::Create(QStringLiteral("TQLboLineItem"));
    auto* line = static_cast<TQLboLineItem*>(made.Get());
    EXPECT_EQ(line->QDiscID(), QStringLiteral("qSystem - Default QuanDisc"));
    // The line stores only the discount's Id. A non-null pointer shows that the import really
    // brought in the record behind it.
    ASSERT_NE(line->QuantityDiscount(), nullptr);
    line->SetNonDiscountedEachPrice(12.5);
    line->SetQuantity(40);
    // The total is worked out from price, quantity and discount, so it is read only after this
    // call.
    line->Recalculate();
    EXPECT_EQ(line->Total(), Currency::FromUnits(500)); // 40 x 12.50, no discount

    // Type is the number expected in StatusFlagType: two flags have 0, two have 1 and three have
    // 2.
    const struct { const char* Id; const char* Name; int Type; } flags[] = {
        {"qSystem - InProcessFlag", "In Process", 0},         {"qSystem - CompletedFlag", "Completed", 0},
        {"qSystem - Est Working Flag", "Estimating", 1},      {"qSystem - Est Converted Flag", "Converted To Job", 1},
        {"qSystem - PO Building Flag", "Building PO", 2},     {"qSystem - PO OrdReceived Flag", "Order Received", 2},
        {"qSystem - PO To Vendor Flag", "Sent To Vendor", 2},
    };
    for (const auto& f : flags) {
        TObjectRef<TPersistentObject> flag =
            TPersistentObject::Retrieve(QStringLiteral("TQLboJobStatusFlag"), QString::fromLatin1(f.Id));
        // On failure the whole import log is printed too, which shows whether the flag was added,
        // skipped or never reached.
        ASSERT_TRUE(flag) << f.Id << " " << fProgress.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(flag->Value(QStringLiteral("UniqueListName")).toString(), QString::fromLatin1(f.Name));
        EXPECT_EQ(flag->Value(QStringLiteral("StatusFlagType")).toInt(), f.Type) << f.Id;
    }
}
