#pragma once

// The multi-user servers that answer on the shop's network, one row each
// ("name@address"); "Connect" logs in to the chosen one and closes the
// dialog with OK once logged in. The list is filled when the dialog opens
// and again on "Rescan".

#include "kvuiBasicDialog.h"
#include "loReconnectionController.h"

#include <QStringList>

#include <functional>

class QAction;
class QPushButton;
class QTreeWidget;

class TSelectMultiUserServerDlg : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TSelectMultiUserServerDlg(QWidget* aParent = nullptr);

    // The servers that answer within the time given.
    using TDiscovery = std::function<QStringList(int aTimeoutMS)>;
    // Empty: the database module's host scans the network.
    void SetDiscovery(TDiscovery aDiscovery);
    // Empty ones: the session manager logs in and tells whether it did.
    void SetSession(TkvLoginProc aLogin, std::function<bool()> aIsLoggedIn);

    void ScanNetworkForServers();

protected:
    void InitializeDefaults() override;
    void UpdateFormState() override;

private:
    void acConnectExecute();

    TDiscovery fDiscovery;
    TkvLoginProc fLogin;
    std::function<bool()> fIsLoggedIn;

    QTreeWidget* DatabaseListView;
    QAction* acConnect;
    QPushButton* btnConnect;
    QPushButton* btnCancel;
    QPushButton* btnRescan;
};
