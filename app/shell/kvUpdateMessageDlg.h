#pragma once

// "Update Available": the newer version with its download links, whether
// the multi-user server must be updated too, and the release notes. GoModal
// checks first: silently after a login (nothing said unless there is an
// update the user has not declined), or on request (saying when the
// version is current or the check failed).

#include "kvuiAutoUpdateManagerDM.h"
#include "kvuiBasicDialog.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QUrl;

class TdlgUpdateMessage : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TdlgUpdateMessage(QWidget* aParent = nullptr);
    ~TdlgUpdateMessage() override;

    using TBasicDialog::GoModal;
    // Checks and shows what it found; nothing escapes it.
    void GoModal(bool aSilent);
    // Fills the dialog from a description (as GoModal does before it shows).
    void ShowUpdate(std::unique_ptr<TkvUpdateInfo> aUpdateInfo);
    // Whether the user asked not to be reminded of this version.
    bool DontAskAboutThisVersion() const;
    const TkvUpdateInfo* UpdateInfo() const { return fUpdateInfo.get(); }

    static QString CurrentMessage();
    static QString ErrorMessage();

protected:
    void FormClose() override;

private:
    void LoadReleaseNotes();
    void FollowReleaseNotesLink(const QUrl& aLink);

    std::unique_ptr<TkvUpdateInfo> fUpdateInfo;
    QTabWidget* fPages;
    QLabel* lblBuildNum;
    QLabel* ClientLabel;
    QLabel* ServerLabel;
    QLabel* lblServerRequiredOrNot;
    QTextBrowser* fReleaseNotes;
    QCheckBox* cbDontAsk;
    QPushButton* btnClose;
};
