#include "kvConnectionFlow.h"

#include "kvCommandRegistry.h"
#include "kvDM_DB.h"
#include "kvRegistry.h"
#include "kvServerDiscovery.h"
#include "kvSessions.h"
#include "kvUtils.h"
#include "kvuiBasicForm.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiMenuUtils.h"
#include "kvuiNewDatabaseForm.h"
#include "kvuiSelectMultiUserServerDlg.h"
#include "loDBConnectionInfo.h"
#include "loReconnectionController.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include <memory>

namespace {

const QString kRecentConnections = QStringLiteral("Recent DB Connections");
const QString kConnectionValue = QStringLiteral("Connection%1");

QString FlowText(const char* aText)
{
    return QCoreApplication::translate("TMainForm", aText);
}

} // namespace

TkvConnectionFlow::TkvConnectionFlow(QWidget* aWindow, QMdiArea* aMdiArea, TkvCommandRegistry& aCommands)
    : fWindow(aWindow)
    , fMdiArea(aMdiArea)
    , fCommands(aCommands)
    , fPreviousConnectionsMenu(new QMenu(FlowText("Previous Connections"), aWindow))
    , cbNetworkServers(new QComboBox(aWindow))
{
    fPreviousConnectionsMenu->setObjectName(QStringLiteral("DatabaseMRUListMenu"));
    cbNetworkServers->setObjectName(QStringLiteral("cbNetworkServers"));
    cbNetworkServers->setEditable(true);
    cbNetworkServers->setMinimumWidth(284);
}

void TkvConnectionFlow::ScanForServers()
{
    cbNetworkServers->clear();
    QStringList names;
    if (fDiscovery)
        names = fDiscovery(TReconnectionController::cScanTimeoutMS);
    else if (DM_DB)
        names = DM_DB->Host().DiscoverServers(TReconnectionController::cScanTimeoutMS);
    else
        names = GetServerNames(TReconnectionController::cScanTimeoutMS);
    cbNetworkServers->addItems(names);
    if (!names.isEmpty())
        cbNetworkServers->setCurrentIndex(0);
}

bool TkvConnectionFlow::CloseConnection(bool aAsk)
{
    TSessionManager* sessions = SessionManager();
    if (!sessions->IsLoggedIn())
        return true;
    if (aAsk && DialogService->MessageDlg(QStringLiteral("In order to perform this operation the ") +
                                              QStringLiteral("current database connection needs to be closed.  ") +
                                              QStringLiteral("Proceed?"),
                                          mtConfirmation, mbOK | mbCancel) != mrOk)
        return false;
    if (CloseAllChildWindows())
        sessions->Logout();
    return !sessions->IsLoggedIn();
}

