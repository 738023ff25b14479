#pragma once

// One running copy of the program per user: a lock file in the user's
// runtime folder, named after the program's file name unless a name is
// given, so that copies under other names do not block each other. The
// lock dies with the process that holds it.

#include <QString>

#include <functional>
#include <memory>

class QLockFile;

class TXJustOne
{
public:
    TXJustOne();
    ~TXJustOne();
    TXJustOne(const TXJustOne&) = delete;
    TXJustOne& operator=(const TXJustOne&) = delete;

    const QString& CustomMutex() const { return fCustomMutex; }
    void SetCustomMutex(const QString& aName) { fCustomMutex = aName; }
    // Whether a second copy asks the event loop to quit (default true).
    bool Terminate() const { return fTerminate; }
    void SetTerminate(bool aValue) { fTerminate = aValue; }
    // Called when another copy holds the lock.
    void SetAlreadyExist(std::function<void()> aHandler) { fAlreadyExist = std::move(aHandler); }

    // Takes the lock: true for the first copy. Otherwise the handler runs
    // and, with Terminate, the event loop is asked to quit.
    bool Check();
    bool IsCreated() const { return fIsCreated; }
    // The lock file's path for the name in use.
    QString LockFileName() const;

private:
    QString fCustomMutex;
    bool fTerminate = true;
    bool fIsCreated = false;
    std::function<void()> fAlreadyExist;
    std::unique_ptr<QLockFile> fMutex;
};
