#include "kvuiRestoreWhenDisconnectedWizard.h"

#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiDatabaseLifeText.h"
#include "kvuiGuard.h"
#include "qldbBackupRestoreController.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* ReadOnlyField(const QString& aName, QWidget* aParent)
{
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(aName);
    edit->setReadOnly(true);
    edit->setMinimumWidth(260);
    return edit;
}

} // namespace

const QStringList& TRestoreWhenDisconnectedWizard::RequiredTables()
{
    static const QStringList tables = {QStringLiteral("ShopInfo"), QStringLiteral("SystemSettings"),
                                       QStringLiteral("PluginDataStore")};
    return tables;
}

TRestoreWhenDisconnectedWizard::TRestoreWhenDisconnectedWizard(QWidget* aParent) : TBasicWizard(aParent)
{
    setWindowTitle(tr("Restore Quillary Backup"));

    tsFile = new QWidget;
    tsFile->setObjectName(QStringLiteral("tsFile"));
    edtBackupFile = ReadOnlyField(QStringLiteral("edtBackupFile"), tsFile);
    auto* browseFile = NewButton(QStringLiteral("btnBrowseFile"), tr("Browse..."), tsFile);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtBackupFile, 1);
    fileRow->addWidget(browseFile);
    auto* fileLayout = new QVBoxLayout(tsFile);
    fileLayout->addWidget(kvNewTextLabel(tr("Select the backup file you wish to restore."), tsFile));
    fileLayout->addLayout(fileRow);
    fileLayout->addStretch();

    tsFolder = new QWidget;
    tsFolder->setObjectName(QStringLiteral("tsFolder"));
    edtFolder = ReadOnlyField(QStringLiteral("edtFolder"), tsFolder);
    auto* browseFolder = NewButton(QStringLiteral("btnBrowseFolder"), tr("Browse..."), tsFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtFolder, 1);
    folderRow->addWidget(browseFolder);
    auto* folderLayout = new QVBoxLayout(tsFolder);
    folderLayout->addWidget(kvNewTextLabel(tr("Select the folder you wish to restore the backup into,\nthen click \"Next\" to "
                                    "restore the data into that folder."),
                                 tsFolder));
    folderLayout->addLayout(folderRow);
    folderLayout->addStretch();

    tsRestoring = new QWidget;
    tsRestoring->setObjectName(QStringLiteral("tsRestoring"));
    lblRestoring = kvNewTextLabel(tr("Restoring data files...."), tsRestoring);
    lblRestoring->setObjectName(QStringLiteral("lblRestoring"));
    pbRestore = new QProgressBar(tsRestoring);
    pbRestore->setObjectName(QStringLiteral("pbRestore"));
    pbRestore->setRange(0, 100);
    pbRestore->setValue(0);
    auto* restoringLayout = new QVBoxLayout(tsRestoring);
    restoringLayout->addWidget(lblRestoring);
    restoringLayout->addWidget(pbRestore);
    restoringLayout->addStretch();

    tsFinished = new QWidget;
    tsFinished->setObjectName(QStringLiteral("tsFinished"));
    cbConnectNow = new QCheckBox(tr("Connect to the restored data now."), tsFinished);
    cbConnectNow->setObjectName(QStringLiteral("cbConnectNow"));
    cbConnectNow->setChecked(true);
    auto* finishedLayout = new QVBoxLayout(tsFinished);
    finishedLayout->addWidget(kvNewTextLabel(tr("Your data files have been restored."), tsFinished));
    finishedLayout->addWidget(cbConnectNow);
    finishedLayout->addStretch();

    AddPage(tsFile, tr("Select Backup File"));
    AddPage(tsFolder, tr("Select Restore Folder"));
    AddPage(tsRestoring, tr("Restoring Files"));
    AddPage(tsFinished, tr("Finished"));

    connect(browseFile, &QPushButton::clicked, this, kvGuarded([this] { BrowseFile(); }));
    connect(browseFolder, &QPushButton::clicked, this, kvGuarded([this] { BrowseFolder(); }));
    connect(PageControl, &QTabWidget::currentChanged, this, kvGuarded([this](int aIndex) { PageChanged(aIndex); }));
}

