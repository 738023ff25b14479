#pragma once

// The accounting program as the wizards reach it: one session per pass
// through a wizard's introduction page, opened with the connection string,
// answering the connection test and the searches the wizards run. Failures
// raise EkvError carrying the text the user sees.

#include <QList>
#include <QString>

#include <memory>

class IqbConnection;

// One QuickBooks item a map can point to.
struct TkvQBItemChoice
{
    QString ListID;
    QString Name;
};

class TkvQBSession
{
public:
    virtual ~TkvQBSession() = default;

    // The text every request to the accounting program is opened with.
    static QString ConnectionString() { return QStringLiteral("ApplicationName=\"Quillary Software\""); }
    // A session on the company file this machine is set up for, reached
    // through the link's connection factory: "Company" in machine.ini's
    // "[QuickBooks]" section says "Simulated" for the simulated company in
    // memory or names the file of a simulated company; without it none can
    // be reached and Open raises.
    static std::unique_ptr<TkvQBSession> Open();

    // The connection test: succeeds when the program answers with a company
    // file open.
    virtual void TestConnection() = 0;
    // The active items of every type, in the program's order.
    virtual QList<TkvQBItemChoice> ActiveItems() = 0;
    // The line to the company file, for the wizards' own requests.
    virtual std::shared_ptr<IqbConnection> Connection() const = 0;
};
