// The main window in its states, the splash, the about box and the update
// dialog.
#include "GalleryWindows.h"

#include "GallerySample.h"
#include "kvSessions.h"
#include "kvUpdateMessageDlg.h"
#include "kvuiAboutForm.h"
#include "kvuiMainForm.h"
#include "kvuiRibbon.h"
#include "kvuiSplashForm.h"
#include "loDBConnectionInfo.h"
#include "loDM_MRU_OpenList.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTextBrowser>

namespace {

TObjectRef<TQLboUser> NewUser(const QString& aName, TkvUserPermissionLevel aLevel)
{
    auto user = TObjectRef<TQLboUser>(
        dynamic_cast<TQLboUser*>(TPersistentObject::Create(QStringLiteral("TQLboUser")).Get()));
    user->SetUniqueListName(aName);
    user->SetPassword(QStringLiteral("sample"));
    user->Permission()->SetPermissionLevel(aLevel);
    user->Store();
    return user;
}

} // namespace

void TGalleryWindows::MainWindows()
{
    const QString folder = fSample.Folder();
    TMainForm main;
    main.SetStartUpEnabled(false);
    main.SetDiscovery([](int) { return QStringList{QStringLiteral("QuillaryServer2011@192.168.1.20")}; });
    main.resize(1280, 720);
    Save(QStringLiteral("main-window-disconnected"), &main);

    const TObjectRef<TQLboUser> users[] = {NewUser(QStringLiteral("Gale"), plGeneralUser),
                                           NewUser(QStringLiteral("Max"), plManager),
                                           NewUser(QStringLiteral("Ada"), plAdmin)};
    if (DM_MRU_OpenList) {
        DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboJob"), QStringLiteral("J1"), QStringLiteral("1041"),
                                         QStringLiteral("Harbor Cafe"), QStringLiteral("Window lettering"));
        DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboEstimate"), QStringLiteral("E1"),
                                         QStringLiteral("2207"), QStringLiteral("Bright Dental"),
                                         QStringLiteral("Lobby sign"));
    }
    TConnectionInfo info;
    info.SetPathToDatabase(folder);
    const char* names[] = {"main-window-general-user", "main-window-manager", "main-window-administrator"};
    for (int i = 0; i < 3; ++i) {
        info.SetConnectionMode(cmAuto);
        SessionManager()->Login(&info, true, false, users[i]->Id());
        if (i == 0 && SystemSettings && SystemSettings->ShopInfo()) {
            SystemSettings->ShopInfo()->SetCompanyName(QStringLiteral("Bright Signs"));
            SystemSettings->Store();
        }
        main.Ribbon()->SetCurrentTab(i == 2 ? 2 : 1);
        Save(QString::fromLatin1(names[i]), &main);
    }
    info.SetConnectionMode(cmSingleUser);
    SessionManager()->Login(&info, true, false, users[2]->Id());
    Save(QStringLiteral("main-window-single-user"), &main);
    if (SystemSettings) {
        SystemSettings->SetCheckedOut(true);
        SystemSettings->Store();
        main.ApplyPermissions();
        main.Ribbon()->SetCurrentTab(2);
        Save(QStringLiteral("main-window-checked-out-copy"), &main);
        SystemSettings->SetCheckedOut(false);
        SystemSettings->Store();
    }
    SessionManager()->Logout();
    main.close();

    TSplashForm* splash = ShowSplash();
    Save(QStringLiteral("splash"), splash);
    splash->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TAboutForm about;
    Save(QStringLiteral("about"), &about);

    TdlgUpdateMessage update;
    update.ShowUpdate(std::make_unique<TkvUpdateInfo>(QStringLiteral(
        "<quillaryautoupdate><client><name>setup.exe</name><link>file:///download/setup.exe</link>"
        "<minreqserverversion>3.0.2.0</minreqserverversion></client><server><name>server.exe</name>"
        "<link>file:///download/server.exe</link></server><date>2026-11-30</date><version>3.1.0.0</version>"
        "</quillaryautoupdate>")));
    Save(QStringLiteral("update-available"), &update);
    update.findChild<QTextBrowser*>()->setHtml(
        QStringLiteral("<h2>Quillary 3.1</h2><ul><li>Faster start-up.</li><li>Recent items in the application "
                       "menu.</li><li>The update check tells what is new.</li></ul>"));
    update.findChild<QTabWidget*>()->setCurrentIndex(1);
    Save(QStringLiteral("update-release-notes"), &update);
}
