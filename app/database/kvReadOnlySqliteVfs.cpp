/*
 * Wraps the system's default SQLite file system in a second one that passes reads through and
 * turns writes away. Registration copies the system's table and replaces its open and delete;
 * opening places a small wrapper before the system's own file object and gives it methods that
 * forward to that object, refuse, or answer without touching it. Forwarding depends on the shared
 * pointer to the system's table, which registration sets on the first request for the name.
 */
#include "kvReadOnlySqliteVfs.h"

#include <sqlite3.h>

namespace {

// A file of the system's own file system, behind the refusals.
struct TReadOnlyFile
{
    // Must stay the first member: SQLite passes the file as a sqlite3_file*, and the casts here
    // rely on the two addresses being equal.
    sqlite3_file Base;
    sqlite3_file* Real;
};

sqlite3_vfs* gSystemVfs = nullptr;

sqlite3_file* RealFile(sqlite3_file* aFile)
{
    return reinterpret_cast<TReadOnlyFile*>(aFile)->Real;
}

int ReadOnlyClose(sqlite3_file* aFile)
{
    return RealFile(aFile)->pMethods->xClose(RealFile(aFile));
}

int ReadOnlyRead(sqlite3_file* aFile, void* aBuffer, int aAmount, sqlite3_int64 aOffset)
{
    return RealFile(aFile)->pMethods->xRead(RealFile(aFile), aBuffer, aAmount, aOffset);
}

int RefuseWrite(sqlite3_file*, const void*, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int RefuseTruncate(sqlite3_file*, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int RefuseSync(sqlite3_file*, int)
{
    return SQLITE_READONLY;
}

int ReadOnlyFileSize(sqlite3_file* aFile, sqlite3_int64* aSize)
{
    return RealFile(aFile)->pMethods->xFileSize(RealFile(aFile), aSize);
}

// No lock is taken: one that a reader takes and drops can end another
// connection's locks of this process on the same file.
int NoLock(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int NoReservedLock(sqlite3_file*, int* aReserved)
{
    *aReserved = 0;
    return SQLITE_OK;
}

int ReadOnlyFileControl(sqlite3_file* aFile, int aOperation, void* aArgument)
{
    return RealFile(aFile)->pMethods->xFileControl(RealFile(aFile), aOperation, aArgument);
}

int ReadOnlySectorSize(sqlite3_file* aFile)
{
    return RealFile(aFile)->pMethods->xSectorSize(RealFile(aFile));
}

int ReadOnlyDeviceCharacteristics(sqlite3_file* aFile)
{
    return RealFile(aFile)->pMethods->xDeviceCharacteristics(RealFile(aFile));
}

// Version 1: no shared memory (so no "-shm" file) and no memory mapping.
const sqlite3_io_methods kReadOnlyMethods = {
    1,
    ReadOnlyClose,
    ReadOnlyRead,
    RefuseWrite,
    RefuseTruncate,
    RefuseSync,
    ReadOnlyFileSize,
    NoLock,
    NoLock,
    NoReservedLock,
    ReadOnlyFileControl,
    ReadOnlySectorSize,
    ReadOnlyDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int ReadOnlyOpen(sqlite3_vfs*, const char* aName, sqlite3_file* aFile, int aFlags, int* aOutFlags)
{
    auto* file = reinterpret_cast<TReadOnlyFile*>(aFile);
    // SQLite calls xClose even after a failed open if pMethods is set, so it stays null until the
    // real file is open.
    file->Base.pMethods = nullptr;
    file->Real = reinterpret_cast<sqlite3_file*>(file + 1);
    // A file without a name, or one to go when closed, is a temporary one.
    if (!aName || (aFlags & SQLITE_OPEN_DELETEONCLOSE))
        return SQLITE_CANTOPEN;
    // The other bits are kept: read-write, create and main database (0x106) becomes read-only and
    // main database (0x101).
    const int flags =
        (aFlags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE)) | SQLITE_OPEN_READONLY;
    const int opened = gSystemVfs->xOpen(gSystemVfs, aName, file->Real, flags, aOutFlags);
    if (opened != SQLITE_OK)
        return opened;
    file->Base.pMethods = &kReadOnlyMethods;
    return SQLITE_OK;
}

int RefuseDelete(sqlite3_vfs*, const char*, int)
{
    return SQLITE_IOERR_DELETE;
}

sqlite3_vfs* RegisterReadOnlyVfs()
{
    // Static because SQLite keeps the pointer after registration.
    static sqlite3_vfs vfs;
    gSystemVfs = sqlite3_vfs_find(nullptr);
    vfs = *gSystemVfs;
    vfs.pNext = nullptr;
    vfs.zName = "quillary-read-only";
    // SQLite allocates this many bytes per file, so it must cover both objects: a 16-byte wrapper
    // and a system file of 120 bytes make 136, with the system's part starting at byte 16.
    vfs.szOsFile = int(sizeof(TReadOnlyFile)) + gSystemVfs->szOsFile;
    vfs.xOpen = ReadOnlyOpen;
    vfs.xDelete = RefuseDelete;
    // The 0 leaves the default file system as it is, so connections that do not name this one are
    // unaffected.
    sqlite3_vfs_register(&vfs, 0);
    return &vfs;
}

} // namespace

const char* kvReadOnlySqliteVfs()
{
    static const sqlite3_vfs* const vfs = RegisterReadOnlyVfs();
    return vfs->zName;
}
