/*
 * Drives the upgrade as a row of pages over one shared log. Each step handler fetches the evolver
 * from Engine(), writes its progress to the log and then picks the next page, or the failure page
 * when an exception arrives. The backup path and the choice on the location page are kept until
 * UpgradeNow, which passes both to the rollback. Log() lets pending events run in the middle of a
 * step, so fRunning keeps the window from closing until the step is over. The prior version must
 * be set before the backup button is used, because it decides which page follows.
 */
#include "louiDBEvolverForm.h"

#include "kvDM_DB.h"
#include "kvError.h"
#include "kvuiDatabaseLifeText.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "loDBEvolver.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <iterator>

namespace {

const QString kSupportAddress = QStringLiteral("support@quillary.example");

// A page: its text above, its buttons in a row below on the right.
QWidget* NewPage(const QString& aName, const QString& aText, QWidget* aParent)
{
    auto* page = new QWidget(aParent);
    page->setObjectName(aName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(kvNewTextLabel(aText, page));
    return page;
}

// Call it last for a page made by NewPage: the stretch and the row go to the end of the layout, so
// a widget added afterwards would land below the buttons. The cast relies on NewPage having given
// the page a QVBoxLayout.
void AddButtonRow(QWidget* aPage, const QList<QPushButton*>& aButtons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : aButtons)
        row->addWidget(b);
    auto* layout = static_cast<QVBoxLayout*>(aPage->layout());
    layout->addStretch();
    layout->addLayout(row);
}

// Cursor scope for long steps.
struct THourglass
{
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

} // namespace

// Builds all the pages up front and opens on the backup page. When no database is passed, the
// global DM_DB is taken, and that may be null too, so the other methods test fDatabase before use.
TDBEvolverForm::TDBEvolverForm(TDM_DB* aDatabase, QWidget* aParent)
    : TBasicDialog(aParent)
    , fDatabase(aDatabase ? aDatabase : DM_DB)
{
    setWindowTitle(tr("Upgrade Your Database"));

    auto* title = new QLabel(tr("Your Database Must Be Upgraded."), MainPanel());
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    // Scales from the dialog's own font, so a 10 point font gives a 13 point title.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    auto* intro = kvNewTextLabel(tr("This version of Quillary uses a newer database structure than the one you are "
                                    "currently using.  "),
                                 MainPanel());

    pcPages = new QStackedWidget(MainPanel());
    pcPages->setObjectName(QStringLiteral("pcPages"));

    QWidget* tsBackup = NewPage(QStringLiteral("tsBackup"),
                                tr("Before beginning the process, Quillary will make a backup of your data files.  "
                                   "Click the button below to create the backup."),
                                pcPages);
    btnBackup = NewButton(QStringLiteral("btnBackup"), tr("Backup Your Data Files"), tsBackup);
    // The clicked signal carries no modifier keys, so eventFilter picks them up from the button's
    // own events.
    btnBackup->installEventFilter(this);
    AddButtonRow(tsBackup, {btnBackup});

    QWidget* tsLocation = NewPage(QStringLiteral("tsDataFileLocation"),
                                  tr("Your data files are from Version 2 and have been safely backed up.  Do you want "
                                     "to continue to use Quillary 2 side by side with Quillary 2011, or are you "
                                     "upgrading an old Quillary 2 backup file?"),
                                  pcPages);
    rbContinueV2 = new QRadioButton(tr("I want to continue to use Version 2 while using Quillary 2011."), tsLocation);
    rbContinueV2->setObjectName(QStringLiteral("rbContinueV2"));
    rbJustUpgrading = new QRadioButton(tr("I'm just upgrading an old backup file."), tsLocation);
    rbJustUpgrading->setObjectName(QStringLiteral("rbJustUpgrading"));
    // The two buttons share a parent and therefore exclude each other. This default lasts for data
    // of version 3 and up; for older data BackupDataFiles switches to rbContinueV2 before the page
    // appears.
    rbJustUpgrading->setChecked(true);
    tsLocation->layout()->addWidget(rbContinueV2);
    tsLocation->layout()->addWidget(rbJustUpgrading);
    btnLocationNext = NewButton(QStringLiteral("btnLocationNext"), tr("Next >>"), tsLocation);
    AddButtonRow(tsLocation, {btnLocationNext});

    QWidget* tsUpgrade = NewPage(QStringLiteral("tsUpgrade"),
                                 tr("You are now ready to upgrade your database.  Click the \"Upgrade Now\" button "
                                    "below to start the process."),
                                 pcPages);
    cbForceFailure = new QCheckBox(tr("Force Failure (for testing)"), tsUpgrade);
    cbForceFailure->setObjectName(QStringLiteral("cbForceFailure"));
    // Hidden, yet its state is still handed to EvolveDataFiles, so code that ticks it can exercise
    // the failure path.
    cbForceFailure->setVisible(false);
    tsUpgrade->layout()->addWidget(cbForceFailure);
    btnUpgradeNow = NewButton(QStringLiteral("btnUpgradeNow"), tr("Upgrade Now"), tsUpgrade);
    AddButtonRow(tsUpgrade, {btnUpgradeNow});

    QWidget* tsFinished = NewPage(QStringLiteral("tsFinished"),
                                  tr("Your database has been upgraded.  Click \"Finish\" to use Quillary."), pcPages);
    btnFinish = NewButton(QStringLiteral("btnFinish"), tr("Finish"), tsFinished);
    AddButtonRow(tsFinished, {btnFinish});

    QWidget* tsFailed = NewPage(QStringLiteral("tsFailed"),
                                tr("Your database upgrade failed.  Please contact Quillary technical  support %1 and "
                                   "include the log below.")
                                    .arg(kSupportAddress),
                                pcPages);
    btnCopyLog = NewButton(QStringLiteral("btnCopyLog"), tr("Copy Log To Clipboard"), tsFailed);
    btnClose = NewButton(QStringLiteral("btnClose"), tr("Close"), tsFailed);
    AddButtonRow(tsFailed, {btnCopyLog, btnClose});

    // The order must match TPage, since ShowPage uses the enum value as the stack index.
    for (QWidget* page : {tsBackup, tsLocation, tsUpgrade, tsFinished, tsFailed})
        pcPages->addWidget(page);

    memoLog = new QPlainTextEdit(MainPanel());
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    memoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoLog->setMinimumSize(520, 180);

    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(title);
    layout->addWidget(intro);
    layout->addWidget(pcPages);
    layout->addWidget(memoLog, 1);

    connect(btnBackup, &QPushButton::clicked, this, kvGuarded([this] { BackupDataFiles(); }));
    connect(btnLocationNext, &QPushButton::clicked, this, kvGuarded([this] { LocationNext(); }));
    connect(btnUpgradeNow, &QPushButton::clicked, this, kvGuarded([this] { UpgradeNow(); }));
    connect(btnFinish, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnCopyLog, &QPushButton::clicked, this, kvGuarded([this] { CopyLogToClipboard(); }));
    ShowPage(pgBackup);
}

