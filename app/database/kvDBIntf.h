#pragma once

// The program's one database connection, as the rest of the program sees it.

#include "kvInterface.h"
#include "qlboErrors.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TBroker;

// A connect refused for a cause its message names, with what to do about
// it (a folder or database file that is missing, not ours, or a link): the
// message is shown as it is, with no guess at another cause before it.
class EkvConnectRefused : public EQLboError
{
public:
    using EQLboError::EQLboError;
};

class IkvDatabase : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{0EDA31BE-7F9E-433E-9703-FDBA746BA91D}")
    // Opens a server ("name@address") or a data folder, builds a missing
    // database (asking first unless aQuiet), purges stale sessions and checks
    // the model version. False only when the user declined to create a
    // database: a server's database stays open without tables, a folder is
    // left as it was (the database file that opening it made is removed and
    // the connection closed). Any failure after the open closes everything
    // (4007) and is raised again.
    virtual bool Connect(const QString& aPathToData, bool aQuiet) = 0;
    // Opens again, without a question, the database a session had open:
    // builds none. A folder whose database file is gone, a file that is no
    // database of ours and a server database without tables are refused
    // with a message naming them.
    virtual void Reconnect(const QString& aPathToData) = 0;
    // Closes what Connect opened; event 4007 when asked. The broker is
    // closed, never freed while the module lives: a Connect to the same
    // place opens that same broker again.
    virtual void Disconnect(bool aSendNotificationEvent) = 0;
    virtual bool IsLocalDatabaseSession() = 0;
    virtual void StartTransaction() = 0;
    virtual void CommitTransaction() = 0;
    // The data folder (local) or the server path (remote).
    virtual QString DatabaseLocation() = 0;
    virtual bool DefaultLocalDBFolderExists() = 0;
    // Builds and seeds a new database in the folder and closes it again.
    // Existing database files are deleted only when the user agrees (false
    // otherwise); other files of the folder stay.
    virtual bool CreateDatabaseInFolder(const QString& aFolderName) = 0;
    virtual void GetTableNames(QStringList& AStringList) = 0;
    // The server's clock (the workstation's before login, for a local
    // database, or when the server cannot be asked). Never fails.
    virtual QDateTime ServerDateTime() = 0;
    // The broker of the open database; null when disconnected. One broker
    // per place for the module's life (see Disconnect).
    virtual TBroker* Broker() = 0;
};

// Set by the program's start-up (and by tests); cleared at finalisation.
extern TkvIntfPtr<IkvDatabase> kvgDatabase;

// The server's clock through kvgDatabase; the workstation's without one.
QDateTime ServerNow();
