#pragma once

// The work files of a backup or restore: the staging folder of a backup
// beside its archive (".backup-XXXXXX"), a restore's staging folder in a
// folder private to the user ("quillary-restore-XXXXXX" in the data root's
// "Temp", mode 0700) and the new database file a restore builds beside the
// live one ("<database>.restore-XXXXXX").
//
// Their owner holds an advisory lock on each while it works, which dies with
// it; so a file or folder of these names that nobody holds was left by a
// backup or restore that died, and the next one (or the next start) removes
// it. Only this user's own folders and plain files count: a link, a FIFO, a
// device or another account's entry of such a name is left alone and never
// opened. Nothing else of those folders is touched.

#include <QString>

// Holds the lock on a work file or folder while it lives.
class TBackupWorkLock
{
public:
    TBackupWorkLock() = default;
    explicit TBackupWorkLock(const QString& aPath);
    ~TBackupWorkLock();
    TBackupWorkLock(TBackupWorkLock&& aOther) noexcept;
    TBackupWorkLock& operator=(TBackupWorkLock&& aOther) noexcept;
    TBackupWorkLock(const TBackupWorkLock&) = delete;
    TBackupWorkLock& operator=(const TBackupWorkLock&) = delete;

    bool Held() const { return fHandle >= 0; }

private:
    int fHandle = -1;
};

// The folder that holds restores' staging folders, made private to this
// user when needed; EkvBackupError when it is not this user's own folder.
QString RestoreStagingFolder();
// The template of a restore's staging folder in that folder.
QString RestoreStagingTemplate();
// The template of a backup's staging folder in aFolder, the archive's.
QString BackupStagingTemplate(const QString& aFolder);
// The template of the new file a restore builds beside aDatabaseFile.
QString RestoreFileTemplate(const QString& aDatabaseFile);

// Each removes what dead backups or restores left and returns how many
// files and folders went: the staging folders of backups in aFolder; the
// staging folders of restores in their private folder; the new files of
// restores of aDatabaseFile (with their journals).
int RemoveDeadBackupStaging(const QString& aFolder);
int RemoveDeadRestoreStaging();
int RemoveDeadRestoreFiles(const QString& aDatabaseFile);