// Defined here and not in the header because the unique_ptr member needs the complete TloDBEvolver
// type to delete it, and the header only declares that class.
TDBEvolverForm::~TDBEvolverForm() = default;

int TDBEvolverForm::GoModal(const QString& aPriorModelVersion)
{
    // Stored before the modal call, which doesn't return until the window has closed;
    // BackupDataFiles reads it in between.
    fSourceModelVersion = aPriorModelVersion;
    return TBasicChildForm::GoModal(poScreenCenter, false);
}

QString TDBEvolverForm::LogText() const
{
    return memoLog->toPlainText();
}

// Replacing selects from the end of the document back to the start of its last block and types
// over it: with the lines A and B in the log, Log("C", true) leaves A and C. On an empty log there
// is nothing to replace, so the text is appended. The edit goes through a document cursor, which
// the read-only setting doesn't block.
void TDBEvolverForm::Log(const QString& aInfo, bool aReplacePriorLine)
{
    if (aReplacePriorLine && !memoLog->document()->isEmpty()) {
        QTextCursor c(memoLog->document());
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        c.insertText(aInfo);
    } else {
        memoLog->appendPlainText(aInfo);
    }
    memoLog->moveCursor(QTextCursor::End);
    // The window repaints during long steps.
    QCoreApplication::processEvents();
}

