// Tables damaged in their header or their chain of blocks are refused when
// they are opened, with a message that names the table, before pxlib reads
// them: fields that do not fill the record (read past the record's buffer),
// a damaged key that makes the block chain endless, a record count other
// than the blocks hold (far beyond them, or short of them, which would read
// the table short). A value no field of ours can hold refuses its field.

#include "fgDatabase.h"
#include "fgError.h"
#include "fgFixtureImportTables.h"
#include "fgFixtureWriter.h"
#include "fgTable.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <limits>
#include <memory>

#include <gtest/gtest.h>

// Named: the test files of the program are compiled together.
namespace damagedtabletest {

// The bytes aBytes written over aFile from aAt.
void Patch(const QString& aFile, qint64 aAt, const QByteArray& aBytes)
{
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(aAt));
    ASSERT_EQ(file.write(aBytes), aBytes.size());
}

QByteArray Word(int aValue)
{
    return QByteArray(1, char(aValue & 0xFF)) + QByteArray(1, char((aValue >> 8) & 0xFF));
}

// The message the table's open gives, empty when it opens and reads whole.
QString RefusalOf(const QString& aFolder, const QString& aTable)
{
    try {
        const auto table = TFirstGenDatabase(aFolder).OpenTable(aTable);
        table->ForEach([](const TFirstGenRecord&) {});
        return QString();
    } catch (const EFirstGenError& e) {
        return e.Message();
    }
}

int HeaderSize(const QString& aFile)
{
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(4);
    return quint8(head[2]) | quint8(head[3]) << 8;
}

// Name A20, Count long, Price number, Active logical, Notes memo of 30: the
// field descriptions (type, size) from 0x78.
const QVector<TFixtureField> cFields = {{"Name", TFixtureType::Alpha, 20},
                                        {"Count", TFixtureType::Long, 0},
                                        {"Price", TFixtureType::Number, 0},
                                        {"Active", TFixtureType::Logical, 0},
                                        {"Notes", TFixtureType::Memo, 30}};

QString WriteSample(const QString& aFolder)
{
    TFixtureTableWriter writer(QDir(aFolder).filePath(QStringLiteral("Sample.DB")), cFields);
    for (int i = 0; i < 5; ++i)
        writer.Append({QStringLiteral("row %1").arg(i), i, 1.5 * i, i % 2 == 0, QStringLiteral("memo %1").arg(i)});
    return QDir(aFolder).filePath(QStringLiteral("Sample.DB"));
}

TEST(FirstGenDamagedTable, RefusesAHeaderOrChainThatCannotBeTrusted)
{
    // Offsets from the header's start, or from block 1's (aInBlock).
    struct TCase
    {
        const char* Damage;
        qint64 At;
        QByteArray Bytes;
        bool InBlock;
        const char* Expected;
    };
    const QVector<TCase> cases = {
        {"long field of 2 bytes", 0x7B, QByteArray(1, 2), false, "field 2 (number, date or logical) is of 2 bytes"},
        {"logical field of 8 bytes", 0x7F, QByteArray(1, 8), false, "field 4 (number, date or logical) is of 8"},
        {"memo too short for its pointer", 0x81, QByteArray(1, 5), false, "field 5 (memo) is of 5 bytes"},
        {"field of an unknown type", 0x7A, QByteArray(1, 0x30), false, "field 2 (number, date or logical) is of an "
                                                                        "unknown type"},
        {"text field longer than the record", 0x79, QByteArray(1, char(255)), false, "fields take 298 bytes, but its "
                                                                                    "records have 63"},
        {"record size without its fields", 0x00, Word(60), false, "fields take 63 bytes, but its records have 60"},
        {"no record size", 0x00, Word(0), false, "record size (0 bytes)"},
        {"no block size", 0x05, QByteArray(1, 0), false, "block size (0 KB)"},
        {"more blocks than the file", 0x0C, Word(40), false, "counts 40 blocks"},
        {"first block beyond the blocks", 0x0E, Word(2), false, "leads to block 2 of 1"},
        {"block pointing to itself", 0, Word(1), true, "comes back to block 1"},
        {"block pointing beyond", 0, Word(9), true, "leads to block 9 of 1"},
        {"block claiming too many records", 4, Word(0x7FFF), true, "block 1 claims more records"},
        {"more records than the blocks hold", 0x06, QByteArray::fromHex("ffffff7f"), false,
         "claims 2147483647 records, but its blocks hold 5"},
        {"fewer records than the blocks hold", 0x06, QByteArray::fromHex("03000000"), false,
         "claims 3 records, but its blocks hold 5"},
        {"no records while the blocks hold some", 0x06, QByteArray::fromHex("00000000"), false,
         "claims 0 records, but its blocks hold 5"},
        {"negative record count", 0x06, QByteArray::fromHex("ffffffff"), false, "record count (-1)"},
        {"key of an encrypted table", 0x26, QByteArray(1, char(0xFE)), false, "protected by a password or damaged"},
        {"index file", 0x04, QByteArray(1, 1), false, "not a Paradox data table"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Damage);
        const QString folder = fgFixtureFolder(QStringLiteral("damaged"));
        const QString file = WriteSample(folder);
        ASSERT_TRUE(RefusalOf(folder, QStringLiteral("Sample")).isEmpty());
        Patch(file, (c.InBlock ? HeaderSize(file) : 0) + c.At, c.Bytes);
        const QString message = RefusalOf(folder, QStringLiteral("Sample"));
        EXPECT_TRUE(message.contains(QStringLiteral("table Sample of Quillary 1"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.Expected))) << message.toStdString();
    }
}

