// The main window in its states (multi-user on a throwaway server of its
// own), the splash, the about box, the update dialog and the program's own
// graphic buttons.
#include "GalleryWindows.h"

#include "NewObject.h"
#include "GallerySample.h"
#include "ListEditButton.h"
#include "QuillaryEdit.h"
#include "QuillaryProgram.h"
#include "TestServer.h"
#include "TransBtn.h"
#include "kvDM_DB.h"
#include "kvSecretStore.h"
#include "kvSessions.h"
#include "kvUpdateMessageDlg.h"
#include "kvplHydraHostDatamodule.h"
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

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>

#include <cstdio>

namespace {

TObjectRef<TQLboUser> NewUser(const QString& aName, TkvUserPermissionLevel aLevel)
{
    auto user = NewObject<TQLboUser>("TQLboUser");
    user->SetUniqueListName(aName);
    user->SetPassword(QStringLiteral("sample"));
    user->Permission()->SetPermissionLevel(aLevel);
    user->Store();
    return user;
}

// A strip of three 24 x 24 cells (rest, disabled, pressed): a coloured
// disc on white, the strip's see-through colour.
QImage DiscStrip()
{
    QImage strip(72, 24, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor colours[] = {QColor(46, 125, 50), QColor(150, 150, 150), QColor(27, 94, 32)};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(colours[i]);
        painter.drawEllipse(QRect(i * 24 + 3, 3, 18, 18));
    }
    return strip;
}

void Hover(QWidget* aWidget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(aWidget, &enter);
}

} // namespace

void TGalleryWindows::QuickQuoteMenu(TMainForm& aMain)
{
    // The menu as it drops from its button, drawn over the window.
    aMain.Ribbon()->SetCurrentTab(1);
    aMain.show();
    QCoreApplication::processEvents();
    QToolButton* button = nullptr;
    for (QToolButton* each : aMain.Ribbon()->findChildren<QToolButton*>())
        if (each->defaultAction() == aMain.Command(QStringLiteral("acQuickQuote")))
            button = each;
    if (!button) {
        fProblems << QStringLiteral("main-window-quick-quote-menu: the QuickQuote button was not found");
        return;
    }
    QMenu* menu = aMain.QuickQuoteMenu();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    QCoreApplication::processEvents();
    QImage picture = aMain.grab().toImage();
    {
        QPainter painter(&picture);
        painter.drawPixmap(button->mapTo(&aMain, QPoint(0, button->height())), menu->grab());
    }
    menu->hide();
    aMain.hide();
    SavePage(QStringLiteral("main-window-quick-quote-menu"), picture);
}

void TGalleryWindows::MainWindows()
{
    const QString folder = fSample.Folder();
    // The plug-ins give the quick-quote menu its entries.
    TkvStartup editing{QuillaryEditLibrary};
    HydraHostDatamodule->LoadModules();
    TMainForm main;
    kvWireMainForm(&main);
    main.SetWelcomeWizard([] { return true; });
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
    MeasureWorkspace(main);
    QuickQuoteMenu(main);
    info.SetConnectionMode(cmSingleUser);
    SessionManager()->Login(&info, true, false, users[2]->Id());
    Save(QStringLiteral("main-window-single-user"), &main);
    SystemSettingsEditor();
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
    MultiUserMainWindow(main);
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

    GraphicButtons();
}

void TGalleryWindows::MeasureWorkspace(TMainForm& aMain)
{
    if (!fScreen.isValid())
        return;
    // The main window as large as the screen, connected: its ribbon, its
    // status bar and, between them, the workspace.
    const QSize before = aMain.size();
    aMain.resize(fScreen);
    aMain.show();
    QCoreApplication::processEvents();
    fWorkspace = aMain.MdiArea()->viewport()->size();
    // A sub-window's title bar and frame around a window of its own.
    auto* probe = new QWidget;
    probe->resize(300, 200);
    QMdiSubWindow* sub = aMain.MdiArea()->addSubWindow(probe);
    sub->show();
    QCoreApplication::processEvents();
    fSubWindowFrame = sub->size() - probe->size();
    delete sub;
    aMain.hide();
    aMain.resize(before);
}

