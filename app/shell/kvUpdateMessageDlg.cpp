#include "kvUpdateMessageDlg.h"

#include "kvError.h"
#include "kvHooks.h"
#include "kvIntf.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiLinkLabel.h"
#include "kvuiWebGateway.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString kDontAsk = QStringLiteral("DontAskAboutVersion");

QLabel* NewLabel(const QString& aName, const QString& aText, QWidget* aParent)
{
    auto* label = new QLabel(aText, aParent);
    label->setObjectName(aName);
    label->setWordWrap(true);
    return label;
}

// Web links leave the program through the gateway, which asks first and
// opens only http and https addresses.
void SurfTo(const QString& aURL)
{
    if (WebGate)
        WebGate->SurfTo(aURL);
}

} // namespace

TdlgUpdateMessage::TdlgUpdateMessage(QWidget* aParent)
    : TBasicDialog(aParent)
{
    setWindowTitle(tr("Update Available"));
    fPages = new QTabWidget(MainPanel());
    fPages->setObjectName(QStringLiteral("pcPages"));

    auto* update = new QWidget;
    update->setObjectName(QStringLiteral("tsUpdateAvailable"));
    auto* column = new QVBoxLayout(update);
    column->addWidget(NewLabel(QStringLiteral("lblNewVersion"),
                               tr("There is a new version of Quillary available to download."), update));
    lblBuildNum = NewLabel(QStringLiteral("lblBuildNum"), QString(), update);
    column->addWidget(lblBuildNum);
    lblServerRequiredOrNot = NewLabel(QStringLiteral("lblServerRequiredOrNot"), QString(), update);
    column->addWidget(lblServerRequiredOrNot);
    auto* title = NewLabel(QStringLiteral("lblDownloadLinks"), tr("Download Links"), update);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    ClientLabel = NewLabel(QStringLiteral("ClientLabel"), QString(), update);
    kvFollowWebLinks(ClientLabel);
    column->addWidget(ClientLabel);
    column->addWidget(NewLabel(QStringLiteral("lblClientExplanation"),
                               tr("This is the main Quillary program that you have installed on your computer(s) - "
                                  "the one you are running now.  Download this and install it on any computers you "
                                  "are using Quillary on."),
                               update));
    ServerLabel = NewLabel(QStringLiteral("ServerLabel"), QString(), update);
    kvFollowWebLinks(ServerLabel);
    column->addWidget(ServerLabel);
    column->addWidget(NewLabel(QStringLiteral("lblServerExplanation"),
                               tr("This is the download link for the Quillary Multi-User Server - which, if you are "
                                  "using it, is installed on one machine on your network.  Download this and install "
                                  "it on that computer only."),
                               update));
    column->addStretch(1);
    // Long texts scroll rather than widen the dialog.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sbUpdateAvailable"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(update);
    fPages->addTab(scroll, tr("Update Available"));

    fReleaseNotes = new QTextBrowser;
    fReleaseNotes->setObjectName(QStringLiteral("ReleaseNotesBrowser"));
    // The browser follows no link itself: one within the notes scrolls to
    // its place, any other goes to the web browser.
    fReleaseNotes->setOpenLinks(false);
    connect(fReleaseNotes, &QTextBrowser::anchorClicked, this,
            kvGuarded([this](const QUrl& aLink) { FollowReleaseNotesLink(aLink); }));
    fPages->addTab(fReleaseNotes, tr("Release Notes"));

    cbDontAsk = new QCheckBox(tr("Don't ask me again until the next update."), MainPanel());
    cbDontAsk->setObjectName(QStringLiteral("cbDontAsk"));
    btnClose = NewButton(QStringLiteral("btnClose"), tr("Close"), MainPanel());
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrOk); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto* main = new QVBoxLayout(MainPanel());
    main->addWidget(fPages, 1);
    main->addWidget(cbDontAsk);
    main->addLayout(bottom);
    setMinimumSize(374, 400);
    resize(sizeHint().expandedTo(QSize(460, 440)));
}

TdlgUpdateMessage::~TdlgUpdateMessage() = default;

QString TdlgUpdateMessage::CurrentMessage()
{
    return tr("You are using the most recent version of Quillary");
}

QString TdlgUpdateMessage::ErrorMessage()
{
    return tr("Error checking for updates.  Please try again later.");
}

