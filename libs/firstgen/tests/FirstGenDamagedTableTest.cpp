// Tables damaged in their header or their chain of blocks are refused when
// they are opened, with a message that names the table, before pxlib reads
// them: fields that do not fill the record (read past the record's buffer),
// a damaged key that makes the block chain endless, a record count far
// beyond the blocks.

#include "fgDatabase.h"
#include "fgError.h"
#include "fgFixtureImportTables.h"
#include "fgFixtureWriter.h"
#include "fgTable.h"

#include <QDir>
#include <QFile>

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

} // namespace damagedtabletest
