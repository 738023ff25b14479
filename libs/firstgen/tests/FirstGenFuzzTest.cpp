// The fixture writer's tables with one to three bytes changed, at fixed
// seeds (most of the changes in the header, where the damage is worst, and
// in the values of the records, where a number may turn into one no field
// can hold), each read whole, every field also as a whole number and an
// amount: every one must end in a refusal with a message or in data. Run
// under the sanitizer build, a read past a buffer or a cast of a value out
// of range fails the test there; a table that holds the reader for ever
// fails it as its timeout.

#include "fgDatabase.h"
#include "fgError.h"
#include "fgFixtureDocumentTables.h"
#include "fgFixtureImportTables.h"
#include "fgFixtureTables.h"
#include "fgFixtureWriter.h"
#include "fgTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

namespace fuzztest {

constexpr int kCases = 600;

// The tables the fixture writer makes for the reader's, the machines' and
// the importer's tests, with memos and a picture in blob files.
QString WriteCorpus()
{
    const QString folder = fgFixtureFolder(QStringLiteral("fuzzcorpus"));
    fgWriteMachinesFixture(folder, true, 2);
    fgWriteGeneratedDocuments(folder, 4, 3, 3);
    fgWriteImportTable(folder, QStringLiteral("shop"),
                       {{{QStringLiteral("TaxRate"), 7.25},
                         {QStringLiteral("Logo"), QByteArray(600, 'L')},
                         {QStringLiteral("DefSubstrate"), QStringLiteral("Coroplast")}}});
    fgWriteImportTable(folder, QStringLiteral("supplier"),
                       {{{QStringLiteral("Company"), QStringLiteral("Vinyl Co")},
                         {QStringLiteral("Address"), QStringLiteral("1 Main St\nSpringfield, IL 62701")}}});
    return folder;
}

struct TOutcome
{
    int Refused = 0;
    int Read = 0;
    // Fields of tables that were read which refused their value.
    int FieldsRefused = 0;
};

// Reads every field of aRecord as the importer may: as it is, and a number
// also as a whole number (rounded and cut) and as an amount.
void ReadFields(const TFirstGenTable& aTable, const TFirstGenRecord& aRecord, TOutcome& aOutcome)
{
    for (const TFirstGenField& field : aTable.Fields()) {
        try {
            (void)aRecord.Value(field.Name).toString();
            if (field.Type == TFirstGenFieldType::Number || field.Type == TFirstGenFieldType::Currency) {
                (void)aRecord.Int(field.Name);
                (void)aRecord.Truncated(field.Name);
                (void)aRecord.Money(field.Name);
            }
        } catch (const EFirstGenError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("The field %1 of record").arg(field.Name)))
                << e.Message().toStdString();
            ++aOutcome.FieldsRefused;
        }
    }
}

// Reads the table whole; a refusal must say why.
void ReadWhole(const QString& aFile, TOutcome& aOutcome)
{
    try {
        TFirstGenTable table(aFile);
        int rows = 0;
        table.ForEach([&](const TFirstGenRecord& aRecord) {
            ReadFields(table, aRecord, aOutcome);
            ++rows;
        });
        EXPECT_EQ(rows, table.RecordCount());
        ++aOutcome.Read;
    } catch (const EFirstGenError& e) {
        EXPECT_FALSE(e.Message().trimmed().isEmpty());
        ++aOutcome.Refused;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a refusal of the reader: " << e.what();
    }
}

// The values no field can hold, and some no whole number or amount can.
const double cExtremes[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e300, -1e300, 1e21, 3e9, -3e9};

// The offset of a random field of a random record of a table's records, and
// the field's length; false when no block holds a record.
bool RecordField(const QByteArray& aBytes, QRandomGenerator& aRandom, int& aAt, int& aLength)
{
    const auto word = [&aBytes](int aAt) { return quint8(aBytes[aAt]) | quint8(aBytes[aAt + 1]) << 8; };
    const int recordSize = word(0);
    const int headerSize = word(2);
    const int blockSize = quint8(aBytes[5]) * 0x400;
    const int fieldCount = word(0x21);
    const int blocks = blockSize > 0 ? int((aBytes.size() - headerSize) / blockSize) : 0;
    if (blocks == 0 || recordSize == 0 || fieldCount == 0)
        return false;
    const int block = headerSize + int(aRandom.bounded(blocks)) * blockSize;
    const int records = qint16(word(block + 4)) / recordSize + 1;
    if (records <= 0)
        return false;
    const int field = int(aRandom.bounded(fieldCount));
    int offset = 0;
    for (int i = 0; i <= field; ++i) {
        // A BCD field (0x17) takes 17 bytes whatever its digits.
        aLength = quint8(aBytes[0x78 + 2 * i]) == 0x17 ? 17 : quint8(aBytes[0x78 + 2 * i + 1]);
        if (i < field)
            offset += aLength;
    }
    aAt = block + 6 + int(aRandom.bounded(records)) * recordSize + offset;
    return aAt + aLength <= aBytes.size();
}

