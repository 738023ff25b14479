#include "qldbBackupLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace {

// What XXXXXX of a temporary name becomes.
const QString kRandomPart = QStringLiteral("[A-Za-z0-9]{6}");

// An exclusive lock on aPath without waiting; -1 when another holds it or
// the path cannot be opened.
int TryLock(const QString& aPath)
{
    const int fd = ::open(QFile::encodeName(aPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when nobody holds aPath's lock (its owner died), checked by taking
// the lock for a moment.
bool Abandoned(const QString& aPath)
{
    const int fd = TryLock(aPath);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool RemovePath(const QString& aPath)
{
    const QFileInfo info(aPath);
    if (info.isDir() && !info.isSymLink())
        return QDir(aPath).removeRecursively();
    return QFile::remove(aPath);
}

// Removes the entries of aFolder whose names aPattern matches whole and
// whose lock nobody holds.
int RemoveAbandoned(const QString& aFolder, const QString& aPattern)
{
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(aPattern));
    int removed = 0;
    const QDir folder(aFolder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        const QString path = folder.filePath(name);
        if (pattern.match(name).hasMatch() && !QFileInfo(path).isSymLink() && Abandoned(path) && RemovePath(path))
            ++removed;
    }
    return removed;
}

} // namespace

TBackupWorkLock::TBackupWorkLock(const QString& aPath) : fHandle(TryLock(aPath))
{
}

TBackupWorkLock::~TBackupWorkLock()
{
    if (fHandle >= 0)
        ::close(fHandle);
}

TBackupWorkLock::TBackupWorkLock(TBackupWorkLock&& aOther) noexcept : fHandle(std::exchange(aOther.fHandle, -1))
{
}

TBackupWorkLock& TBackupWorkLock::operator=(TBackupWorkLock&& aOther) noexcept
{
    if (this != &aOther) {
        if (fHandle >= 0)
            ::close(fHandle);
        fHandle = std::exchange(aOther.fHandle, -1);
    }
    return *this;
}

QString RestoreStagingTemplate()
{
    return QDir::temp().filePath(QStringLiteral("quillary-restore-XXXXXX"));
}

QString BackupStagingTemplate(const QString& aFolder)
{
    return QDir(aFolder).filePath(QStringLiteral(".backup-XXXXXX"));
}

QString RestoreFileTemplate(const QString& aDatabaseFile)
{
    return aDatabaseFile + QStringLiteral(".restore-XXXXXX");
}

int RemoveDeadBackupStaging(const QString& aFolder)
{
    return RemoveAbandoned(aFolder, QStringLiteral("\\.backup-") + kRandomPart);
}

int RemoveDeadRestoreStaging()
{
    return RemoveAbandoned(QDir::tempPath(), QStringLiteral("quillary-restore-") + kRandomPart);
}

int RemoveDeadRestoreFiles(const QString& aDatabaseFile)
{
    const QFileInfo database(aDatabaseFile);
    const QString base = QRegularExpression::escape(database.fileName()) + QStringLiteral("\\.restore-") + kRandomPart;
    const int removed = RemoveAbandoned(database.absolutePath(), base);
    // The journals of a new file that is gone are the engine's leftovers of
    // it; a live restore's file is still there.
    const QRegularExpression journal(
        QRegularExpression::anchoredPattern(QStringLiteral("(%1)(-journal|-wal|-shm)").arg(base)));
    const QDir folder = database.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = journal.match(name);
        if (match.hasMatch() && !QFileInfo::exists(folder.filePath(match.captured(1))))
            QFile::remove(folder.filePath(name));
    }
    return removed;
}