// The damages met in the shop's own tables: the customer table's fifth
// field widened to 255 bytes (read past the record into neighbouring
// memory), one bit of the shop table's key (an endless walk of its blocks),
// a record count of 2,147,483,647 (hours spent on missing records).
TEST(FirstGenDamagedTable, RefusesTheShopTablesDamagesByName)
{
    const QString folder = fgFixtureFolder(QStringLiteral("damagedshop"));
    fgWriteImportTable(folder, QStringLiteral("customer"),
                       {{{QStringLiteral("Company"), QStringLiteral("Acme Signs")},
                         {QStringLiteral("Fax"), QStringLiteral("555-0100")}}});
    fgWriteImportTable(folder, QStringLiteral("shop"), {{}});
    const QString customer = QDir(folder).filePath(QStringLiteral("customer.DB"));
    const QString shop = QDir(folder).filePath(QStringLiteral("shop.DB"));
    ASSERT_TRUE(RefusalOf(folder, QStringLiteral("customer")).isEmpty());
    ASSERT_TRUE(RefusalOf(folder, QStringLiteral("shop")).isEmpty());

    Patch(customer, 0x81, QByteArray(1, char(255)));
    const QString widened = RefusalOf(folder, QStringLiteral("customer"));
    EXPECT_TRUE(widened.startsWith(QStringLiteral("The table customer of Quillary 1 is damaged and cannot be read: "
                                                  "its fields take ")))
        << widened.toStdString();

    Patch(shop, 0x26, QByteArray(1, char(0xFE)));
    EXPECT_EQ(RefusalOf(folder, QStringLiteral("shop")),
              QStringLiteral("The table shop of Quillary 1 cannot be read: it is protected by a password or damaged."));

    Patch(shop, 0x26, QByteArray(1, char(0xFF)));
    ASSERT_TRUE(RefusalOf(folder, QStringLiteral("shop")).isEmpty());
    Patch(shop, 0x06, QByteArray::fromHex("ffffff7f"));
    EXPECT_EQ(RefusalOf(folder, QStringLiteral("shop")),
              QStringLiteral("The table shop of Quillary 1 is damaged and cannot be read: it claims 2147483647 "
                             "records, but its blocks hold 1."));
}

// The message with which aRead is refused, empty when it reads.
template <class TRead>
QString ReadRefusal(const TRead& aRead)
{
    try {
        aRead();
        return QString();
    } catch (const EFirstGenError& e) {
        return e.Message();
    }
}