bool TkvConnectionFlow::CloseAllChildWindows()
{
    const QList<QMdiSubWindow*> children = fMdiArea->subWindowList(QMdiArea::CreationOrder);
    QList<QPointer<TBasicForm>> agreed;
    for (QMdiSubWindow* child : children) {
        auto* form = qobject_cast<TBasicForm*>(child->widget());
        if (!form)
            continue;
        if (!form->MayClose()) {
            // Those asked before keep what they agreed to lose.
            for (const QPointer<TBasicForm>& earlier : agreed)
                if (earlier)
                    kvRunGuarded([&] { earlier->CloseAbandoned(); });
            return false;
        }
        agreed << form;
    }
    for (const QPointer<TBasicForm>& form : agreed)
        if (form)
            kvRunGuarded([&] { form->CloseAgreed(); });
    for (QMdiSubWindow* child : children) {
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return fMdiArea->subWindowList().isEmpty();
}

void TkvConnectionFlow::LoginTo(const QString& aPath, int aConnectionMode)
{
    TConnectionInfo info;
    info.SetPathToDatabase(aPath);
    info.SetConnectionMode(TConnectionMode(aConnectionMode));
    SessionManager()->Login(&info, false, false, QString());
}

void TkvConnectionFlow::ConnectToLocalFolder()
{
    if (!CloseConnection(true))
        return;
    const QString folder =
        DialogService->FolderName(FlowText("Select folder for database"), kvCommonAppDataFolderPath() + QStringLiteral("Data/"));
    if (!folder.isEmpty())
        LoginTo(folder, cmAuto);
}

void TkvConnectionFlow::ConnectToServer()
{
    if (SessionManager()->IsLoggedIn() && !CloseConnection(true))
        return;
    auto dialog = std::unique_ptr<TSelectMultiUserServerDlg>(kvNewForm<TSelectMultiUserServerDlg>());
    if (fDiscovery)
        dialog->SetDiscovery(fDiscovery);
    dialog->Execute();
}

void TkvConnectionFlow::ConnectToSelectedServer()
{
    const QString server = cbNetworkServers->currentText().trimmed();
    if (server.isEmpty() || !CloseConnection(true))
        return;
    // A server's path joins in multi-user mode. A folder typed here opens as
    // every local folder opens, in single-user mode: Switch Modes is not
    // offered on a local database, so multi-user mode would keep the work
    // that needs single-user mode (backup, settings, health check) out of
    // reach.
    LoginTo(server, cmAuto);
}

void TkvConnectionFlow::NewDatabase()
{
    if (!CloseConnection(true))
        return;
    auto form = std::unique_ptr<TNewDatabaseForm>(kvNewForm<TNewDatabaseForm>());
    form->GoModal(poScreenCenter, false);
}

void TkvConnectionFlow::SwitchModes()
{
    TSessionManager* sessions = SessionManager();
    if (!sessions->IsLoggedIn())
        return;
    sessions->SetSingleUserMode(!sessions->SingleUserMode());
}

void TkvConnectionFlow::SwitchUser()
{
    if (!SessionManager()->IsLoggedIn() || !CloseConnection(false))
        return;
    SessionManager()->Login(nullptr, false, false, QString());
}

void TkvConnectionFlow::OpenPreviousConnection(const QString& aPath)
{
    TSessionManager* sessions = SessionManager();
    if (sessions->IsLoggedIn() && sessions->ConnectionInfo().PathToDatabase() == aPath)
        return;
    if (!CloseConnection(true))
        return;
    LoginTo(aPath, cmAuto);
}

// --- previous connections

void TkvConnectionFlow::LoadPreviousConnections()
{
    fPreviousConnections.clear();
    if (RegGate) {
        TkvRegIniFile* reg = RegGate->RegCU();
        for (int i = 1; reg->ValueExists(kRecentConnections, kConnectionValue.arg(i)); ++i) {
            const QString path = reg->ReadString(kRecentConnections, kConnectionValue.arg(i), QString());
            if (!path.isEmpty() && !fPreviousConnections.contains(path))
                fPreviousConnections << path;
        }
    }
    fPreviousConnectionsShown = true;
    RebuildPreviousConnectionsMenu();
}

void TkvConnectionFlow::SavePreviousConnections()
{
    if (!RegGate)
        return;
    TkvRegIniFile* reg = RegGate->RegCU();
    reg->EraseSection(kRecentConnections);
    for (int i = 0; i < fPreviousConnections.size(); ++i)
        reg->WriteString(kRecentConnections, kConnectionValue.arg(i + 1), fPreviousConnections.at(i));
}

void TkvConnectionFlow::ClearPreviousConnections()
{
    fPreviousConnections.clear();
    if (RegGate)
        RegGate->RegCU()->EraseSection(kRecentConnections);
    fPreviousConnectionsShown = false;
    RebuildPreviousConnectionsMenu();
}

void TkvConnectionFlow::MovePreviousConnectionToTop(const QString& aPath)
{
    if (aPath.isEmpty())
        return;
    fPreviousConnections.removeAll(aPath);
    fPreviousConnections.insert(0, aPath);
    SavePreviousConnections();
    fPreviousConnectionsShown = true;
    RebuildPreviousConnectionsMenu();
}

void TkvConnectionFlow::RebuildPreviousConnectionsMenu()
{
    fPreviousConnectionsMenu->clear();
    for (int i = 0; i < fPreviousConnections.size(); ++i) {
        QAction* entry = kvAddNameEntry(fPreviousConnectionsMenu, fPreviousConnections.at(i));
        entry->setObjectName(QStringLiteral("PreviousConnection%1").arg(i));
        QObject::connect(entry, &QAction::triggered, fWindow,
                         kvGuarded([this, entry] { OpenPreviousConnection(kvEntryName(entry)); }));
    }
    fPreviousConnectionsMenu->addSeparator();
    fPreviousConnectionsMenu->addAction(fCommands.Command(QStringLiteral("acClearList")));
}
