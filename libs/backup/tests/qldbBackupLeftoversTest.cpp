// What dead backups and restores leave goes at the next one; what a live one
// holds, and every other file, stays.
#include "QuillaryTest.h"
#include "qldbBackupArchive.h"
#include "qldbBackupLeftovers.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A data root of the test's own while it lives.
class TDataRoot
{
public:
    TDataRoot() : fOld(qgetenv("QUILLARY_DATA_ROOT"))
    {
        qputenv("QUILLARY_DATA_ROOT", QFile::encodeName(Path));
    }
    ~TDataRoot() { qputenv("QUILLARY_DATA_ROOT", fOld); }
    TDataRoot(const TDataRoot&) = delete;
    TDataRoot& operator=(const TDataRoot&) = delete;

    const QString Path = QuillaryTest::NewTempFolder(QStringLiteral("root"));
    QString Temp() const { return Path + QStringLiteral("/Quillary/Temp"); }

private:
    const QByteArray fOld;
};

void MakeFifo(const QString& aPath)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(aPath).constData(), 0666), 0) << aPath.toStdString();
}

void MakeLink(const QString& aTarget, const QString& aPath)
{
    ASSERT_TRUE(QFile::link(aTarget, aPath)) << aPath.toStdString();
}

mode_t Mode(const QString& aPath)
{
    struct stat st {};
    ::lstat(QFile::encodeName(aPath).constData(), &st);
    return st.st_mode;
}

void Touch(const QString& aPath)
{
    QFile f(aPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << aPath.toStdString();
    f.write("x");
}

QStringList Names(const QString& aFolder)
{
    QStringList names = QDir(aFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

TEST(BackupLeftovers, DeadWorkGoesLiveWorkAndOtherFilesStay)
{
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("leftovers"));
    const TDataRoot root;
    const QString temp = RestoreStagingFolder();
    const QDir dir(folder);
    const QString database = dir.filePath(QStringLiteral("shop.db"));
    Touch(database);

    // Dead: made under the templates' names, with nobody holding them.
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".backup-a1B2c3/tables")));
    Touch(dir.filePath(QStringLiteral(".backup-a1B2c3/tables/Terms.sqlite")));
    Touch(dir.filePath(QStringLiteral("shop.db.restore-Zz9yY8")));
    Touch(dir.filePath(QStringLiteral("shop.db.restore-Zz9yY8-journal")));
    Touch(dir.filePath(QStringLiteral("shop.db.restore-Qq1wW2-wal"))); // its file is gone
    ASSERT_TRUE(QDir(temp).mkpath(QStringLiteral("quillary-restore-k3L4m5")));
    Touch(QDir(temp).filePath(QStringLiteral("quillary-restore-k3L4m5/0.sqlite")));

    // Live: the templates' own work, held as a backup or restore holds it.
    QTemporaryDir liveBackup(BackupStagingTemplate(folder));
    QTemporaryDir liveStaging(RestoreStagingTemplate());
    QTemporaryFile liveFile(RestoreFileTemplate(database));
    ASSERT_TRUE(liveBackup.isValid() && liveStaging.isValid() && liveFile.open());
    liveFile.close();
    const TBackupWorkLock holdBackup(liveBackup.path());
    const TBackupWorkLock holdStaging(liveStaging.path());
    const TBackupWorkLock holdFile(liveFile.fileName());
    ASSERT_TRUE(holdBackup.Held() && holdStaging.Held() && holdFile.Held());
    Touch(liveFile.fileName() + QStringLiteral("-journal"));

    // Others: names near the templates' but not theirs.
    for (const char* name : {".backup-notes", "backup-a1B2c3", "shop.db.restore-notes.txt", "other.db.restore-Zz9yY8",
                             "shop.db.restore-Zz9yY8.bak"})
        Touch(dir.filePath(QString::fromLatin1(name)));
    Touch(QDir(temp).filePath(QStringLiteral("quillary-restore-notes")));
    ASSERT_TRUE(QDir(temp).mkpath(QStringLiteral("other-k3L4m5")));

    EXPECT_EQ(RemoveDeadBackupStaging(folder), 1);
    EXPECT_EQ(RemoveDeadRestoreFiles(database), 1);
    EXPECT_EQ(RemoveDeadRestoreStaging(), 1);

    const QString liveName = QFileInfo(liveFile.fileName()).fileName();
    QStringList expected{QStringLiteral(".backup-notes"), QStringLiteral("backup-a1B2c3"), QStringLiteral("other.db.restore-Zz9yY8"),
                         QStringLiteral("shop.db"), QStringLiteral("shop.db.restore-Zz9yY8.bak"),
                         QStringLiteral("shop.db.restore-notes.txt"), QFileInfo(liveBackup.path()).fileName(), liveName,
                         liveName + QStringLiteral("-journal")};
    expected.sort();
    EXPECT_EQ(Names(folder), expected);
    QStringList expectedTemp{QStringLiteral("other-k3L4m5"), QStringLiteral("quillary-restore-notes"),
                             QFileInfo(liveStaging.path()).fileName()};
    expectedTemp.sort();
    EXPECT_EQ(Names(temp), expectedTemp);
}

