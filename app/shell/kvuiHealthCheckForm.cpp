/*
 * Offers a set of database repairs, a direct SQL page and a settings editor as pages of one
 * dialog, picked from a combo box whose entries follow the page order. The repairs run inside the
 * button's call and pump events as they report, so the window keeps painting. SQL statements run
 * through a TkvDirectSqlRun held in fRun, which is also the sign that a run is going on:
 * ExecuteStatements sets it, and ShowStatementsEnded or done clears it. Button states, the results
 * box and the row grid are switched together at those points.
 */
#include "kvuiHealthCheckForm.h"

#include "Broker.h"
#include "kvDM_DB.h"
#include "kvDirectSql.h"
#include "kvDirectSqlRun.h"
#include "kvDuplicateIndexValueRepairTool.h"
#include "kvHealthCheckRepairs.h"
#include "kvuiBackupRestoreDataFilesDlg.h"
#include "kvuiDatabaseLifeText.h"
#include "kvuiGuard.h"
#include "kvuiMemTableModel.h"
#include "kvuiSettingsEditorFrame.h"
#include "qldbBackupRestoreController.h"
#include "qlboErrors.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBlock>
#include <QtMath>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* Log(const QString& aName, QWidget* aParent)
{
    auto* log = new QPlainTextEdit(aParent);
    log->setObjectName(aName);
    log->setReadOnly(true);
    return log;
}

// The Results box of the direct SQL: as high as its text is at its width,
// from one line to eight, past which it scrolls.
class TResultsBox : public QPlainTextEdit
{
public:
    explicit TResultsBox(QWidget* aParent) : QPlainTextEdit(aParent)
    {
        setObjectName(QStringLiteral("memResults"));
        setReadOnly(true);
        // Every text change refits the height, so callers need only set the text. The direct Fit
        // call gives the empty box its first height.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { Fit(); });
        Fit();
    }

    // Its height is what its text needs.
    QSize minimumSizeHint() const override { return QSize(QPlainTextEdit::minimumSizeHint().width(), fHeight); }
    QSize sizeHint() const override { return QSize(QPlainTextEdit::sizeHint().width(), fHeight); }

protected:
    void resizeEvent(QResizeEvent* aEvent) override
    {
        // The base class goes first so that the text is wrapped at the new width before it is
        // measured. Fit may resize the box once more, which ends as soon as the height comes out
        // the same.
        QPlainTextEdit::resizeEvent(aEvent);
        Fit();
    }

private:
    void Fit()
    {
        qreal text = 0;
        // Sums the laid-out height of each block, so a long paragraph wrapped over three lines
        // counts as three.
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            text += blockBoundingRect(block).height();
        const int line = fontMetrics().lineSpacing();
        // With a line of 16 pixels, empty text is held at 16 or more, three lines give 48, and 200
        // pixels of text are cut to 128, past which the box scrolls.
        const int shown = qBound(line, qCeil(text), 8 * line);
        const QMargins margins = contentsMargins();
        // With 48 pixels of text, a document margin of 4 and contents margins of 1, this is 48 + 8
        // + 1 + 1 + 2 = 60. The field is set before setFixedHeight because both size hints return
        // it.
        fHeight = shown + qCeil(2 * document()->documentMargin()) + margins.top() + margins.bottom() + 2;
        setFixedHeight(fHeight);
    }

    int fHeight = 0;
};

// Lays the windows out again at once from aWidget's parent up, so that a
// window that must grow for aWidget's new size grows before it paints.
void LayOutNow(QWidget* aWidget)
{
    // Goes from the inside out: an outer layout can only ask for the right height once the inner
    // ones have worked out theirs.
    for (QWidget* w = aWidget->parentWidget(); w; w = w->parentWidget())
        if (QLayout* layout = w->layout())
            layout->activate();
}

// Throws rather than returning null, so callers use the result without a check of their own.
TBroker* OpenBroker()
{
    if (!DM_DB || !DM_DB->Broker())
        throw EQLboError(QStringLiteral("There is no database connection"));
    return DM_DB->Broker();
}

} // namespace

