// What dead backups and restores leave goes at the next one; what a live one
// holds, and every other file, stays.
#include "QuillaryTest.h"
#include "qldbBackupLeftovers.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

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
    const QString temp = QuillaryTest::NewTempFolder(QStringLiteral("tmp"));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp));
    const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
    ASSERT_EQ(QDir::tempPath(), temp);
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
