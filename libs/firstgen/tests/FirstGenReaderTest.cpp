// The reader of the first generation's Paradox tables over tables the
// fixture writer makes: every field type back as written, text through the
// code page, memo text beyond the record from the blob file, the in-memory
// filters, and the refusals (no folder, locked data, no table, no table
// format, a pipe, a device or a folder in place of a table).

#include "fgDatabase.h"
#include "fgError.h"
#include "fgFixtureWriter.h"
#include "fgTable.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QVector<TFixtureField> cFields = {
    {"Name", TFixtureType::Alpha, 20},   {"Count", TFixtureType::Long, 0},     {"Small", TFixtureType::Short, 0},
    {"Price", TFixtureType::Number, 0},  {"Cost", TFixtureType::Currency, 0},  {"Active", TFixtureType::Logical, 0},
    {"Born", TFixtureType::Date, 0},     {"At", TFixtureType::Timestamp, 0},   {"Notes", TFixtureType::Memo, 30},
};

QString WriteSample(const QString& aFolder, int aCodePage)
{
    TFixtureTableWriter writer(QDir(aFolder).filePath(QStringLiteral("Sample.DB")), cFields, aCodePage);
    writer.Append({QStringLiteral("Caf\u00e9 ft \u00b2"), 42, -7, 2.5, 1234.5678, true, QDate(1999, 12, 31),
                   QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QStringLiteral("short memo")});
    writer.Append({QStringLiteral("Second"), -3, 0, -0.25, 0.0, false, QDate(1, 1, 1), QVariant(),
                   QStringLiteral("a memo that runs on beyond the record's twenty bytes")});
    writer.Append({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                   QVariant()});
    writer.Append({QStringLiteral("Second"), 9});
    return aFolder;
}