// Anyone may plant an entry of a work name where the clean-up looks (a
// shared archive folder): a FIFO would hold up an open for ever, a link
// leads elsewhere. The clean-up returns at once and leaves both, and what a
// link points to. The program's time-out in CTest turns a hang into a
// failure.
TEST(BackupLeftovers, FifosAndLinksOfWorkNamesAreLeftUnopened)
{
    const TDataRoot root;
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("planted"));
    const QString elsewhere = QuillaryTest::NewTempFolder(QStringLiteral("elsewhere"));
    Touch(QDir(elsewhere).filePath(QStringLiteral("keep.txt")));
    const QDir dir(folder);
    const QString database = dir.filePath(QStringLiteral("shop.db"));
    Touch(database);
    const QString staging = RestoreStagingFolder();

    MakeFifo(dir.filePath(QStringLiteral(".backup-f1f0f0")));
    MakeFifo(dir.filePath(QStringLiteral("shop.db.restore-f1f0f0")));
    MakeFifo(QDir(staging).filePath(QStringLiteral("quillary-restore-f1f0f0")));
    MakeLink(elsewhere, dir.filePath(QStringLiteral(".backup-l1n2k3")));
    MakeLink(QDir(elsewhere).filePath(QStringLiteral("keep.txt")), dir.filePath(QStringLiteral("shop.db.restore-l1n2k3")));
    MakeLink(elsewhere, QDir(staging).filePath(QStringLiteral("quillary-restore-l1n2k3")));

    EXPECT_EQ(RemoveDeadBackupStaging(folder), 0);
    EXPECT_EQ(RemoveDeadRestoreFiles(database), 0);
    EXPECT_EQ(RemoveDeadRestoreStaging(), 0);

    EXPECT_TRUE(S_ISFIFO(Mode(dir.filePath(QStringLiteral(".backup-f1f0f0")))));
    EXPECT_TRUE(S_ISFIFO(Mode(dir.filePath(QStringLiteral("shop.db.restore-f1f0f0")))));
    EXPECT_TRUE(S_ISFIFO(Mode(QDir(staging).filePath(QStringLiteral("quillary-restore-f1f0f0")))));
    for (const QString& link : {dir.filePath(QStringLiteral(".backup-l1n2k3")), dir.filePath(QStringLiteral("shop.db.restore-l1n2k3")),
                                QDir(staging).filePath(QStringLiteral("quillary-restore-l1n2k3"))})
        EXPECT_TRUE(S_ISLNK(Mode(link))) << link.toStdString();
    EXPECT_EQ(Names(elsewhere), QStringList{QStringLiteral("keep.txt")});
}

// A restore stages in a folder only its user can enter: made so when
// missing, narrowed when the user's own folder is wider, refused when it is
// a link to somewhere else.
TEST(BackupLeftovers, RestoresStageInAFolderPrivateToTheUser)
{
    {
        const TDataRoot root;
        EXPECT_EQ(RestoreStagingFolder(), root.Temp());
        EXPECT_EQ(Mode(root.Temp()) & 0777, 0700u);
        ASSERT_EQ(::chmod(QFile::encodeName(root.Temp()).constData(), 0777), 0);
        EXPECT_TRUE(RestoreStagingTemplate().startsWith(root.Temp() + QStringLiteral("/quillary-restore-")));
        EXPECT_EQ(Mode(root.Temp()) & 0777, 0700u);
    }
    {
        const TDataRoot root;
        const QString elsewhere = QuillaryTest::NewTempFolder(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(root.Path + QStringLiteral("/Quillary")));
        ASSERT_TRUE(QDir().mkpath(QDir(elsewhere).filePath(QStringLiteral("quillary-restore-a1b2c3"))));
        MakeLink(elsewhere, root.Temp());
        EXPECT_THROW(RestoreStagingFolder(), EkvBackupError);
        EXPECT_EQ(RemoveDeadRestoreStaging(), 0);
        EXPECT_EQ(Names(elsewhere), QStringList{QStringLiteral("quillary-restore-a1b2c3")});
    }
}