THealthCheckForm::THealthCheckForm(QWidget* aParent) : TBasicDialog(aParent)
{
    setWindowTitle(tr("Quillary Health Check"));
    // Wide enough that a message of several lines in the Direct SQL page's
    // results takes few.
    setMinimumWidth(640);

    auto* title = new QLabel(tr("Quillary Health Checker"), MainPanel());
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    auto* warning = kvNewTextLabel(tr("NOTE: It is strongly recommended that you back up your data before beginning!"), MainPanel());
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    cbTool = new QComboBox(MainPanel());
    cbTool->setObjectName(QStringLiteral("cbTool"));
    Pages = new QStackedWidget(MainPanel());
    Pages->setObjectName(QStringLiteral("Pages"));

    // NewRepairPage fills the log pointer passed to it. The repair lambda reads that member only
    // when the button is clicked, by which time it is set.
    Pages->addWidget(NewRepairPage(tr("Duplicate Index Value Repair Tool"),
                                   tr("This repair tool will fix any \"duplicate index value\" errors you may be receiving."),
                                   memDuplicates, [this] { RepairDuplicates(); }));
    Pages->addWidget(NewRepairPage(
        tr("TQLboHardNumbers Error"),
        tr("This repair tool will fix some errors with opening estimates and jobs, such as:\n\"Invalid object class ... "
           "in attribute TInstantPart('HardNumbers'). Required class TQLboHardNumbers.\""),
        memHardNumbers, [this] { RepairHardNumbers(); }));
    Pages->addWidget(NewRepairPage(
        tr("Clean up proof image links"),
        tr("Occasionally you may experience trouble opening an estimate or job if a proof image related to it has been "
           "corrupted.  This health check scans all your estimates and jobs, then unlinks and cleans corrupted proof "
           "images."),
        memProofImages, [this] { CleanUpProofImages(); }));

    auto* sqlPage = new QWidget;
    sqlPage->setObjectName(QStringLiteral("tsDirectSQL"));
    sqlPage->setWindowTitle(tr("Direct SQL Tool"));
    memSQL = new QPlainTextEdit(sqlPage);
    memSQL->setObjectName(QStringLiteral("memSQL"));
    memResults = new TResultsBox(sqlPage);
    btnExecute = NewButton(QStringLiteral("btnExecute"), tr("Execute Statements"), sqlPage);
    btnCancelStatements = NewButton(QStringLiteral("btnCancelStatements"), tr("Cancel Statements"), sqlPage);
    // Starts disabled, since nothing runs yet; from here on ShowStatementsRunning switches the two
    // buttons in opposite directions.
    btnCancelStatements->setEnabled(false);
    grdResults = new QTableView(sqlPage);
    grdResults->setObjectName(QStringLiteral("grdResults"));
    // Shown when a query gave rows; its room is the Results box's meanwhile.
    grdResults->setVisible(false);
    fResults = new TkvMemTableModel(this);
    grdResults->setModel(fResults);
    // The layout is kept in a field because ShowRows changes the stretch of row 3 each time the
    // grid appears or goes.
    auto* sqlLayout = fSqlLayout = new QGridLayout(sqlPage);
    sqlLayout->addWidget(kvNewTextLabel(tr("This will execute direct SQL statements against your Quillary database.  DO NOT use "
                                 "this repair tool unless instructed to do so by tech support."),
                              sqlPage),
                         0, 0, 1, 3);
    // The buttons beside the statements, so that the results and their
    // rows keep the page's room.
    sqlLayout->addWidget(new QLabel(tr("SQL to Execute:"), sqlPage), 1, 0, Qt::AlignTop);
    sqlLayout->addWidget(memSQL, 1, 1);
    auto* runButtons = new QVBoxLayout;
    runButtons->addWidget(btnExecute);
    runButtons->addWidget(btnCancelStatements);
    runButtons->addStretch();
    sqlLayout->addLayout(runButtons, 1, 2);
    sqlLayout->addWidget(new QLabel(tr("Results:"), sqlPage), 2, 0, Qt::AlignTop);
    sqlLayout->addWidget(memResults, 2, 1, 1, 2);
    sqlLayout->addWidget(grdResults, 3, 0, 1, 3);
    sqlLayout->setRowStretch(1, 1);
    Pages->addWidget(sqlPage);
    connect(btnExecute, &QPushButton::clicked, this, kvGuarded([this] { ExecuteStatements(); }));
    connect(btnCancelStatements, &QPushButton::clicked, this, kvGuarded([this] { CancelStatements(); }));

    // Created without a parent: the stacked widget becomes its parent when the page is added, and
    // deletes it.
    fSettingsEditor = new TkvSettingsEditorFrame;
    Pages->addWidget(fSettingsEditor);

    ProgressBar = new QProgressBar(MainPanel());
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);
    btnBackupNow = NewButton(QStringLiteral("btnBackupNow"), tr("Backup Now"), MainPanel());
    btnOK = NewButton(QStringLiteral("btnOK"), tr("OK"), MainPanel());
    btnOK->setDefault(true);
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("Cancel"), MainPanel());

    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(title);
    layout->addWidget(kvNewTextLabel(tr("You should not need to use these tools, but they are provided to protect Quillary's "
                              "integrity. "),
                           MainPanel()));
    layout->addWidget(kvNewTextLabel(tr("Generally these tools will only be needed if specified by technical support."), MainPanel()));
    layout->addWidget(warning);
    layout->addWidget(cbTool);
    layout->addWidget(Pages, 1);
    layout->addWidget(ProgressBar);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnBackupNow);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // The combo index is used as the page index unchanged, so InitializeDefaults must list the
    // pages in their stacked order.
    connect(cbTool, &QComboBox::currentIndexChanged, Pages, &QStackedWidget::setCurrentIndex);
    // OK keeps what the settings editor holds: the setting being edited is
    // posted first, and when it cannot be the window stays open with it.
    connect(btnOK, &QPushButton::clicked, this, kvGuarded([this] {
                fSettingsEditor->Post();
                done(mrOk);
            }));
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnBackupNow, &QPushButton::clicked, this, kvGuarded([this] {
                if (OnBackupNow)
                    OnBackupNow();
                else
                    BackupNow();
            }));
}

