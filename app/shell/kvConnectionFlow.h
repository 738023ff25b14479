#pragma once

// How the main window reaches a database and lets it go: logging in to a
// local folder, a new database, a multi-user server (chosen in the ribbon's
// list of discovered servers or in the server dialog) or a previous
// connection; closing the connection once every child window agrees;
// switching modes and users. It keeps the previous connections (newest
// first) in the user's settings and in their menu.

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QMdiArea;
class QMenu;
class QWidget;
class TkvCommandRegistry;

class TkvConnectionFlow
{
public:
    // The servers that answer a discovery broadcast.
    using TDiscovery = std::function<QStringList(int aTimeoutMS)>;

    // The menu and the server list are children of aWindow; the menu ends
    // with the registry's "acClearList".
    TkvConnectionFlow(QWidget* aWindow, QMdiArea* aMdiArea, TkvCommandRegistry& aCommands);

    QMenu* PreviousConnectionsMenu() const { return fPreviousConnectionsMenu; }
    QComboBox* ServerList() const { return cbNetworkServers; }
    // Empty: the database module's host.
    void SetDiscovery(TDiscovery aDiscovery) { fDiscovery = std::move(aDiscovery); }
    // Fills the server list from a discovery broadcast.
    void ScanForServers();

    // Closes the connection (asking first when aAsk); true when nobody is
    // logged in afterwards.
    bool CloseConnection(bool aAsk);
    // Asks every child window whether it may close; when all agree, closes
    // them all. False at the first refusal: nothing closed, and nothing
    // lost that the windows asked before agreed to lose.
    bool CloseAllChildWindows();
    // Logs in to a database (the session manager reports its failures).
    static void LoginTo(const QString& aPath, int aConnectionMode);

    // The commands.
    void ConnectToLocalFolder();
    void ConnectToServer();
    void ConnectToSelectedServer();
    void NewDatabase();
    static void SwitchModes();
    void SwitchUser();
    void OpenPreviousConnection(const QString& aPath);

    // --- previous connections (newest first)
    const QStringList& PreviousConnections() const { return fPreviousConnections; }
    // Whether the list is shown (false once cleared in this run).
    bool PreviousConnectionsShown() const { return fPreviousConnectionsShown; }
    void LoadPreviousConnections();
    void SavePreviousConnections();
    void ClearPreviousConnections();
    void MovePreviousConnectionToTop(const QString& aPath);

private:
    void RebuildPreviousConnectionsMenu();

    QWidget* fWindow;
    QMdiArea* fMdiArea;
    TkvCommandRegistry& fCommands;
    QMenu* fPreviousConnectionsMenu;
    QComboBox* cbNetworkServers;
    TDiscovery fDiscovery;
    QStringList fPreviousConnections;
    bool fPreviousConnectionsShown = true;
};