TEST(FirstGenReader, ReadsEveryTypeBackThroughTheCodePage)
{
    for (int codePage : {1252, 437}) {
        SCOPED_TRACE(codePage);
        const QString folder = WriteSample(fgFixtureFolder(QStringLiteral("types%1").arg(codePage)), codePage);
        const auto table = TFirstGenDatabase(folder).OpenTable(QStringLiteral("sample")); // any letter case
        EXPECT_EQ(table->CodePage(), codePage);
        ASSERT_EQ(table->RecordCount(), 4);
        const TFirstGenRecord first = table->Record(0);
        EXPECT_EQ(first.Text(QStringLiteral("NAME")), QStringLiteral("Caf\u00e9 ft \u00b2"));
        EXPECT_EQ(first.Int(QStringLiteral("Count")), 42);
        EXPECT_EQ(first.Int(QStringLiteral("Small")), -7);
        EXPECT_DOUBLE_EQ(first.Float(QStringLiteral("Price")), 2.5);
        EXPECT_DOUBLE_EQ(first.Float(QStringLiteral("Cost")), 1234.5678);
        EXPECT_EQ(first.Value(QStringLiteral("Active")), QVariant(true));
        EXPECT_EQ(first.Value(QStringLiteral("Born")).toDate(), QDate(1999, 12, 31));
        EXPECT_EQ(first.Value(QStringLiteral("At")).toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
        EXPECT_EQ(first.Text(QStringLiteral("Notes")), QStringLiteral("short memo"));
        EXPECT_FALSE(first.MemoCut(QStringLiteral("Notes")));

        const TFirstGenRecord second = table->Record(1);
        EXPECT_EQ(second.Int(QStringLiteral("Count")), -3);
        EXPECT_EQ(second.Value(QStringLiteral("Small")), QVariant(0));
        EXPECT_DOUBLE_EQ(second.Float(QStringLiteral("Price")), -0.25);
        EXPECT_EQ(second.Value(QStringLiteral("Active")), QVariant(false));
        EXPECT_EQ(second.Value(QStringLiteral("Born")).toDate(), QDate(1, 1, 1));
        EXPECT_TRUE(second.Value(QStringLiteral("At")).isNull());
        // The rest of the memo comes from the blob file.
        EXPECT_EQ(second.Text(QStringLiteral("Notes")),
                  QStringLiteral("a memo that runs on beyond the record's twenty bytes"));
        EXPECT_FALSE(second.MemoCut(QStringLiteral("Notes")));

        const TFirstGenRecord empty = table->Record(2);
        for (int i = 0; i < empty.Values().size(); ++i)
            EXPECT_TRUE(empty.Values()[i].isNull()) << cFields[i].Name.constData();
        EXPECT_TRUE(empty.Value(QStringLiteral("NoSuchField")).isNull());
        EXPECT_THROW(table->Record(4), EFirstGenError);
    }
}

TEST(FirstGenReader, FiltersRowsInMemory)
{
    const QString folder = WriteSample(fgFixtureFolder(QStringLiteral("filters")), 1252);
    const auto table = TFirstGenDatabase(folder).OpenTable(QStringLiteral("Sample"));
    const auto seconds = table->Detail(QStringLiteral("Name"), QStringLiteral("Second"));
    ASSERT_EQ(seconds.size(), 2);
    EXPECT_EQ(seconds[0].Int(QStringLiteral("Count")), -3);
    EXPECT_EQ(seconds[1].Int(QStringLiteral("Count")), 9);
    EXPECT_TRUE(table->Detail(QStringLiteral("Name"), QStringLiteral("None")).isEmpty());

    const auto groups = table->GroupBy(QStringLiteral("Name"));
    ASSERT_EQ(groups.size(), 3); // "Café ft ²", "Second" and the empty name
    EXPECT_EQ(groups.value(QStringLiteral("Second")).size(), 2);
    EXPECT_EQ(groups.value(QStringLiteral("Second"))[1].Int(QStringLiteral("Count")), 9);

    TFirstGenRecord found;
    ASSERT_TRUE(table->Lookup(QStringLiteral("Count"), 9, found));
    EXPECT_EQ(found.Text(QStringLiteral("Name")), QStringLiteral("Second"));
    EXPECT_FALSE(table->Lookup(QStringLiteral("Count"), 10, found));
    EXPECT_EQ(table->Select([](const TFirstGenRecord& r) { return r.Float(QStringLiteral("Price")) < 0; }).size(), 1);
}

// A table of many data blocks (the writer keeps the table in memory until
// it closes): every row back, in order.
TEST(FirstGenReader, ReadsBackATableOfManyBlocksInOrder)
{
    const QString folder = fgFixtureFolder(QStringLiteral("blocks"));
    constexpr int kRows = 3000;
    {
        TFixtureTableWriter writer(QDir(folder).filePath(QStringLiteral("Many.DB")),
                                   {{"Id", TFixtureType::Long, 0}, {"Text", TFixtureType::Alpha, 200}});
        for (int i = 0; i < kRows; ++i)
            writer.Append({i, QStringLiteral("row %1").arg(i)});
    }
    const auto table = TFirstGenDatabase(folder).OpenTable(QStringLiteral("Many"));
    ASSERT_EQ(table->RecordCount(), kRows);
    int expected = 0;
    table->ForEach([&expected](const TFirstGenRecord& aRow) {
        EXPECT_EQ(aRow.Int(QStringLiteral("Id")), expected);
        EXPECT_EQ(aRow.Text(QStringLiteral("Text")), QStringLiteral("row %1").arg(expected));
        ++expected;
    });
    EXPECT_EQ(expected, kRows);
}

// The message a refused open gives, empty when it opens.
QString RefusalOf(const TFirstGenDatabase& aDatabase, const QString& aTable)
{
    try {
        aDatabase.OpenTable(aTable);
        return QString();
    } catch (const EFirstGenError& e) {
        return e.Message();
    }
}

TEST(FirstGenReader, RefusesWhatCannotBeRead)
{
    const QString folder = WriteSample(fgFixtureFolder(QStringLiteral("refusals")), 1252);
    QFile junk(QDir(folder).filePath(QStringLiteral("Junk.DB")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no Paradox table");
    junk.close();

    EXPECT_TRUE(RefusalOf(TFirstGenDatabase(folder), QStringLiteral("Sample")).isEmpty());
    EXPECT_TRUE(RefusalOf(TFirstGenDatabase(QString()), QStringLiteral("Sample")).contains(QStringLiteral("No folder")));
    EXPECT_TRUE(RefusalOf(TFirstGenDatabase(folder + QStringLiteral("/missing")), QStringLiteral("Sample"))
                    .contains(QStringLiteral("does not exist")));
    EXPECT_TRUE(RefusalOf(TFirstGenDatabase(folder), QStringLiteral("Absent")).contains(QStringLiteral("not found")));
    EXPECT_TRUE(RefusalOf(TFirstGenDatabase(folder), QStringLiteral("Junk")).contains(QStringLiteral("cannot be opened")));
    // Standing where a table should: a pipe (which would hold the open until
    // something writes to it), a device and a folder.
    ASSERT_EQ(mkfifo(QFile::encodeName(QDir(folder).filePath(QStringLiteral("Pipe.DB"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QDir(folder).filePath(QStringLiteral("Device.DB"))));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Folder.DB")));
    for (const QString& name : {QStringLiteral("Pipe"), QStringLiteral("Device"), QStringLiteral("Folder")})
        EXPECT_EQ(RefusalOf(TFirstGenDatabase(folder), name),
                  QStringLiteral("The table %1 of Quillary 1 cannot be opened: it is not a regular file.").arg(name));

    fgWriteLockFile(folder, QStringLiteral("Sample.LCK"));
    EXPECT_TRUE(RefusalOf(TFirstGenDatabase(folder), QStringLiteral("Sample")).contains(QStringLiteral("in use")));
    QFile::remove(QDir(folder).filePath(QStringLiteral("Sample.LCK")));
    fgWriteLockFile(folder, QStringLiteral("pdoxusrs.lck"));
    const QString locked = RefusalOf(TFirstGenDatabase(folder), QStringLiteral("Sample"));
    EXPECT_TRUE(locked.contains(QStringLiteral("in use"))) << locked.toStdString();
}

} // namespace