bool TdlgUpdateMessage::DontAskAboutThisVersion() const
{
    if (!fUpdateInfo || !kvgSettings)
        return false;
    const QString declined = kvgSettings->GetSettingValue(kDontAsk, QString());
    // Part by part: declining 3.9.0.0 must not silence 3.10.0.0.
    return !declined.isEmpty() && kvCompareVersionStrings(fUpdateInfo->Version(), declined) <= 0;
}

void TdlgUpdateMessage::ShowUpdate(std::unique_ptr<TkvUpdateInfo> aUpdateInfo)
{
    fUpdateInfo = std::move(aUpdateInfo);
    const TkvUpdateInfo& info = *fUpdateInfo;
    ClientLabel->setText(kvLinkMarkup(QStringLiteral("Quillary %1").arg(info.Version()), info.ClientLink()));
    ServerLabel->setText(
        kvLinkMarkup(QStringLiteral("Quillary Multi-User Server %1").arg(info.Version()), info.ServerLink()));
    lblBuildNum->setText(tr("You are currently using version %1,\nand the latest version is %2.")
                             .arg(TkvAutoUpdateMgr::RunningVersion(), info.Version()));
    if (info.ServerUpdateIsRequired()) {
        lblServerRequiredOrNot->setText(tr("NOTE: This version of Quillary requires that the Multi-User Server be "
                                           "updated as well.  You can download it below."));
        lblServerRequiredOrNot->setStyleSheet(QStringLiteral("color: red;"));
    } else {
        lblServerRequiredOrNot->setText(
            tr("NOTE: This version of Quillary is certifed for any version of the Multi-User Server %1 or better.  "
               "If you are already running version %1 or greater of the Multi-User Server then you can skip the "
               "download below.")
                .arg(info.ServerVersionReqForClient()));
        lblServerRequiredOrNot->setStyleSheet(QStringLiteral("color: green;"));
    }
    LoadReleaseNotes();
}

void TdlgUpdateMessage::LoadReleaseNotes()
{
    const QString url = fUpdateInfo ? fUpdateInfo->ReleaseNotesURL() : QString();
    try {
        fReleaseNotes->setHtml(QString::fromUtf8(kvHttpGet(url, TkvURLGetter::TimeoutMS())));
    } catch (const std::exception&) {
        fReleaseNotes->setPlainText(tr("The release notes could not be loaded from %1.").arg(url));
    }
}

void TdlgUpdateMessage::FollowReleaseNotesLink(const QUrl& aLink)
{
    if (aLink.isRelative() && aLink.path().isEmpty() && aLink.hasFragment()) {
        fReleaseNotes->scrollToAnchor(aLink.fragment());
        return;
    }
    // Relative links are relative to the notes' own address.
    const QUrl base(fUpdateInfo ? fUpdateInfo->ReleaseNotesURL() : QString());
    SurfTo(base.resolved(aLink).toString());
}

void TdlgUpdateMessage::GoModal(bool aSilent)
{
    try {
        if (!TkvAutoUpdateMgr::CheckConfigured()) {
            if (!aSilent)
                DialogService->MessageDlg(tr("No update site is set up for this computer, so Quillary cannot "
                                             "check for updates."),
                                          mtInformation, mbOK);
            return;
        }
        std::unique_ptr<TkvUpdateInfo> info;
        const bool available = TkvAutoUpdateMgr().UpdateIsAvailable(info);
        fUpdateInfo = std::move(info);
        if (available && (!aSilent || !DontAskAboutThisVersion())) {
            ShowUpdate(std::move(fUpdateInfo));
            TBasicDialog::GoModal(poScreenCenter, false);
        } else if (!available && !aSilent) {
            DialogService->MessageDlg(CurrentMessage(), mtInformation, mbOK);
        }
    } catch (const std::exception& e) {
        if (!aSilent)
            DialogService->ShowError(ErrorMessage() + QStringLiteral("\n\n") + kvErrorMessage(e));
    }
}

void TdlgUpdateMessage::FormClose()
{
    if (fUpdateInfo && cbDontAsk->isChecked() && kvgSettings)
        kvgSettings->UpdateSetting(kDontAsk, fUpdateInfo->Version());
    TBasicDialog::FormClose();
}
