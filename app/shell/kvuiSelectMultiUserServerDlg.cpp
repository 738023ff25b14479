#include "kvuiSelectMultiUserServerDlg.h"

#include "kvDM_DB.h"
#include "kvServerDiscovery.h"
#include "kvSessions.h"
#include "kvuiGuard.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

TSelectMultiUserServerDlg::TSelectMultiUserServerDlg(QWidget* aParent)
    : TBasicDialog(aParent)
{
    SetDiscovery({});
    SetSession({}, {});
    setWindowTitle(tr("Select Multi-User Network Server"));
    auto* label = new QLabel(
        tr("Select the multi-user server on your network that you wish to\nconnect to and click the Connect button."),
        MainPanel());
    label->setObjectName(QStringLiteral("Label1"));

    DatabaseListView = new QTreeWidget(MainPanel());
    DatabaseListView->setObjectName(QStringLiteral("DatabaseListView"));
    DatabaseListView->setColumnCount(1);
    DatabaseListView->setHeaderLabels({tr("Server Name")});
    DatabaseListView->setHeaderHidden(true);
    DatabaseListView->setRootIsDecorated(false);
    DatabaseListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DatabaseListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DatabaseListView->setSelectionMode(QAbstractItemView::SingleSelection);

    acConnect = AddCommand(QStringLiteral("acConnect"), tr("Connect"), [this] { acConnectExecute(); });
    btnConnect = NewButton(QStringLiteral("btnConnect"), tr("Connect"), MainPanel());
    btnConnect->setDefault(true);
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("Cancel"), MainPanel());
    btnRescan = NewButton(QStringLiteral("btnRescan"), tr("Rescan"), MainPanel());
    // The button follows its action: enabled with it, triggering it.
    connect(btnConnect, &QPushButton::clicked, acConnect, &QAction::trigger);
    connect(acConnect, &QAction::changed, btnConnect, [this] { btnConnect->setEnabled(acConnect->isEnabled()); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnRescan, &QPushButton::clicked, this, kvGuarded([this] { ScanNetworkForServers(); }));
    connect(DatabaseListView, &QTreeWidget::itemDoubleClicked, acConnect, &QAction::trigger);
    UpdateStateOn(DatabaseListView->selectionModel());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRescan);
    buttons->addStretch();
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnCancel);
    auto* column = new QVBoxLayout(MainPanel());
    column->addWidget(label);
    column->addWidget(DatabaseListView);
    column->addLayout(buttons);
    resize(420, 300);
}

void TSelectMultiUserServerDlg::SetDiscovery(TDiscovery aDiscovery)
{
    if (aDiscovery)
        fDiscovery = std::move(aDiscovery);
    else
        fDiscovery = [](int aTimeoutMS) {
            return DM_DB ? DM_DB->Host().DiscoverServers(aTimeoutMS) : GetServerNames(aTimeoutMS);
        };
}

void TSelectMultiUserServerDlg::SetSession(TkvLoginProc aLogin, std::function<bool()> aIsLoggedIn)
{
    fLogin = aLogin ? std::move(aLogin) : TkvLoginProc(kvSessionManagerLogin);
    fIsLoggedIn = aIsLoggedIn ? std::move(aIsLoggedIn) : [] { return SessionManager()->IsLoggedIn(); };
}

void TSelectMultiUserServerDlg::InitializeDefaults()
{
    TBasicDialog::InitializeDefaults();
    ScanNetworkForServers();
}

void TSelectMultiUserServerDlg::UpdateFormState()
{
    TBasicDialog::UpdateFormState();
    acConnect->setEnabled(!DatabaseListView->selectedItems().isEmpty());
}

void TSelectMultiUserServerDlg::ScanNetworkForServers()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QStringList servers = fDiscovery(TReconnectionController::cScanTimeoutMS);
    DatabaseListView->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveNetIcon);
    for (const QString& server : servers) {
        auto* item = new QTreeWidgetItem(DatabaseListView, QStringList{server});
        item->setIcon(0, icon);
    }
    UpdateFormState();
}

void TSelectMultiUserServerDlg::acConnectExecute()
{
    const QList<QTreeWidgetItem*> selected = DatabaseListView->selectedItems();
    if (selected.isEmpty())
        return;
    TConnectionInfo info;
    info.SetPathToDatabase(selected.first()->text(0));
    info.SetConnectionMode(cmMultiUser);
    fLogin(&info, false, false, QString());
    if (fIsLoggedIn())
        done(mrOk);
}
