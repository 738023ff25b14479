#include "qbSimulatedCompanyFile.h"

#include "qbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

TqbSimulatedCompanyFile::TqbSimulatedCompanyFile(const QString& aPath, TqbSimulatedCompany::TClock aClock)
    : fPath(aPath), fClock(std::move(aClock)), fCompany(QStringLiteral("Sample Sign Company"), fClock)
{
}

TqbSimulatedCompanyFile::~TqbSimulatedCompanyFile() = default;

void TqbSimulatedCompanyFile::Open(const QString& aApplicationName)
{
    Lock();
    try {
        Read();
        fCompany.Open(aApplicationName);
    } catch (...) {
        fLock.reset();
        throw;
    }
}

void TqbSimulatedCompanyFile::Lock()
{
    if (fLock)
        return;
    QDir().mkpath(QFileInfo(fPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(fPath + QStringLiteral(".lock"));
    // Held for as long as a wizard works with the company, which may be
    // minutes: only a lock whose program has ended is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            throw EqbError(QStringLiteral("The simulated QuickBooks company %1 is open in another program. Close it "
                                          "there and try again.")
                               .arg(QDir::toNativeSeparators(fPath)));
        throw EqbError(QStringLiteral("The simulated QuickBooks company %1 could not be opened: its lock file %2 "
                                      "could not be made.")
                           .arg(QDir::toNativeSeparators(fPath), QDir::toNativeSeparators(fPath + ".lock")));
    }
    fLock = std::move(lock);
}

void TqbSimulatedCompanyFile::Read()
{
    QFile file(fPath);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw EqbError(QStringLiteral("The simulated QuickBooks company %1 could not be opened: %2")
                               .arg(QDir::toNativeSeparators(fPath), file.errorString()));
        // Far more than a company a shop tries the link with: a file this
        // large is not read into memory at all.
        constexpr qint64 cMaxSize = qint64(64) << 20;
        if (file.size() > cMaxSize)
            throw EqbError(QStringLiteral("The simulated QuickBooks company %1 is larger than a company file can be "
                                          "(%2 MB) and was left as it is.")
                               .arg(QDir::toNativeSeparators(fPath))
                               .arg(cMaxSize >> 20));
        try {
            fCompany.Load(file.readAll());
        } catch (const EqbError& e) {
            throw EqbError(QStringLiteral("The simulated QuickBooks company %1 is damaged and was left as it is. %2")
                               .arg(QDir::toNativeSeparators(fPath), e.Message()));
        }
        fWrittenChanges = fCompany.ChangeCount();
    } else {
        fCompany = TqbSimulatedCompany(QStringLiteral("Sample Sign Company"), fClock);
        fCompany.AddSampleRecords();
        Write();
    }
}

QByteArray TqbSimulatedCompanyFile::ProcessRequest(const QByteArray& aRequest)
{
    const QByteArray response = fCompany.ProcessRequest(aRequest);
    if (fCompany.ChangeCount() != fWrittenChanges)
        Write();
    return response;
}

void TqbSimulatedCompanyFile::Close()
{
    fCompany.Close();
    fLock.reset();
}

void TqbSimulatedCompanyFile::Write()
{
    QDir().mkpath(QFileInfo(fPath).absolutePath());
    QSaveFile file(fPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(fCompany.Save()) < 0 || !file.commit())
        throw EqbError(QStringLiteral("The simulated QuickBooks company could not be saved to %1: %2")
                           .arg(QDir::toNativeSeparators(fPath), file.errorString()));
    fWrittenChanges = fCompany.ChangeCount();
}