QString TRestoreWhenDisconnectedWizard::BackupFile() const { return edtBackupFile->text(); }
QString TRestoreWhenDisconnectedWizard::RestoreFolder() const { return edtFolder->text(); }
bool TRestoreWhenDisconnectedWizard::ConnectNow() const { return cbConnectNow->isChecked(); }

void TRestoreWhenDisconnectedWizard::InitializeDefaults()
{
    TBasicWizard::InitializeDefaults();
    const QString data = kvCommonAppDataFolderPath() + QStringLiteral("Data");
    if (QFileInfo(data).isDir())
        edtFolder->setText(QDir::toNativeSeparators(data));
}

void TRestoreWhenDisconnectedWizard::BrowseFile()
{
    const QString file = DialogService->OpenFileName(tr("Choose the backup to restore"), edtBackupFile->text(),
                                                     tr("Zip Files (*.zip)"));
    if (!file.isEmpty())
        edtBackupFile->setText(file);
    const auto apply = qScopeGuard([this] { ApplyPermissions(); });
    CheckFile();
}

void TRestoreWhenDisconnectedWizard::CheckFile()
{
    const QString file = edtBackupFile->text();
    if (file.isEmpty())
        return;
    bool valid = false;
    try {
        const TBackupManifest manifest = TBackupRestoreControllerDM::ReadManifest(file);
        QStringList tables;
        for (const TBackupTableInfo& t : manifest.Tables)
            tables << t.Name.toLower();
        valid = true;
        for (const QString& required : RequiredTables())
            valid = valid && tables.contains(required.toLower());
    } catch (const EkvBackupArchiveError&) {
        valid = false;
    }
    if (!valid) {
        edtBackupFile->clear();
        throw EkvError(tr("%1 is not a valid Quillary 2 Backup File").arg(file));
    }
}

void TRestoreWhenDisconnectedWizard::BrowseFolder()
{
    const QString folder = DialogService->FolderName(tr("Choose the folder to restore into"), edtFolder->text());
    if (folder.isEmpty())
        return;
    edtFolder->setText(folder);
    qint64 size = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext() && size == 0) {
        it.next();
        size += it.fileInfo().size();
    }
    if (size > 0
        && DialogService->MessageDlg(tr("That folder is not empty.  Files may be overwritten.  Restore anyway?"),
                                     mtWarning, mbOK | mbCancel)
            != mrOk)
        edtFolder->clear();
    ApplyPermissions();
}

bool TRestoreWhenDisconnectedWizard::CanAdvance()
{
    switch (PageIndex()) {
    case 0: return !edtBackupFile->text().isEmpty();
    case 1: return !edtFolder->text().isEmpty();
    case 2: return !fRestoring;
    default: return TBasicWizard::CanAdvance();
    }
}

void TRestoreWhenDisconnectedWizard::UpdateFormState()
{
    TBasicWizard::UpdateFormState();
    // No way back once the data files are restored.
    if (PageIndex() >= 2)
        BackBtn->setEnabled(false);
    if (PageIndex() == 2)
        NextBtn->setEnabled(false);
}

void TRestoreWhenDisconnectedWizard::PageChanged(int aIndex)
{
    if (aIndex == 2 && !fRestoring)
        RunRestore();
}

void TRestoreWhenDisconnectedWizard::RunRestore()
{
    fRestoring = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool restored = false;
    const auto reset = qScopeGuard([&] {
        fRestoring = false;
        QApplication::restoreOverrideCursor();
        // A restore that failed goes back to the folder page, so that
        // another folder or file can be tried.
        PageControl->setCurrentIndex(restored ? 3 : 1);
        ApplyPermissions();
    });
    TBackupRestoreControllerDM::RestoreIntoFolder(
        edtBackupFile->text(), QDir::fromNativeSeparators(edtFolder->text()),
        [this](const QString& aMessage, int aPercent, bool&) {
            if (!aMessage.isEmpty())
                lblRestoring->setText(aMessage);
            if (aPercent >= 0)
                pbRestore->setValue(aPercent);
            QCoreApplication::processEvents();
        });
    restored = true;
}
