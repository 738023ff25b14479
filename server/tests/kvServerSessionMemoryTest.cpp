// The server's memory of the sessions it saw proven, on its own file and
// clock: what an earlier run left there is read as anyone's text, and the
// file is replaced whole, for the server's user only.
#include "QuillaryTest.h"
#include "kvServerSessionMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

const QString kSession = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QDateTime kStart = QDateTime(QDate(2031, 3, 4), QTime(9, 0), Qt::UTC);

class ServerSessionMemory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFile = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("quillary-server.sessions"));
    }

    TkvServerSessionMemory Memory()
    {
        return TkvServerSessionMemory(fFile, [this] { return fNow; });
    }
    void Write(const QByteArray& aText)
    {
        QFile file(fFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aText);
    }
    static bool NoneBound(const QString&) { return false; }

    QString fFile;
    QDateTime fNow = kStart;
};

// A file that cannot be used leaves the memory unsure of who is logged in
// for one session life from the load, by when any session the file held
// has expired; its sound entries are kept all the same. No file at all is
// an empty memory on a first start, but unsure once stations have logged
// in (rows of Sessions), or when that cannot be told.
TEST_F(ServerSessionMemory, AFileThatCannotBeUsedLeavesItUnsureForOneSessionLife)
{
    const QString sound =
        QStringLiteral(R"({"id":"%1","seen":"%2","bound":false})").arg(kSession, kStart.toString(Qt::ISODateWithMs));
    enum class TRows { None, Some, Unreadable };
    struct TCase
    {
        const char* Name;
        std::optional<QString> Text;
        TRows Rows;
        bool Unsure;
        bool Kept;
    };
    const TCase cases[] = {
        {"no file, no sessions", std::nullopt, TRows::None, false, false},
        {"no file, rows in Sessions", std::nullopt, TRows::Some, true, false},
        {"no file, Sessions unreadable", std::nullopt, TRows::Unreadable, true, false},
        {"sound", QStringLiteral(R"({"sessions":[%1]})").arg(sound), TRows::Some, false, true},
        {"an entry not a session",
         QStringLiteral(R"({"sessions":[%1,{"id":"../x","seen":"soon","bound":1}]})").arg(sound), TRows::None, true,
         true},
        {"no list", QStringLiteral(R"({"sessions":{}})"), TRows::None, true, false},
        {"not JSON", QStringLiteral(R"({"sessions":[)"), TRows::None, true, false},
        {"an unsure time that is none",
         QStringLiteral(R"({"sessions":[%1],"unsure":{"until":"never","why":"x"}})").arg(sound), TRows::None, true,
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(fFile);
        if (c.Text)
            Write(c.Text->toUtf8());
        fNow = kStart;
        TkvServerSessionMemory memory = Memory();
        memory.Load([&c]() -> bool {
            if (c.Rows == TRows::Unreadable)
                throw std::runtime_error("the server is gone");
            return c.Rows == TRows::Some;
        });
        QString why;
        qint64 secsLeft = 0;
        EXPECT_EQ(memory.MayMissSessions(why, secsLeft), c.Unsure);
        EXPECT_EQ(memory.OtherLive(QString(), NoneBound), c.Kept);
        fNow = kStart.addSecs(TkvServerSessionMemory::LifeSecs - 1);
        EXPECT_EQ(memory.MayMissSessions(why, secsLeft), c.Unsure);
        if (c.Unsure) {
            EXPECT_EQ(secsLeft, 1);
            EXPECT_FALSE(why.isEmpty());
        }
        fNow = kStart.addSecs(TkvServerSessionMemory::LifeSecs);
        EXPECT_FALSE(memory.MayMissSessions(why, secsLeft));
    }
}

// The server saves its memory at once after the load: a restart within the
// unsure time reads that file and stays unsure, for the same reason, until
// the same time; a clock that was ahead keeps it unsure no longer than one
// session life from the restart.
TEST_F(ServerSessionMemory, ARestartWithinTheUnsureTimeStaysUnsure)
{
    Write("not JSON");
    QString firstWhy;
    qint64 secsLeft = 0;
    {
        TkvServerSessionMemory memory = Memory();
        memory.Load();
        ASSERT_TRUE(memory.MayMissSessions(firstWhy, secsLeft));
        memory.Save(NoneBound);
    }
    fNow = kStart.addSecs(100);
    {
        TkvServerSessionMemory restarted = Memory();
        restarted.Load();
        QString why;
        ASSERT_TRUE(restarted.MayMissSessions(why, secsLeft));
        EXPECT_EQ(why, firstWhy);
        EXPECT_EQ(secsLeft, TkvServerSessionMemory::LifeSecs - 100);
        restarted.Save(NoneBound);
    }
    fNow = kStart.addSecs(TkvServerSessionMemory::LifeSecs);
    {
        TkvServerSessionMemory late = Memory();
        late.Load();
        QString why;
        EXPECT_FALSE(late.MayMissSessions(why, secsLeft));
    }

    // A time kept a day ahead.
    Write(QStringLiteral(R"({"sessions":[],"unsure":{"until":"%1","why":"is not JSON"}})")
              .arg(fNow.addDays(1).toString(Qt::ISODateWithMs))
              .toUtf8());
    TkvServerSessionMemory ahead = Memory();
    ahead.Load();
    QString why;
    ASSERT_TRUE(ahead.MayMissSessions(why, secsLeft));
    EXPECT_EQ(why, QStringLiteral("is not JSON"));
    EXPECT_EQ(secsLeft, TkvServerSessionMemory::LifeSecs);
}

// A stopped server's clock may have been ahead: a session seen "later"
// lives three minutes from now, not until that time.
TEST_F(ServerSessionMemory, ATimeLaterThanNowCountsAsNow)
{
    Write(QStringLiteral(R"({"sessions":[{"id":"%1","seen":"%2","bound":false}]})")
              .arg(kSession, kStart.addDays(1).toString(Qt::ISODateWithMs))
              .toUtf8());
    TkvServerSessionMemory memory = Memory();
    memory.Load();
    EXPECT_TRUE(memory.OtherLive(QString(), NoneBound));
    fNow = kStart.addSecs(TkvServerSessionMemory::LifeSecs - 1);
    EXPECT_TRUE(memory.OtherLive(QString(), NoneBound));
    fNow = kStart.addSecs(TkvServerSessionMemory::LifeSecs);
    EXPECT_FALSE(memory.OtherLive(QString(), NoneBound));
}

// A link planted in the file's place is replaced, never written through;
// the new file is the owner's alone and reads back.
TEST_F(ServerSessionMemory, SavingReplacesAPlantedLinkWithAFileForTheOwnerOnly)
{
    const QString elsewhere = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("elsewhere"));
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not the server's");
    }
    ASSERT_TRUE(QFile::link(elsewhere, fFile));

    TkvServerSessionMemory memory = Memory();
    memory.Seen(kSession);
    memory.Save(NoneBound);

    QFile file(elsewhere);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not the server's"));
    const QFileInfo saved(fFile);
    EXPECT_FALSE(saved.isSymLink());
    EXPECT_TRUE(saved.isFile());
    EXPECT_EQ(saved.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    TkvServerSessionMemory again = Memory();
    again.Load();
    EXPECT_TRUE(again.OtherLive(QString(), NoneBound));
    EXPECT_FALSE(again.OtherLive(kSession, NoneBound));
}

} // namespace
