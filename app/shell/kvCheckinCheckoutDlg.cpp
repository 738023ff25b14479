#include "kvCheckinCheckoutDlg.h"

#include "kvCheckinCheckoutDlgController.h"
#include "kvDM_DB.h"
#include "kvHelpContextIDs.h"
#include "kvuiDatabaseLifeText.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "qldbBackupRestoreController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A page: its explaining texts, then its one button.
QWidget* NewPage(const char* aName, const QStringList& aTexts, QPushButton* aButton, QLabel** aLastText = nullptr)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(aName));
    auto* layout = new QVBoxLayout(page);
    for (const QString& text : aTexts) {
        QLabel* label = kvNewTextLabel(text, page);
        layout->addWidget(label);
        if (aLastText)
            *aLastText = label;
    }
    aButton->setParent(page);
    auto* row = new QHBoxLayout;
    row->addWidget(aButton);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

// A file name typed without its extension gets it.
QString WithSuffix(const QString& aFile, const QString& aSuffix)
{
    return QFileInfo(aFile).suffix().isEmpty() ? aFile + QLatin1Char('.') + aSuffix : aFile;
}

} // namespace

TCheckinCheckoutDlg::TCheckinCheckoutDlg(QWidget* aParent) : TBasicDialog(aParent)
{
    setWindowTitle(tr("Check data in or out"));

    Pages = new QTabWidget(MainPanel());
    Pages->setObjectName(QStringLiteral("Pages"));
    btnCheckOut = NewButton(QStringLiteral("btnCheckOut"), tr("Check out data now..."), MainPanel());
    tsCheckOut = NewPage("tsCheckOut",
                         {tr("Use this screen to check your data out, take it on the road, and then merge the changes "
                             "back in to the main database.")},
                         btnCheckOut);
    btnCheckIn = NewButton(QStringLiteral("btnCheckIn"), tr("Check in..."), MainPanel());
    QLabel* careful = nullptr;
    tsCheckIn = NewPage("tsCheckIn",
                        {tr("Select the merge file you wish to merge with your database."),
                         tr("BE CAREFUL!  Your existing data files will be overwritten with the backed-up data files.  "
                            "This CANNOT be un-done.")},
                        btnCheckIn, &careful);
    careful->setObjectName(QStringLiteral("lblCareful"));
    QFont bold = careful->font();
    bold.setBold(true);
    careful->setFont(bold);
    btnSaveMergeFile = NewButton(QStringLiteral("btnSaveMergeFile"), tr("Save merge file..."), MainPanel());
    tsPrepareMerge = NewPage("tsPrepareMerge", {tr("Save a merge file that can be merged with the main database.")},
                             btnSaveMergeFile);
    Pages->addTab(tsCheckOut, tr("Check out"));
    Pages->addTab(tsCheckIn, tr("Check in"));
    Pages->addTab(tsPrepareMerge, tr("Prepare merge file"));

    ProgressLbl = new QLabel(tr("Ready"), MainPanel());
    ProgressLbl->setObjectName(QStringLiteral("ProgressLbl"));
    pbCurrentTable = new QProgressBar(MainPanel());
    pbCurrentTable->setObjectName(QStringLiteral("pbCurrentTable"));
    pbCurrentTable->setRange(0, 100);
    pbCurrentTable->setValue(0);
    auto* overall = new QLabel(tr("Overall Progress"), MainPanel());
    pbOverall = new QProgressBar(MainPanel());
    pbOverall->setObjectName(QStringLiteral("pbOverall"));
    pbOverall->setRange(0, 100);
    pbOverall->setValue(0);
    memLog = new QPlainTextEdit(MainPanel());
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setMinimumHeight(160);
    memLog->setVisible(false);
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("Cancel"), MainPanel());
    btnCancel->setVisible(false);
    btnClose = NewButton(QStringLiteral("btnClose"), tr("Close"), MainPanel());

    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(Pages);
    layout->addWidget(ProgressLbl);
    layout->addWidget(pbCurrentTable);
    layout->addWidget(overall);
    layout->addWidget(pbOverall);
    layout->addWidget(memLog, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(Pages, &QTabWidget::currentChanged, this, [this](int aIndex) { PageShown(aIndex); });
    connect(btnCheckOut, &QPushButton::clicked, this, kvGuarded([this] { CheckOut(); }));
    connect(btnSaveMergeFile, &QPushButton::clicked, this, kvGuarded([this] { SaveMergeFile(); }));
    connect(btnCheckIn, &QPushButton::clicked, this, kvGuarded([this] { CheckIn(); }));
    // Cancel asks the check-out to stop; the dialog closes once it returned.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        FCancel = true;
        fCloseAfterRun = true;
    });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrOk); });
}

TCheckinCheckoutDlg::~TCheckinCheckoutDlg() = default;

void TCheckinCheckoutDlg::InitializeDefaults()
{
    TBasicDialog::InitializeDefaults();
    FCancel = false;
}

QString TCheckinCheckoutDlg::ConflictQuestion(const TkvCheckinConflict& aConflict)
{
    return tr("%1 was changed at the shop after the data was checked out, and in the checked out copy too.\n\n"
              "Replace the shop's version with the one from the checked out copy?  (No keeps the shop's version.)")
        .arg(aConflict.Description.trimmed());
}

QString TCheckinCheckoutDlg::MergeHistoryClearedMessage()
{
    return tr("VERY IMPORTANT: The merge history has been cleared.  DO NOT lose the file you just exported until it "
              "has been merged with the database at the shop.");
}

