/*
 * Lets the user pick a folder, creates a new database in it and logs in to that database. Picking
 * a folder stores the path and reveals the create button, which then makes the folder if needed,
 * asks kvgDatabase to create the files and runs the login. The stored path links these steps: the
 * folder dialog starts from it, and both the creation and the login use it. The form ends with
 * mrOk only after the login has succeeded. Login and logout are replaceable functions, with the
 * session manager as the default.
 */
#include "kvuiNewDatabaseForm.h"

#include "kvDBIntf.h"
#include "kvError.h"
#include "kvHelpContextIDs.h"
#include "kvSessions.h"
#include "kvUtils.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

#include <utility>

TNewDatabaseForm::TNewDatabaseForm(QWidget* aParent)
    : TBasicChildForm(aParent)
    , fPathName(kvCommonAppDataFolderPath() + QStringLiteral("Data/"))
{
    setWindowTitle(tr("New Database"));
    SetHelpContext(kvHelpContextIDs::HC_NEW_DATABASE);
    // Two empty functions select the session manager defaults, so Login and Logout can call their
    // functions without testing for empty ones.
    SetSession({}, {});

    lblHeading = new QLabel(tr("Create A New Quillary Database"), MainPanel());
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = lblHeading->font();
    bold.setBold(true);
    // Scaled from the label's own font: a 10-point default gives a 13-point heading.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblHeading->setFont(bold);
    lblInstructions = new QLabel(tr("Click the button below to select the folder in which to create your new "
                                    "database.  Once you have selected the folder, click \"create database\" to "
                                    "generate your new Quillary data files."),
                                 MainPanel());
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setWordWrap(true);

    btnSelectFolder = new QPushButton(tr("Select Folder..."), MainPanel());
    btnSelectFolder->setObjectName(QStringLiteral("btnSelectFolder"));
    edtFolder = new QLineEdit(tr("Click the Select Folder button >>"), MainPanel());
    edtFolder->setObjectName(QStringLiteral("edtFolder"));
    edtFolder->setReadOnly(true);
    btnCreateDatabase = new QPushButton(tr("Create Database"), MainPanel());
    btnCreateDatabase->setObjectName(QStringLiteral("btnCreateDatabase"));
    // Hidden until a folder has been picked; otherwise a click would create the database in the
    // preset default path.
    btnCreateDatabase->setVisible(false);
    lblProgress = new QLabel(tr("Ready..."), MainPanel());
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setVisible(false);
    ProgressBar = new QProgressBar(MainPanel());
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);

    connect(btnSelectFolder, &QPushButton::clicked, this, kvGuarded([this] { btnSelectFolderClick(); }));
    connect(btnCreateDatabase, &QPushButton::clicked, this, kvGuarded([this] { btnCreateDatabaseClick(); }));

    auto* grid = new QGridLayout(MainPanel());
    grid->setContentsMargins(12, 12, 12, 12);
    grid->addWidget(lblHeading, 0, 0, 1, 2);
    grid->addWidget(lblInstructions, 1, 0, 1, 2);
    grid->addWidget(edtFolder, 2, 0);
    grid->addWidget(btnSelectFolder, 2, 1);
    grid->addWidget(btnCreateDatabase, 3, 1);
    grid->addWidget(lblProgress, 4, 0, 1, 2);
    grid->addWidget(ProgressBar, 5, 0, 1, 2);
    // Row 6 holds no widget and takes the spare height, which keeps the controls together at the
    // top.
    grid->setRowStretch(6, 1);
    resize(480, 260);
}

TNewDatabaseForm::~TNewDatabaseForm() = default;

void TNewDatabaseForm::SetSession(TkvLoginProc aLogin, std::function<void()> aLogout)
{
    // Each function falls back on its own, so a caller may replace just one; passing an empty one
    // later brings its default back.
    fLogin = aLogin ? std::move(aLogin) : TkvLoginProc(kvSessionManagerLogin);
    fLogout = aLogout ? std::move(aLogout) : [] { SessionManager()->Logout(); };
}

void TNewDatabaseForm::btnSelectFolderClick()
{
    const QString folder = DialogService->FolderName(tr("Select folder for new database"), fPathName);
    // A cancelled dialog keeps an earlier choice and the create button as they were.
    if (folder.isEmpty())
        return;
    btnCreateDatabase->setVisible(true);
    lblProgress->setVisible(true);
    edtFolder->setText(QDir::toNativeSeparators(folder));
    fPathName = folder;
}

void TNewDatabaseForm::btnCreateDatabaseClick()
{
    const QString folder = fPathName;
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    // The result of mkpath is not used; this second look at the disk decides, and also catches a
    // path taken by a plain file. The form stays open, so another folder can be picked.
    if (!QFileInfo(folder).isDir()) {
        DialogService->ShowError(tr("Failed to create folder ") + folder);
        return;
    }
    if (!kvgDatabase)
        throw EkvError(tr("There is no database connection module."));
    if (!kvgDatabase->CreateDatabaseInFolder(folder)) {
        done(mrCancel);
        DialogService->ShowError(tr("Failed to create database."));
        return;
    }
    try {
        Login();
    } catch (const std::exception& e) {
        // A silent abort is kept out of the error log, but still logs out and ends the form as a
        // failure.
        if (!dynamic_cast<const EkvSilentAbort*>(&e))
            CSErrors.SendError(kvErrorMessage(e));
        Logout();
        done(mrCancel);
        DialogService->ShowError(tr("Failed to create database."));
        return;
    }
    DialogService->ShowMessage(tr("Database successfully created!"));
    done(mrOk);
}

void TNewDatabaseForm::Login()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor when the login throws as well, so the message that follows does not
    // appear under a wait cursor.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Held in a member because the login receives a bare pointer; the object lives on after this
    // call, until the next login replaces it.
    fConnectionInfo = std::make_unique<TConnectionInfo>();
    fConnectionInfo->SetPathToDatabase(fPathName);
    fLogin(fConnectionInfo.get(), false, false, QString());
}

// Runs inside the catch block of the create step, so a failing logout is only logged; the form can
// still close and report the failure.
void TNewDatabaseForm::Logout() noexcept
{
    try {
        fLogout();
    } catch (const std::exception& e) {
        CSErrors.SendError(kvErrorMessage(e));
    }
}