// aBytes with one to three changes: a third among the header's counts and
// field descriptions, a sixth in the heads of the data blocks, a third in
// the values of the records (a byte, or a number field set to an extreme),
// a sixth anywhere.
QByteArray Mutate(QByteArray aBytes, QRandomGenerator& aRandom)
{
    const auto word = [&aBytes](int aAt) { return quint8(aBytes[aAt]) | quint8(aBytes[aAt + 1]) << 8; };
    const int headerSize = word(2);
    const int blockSize = quint8(aBytes[5]) * 0x400;
    const int counts = std::min<int>(0x78 + 2 * word(0x21), int(aBytes.size()));
    const int blocks = blockSize > 0 ? int((aBytes.size() - headerSize) / blockSize) : 0;
    const int changes = 1 + int(aRandom.bounded(3));
    for (int i = 0; i < changes; ++i) {
        int at = 0;
        int length = 0;
        const int where = int(aRandom.bounded(6));
        if (where < 2) {
            at = int(aRandom.bounded(counts));
        } else if (where == 2 && blocks > 0) {
            at = headerSize + int(aRandom.bounded(blocks)) * blockSize + int(aRandom.bounded(6));
        } else if (where >= 3 && where < 5 && RecordField(aBytes, aRandom, at, length)) {
            if (length == 8 && aRandom.bounded(2)) {
                aBytes.replace(at, 8, fgParadoxDouble(cExtremes[aRandom.bounded(int(std::size(cExtremes)))]));
                continue;
            }
            at += int(aRandom.bounded(length));
        } else {
            at = int(aRandom.bounded(int(aBytes.size())));
        }
        // Small steps, the extremes and any value alike.
        switch (aRandom.bounded(4)) {
        case 0: aBytes[at] = char(quint8(aBytes[at]) + 1); break;
        case 1: aBytes[at] = char(quint8(aBytes[at]) - 1); break;
        case 2: aBytes[at] = aRandom.bounded(2) ? char(0) : char(0xFF); break;
        default: aBytes[at] = char(aRandom.bounded(256)); break;
        }
    }
    return aBytes;
}

TEST(FirstGenFuzz, EveryDamagedTableIsRefusedOrRead)
{
    const QDir corpus(WriteCorpus());
    const QStringList tables = corpus.entryList({QStringLiteral("*.DB")}, QDir::Files, QDir::Name);
    ASSERT_GE(tables.size(), 12);
    const QString caseFolder = fgFixtureFolder(QStringLiteral("fuzzcase"));
    TOutcome outcome;
    for (int c = 0; c < kCases; ++c) {
        const QString name = tables.at(c % tables.size());
        SCOPED_TRACE(QStringLiteral("case %1: %2").arg(c).arg(name).toStdString());
        QFile original(corpus.filePath(name));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        QRandomGenerator random(quint32(c) * 2654435761u + 17u);
        const QByteArray damaged = Mutate(original.readAll(), random);

        const QString file = QDir(caseFolder).filePath(name);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        // The blob file goes with it, whole.
        const QString blobs = QFileInfo(name).completeBaseName() + QStringLiteral(".MB");
        QFile::remove(QDir(caseFolder).filePath(blobs));
        if (corpus.exists(blobs))
            QFile::copy(corpus.filePath(blobs), QDir(caseFolder).filePath(blobs));
        ReadWhole(file, outcome);
    }
    // Both ends are met: the changes are not all harmless, nor all fatal,
    // and the changed values reach the fields' own refusals.
    EXPECT_GT(outcome.Refused, 0);
    EXPECT_GT(outcome.Read, 0);
    EXPECT_GT(outcome.FieldsRefused, 0);
    std::printf("%d damaged tables refused, %d read; %d fields refused their value\n", outcome.Refused,
                outcome.Read, outcome.FieldsRefused);
}

} // namespace fuzztest
