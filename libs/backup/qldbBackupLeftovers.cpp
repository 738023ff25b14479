#include "qldbBackupLeftovers.h"

#include "kvUtils.h"
#include "qldbBackupArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <utility>

namespace {

// What XXXXXX of a temporary name becomes.
const QString kRandomPart = QStringLiteral("[A-Za-z0-9]{6}");

// aPath opened for its lock when it is a folder or a plain file of this
// user; -1 for anything else. Others may plant names like ours where we
// look (the folder of an archive is any folder): a link is not followed, and
// a FIFO or a device is never opened, as opening one can wait for ever or
// act on the device. The open itself does not wait either, and what it
// opened must be what was looked at.
int OpenOwnWorkPath(const QString& aPath)
{
    const QByteArray name = QFile::encodeName(aPath);
    struct stat seen {};
    if (::lstat(name.constData(), &seen) != 0 || !(S_ISDIR(seen.st_mode) || S_ISREG(seen.st_mode))
        || seen.st_uid != ::geteuid())
        return -1;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An exclusive lock on aPath without waiting; -1 when another holds it or
// the path is not this user's own folder or plain file.
int TryLock(const QString& aPath)
{
    const int fd = OpenOwnWorkPath(aPath);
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
    struct stat seen {};
    if (::lstat(QFile::encodeName(aPath).constData(), &seen) != 0)
        return false;
    if (S_ISDIR(seen.st_mode))
        return QDir(aPath).removeRecursively();
    return QFile::remove(aPath);
}

// aPath as a folder that only this user can enter: made with mode 0700 when
// missing, narrowed to it when this user's own folder is wider. False when
// it is anything else (a link, a file, another account's folder).
bool MakePrivateFolder(const QString& aPath)
{
    const QByteArray name = QFile::encodeName(aPath);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && ((st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return own;
}

// The folder of restores' staging folders: "Temp" in the data root,
// private to this user; empty when it cannot be made so.
QString PrivateStagingFolder()
{
    const QString folder = kvCommonAppDataFolderPath() + QStringLiteral("Temp");
    return MakePrivateFolder(folder) ? folder : QString();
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
        if (pattern.match(name).hasMatch() && Abandoned(path) && RemovePath(path))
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

QString RestoreStagingFolder()
{
    const QString folder = PrivateStagingFolder();
    if (folder.isEmpty())
        throw EkvBackupError(
            QStringLiteral("The folder %1 for a restore's work files is not this user's own private folder.")
                .arg(QDir::toNativeSeparators(kvCommonAppDataFolderPath() + QStringLiteral("Temp"))));
    return folder;
}

QString RestoreStagingTemplate()
{
    return QDir(RestoreStagingFolder()).filePath(QStringLiteral("quillary-restore-XXXXXX"));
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
    const QString folder = PrivateStagingFolder();
    return folder.isEmpty() ? 0 : RemoveAbandoned(folder, QStringLiteral("quillary-restore-") + kRandomPart);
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