void THealthCheckForm::BackupNow()
{
    // The gate comes before the controller is made, so a refusal leaves the database and the open
    // windows as they were.
    if (RestoreGate && !RestoreGate())
        return;
    TBackupRestoreControllerDM controller(DM_DB);
    TBackupRestoreDataFilesDlg dialog;
    // At this point a gate that exists has agreed, so its mere presence tells the dialog that
    // restoring may be offered.
    dialog.GoModal(&controller, bool(RestoreGate));
}

// Builds one repair page and hands its log back through aLog. The page has no parent until the
// caller adds it to Pages.
QWidget* THealthCheckForm::NewRepairPage(const QString& aName, const QString& aText, QPlainTextEdit*& aLog,
                                         const std::function<void()>& aRepair)
{
    auto* page = new QWidget;
    page->setWindowTitle(aName);
    // The number is the count before this page is added, which is the index it will get: the first
    // page has btnRepair0 and memLog0.
    auto* button = NewButton(QStringLiteral("btnRepair%1").arg(Pages->count()), tr("Click Here To Perform This Repair"),
                             page);
    aLog = Log(QStringLiteral("memLog%1").arg(Pages->count()), page);
    aLog->setMinimumHeight(48);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(kvNewTextLabel(aText, page));
    layout->addWidget(button, 0, Qt::AlignLeft);
    layout->addWidget(aLog, 1);
    // The function is copied into the handler, because aRepair refers to a temporary that is gone
    // once the constructor moves on.
    connect(button, &QPushButton::clicked, this, kvGuarded([aRepair] { aRepair(); }));
    return page;
}

void THealthCheckForm::InitializeDefaults()
{
    TBasicDialog::InitializeDefaults();
    // Cleared first so that a second initialization does not list the pages twice.
    cbTool->clear();
    for (int i = 0; i < Pages->count(); ++i)
        cbTool->addItem(Pages->widget(i)->windowTitle());
    cbTool->setCurrentIndex(0);
    // The settings are read only when a database is open, so the window can also come up without
    // one.
    if (DM_DB && DM_DB->Broker())
        fSettingsEditor->Refresh();
}

bool THealthCheckForm::HoldsChanges()
{
    // Any editor state other than browsing counts as a change, beside what the base class finds.
    return TBasicDialog::HoldsChanges() || fSettingsEditor->State() != TkvSettingsEditorFrame::dsBrowse;
}

void THealthCheckForm::RepairDuplicates()
{
    // The repair runs within this call, so events are processed after each message to let the log
    // paint as it grows.
    TkvDuplicateIndexValueRepairTool().Repair([this](const QString& aMessage) {
        memDuplicates->appendPlainText(aMessage);
        QCoreApplication::processEvents();
    });
}

void THealthCheckForm::RepairHardNumbers()
{
    ProgressBar->setVisible(true);
    // The guard stands before OpenBroker is called, so the progress bar is hidden again even when
    // there is no connection or the repair throws.
    const auto hide = qScopeGuard([this] { ProgressBar->setVisible(false); });
    kvRepairPluginHardNumbers(
        OpenBroker(), [this](const QString& aMessage) { memHardNumbers->appendPlainText(aMessage); },
        [this](int aDone, int aCount) {
            // The total arrives only with the progress reports, so the range is set along with
            // each value: 3 of 12 gives a range of 0 to 12 and a value of 3.
            ProgressBar->setRange(0, aCount);
            ProgressBar->setValue(aDone);
            QCoreApplication::processEvents();
        });
}

