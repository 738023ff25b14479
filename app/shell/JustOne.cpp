#include "JustOne.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaObject>
#include <QStandardPaths>

TXJustOne::TXJustOne() = default;

TXJustOne::~TXJustOne() = default; // the lock file goes with fMutex

QString TXJustOne::LockFileName() const
{
    QString name = fCustomMutex;
    if (name.isEmpty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // One file name, whatever the name holds.
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(name + QStringLiteral(".instance.lock"));
}

bool TXJustOne::Check()
{
    fIsCreated = false;
    fMutex = std::make_unique<QLockFile>(LockFileName());
    fMutex->setStaleLockTime(0);
    if (fMutex->tryLock(0)) {
        fIsCreated = true;
        return true;
    }
    fMutex.reset();
    if (fAlreadyExist)
        fAlreadyExist();
    if (fTerminate)
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return false;
}
