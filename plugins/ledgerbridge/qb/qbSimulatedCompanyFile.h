#pragma once

// The simulated company kept in a file, so that a shop can try the link
// without the accounting program: the file is read when the connection
// opens (made with the sample records when there is none yet) and written
// again after every request that changed the company, as a whole new file
// put in the old one's place, so that a failure never leaves half a company.
// One program at a time has the file open: from Open to Close it holds a
// lock beside the file, and a second program's Open is refused while it
// does; each Open reads the file again, so nothing another program wrote
// in the meantime is lost.

#include "qbConnection.h"
#include "qbSimulatedCompany.h"

#include <memory>

class QLockFile;

class TqbSimulatedCompanyFile : public IqbConnection
{
public:
    explicit TqbSimulatedCompanyFile(const QString& aPath,
                                     TqbSimulatedCompany::TClock aClock = &QDateTime::currentDateTime);
    ~TqbSimulatedCompanyFile() override;

    const QString& Path() const { return fPath; }
    // The company as last read or written.
    const TqbSimulatedCompany& Company() const { return fCompany; }

    // IqbConnection. Open raises EqbError when another program has the
    // file open, or when the file exists but cannot be read (it is left as
    // it is); ProcessRequest raises when a change cannot be written.
    void Open(const QString& aApplicationName) override;
    bool IsOpen() const override { return fCompany.IsOpen(); }
    QByteArray ProcessRequest(const QByteArray& aRequest) override;
    void Close() override;

private:
    void Lock();
    void Read();
    void Write();

    QString fPath;
    TqbSimulatedCompany::TClock fClock;
    TqbSimulatedCompany fCompany;
    quint64 fWrittenChanges = 0;
    std::unique_ptr<QLockFile> fLock;
};