void THealthCheckForm::CleanUpProofImages()
{
    // Follows the same order as RepairHardNumbers: bar, guard, then the work, which may throw.
    ProgressBar->setVisible(true);
    const auto hide = qScopeGuard([this] { ProgressBar->setVisible(false); });
    kvCleanUpProofImageLinks(
        OpenBroker(), [this](const QString& aMessage) { memProofImages->appendPlainText(aMessage); },
        [this](int aDone, int aCount) {
            ProgressBar->setRange(0, aCount);
            ProgressBar->setValue(aDone);
            QCoreApplication::processEvents();
        });
}

// Defined here, where TkvDirectSqlRun is a complete type: the header only declares it, and the
// unique_ptr needs its full definition to delete it.
THealthCheckForm::~THealthCheckForm() = default;

void THealthCheckForm::ExecuteStatements()
{
    // One run at a time: replacing fRun here would destroy the run that is still going.
    if (RunsStatements())
        return;
    const QString sql = memSQL->toPlainText();
    // Comes before anything is changed, so a missing connection throws while the earlier results
    // are still on show.
    TBroker* const broker = OpenBroker();
    fRun = std::make_unique<TkvDirectSqlRun>(broker, sql, this, [this] { ShowStatementsEnded(); });
    // The rows of the previous query go first, so that they are not taken for those of the
    // statements now running.
    ShowRows(MemTable(), false);
    ShowStatementsRunning(true);
    memResults->setPlainText(tr("The statements are running..."));
    LayOutNow(memResults);
}

void THealthCheckForm::CancelStatements()
{
    // A second click does nothing once the run is marked as cancelled.
    if (!RunsStatements() || fRun->Cancelled())
        return;
    // fRun stays set after this, so RunsStatements remains true and no new run can start until the
    // end is reported or the window closes.
    fRun->Cancel();
    memResults->setPlainText(tr("Cancelling the statements..."));
}

bool THealthCheckForm::RunsStatements() const
{
    return fRun != nullptr;
}

void THealthCheckForm::ShowStatementsRunning(bool aRunning)
{
    btnExecute->setEnabled(!aRunning);
    btnCancelStatements->setEnabled(aRunning);
    // Read-only rather than disabled: the running statements can still be scrolled, selected and
    // copied.
    memSQL->setReadOnly(aRunning);
    if (aRunning)
        Pages->currentWidget()->setCursor(Qt::BusyCursor);
    else
        Pages->currentWidget()->unsetCursor();
}

void THealthCheckForm::ShowStatementsEnded()
{
    // A run the window already let go of (it closed) tells no more.
    if (!fRun)
        return;
    // Taken out of the field first, so RunsStatements is false at once, while the local pointer
    // keeps the run alive until its result has been read and shown.
    const std::unique_ptr<TkvDirectSqlRun> run = std::move(fRun);
    ShowStatementsRunning(false);
    try {
        const TkvDirectSqlResult result = run->Result();
        ShowRows(result.Rows, result.HasRows);
        memResults->setPlainText(kvDirectSqlSummary(result));
    } catch (const std::exception& e) {
        // An error leaves no rows on show, only its message in the results box.
        ShowRows(MemTable(), false);
        memResults->setPlainText(QStringLiteral("Error: ") + kvErrorMessage(e));
    }
    LayOutNow(memResults);
}

void THealthCheckForm::ShowRows(const MemTable& aRows, bool aShown)
{
    // The table is replaced before the columns are sized, as their widths are taken from the new
    // contents.
    fResults->SetTable(aRows);
    grdResults->resizeColumnsToContents();
    grdResults->setVisible(aShown);
    // Against the stretch of 1 on the statements' row, 2 gives the grid about two thirds of the
    // spare height, say 200 of 300 pixels; 0 leaves that room to the statements.
    fSqlLayout->setRowStretch(3, aShown ? 2 : 0);
}

void THealthCheckForm::done(int aResult)
{
    // Statements still running are cancelled: nothing of them is kept.
    fRun.reset();
    // Needed here because a report that comes in after the reset finds fRun empty and returns
    // before it would restore the buttons, the editor and the cursor.
    ShowStatementsRunning(false);
    TBasicDialog::done(aResult);
}
