// The fixture writer's tables with one to three bytes changed, at fixed
// seeds (most of the changes in the header, where the damage is worst), each
// read whole: every one must end in a refusal with a message or in data.
// Run under the sanitizer build, a read past a buffer fails the test there;
// a table that holds the reader for ever fails it as its timeout.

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

namespace fuzztest {

constexpr int kCases = 480;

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
};

// Reads the table whole; a refusal must say why.
void ReadWhole(const QString& aFile, TOutcome& aOutcome)
{
    try {
        TFirstGenTable table(aFile);
        int rows = 0;
        table.ForEach([&rows](const TFirstGenRecord& aRecord) {
            for (const QVariant& value : aRecord.Values())
                (void)value.toString();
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

// aBytes with one to three bytes changed: half of them among the header's
// counts and field descriptions, a quarter in the heads of the data blocks,
// a quarter anywhere.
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
        const int where = int(aRandom.bounded(4));
        if (where < 2)
            at = int(aRandom.bounded(counts));
        else if (where == 2 && blocks > 0)
            at = headerSize + int(aRandom.bounded(blocks)) * blockSize + int(aRandom.bounded(6));
        else
            at = int(aRandom.bounded(int(aBytes.size())));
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
    // Both ends are met: the changes are not all harmless, nor all fatal.
    EXPECT_GT(outcome.Refused, 0);
    EXPECT_GT(outcome.Read, 0);
    std::printf("%d damaged tables refused, %d read\n", outcome.Refused, outcome.Read);
}

} // namespace fuzztest