int TDBEvolverForm::PageIndex() const
{
    return pcPages->currentIndex();
}

// The defaults array follows TPage as well: index 2 is pgUpgrade and btnUpgradeNow. A new page
// needs an entry at the same place here, in the enum and in the constructor's page list.
void TDBEvolverForm::ShowPage(int aIndex)
{
    pcPages->setCurrentIndex(aIndex);
    // The page's own button answers Enter.
    QPushButton* defaults[] = {btnBackup, btnLocationNext, btnUpgradeNow, btnFinish, btnClose};
    for (int i = 0; i < int(std::size(defaults)); ++i)
        defaults[i]->setDefault(i == aIndex);
}

// Puts the location at the head of the log, so a copied log also tells which database was
// involved. A server address is left as it is, while a local path gets the platform's separators.
void TDBEvolverForm::InitializeDefaults()
{
    TBasicDialog::InitializeDefaults();
    if (fDatabase && fDatabase->IsConnected()) {
        const QString location = fDatabase->DatabaseLocation();
        if (fDatabase->IsLocalDatabaseSession())
            Log(tr("Connected to local folder: ") + QDir::toNativeSeparators(location));
        else
            Log(tr("Connected to Quillary 2011 multi-user server at ") + location);
        Log(QString());
    }
}

// With a live connection the evolver is created as soon as the window is up; otherwise that waits
// for the first step that calls Engine().
void TDBEvolverForm::AfterShow()
{
    TBasicDialog::AfterShow();
    if (fDatabase && fDatabase->IsConnected())
        Engine();
}

// Creates the evolver on first use and returns the same one afterwards, so backup, relocation,
// upgrade and rollback share one object. The callback captures this, which holds because the form
// owns the evolver. Throws when there is no database at all.
TloDBEvolver& TDBEvolverForm::Engine()
{
    if (!fDBEvolver) {
        if (!fDatabase)
            throw EkvError(tr("There is no database connection"));
        fDBEvolver = std::make_unique<TloDBEvolver>(
            fDatabase, [this](const QString& aInfo, bool aReplacePriorLine) { Log(aInfo, aReplacePriorLine); });
    }
    return *fDBEvolver;
}

// Refuses to close while a step runs, as a click on the close box can be delivered by the event
// processing inside Log().
bool TDBEvolverForm::CloseQuery()
{
    return !fRunning;
}

bool TDBEvolverForm::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // The keys held while the backup button was pressed, whether by mouse
    // or keyboard.
    if (aWatched == btnBackup) {
        if (aEvent->type() == QEvent::MouseButtonRelease || aEvent->type() == QEvent::MouseButtonPress)
            fClickModifiers = static_cast<QMouseEvent*>(aEvent)->modifiers();
        else if (aEvent->type() == QEvent::KeyPress || aEvent->type() == QEvent::KeyRelease)
            fClickModifiers = static_cast<QKeyEvent*>(aEvent)->modifiers();
    }
    // The event is only observed and still goes on to the button, so the click happens as usual.
    return TBasicDialog::eventFilter(aWatched, aEvent);
}

