#include "kvuiQ1DataImporterForm.h"

#include "fgDatabase.h"
#include "kvHelpContextIDs.h"
#include "kvQ1Importer.h"
#include "kvSessions.h"
#include "kvuiCaptionPanel.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiModalResult.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

TQ1DataImporterForm::TMachinesSource& MachinesSource()
{
    static TQ1DataImporterForm::TMachinesSource source;
    return source;
}

QLabel* WrappedLabel(const QString& aText, QWidget* aParent)
{
    auto* label = new QLabel(aText, aParent);
    label->setWordWrap(true);
    return label;
}

void Colour(QLabel* aLabel, const QColor& aColour, bool aBold)
{
    QPalette palette = aLabel->palette();
    palette.setColor(QPalette::WindowText, aColour);
    aLabel->setPalette(palette);
    QFont font = aLabel->font();
    font.setBold(aBold);
    aLabel->setFont(font);
}

} // namespace

void TQ1DataImporterForm::SetMachinesSource(TMachinesSource aSource)
{
    MachinesSource() = std::move(aSource);
}

bool TQ1DataImporterForm::HasMachinesSource()
{
    return bool(MachinesSource());
}

TQ1DataImporterForm::TQ1DataImporterForm(QWidget* aParent) : TBasicDialog(aParent), fCloseResult(mrCancel)
{
    setObjectName(QStringLiteral("Q1DataImporterForm"));
    setWindowTitle(tr("Quillary 1.98+ Data Importer"));
    SetHelpContext(kvHelpContextIDs::HC_IMPORT_FIRST_GENERATION);

    auto* captionPanel =
        new TkvCaptionPanel(MainPanel(), "CaptionLabel", tr("Quillary 1.98+ Data Importer"), QColor(128, 0, 0));

    PageControl = new QStackedWidget(MainPanel());
    PageControl->setObjectName(QStringLiteral("PageControl"));

    tsStart = new QWidget;
    tsStart->setObjectName(QStringLiteral("tsStart"));
    auto* note = WrappedLabel(tr("NOTE: Quillary 1.98+ must be closed for this process to proceed."), tsStart);
    Colour(note, Qt::black, true);
    btnSelectDataFile = NewButton(QStringLiteral("btnSelectDataFile"), tr("Connect to Quillary 1.98+ Data"), tsStart);
    auto* startLayout = new QVBoxLayout(tsStart);
    startLayout->addWidget(WrappedLabel(tr("This utility will import your existing Quillary 1.98+ data into your 2.0 data "
                                           "files.  You must be running this utility on a machine that also has "
                                           "Quillary 1.98+ installed on it."),
                                        tsStart));
    startLayout->addWidget(note);
    startLayout->addWidget(btnSelectDataFile, 0, Qt::AlignLeft);
    startLayout->addStretch();
    PageControl->addWidget(tsStart);

    tsImportData = new QWidget;
    tsImportData->setObjectName(QStringLiteral("tsImportData"));
    lblConnectionSucceeded = new QLabel(tsImportData);
    lblConnectionSucceeded->setObjectName(QStringLiteral("lblConnectionSucceeded"));
    Colour(lblConnectionSucceeded, QColor(0, 128, 0), true);
    // The old program kept these two settings on its own machine, which is
    // not here: the user says what they were before the import starts.
    cbLengthUnits = new QComboBox(tsImportData);
    cbLengthUnits->setObjectName(QStringLiteral("cbLengthUnits"));
    cbLengthUnits->addItems({tr("Inches"), tr("Millimetres")});
    edInvoiceTitle = new QLineEdit(tsImportData);
    edInvoiceTitle->setObjectName(QStringLiteral("edInvoiceTitle"));
    edInvoiceTitle->setMaxLength(TkvQ1Importer::cTitleLength);
    auto* settings = new QFormLayout;
    settings->addRow(WrappedLabel(tr("Lengths in the old data are in:"), tsImportData), cbLengthUnits);
    settings->addRow(WrappedLabel(tr("Title of the old data's invoices:"), tsImportData), edInvoiceTitle);
    btnImportNow = NewButton(QStringLiteral("btnImportNow"), tr("Import Data Now"), tsImportData);
    auto* warning = WrappedLabel(tr("NOTE: This will completely overwrite any work you have done in Quillary 2.0."),
                                 tsImportData);
    Colour(warning, Qt::red, true);
    lblProgress = new QLabel(tsImportData);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    ImportLogMemo = new QPlainTextEdit(tsImportData);
    ImportLogMemo->setObjectName(QStringLiteral("ImportLogMemo"));
    ImportLogMemo->setReadOnly(true);
    ImportLogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ImportLogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ImportLogMemo->setMinimumSize(480, 160);
    auto* importLayout = new QVBoxLayout(tsImportData);
    importLayout->addWidget(lblConnectionSucceeded);
    importLayout->addLayout(settings);
    importLayout->addWidget(btnImportNow, 0, Qt::AlignLeft);
    importLayout->addWidget(warning);
    auto* logCaption = new QHBoxLayout;
    logCaption->addWidget(new QLabel(tr("Import Progress Log:"), tsImportData));
    logCaption->addStretch();
    logCaption->addWidget(lblProgress);
    importLayout->addLayout(logCaption);
    importLayout->addWidget(ImportLogMemo, 1);
    PageControl->addWidget(tsImportData);

    CancelBtn = NewButton(QStringLiteral("CancelBtn"), tr("Cancel"), MainPanel());

    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(captionPanel);
    layout->addWidget(PageControl, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    // Room for the log and for the wrapped notes above it: the stacked
    // pages do not pass on the height their wrapped texts need.
    PageControl->setMinimumHeight(340);

    connect(btnSelectDataFile, &QPushButton::clicked, this, kvGuarded([this] { ConnectToData(); }));
    connect(btnImportNow, &QPushButton::clicked, this, kvGuarded([this] { ImportNow(); }));
    connect(CancelBtn, &QPushButton::clicked, this, kvGuarded([this] { CancelClicked(); }));

    // The machines plug-in lives as long as the window.
    if (MachinesSource())
        kvRunGuarded([this] { fMachineFactory = MachinesSource()(); });
}

TQ1DataImporterForm::~TQ1DataImporterForm()
{
    fImporter.reset();
    fMachineFactory = {};
}

void TQ1DataImporterForm::InitializeDefaults()
{
    TBasicDialog::InitializeDefaults();
    PageControl->setCurrentWidget(tsStart);
    btnSelectDataFile->setDefault(true);
}

bool TQ1DataImporterForm::Processing() const
{
    return fImporter && fImporter->Processing();
}

bool TQ1DataImporterForm::CloseQuery()
{
    // A run ends through Cancel, never by closing the window under it.
    return !Processing();
}

bool TQ1DataImporterForm::UseMetricUnits()
{
    return TkvQ1Importer::UseMetricUnits();
}

void TQ1DataImporterForm::LogLine(const QString& aText, bool aSeparatorBefore, bool aSeparatorAfter)
{
    const QString separator(57, QLatin1Char('-'));
    if (aSeparatorBefore)
        ImportLogMemo->appendPlainText(separator);
    ImportLogMemo->appendPlainText(aText);
    if (aSeparatorAfter)
        ImportLogMemo->appendPlainText(separator);
}

void TQ1DataImporterForm::ParseAddress(const QStringList& aAddressStringList, TQLboCompany* aCompany)
{
    if (aCompany)
        kvQ1ParseAddress(aAddressStringList, *aCompany);
}

void TQ1DataImporterForm::ConnectToData()
{
    const QString folder =
        DialogService->FolderName(tr("Connect to Quillary 1.98+ Data"), TFirstGenDatabase::DataFolderSetting());
    if (folder.isEmpty())
        return;
    try {
        // Connected when the shop table opens.
        TFirstGenDatabase(folder).OpenTable(QStringLiteral("shop"));
    } catch (const EkvError& e) {
        DialogService->MessageDlg(tr("Failed to connect to Quillary 1.x data.") + QStringLiteral("\n\n") + e.Message(),
                                  mtError, mbOK);
        return;
    }
    fFolder = folder;
    TFirstGenDatabase::SetDataFolderSetting(folder);
    lblConnectionSucceeded->setText(tr("Successfully connected to Quillary 1.x Data"));
    cbLengthUnits->setCurrentIndex(TFirstGenDatabase::UseMM() ? 1 : 0);
    edInvoiceTitle->setText(TFirstGenDatabase::InvoiceTitle());
    PageControl->setCurrentWidget(tsImportData);
    btnSelectDataFile->setDefault(false);
    btnImportNow->setDefault(true);
    btnImportNow->setFocus();
}

void TQ1DataImporterForm::ShowProgress(int aStep, int aStepCount, const QString& aCaption, int aRow, int aRowCount)
{
    QString text = tr("Step %1 of %2: %3").arg(aStep).arg(aStepCount).arg(aCaption);
    if (aRowCount > 0)
        text += tr(", row %1 of %2").arg(aRow).arg(aRowCount);
    lblProgress->setText(text);
}

void TQ1DataImporterForm::ImportNow()
{
    if (fImporter)
        return;
    // The steps read the old program's settings as the user gave them.
    TFirstGenDatabase::SetUseMM(cbLengthUnits->currentIndex() == 1);
    TFirstGenDatabase::SetInvoiceTitle(edInvoiceTitle->text().trimmed());
    btnImportNow->setEnabled(false);
    cbLengthUnits->setEnabled(false);
    edInvoiceTitle->setEnabled(false);
    ImportLogMemo->clear();
    fImporter = std::make_unique<TkvQ1Importer>(TFirstGenDatabase(fFolder), fMachineFactory);
    fImporter->SetLog([this](const QString& aLine) {
        ImportLogMemo->appendPlainText(aLine);
        ImportLogMemo->verticalScrollBar()->setValue(ImportLogMemo->verticalScrollBar()->maximum());
    });
    fImporter->SetNoteUser(LoggedInUser());
    fImporter->SetPump([] { QCoreApplication::processEvents(); });
    fImporter->SetProgress([this](const TkvQ1Progress& aWhere) {
        ShowProgress(aWhere.Step, aWhere.StepCount, aWhere.Caption, aWhere.Row, aWhere.RowCount);
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto closing = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        AfterRun();
    });
    fImporter->Run();
}

void TQ1DataImporterForm::AfterRun()
{
    // One window runs one import; what it did is kept, so the program must
    // start again on the new data.
    CancelBtn->setText(tr("Close"));
    CancelBtn->setDefault(true);
    CancelBtn->setEnabled(true);
    btnImportNow->setDefault(false);
    fCloseResult = mrOk;
    if (fImporter->Completed())
        lblProgress->setText(tr("Import complete"));
    else
        lblProgress->setText(tr("Import stopped by an error"));
}

void TQ1DataImporterForm::reject()
{
    if (Processing())
        return;
    done(fCloseResult);
}

void TQ1DataImporterForm::CancelClicked()
{
    if (Processing()) {
        if (DialogService->MessageDlg(tr("Cancel import?"), mtConfirmation, mbYes | mbNo) == mrYes && fImporter)
            fImporter->Cancel();
        return;
    }
    done(fCloseResult);
}