// A value that is not a number, infinite, or a date beyond what a date
// can be: the field refuses to be read, naming itself, its record and its
// table, while the rest of the record reads; so do whole numbers and
// amounts that cannot be held.
TEST(FirstGenDamagedTable, RefusesAValueNoFieldCanHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QVector<TFixtureField> fields = {{"Name", TFixtureType::Alpha, 20},
                                           {"Price", TFixtureType::Number, 0},
                                           {"Cost", TFixtureType::Currency, 0},
                                           {"At", TFixtureType::Timestamp, 0},
                                           {"Born", TFixtureType::Date, 0}};
    struct TCase
    {
        const char* Field;
        QVariant Value;
        const char* Why;
    };
    const QVector<TCase> cases = {
        {"Price", nan, "it is not a number"},
        {"Price", inf, "it is infinite"},
        {"Cost", -inf, "it is infinite"},
        {"At", nan, "it is not a number"},
        {"At", 1e21, "its date is not within the years 1 to 9999"},
        {"At", 2e300, "its date is not within the years 1 to 9999"},
        {"At", -86400000.0, "its date is not within the years 1 to 9999"},
        {"Born", QDate(10000, 1, 1), "its date is not within the years 1 to 9999"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(c.Field, c.Value.toString()).toStdString());
        const QString folder = fgFixtureFolder(QStringLiteral("badvalue"));
        int at = -1;
        {
            TFixtureTableWriter writer(QDir(folder).filePath(QStringLiteral("Sample.DB")), fields);
            QVector<QVariant> row = {QStringLiteral("kept"), 1.5, 2.25, QDateTime(QDate(2001, 2, 3), QTime(4, 5)),
                                     QDate(1999, 12, 31)};
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].Name == c.Field) {
                    row[i] = c.Value;
                    at = i;
                }
            writer.Append(row);
        }
        const auto table = TFirstGenDatabase(folder).OpenTable(QStringLiteral("Sample"));
        const TFirstGenRecord record = table->Record(0);
        EXPECT_EQ(record.Text(QStringLiteral("Name")), QStringLiteral("kept"));
        const QString field = QString::fromLatin1(c.Field);
        EXPECT_EQ(ReadRefusal([&] { (void)record.Value(field); }),
                  QStringLiteral("The field %1 of record 1 of the table Sample of Quillary 1 cannot be read: %2.")
                      .arg(field, QString::fromLatin1(c.Why)));
        EXPECT_THROW((void)record.Float(field), EFirstGenError);
        EXPECT_THROW((void)record.Int(field), EFirstGenError);
        EXPECT_TRUE(record.Values().at(at).isNull());
    }
}

TEST(FirstGenDamagedTable, RefusesAWholeNumberOrAmountBeyondItsRange)
{
    const auto names = std::make_shared<QStringList>(QStringList{"F8", "Cost"});
    const auto record = [&](double aF8, double aCost) {
        return TFirstGenRecord(names, {aF8, aCost}, {}, {}, QStringLiteral("items-estimates"), 3);
    };
    // Rounded half away from zero, or cut to the whole part.
    EXPECT_EQ(record(2.5, 0).Int("F8"), 3);
    EXPECT_EQ(record(-2.5, 0).Int("F8"), -3);
    EXPECT_EQ(record(2.7, 0).Truncated("F8"), 2);
    EXPECT_EQ(record(-2.7, 0).Truncated("F8"), -2);
    EXPECT_EQ(record(2147483647.4, 0).Int("F8"), 2147483647);
    EXPECT_EQ(record(-2147483648.9, 0).Truncated("F8"), -2147483648);
    EXPECT_EQ(record(0, 12.34567).Money("Cost"), Currency::FromString(QStringLiteral("12.3457")).value());
    for (double beyond : {3e9, -2147483649.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(beyond);
        EXPECT_THROW((void)record(beyond, 0).Int("F8"), EFirstGenError);
        EXPECT_THROW((void)record(beyond, 0).Truncated("F8"), EFirstGenError);
        EXPECT_THROW((void)record(beyond, 0).IntAt(0), EFirstGenError);
    }
    EXPECT_EQ(ReadRefusal([&] { (void)record(0, 1e15).Money("Cost"); }),
              QStringLiteral("The field Cost of record 4 of the table items-estimates of Quillary 1 cannot be read: "
                             "1000000000000000 is beyond the largest amount, 922337203685477.5807."));
    EXPECT_EQ(ReadRefusal([&] { (void)record(3e9, 0).Int("F8"); }),
              QStringLiteral("The field F8 of record 4 of the table items-estimates of Quillary 1 cannot be read: "
                             "3e+09 is not a whole number from -2147483648 to 2147483647."));
}

} // namespace damagedtabletest