void TDBEvolverForm::BackupDataFiles()
{
    // Log() processes events, so a second click could otherwise start another backup inside the
    // first. The button stays disabled, because each way out leads to another page.
    btnBackup->setEnabled(false);
    // The version has to read as a plain number: "3.1" goes straight to the upgrade page and "2.4"
    // to the location page. Empty or unreadable text converts to 0 and counts as older data.
    const bool fromV3 = fSourceModelVersion.toDouble() >= 3.0;
    const int next = fromV3 ? pgUpgrade : pgDataFileLocation;
    if (!fromV3)
        rbContinueV2->setChecked(true);
    // Joins the modifiers seen on the button with those held right now, then clears the stored
    // ones so they can't affect a later click. Ctrl and Shift together skip the backup, and the
    // backup path then stays empty.
    const Qt::KeyboardModifiers held = fClickModifiers | QGuiApplication::keyboardModifiers();
    fClickModifiers = {};
    if (held.testFlag(Qt::ControlModifier) && held.testFlag(Qt::ShiftModifier)) {
        ShowPage(next);
        return;
    }
    THourglass hourglass;
    fRunning = true;
    // Clears the flag on every way out, exceptions included; if it stayed set, CloseQuery would
    // refuse for good.
    const auto running = qScopeGuard([this] { fRunning = false; });
    try {
        Log(tr("Beginning backup (could take up to 2 minutes)..."));
        fFullyQualifiedBackupFilePath = Engine().BackupDataFiles();
        if (fDatabase->IsLocalDatabaseSession()) {
            Log(tr("Backed up your local data files to:"));
            Log(QDir::toNativeSeparators(fFullyQualifiedBackupFilePath));
        } else if (!fFullyQualifiedBackupFilePath.isEmpty()) {
            Log(tr("Backed up your remote data files to:"));
            Log(fFullyQualifiedBackupFilePath);
            Log(tr("That location is on your multi-user server machine."));
        } else {
            // The server's database is upgraded in one transaction: a
            // failure leaves it as it was.
            Log(tr("Your multi-user server keeps your data as it is until the upgrade has succeeded."));
        }
        Log(QString());
        ShowPage(next);
    } catch (const std::exception& e) {
        Log(tr("Failed to backup your database."));
        Log(kvErrorMessage(e));
        ShowPage(pgFailed);
    }
}

// Files are moved only when the user keeps Version 2; otherwise this just turns the page.
void TDBEvolverForm::LocationNext()
{
    THourglass hourglass;
    fRunning = true;
    const auto running = qScopeGuard([this] { fRunning = false; });
    try {
        if (rbContinueV2->isChecked())
            Engine().RelocateV2DataFilesAndUpdateRegistry();
        ShowPage(pgUpgrade);
    } catch (const std::exception& e) {
        Log(tr("Failed to relocate your Quillary 2 data."));
        Log(kvErrorMessage(e));
        ShowPage(pgFailed);
    }
}

void TDBEvolverForm::UpgradeNow()
{
    btnUpgradeNow->setEnabled(false);
    THourglass hourglass;
    fRunning = true;
    // Also enables the button again, whichever page the step ends on.
    const auto running = qScopeGuard([this] {
        fRunning = false;
        btnUpgradeNow->setEnabled(true);
    });
    // Success returns from inside this block. An error is logged and falls through to the rollback
    // below, which has its own try so that a failing rollback is logged as well and the failure
    // page still appears.
    try {
        Engine().EvolveDataFiles(cbForceFailure->isChecked());
        ShowPage(pgFinished);
        return;
    } catch (const std::exception& e) {
        Log(QString());
        Log(tr("ERROR: Failed to upgrade your data files."));
        Log(kvErrorMessage(e));
        Log(tr("Rolling back changes..."));
    }
    try {
        // Passes on whether Version 2 was to be kept, because in that case LocationNext has
        // already relocated its files.
        Engine().RollbackFromFailedUpgrade(fFullyQualifiedBackupFilePath, rbContinueV2->isChecked());
        Log(QString());
        Log(tr("Successfully Rolled Back Changes."));
    } catch (const std::exception& e) {
        Log(tr("FAILED to roll back changes. Error:"));
        Log(kvErrorMessage(e));
        Log(tr("Please e-mail %1 for technical support and paste this log into your message.").arg(kSupportAddress));
    }
    ShowPage(pgFailed);
}

void TDBEvolverForm::CopyLogToClipboard()
{
    QApplication::clipboard()->setText(LogText());
    DialogService->ShowMessage(tr("Upgrade log copied to clipboard."));
}
