// Memos and pictures longer than their records hold, read from the table's
// blob file: whole from both kinds of block, and every damaged blob file
// falling back to the part in the record with the reason told.

#include "fgDatabase.h"
#include "fgFixtureWriter.h"
#include "fgTable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

// Named: the test files of the program are compiled together.
namespace blobfiletest {

const QVector<TFixtureField> cFields = {
    {"Name", TFixtureType::Alpha, 20}, {"Notes", TFixtureType::Memo, 240}, {"Logo", TFixtureType::Graphic, 240}};
constexpr int kHeld = 230; // the memo's bytes in the record: 240 less the ten of the pointer

// A memo of aLength characters that shows where it was cut.
QString LongText(int aLength, QChar aMark)
{
    QString text;
    while (text.size() < aLength)
        text += QStringLiteral("%1 %2 caf\u00e9 \u00bd; ").arg(aMark).arg(text.size());
    return text.left(aLength);
}

QByteArray Picture(int aLength)
{
    QByteArray bytes(aLength, '\0');
    for (int i = 0; i < aLength; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// Row 1: a memo of its own block (more than 2 KB) at 4096, two blocks long;
// row 2: a memo of 2,000 characters, entry 0 of the sub-allocated block at
// 12288; row 3: a short memo and a picture sharing that block; row 4: a
// memo the record holds whole. A picture of its own block follows.
const QString cSingle = LongText(5000, QLatin1Char('A'));
const QString cSub = LongText(2000, QLatin1Char('B'));
const QString cSmall = LongText(300, QLatin1Char('C'));
const QByteArray cPicture = Picture(900);
const QByteArray cLargePicture = Picture(9000);

QString WriteTable(const QString& aName)
{
    const QString folder = fgFixtureFolder(aName);
    TFixtureTableWriter writer(QDir(folder).filePath(QStringLiteral("Blobs.DB")), cFields, 850);
    writer.Append({QStringLiteral("single"), cSingle});
    writer.Append({QStringLiteral("sub"), cSub});
    writer.Append({QStringLiteral("shared"), cSmall, cPicture});
    writer.Append({QStringLiteral("held"), QStringLiteral("short"), cLargePicture});
    return folder;
}

TEST(FirstGenBlobFile, ReadsLongMemosAndPicturesWholeFromBothKindsOfBlock)
{
    const QString folder = WriteTable(QStringLiteral("blobs"));
    // The blob file is found whatever the letter case of its name.
    ASSERT_TRUE(QFile::rename(QDir(folder).filePath(QStringLiteral("Blobs.MB")),
                              QDir(folder).filePath(QStringLiteral("blobs.mb"))));
    const auto table = TFirstGenDatabase(folder).OpenTable(QStringLiteral("Blobs"));
    ASSERT_EQ(table->RecordCount(), 4);
    const TFirstGenRecord single = table->Record(0);
    const TFirstGenRecord sub = table->Record(1);
    const TFirstGenRecord shared = table->Record(2);
    const TFirstGenRecord held = table->Record(3);
    EXPECT_EQ(single.Text(QStringLiteral("Notes")), cSingle);
    EXPECT_EQ(sub.Text(QStringLiteral("Notes")), cSub);
    EXPECT_EQ(shared.Text(QStringLiteral("Notes")), cSmall);
    EXPECT_EQ(shared.Value(QStringLiteral("Logo")).toByteArray(), cPicture);
    EXPECT_EQ(held.Text(QStringLiteral("Notes")), QStringLiteral("short"));
    EXPECT_EQ(held.Value(QStringLiteral("Logo")).toByteArray(), cLargePicture);
    for (const TFirstGenRecord& record : {single, sub, shared, held}) {
        EXPECT_FALSE(record.MemoCut(QStringLiteral("Notes")));
        EXPECT_FALSE(record.MemoCut(QStringLiteral("Logo")));
    }
}

QByteArray Pointer(quint32 aOffset, quint32 aLength)
{
    QByteArray bytes(10, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char((aOffset >> (8 * i)) & 0xFF);
        bytes[4 + i] = char((aLength >> (8 * i)) & 0xFF);
    }
    bytes[8] = 1;
    return bytes;
}

// Replaces the first aOld in a file by aNew (of the same length).
void Patch(const QString& aFile, const QByteArray& aOld, const QByteArray& aNew)
{
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(aOld);
    ASSERT_GE(at, 0);
    bytes.replace(at, aOld.size(), aNew);
    ASSERT_TRUE(file.seek(0));
    file.write(bytes);
}

// The blob file cut to aSize bytes, or aBytes written over it at aOffset.
using TFileDamage = std::function<void(const QString& aMb)>;
TFileDamage CutTo(qint64 aSize)
{
    return [aSize](const QString& aMb) { ASSERT_TRUE(QFile::resize(aMb, aSize)); };
}
TFileDamage Overwrite(qint64 aOffset, const QByteArray& aBytes)
{
    return [aOffset, aBytes](const QString& aMb) {
        QFile file(aMb);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(aOffset));
        file.write(aBytes);
    };
}

// A damage to the blob file, or a record's pointer (of row 1: 4096 | 255,
// 5,000 bytes; of row 2: 12288 | 0, 2,000 bytes) replaced by another.
struct TDamage
{
    const char* Name;
    TFileDamage File;
    QByteArray Pointer;
    QByteArray NewPointer;
    int Row;
    const char* Reason;
};

TEST(FirstGenBlobFile, ADamagedBlobFileGivesThePartInTheRecordAndTheReason)
{
    const QByteArray single = Pointer(4096 | 0xFF, 5000);
    const QByteArray sub = Pointer(12288, 2000);
    const TDamage cases[] = {
        {"missing file", [](const QString& aMb) { ASSERT_TRUE(QFile::remove(aMb)); }, {}, {}, 0, "is missing"},
        {"no blob file", Overwrite(0, "x"), {}, {}, 0, "is no blob file"},
        {"cut in the sub-allocated data", CutTo(12288 + 1000), {}, {}, 1, "runs past the end"},
        {"cut before the block", CutTo(4096), {}, {}, 0, "is more than the blob file"},
        {"unknown block type", Overwrite(4096, "\x07"), {}, {}, 0, "unknown type (7)"},
        {"offset past the end", {}, single, Pointer(0x100000 | 0xFF, 5000), 0, "past the end"},
        {"offset into the header", {}, single, Pointer(0xFF, 5000), 0, "into the header"},
        {"huge length", {}, single, Pointer(4096 | 0xFF, 0x7FFFFFF0), 0, "is more than the blob file"},
        {"own-block pointer into a shared block", {}, single, Pointer(12288 | 0xFF, 5000), 0, "wrong block"},
        {"length the own block does not hold", {}, single, Pointer(4096 | 0xFF, 4999), 0, "wrong block"},
        {"shared-block pointer into an own block", {}, sub, Pointer(4096, 2000), 1, "wrong block"},
        {"free entry of a shared block", {}, sub, Pointer(12288 | 40, 2000), 1, "wrong block"},
    };
    for (const TDamage& damage : cases) {
        SCOPED_TRACE(damage.Name);
        const QString folder = WriteTable(QStringLiteral("damaged"));
        if (damage.File)
            damage.File(QDir(folder).filePath(QStringLiteral("Blobs.MB")));
        else
            Patch(QDir(folder).filePath(QStringLiteral("Blobs.DB")), damage.Pointer, damage.NewPointer);
        TFirstGenDatabase database(folder);
        QStringList told;
        database.SetMemoCutHandler([&told](const TFirstGenMemoCut& aCut) {
            told.append(QStringLiteral("%1 %2 %3 %4: %5")
                            .arg(aCut.Table)
                            .arg(aCut.Record)
                            .arg(aCut.Field)
                            .arg(aCut.Held)
                            .arg(aCut.Reason));
        });
        const auto table = database.OpenTable(QStringLiteral("Blobs"));
        const TFirstGenRecord record = table->Record(damage.Row);
        const QString whole = damage.Row == 0 ? cSingle : cSub;
        EXPECT_EQ(record.Text(QStringLiteral("Notes")), whole.left(kHeld));
        EXPECT_TRUE(record.MemoCutReason(QStringLiteral("Notes")).contains(QLatin1String(damage.Reason)));
        ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(told[0].startsWith(QStringLiteral("Blobs %1 Notes 230: ").arg(damage.Row)))
            << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QLatin1String(damage.Reason))) << told[0].toStdString();
    }
}

} // namespace blobfiletest