void TGalleryWindows::MultiUserMainWindow(TMainForm& aMain)
{
    const QString name = QStringLiteral("main-window-multi-user");
    if (!TTestServer::PostgresInstalled()) {
        std::fprintf(stderr, "gallery: %s left out: PostgreSQL 15 is not installed\n", qPrintable(name));
        return;
    }
    // The server program sits beside the gallery; the station keeps the
    // server's secret in a file of the scratch configuration.
    if (qEnvironmentVariableIsEmpty("QUILLARY_BIN_DIR"))
        qputenv("QUILLARY_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    qputenv("QUILLARY_SECRET_STORE", "file");
    TTestServer server;
    QString error;
    if (!server.Start(error)) {
        fProblems << QStringLiteral("%1: the server did not start: %2").arg(name, error);
        return;
    }
    kvSetServerAccessSecret(server.Secret());
    kvSetServerFingerprint(server.Fingerprint());
    // A database module of this picture's own; the sample's comes back at
    // the end.
    const TkvIntfPtr<IkvDatabase> sample = kvgDatabase;
    TDM_DB* const sampleModule = DM_DB;
    auto* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    const auto release = qScopeGuard([sample, sampleModule] {
        DM_DB->Disconnect(false);
        DM_DB = sampleModule;
        kvgDatabase = sample;
    });
    DM_DB->Connect(server.ServerPath(), true);
    const TObjectRef<TQLboUser> owner = NewUser(QStringLiteral("Ada"), plAdmin);
    DM_DB->Disconnect(false);

    TConnectionInfo remote;
    remote.SetPathToDatabase(server.ServerPath());
    remote.SetConnectionMode(cmMultiUser);
    SessionManager()->Login(&remote, true, false, owner->Id());
    if (!SessionManager()->IsLoggedIn()) {
        fProblems << QStringLiteral("%1: the login to the server failed").arg(name);
        return;
    }
    if (SystemSettings && SystemSettings->ShopInfo()) {
        SystemSettings->ShopInfo()->SetCompanyName(QStringLiteral("Harbor Graphics"));
        SystemSettings->Store();
        aMain.UpdateCaption();
    }
    aMain.Ribbon()->SetCurrentTab(1);
    Save(name, &aMain);
    SessionManager()->Logout();
    DM_DB->Disconnect(false);
}

void TGalleryWindows::GraphicButtons()
{
    QDialog sheet;
    sheet.setWindowTitle(QStringLiteral("Graphic buttons"));
    auto* grid = new QGridLayout(&sheet);
    const struct
    {
        TFrameStyle Style;
        const char* Caption;
        bool Hovered;
    } kinds[] = {
        {fsExplorer, "Explorer", false}, {fsExplorer, "Explorer", true}, {fsMagic, "Magic", true},
        {fsQuillary, "Rounded", true},   {fsQuillaryRound, "Round", true},
    };
    int column = 0;
    for (const auto& kind : kinds) {
        auto* button = new TTransparentButton(&sheet);
        button->SetFrameStyle(kind.Style);
        button->SetGlyph(DiscStrip());
        button->SetAutoGray(!kind.Hovered);
        button->SetTextAlign(ttaBottom);
        button->SetCaption(QString::fromLatin1(kind.Caption));
        button->SetQRPenColor(QColor(128, 128, 128));
        button->SetQRBrushColor(QColor());
        button->setMinimumSize(72, 56);
        if (kind.Hovered)
            Hover(button);
        grid->addWidget(button, 0, column++, Qt::AlignCenter);
    }
    auto* down = new TTransparentButton(&sheet);
    down->SetFrameStyle(fsExplorer);
    down->SetGlyph(DiscStrip());
    down->SetDown(true);
    down->SetCaption(QStringLiteral("Held down"));
    down->SetTextAlign(ttaRight);
    down->setMinimumSize(120, 40);
    grid->addWidget(down, 1, 0, 1, 2, Qt::AlignLeft);
    auto* menuButton = new TTransparentButton(&sheet);
    auto* menu = new QMenu(&sheet);
    menu->addAction(QStringLiteral("First"));
    menuButton->SetPopUpMenu(menu);
    menuButton->SetGlyph(DiscStrip());
    menuButton->SetAutoGray(false);
    grid->addWidget(menuButton, 1, 2, Qt::AlignCenter);
    auto* disabled = new TTransparentButton(&sheet);
    disabled->SetGlyph(DiscStrip().copy(0, 0, 24, 24));
    disabled->SetCaption(QStringLiteral("Disabled"));
    disabled->SetTextAlign(ttaBottom);
    disabled->setMinimumSize(72, 56);
    disabled->setEnabled(false);
    grid->addWidget(disabled, 1, 3, Qt::AlignCenter);

    auto* label = new QLabel(QStringLiteral("&Terms:"), &sheet);
    auto* terms = new QComboBox(&sheet);
    terms->setObjectName(QStringLiteral("cbTerms"));
    terms->addItems({QStringLiteral("Net 30"), QStringLiteral("Due on receipt")});
    label->setBuddy(terms);
    auto* edit = new TListEditButton(&sheet);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(terms, 1);
    row->addWidget(edit);
    grid->addLayout(row, 2, 0, 1, 5);
    auto* hovered = new TListEditButton(&sheet);
    hovered->setObjectName(QStringLiteral("ListEditButtonHovered"));
    Hover(hovered);
    grid->addWidget(hovered, 1, 4, Qt::AlignCenter);
    Save(QStringLiteral("mockup-graphic-buttons"), &sheet);
}
