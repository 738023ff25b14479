// A station in a process of its own, for the server's tests. The first line
// of the standard input is the shop's access secret, the second the
// fingerprint of the server's certificate.
//   quillary-test-station lock <server path>
//       takes the exclusive lock, says LOCKED or REFUSED, and waits to be killed
//   quillary-test-station watch <server path>
//       connects like the program does, loads the list "Terms", says READY,
//       and after each event 1002 from another station says
//       LIST <the list's names>
//   quillary-test-station relay <server path>
//       connects the multi-user service alone (quick to reconnect), says
//       READY, then STATE connected|reconnecting on each change of the
//       connection and EVENT <Id> for each event from another station
//   quillary-test-station openlist <server path>
//       connects like the program does, reads the open list of estimates and
//       jobs, says READY, and after each estimate or job committed at
//       another station says OPEN <Number Customer>;... of the list's rows
//   quillary-test-station customers <server path>
//       connects like the program does, reads the list "Customers" and says
//       CUSTOMERS <the list's names>;...
//   quillary-test-station session <server path>
//       says READY, then for each line of the standard input: "single" or
//       "multi" logs in (as the built-in administrator, a second session of
//       the user allowed) in that connection mode and says IN LOCKED or
//       IN SHARED, or REFUSED <the message>; "out" logs out and says OUT
#include "QuillaryDatabase.h"
#include "kvCoreModel.h"
#include "kvDMMuServerService.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "kvFinDocOpenListController.h"
#include "kvLists.h"
#include "kvMUServerChannel.h"
#include "kvSecretStore.h"
#include "kvSessions.h"
#include "kvuiMemTableModel.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

void Say(const QString& aLine)
{
    printf("%s\n", qPrintable(aLine));
    fflush(stdout);
}

// Another session of a user who is logged in elsewhere is allowed.
class TStationHost : public TkvSessionHost
{
public:
    bool ForceNewSession(TQLboUser*) override { return true; }
};

// The open list's rows as "Number Customer", in the list's order.
QString OpenRows(TkvFinDocOpenList& aList)
{
    QAbstractItemModel* rows = aList.GetMemTable();
    const int number = aList.Columns().indexOf(QStringLiteral("Number"));
    const int customer = aList.Columns().indexOf(QStringLiteral("Customer"));
    QStringList texts;
    for (int row = 0; row < rows->rowCount(); ++row)
        texts << rows->index(row, number).data().toString() + QLatin1Char(' ')
                     + rows->index(row, customer).data().toString();
    return texts.join(QLatin1Char(';'));
}

int RunOpenList(QCoreApplication& aApp, const QString& aPath)
{
    TDM_DB* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    db->Connect(aPath, true);
    TkvFinDocOpenList list;
    list.RefreshList();
    // As the open list's frame follows the documents: a row read again
    // once its document's transaction is committed.
    TkvEventObserver observer([&list](const TkvEvent& e) {
        const TkvInstantObjectInfo& info = e.InstantObjectInfo();
        if (e.Code() != kvecTransactionCommitted || e.SenderID().isEmpty() || info.InstantID.isEmpty()
            || (info.InstantClassName != QLatin1String("TQLboEstimate")
                && info.InstantClassName != QLatin1String("TQLboJob")))
            return;
        list.UpdateSingleItem(info.InstantClassName, info.InstantID, oloUpdate, nullptr);
        Say(QStringLiteral("OPEN ") + OpenRows(list));
    });
    Say(QStringLiteral("READY ") + OpenRows(list));
    return aApp.exec();
}

int RunCustomers(const QString& aPath)
{
    TDM_DB* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    db->Connect(aPath, true);
    TkvCachedList* customers = kvgListRegistry->FindList(QStringLiteral("Customers"));
    customers->Refresh(true);
    QStringList names;
    customers->GetUniqueListNames(names, true, false);
    Say(QStringLiteral("CUSTOMERS ") + names.join(QLatin1Char(';')));
    return 0;
}