void TCheckinCheckoutDlg::SetController(TBackupRestoreControllerDM* AController, bool aCheckedOutCopy)
{
    FController = AController;
    FCheckinCheckoutDlgController = std::make_unique<TkvCheckinCheckoutDlgController>(
        [this](const QString& aText, qint32 aPercent) { MergeProgress(aText, aPercent); },
        [this](const QString& aText, qint32 aPercent) {
            bool ignored = false;
            Progress(pbCurrentTable, aText, aPercent, ignored);
        });
    if (FController) {
        FController->OnProgress = [this](const QString& aMessage, int aPercent, bool& aAbort) {
            Progress(pbOverall, aMessage, aPercent, aAbort);
        };
        FController->OnItemProgress = [this](const QString& aMessage, int aPercent, bool& aAbort) {
            Progress(pbCurrentTable, aMessage, aPercent, aAbort);
        };
    }
    Pages->setTabVisible(Pages->indexOf(tsCheckOut), !aCheckedOutCopy);
    Pages->setTabVisible(Pages->indexOf(tsCheckIn), !aCheckedOutCopy);
    Pages->setTabVisible(Pages->indexOf(tsPrepareMerge), aCheckedOutCopy);
    Pages->setCurrentWidget(aCheckedOutCopy ? tsPrepareMerge : tsCheckOut);
    PageShown(Pages->currentIndex());
    (aCheckedOutCopy ? btnSaveMergeFile : btnCheckOut)->setDefault(true);
}

int TCheckinCheckoutDlg::GoModal(TBackupRestoreControllerDM* AController)
{
    SetController(AController, TkvCheckinCheckoutDlgController::IsCheckedOutCopy());
    return TBasicChildForm::GoModal(poScreenCenter, false);
}

void TCheckinCheckoutDlg::PageShown(int aIndex)
{
    QWidget* page = Pages->widget(aIndex);
    SetHelpContext(page == tsCheckIn        ? kvHelpContextIDs::HC_CHECK_IN
                   : page == tsPrepareMerge ? kvHelpContextIDs::HC_PREPARE_MERGE_FILE
                                            : kvHelpContextIDs::HC_CHECK_OUT);
}

void TCheckinCheckoutDlg::Progress(QProgressBar* aBar, const QString& aMessage, int aPercent, bool& aAbort)
{
    if (!aMessage.isEmpty())
        ProgressLbl->setText(aMessage);
    if (aPercent != -1)
        aBar->setValue(aPercent);
    QCoreApplication::processEvents();
    aAbort = CheckCancel();
}

void TCheckinCheckoutDlg::MergeProgress(const QString& aText, int aPercent)
{
    if (memLog->isVisible())
        memLog->appendPlainText(aText);
    else
        ProgressLbl->setText(aText);
    if (aPercent != -1)
        pbCurrentTable->setValue(aPercent);
    QCoreApplication::processEvents();
}

bool TCheckinCheckoutDlg::CheckCancel()
{
    if (!FCancel)
        return false;
    if (DialogService->MessageDlg(tr("Are you sure you want to cancel the operation?"), mtConfirmation,
                                  mbYes | mbNo)
        == mrYes)
        return true;
    FCancel = false;
    return false;
}

void TCheckinCheckoutDlg::Running(bool aRunning, bool aCancellable)
{
    if (aRunning)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    btnCancel->setVisible(aRunning && aCancellable);
    btnClose->setEnabled(!aRunning);
    Pages->setEnabled(!aRunning);
    if (aRunning) {
        FCancel = false;
        fCloseAfterRun = false;
        return;
    }
    QCoreApplication::processEvents();
    if (fCloseAfterRun) {
        fCloseAfterRun = false;
        done(mrOk);
    }
}

void TCheckinCheckoutDlg::CheckOut()
{
    if (!FController)
        return;
    QString file = DialogService->SaveFileName(tr("Check out data to"), QString(),
                                               tr("Quillary Checkout Files (*.qco)"));
    if (file.isEmpty())
        return;
    file = WithSuffix(file, QStringLiteral("qco"));
    Running(true, true);
    const auto reset = qScopeGuard([this] { Running(false, true); });
    FCheckinCheckoutDlgController->CheckOut(*FController, file);
}

void TCheckinCheckoutDlg::SaveMergeFile()
{
    QString file =
        DialogService->SaveFileName(tr("Save merge file"), QString(), tr("Quillary Merge Files (*.qlg)"));
    if (file.isEmpty())
        return;
    file = WithSuffix(file, QStringLiteral("qlg"));
    {
        Running(true, false);
        const auto reset = qScopeGuard([this] { Running(false, false); });
        FCheckinCheckoutDlgController->GenerateMergeFile(file);
    }
    DialogService->MessageDlg(MergeHistoryClearedMessage(), mtInformation, mbOK);
}

void TCheckinCheckoutDlg::CheckIn()
{
    const QString file = DialogService->OpenFileName(tr("Select the merge file"), QString(),
                                                     tr("Quillary Merge Files (*.qlg);;XML Files (*.xml)"));
    if (file.isEmpty())
        return;
    Running(true, false);
    const auto reset = qScopeGuard([this] { Running(false, false); });
    if (!memLog->isVisible()) {
        memLog->setVisible(true);
        resize(width(), qMax(height(), sizeHint().height()));
    }
    memLog->clear();
    Merge(file);
}

void TCheckinCheckoutDlg::Merge(const QString& aFileName)
{
    FCheckinCheckoutDlgController->Merge(aFileName, nullptr, [this](const TkvCheckinConflict& aConflict) {
        return DialogService->MessageDlg(ConflictQuestion(aConflict), mtConfirmation, mbYes | mbNo) == mrYes;
    });
}
