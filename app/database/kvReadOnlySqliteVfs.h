#pragma once

// An SQLite file system that reads files where they lie and writes nothing:
// every file is opened for reading only, a write, truncation, sync or
// delete is refused, no lock is taken and no shared-memory index is made,
// and files of the temporary folder (sorting, sub-journals) are not opened.
// With "PRAGMA locking_mode=EXCLUSIVE" before the first read, the engine
// reads a write-ahead log beside the file into its own memory, so the log
// is honoured without the "-shm" file that it would otherwise make. Without
// locks, a file another program writes meanwhile may read torn: fit for a
// look at a file, not for work on it.

// The name to give sqlite3_open_v2 (or "vfs=" of a URI); registered on first
// use.
const char* kvReadOnlySqliteVfs();