int RunSessions(QTextStream& aInput, const QString& aPath)
{
    TDM_DB* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    TSessionManager* manager = SessionManager();
    manager->SetHost(std::make_unique<TStationHost>());
    Say(QStringLiteral("READY"));
    for (QString command = aInput.readLine(); !command.isNull(); command = aInput.readLine()) {
        if (command == QLatin1String("out")) {
            manager->Logout();
            Say(QStringLiteral("OUT"));
            continue;
        }
        TConnectionInfo info;
        info.SetPathToDatabase(aPath);
        info.SetConnectionMode(command == QLatin1String("single") ? cmSingleUser : cmMultiUser);
        try {
            manager->Login(&info, true, false, QString());
            Say(!manager->IsLoggedIn()          ? QStringLiteral("REFUSED nobody chosen")
                : manager->SingleUserMode() ? QStringLiteral("IN LOCKED")
                                                : QStringLiteral("IN SHARED"));
        } catch (const EkvSilentAbort&) {
            Say(QStringLiteral("REFUSED silently"));
        } catch (const EkvError& e) {
            Say(QStringLiteral("REFUSED ") + QString(e.Message()).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        }
    }
    TSessionManager::ReleaseInstance();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        fprintf(stderr, "usage: quillary-test-station lock|watch|relay|openlist|customers|session <server path>\n");
        return 2;
    }
    const QString role = QString::fromLocal8Bit(argv[1]), path = QString::fromLocal8Bit(argv[2]);
    QTextStream in(stdin);
    const QByteArray secret = in.readLine().toUtf8();
    const QString fingerprint = in.readLine();
    TkvStartup startup{QuillaryDatabaseLibrary};
    BuildCoreModel();
    try {
        kvSetServerAccessSecret(secret);
        kvSetServerFingerprint(fingerprint);
        if (role == QLatin1String("lock")) {
            QString host;
            int port = 0;
            TDM_DB::SplitServerPath(path, host, port);
            TkvMUServerChannel channel;
            channel.Open(host, quint16(port + 1), secret);
            Say(CoMUServerService::Create(&channel)->AcquireExclusiveDBLock("lock-station") ? QStringLiteral("LOCKED")
                                                                                              : QStringLiteral("REFUSED"));
            return app.exec();
        }
        if (role == QLatin1String("relay")) {
            DMMuServerService->ReconnectFirstDelayMS = 100;
            DMMuServerService->ReconnectMaxDelayMS = 400;
            DMMuServerService->OnStateChanged = [](TMUServerLinkState aState) {
                Say(aState == TMUServerLinkState::Connected      ? QStringLiteral("STATE connected")
                    : aState == TMUServerLinkState::Reconnecting ? QStringLiteral("STATE reconnecting")
                                                                 : QStringLiteral("STATE disconnected"));
            };
            static TkvEventObserver observer([](const TkvEvent& e) {
                if (!e.SenderID().isEmpty())
                    Say(QStringLiteral("EVENT ") + e.InstantObjectInfo().InstantID);
            });
            DMMuServerService->Connect(path);
            Say(QStringLiteral("READY"));
            return app.exec();
        }
        if (role == QLatin1String("session"))
            return RunSessions(in, path);
        if (role == QLatin1String("openlist"))
            return RunOpenList(app, path);
        if (role == QLatin1String("customers"))
            return RunCustomers(path);
        TDM_DB* db = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
        DM_DB = db;
        db->Connect(path, true);
        TkvCachedList* terms = kvgListRegistry->FindList(QStringLiteral("Terms"));
        terms->Refresh(true);
        // Attached after the lists, so it hears each event once they have.
        TkvEventObserver observer([terms](const TkvEvent& e) {
            if (e.Code() != kvecObjectStored || e.SenderID().isEmpty())
                return;
            QStringList names;
            terms->GetUniqueListNames(names, true, false);
            Say(QStringLiteral("LIST ") + names.join(QLatin1Char(',')));
        });
        Say(QStringLiteral("READY"));
        return app.exec();
    } catch (const EkvError& e) {
        Say(QStringLiteral("ERROR ") + e.Message());
        return 1;
    }
}
