#include "frmDocumentListReports.h"

#include "dmDocumentListReports.h"
#include "loDateRangePickerFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TDollarFiguresReportForm::TDollarFiguresReportForm(QWidget* aParent) : TBaseSortableReportForm(aParent)
{
    cbIncludeDollarFigures = new QCheckBox(tr("Include dollar figures on report"), OptionsPanel());
    cbIncludeDollarFigures->setObjectName(QStringLiteral("cbIncludeDollarFigures"));
    cbIncludeDollarFigures->setChecked(true);
}

// ---------------------------------------------------------------------------

TOpenEstimatesReportForm::TOpenEstimatesReportForm(QWidget* aParent) : TDollarFiguresReportForm(aParent)
{
    setWindowTitle(tr("Open Estimates Report"));
    OptionsLayout()->addRow(cbIncludeDollarFigures);
}

TBaseReportDM* TOpenEstimatesReportForm::CreateReportDM()
{
    return new TOpenEstimatesReportDM(this);
}

TQLReportSettings* TOpenEstimatesReportForm::CreateSettings()
{
    return new TQLOpenEstimatesReportSettings;
}

void TOpenEstimatesReportForm::ApplyUIToSettings()
{
    auto* s = static_cast<TQLOpenEstimatesReportSettings*>(ReportSettings());
    s->ReportTitle = QStringLiteral("Open Estimates Report");
    s->SortedBy = cbSortBy->currentText();
    s->IncludeDollarFigures = cbIncludeDollarFigures->isChecked();
}

// ---------------------------------------------------------------------------

TTransactionsByDateReportForm::TTransactionsByDateReportForm(QWidget* aParent) : TDollarFiguresReportForm(aParent)
{
    setWindowTitle(tr("Transactions By Date Report"));
    lblSortBy->setText(tr("Group report by"));

    auto* show = new QGroupBox(tr("Show"), OptionsPanel());
    show->setObjectName(QStringLiteral("rgShow"));
    rbEstimatesAndJobs = new QRadioButton(tr("Estimates && Jobs"), show);
    rbEstimatesAndJobs->setObjectName(QStringLiteral("rbEstimatesAndJobs"));
    rbEstimatesOnly = new QRadioButton(tr("Estimates only"), show);
    rbEstimatesOnly->setObjectName(QStringLiteral("rbEstimatesOnly"));
    rbJobsOnly = new QRadioButton(tr("Jobs only"), show);
    rbJobsOnly->setObjectName(QStringLiteral("rbJobsOnly"));
    auto* group = new QButtonGroup(show);
    auto* showLayout = new QVBoxLayout(show);
    for (QRadioButton* b : {rbEstimatesAndJobs, rbEstimatesOnly, rbJobsOnly}) {
        group->addButton(b);
        showLayout->addWidget(b);
    }
    rbEstimatesAndJobs->setChecked(true);

    cbCompletedOnly = new QCheckBox(tr("Completed Only"), OptionsPanel());
    cbCompletedOnly->setObjectName(QStringLiteral("cbCompletedOnly"));
    cbCompletedOnly->setChecked(true);
    cbShowArchives = new QCheckBox(tr("Include archived transactions"), OptionsPanel());
    cbShowArchives->setObjectName(QStringLiteral("cbShowArchives"));
    DateRange = new TDateRangePickerFrame(OptionsPanel());
    DateRange->setObjectName(QStringLiteral("DateRange"));

    OptionsLayout()->addRow(show);
    OptionsLayout()->addRow(cbCompletedOnly);
    OptionsLayout()->addRow(cbShowArchives);
    OptionsLayout()->addRow(cbIncludeDollarFigures);
    OptionsLayout()->addRow(DateRange);
}

void TTransactionsByDateReportForm::InitializeDefaults()
{
    TDollarFiguresReportForm::InitializeDefaults();
    DateRange->Initialize();
}

TBaseReportDM* TTransactionsByDateReportForm::CreateReportDM()
{
    return new TTransactionsByDateReportDM(this);
}

TQLReportSettings* TTransactionsByDateReportForm::CreateSettings()
{
    return new TQLTransactionsByDateReportSettings;
}

void TTransactionsByDateReportForm::ApplyUIToSettings()
{
    auto* s = static_cast<TQLTransactionsByDateReportSettings*>(ReportSettings());
    s->ReportTitle = QStringLiteral("Transactions By Date Report");
    s->ShowFinDocTypes = rbEstimatesOnly->isChecked() ? 1 : rbJobsOnly->isChecked() ? 2 : 0;
    s->ShowCompletedOnly = cbCompletedOnly->isChecked();
    s->ShowArchives = cbShowArchives->isChecked();
    s->SortedBy = cbSortBy->currentText();
    s->IncludeDollarFigures = cbIncludeDollarFigures->isChecked();
    s->StartDate = DateRange->StartDate();
    s->EndDate = DateRange->EndDate();
}

// ---------------------------------------------------------------------------

TWIPReportForm::TWIPReportForm(QWidget* aParent) : TDollarFiguresReportForm(aParent)
{
    setWindowTitle(tr("Work In Progress Report"));
    OptionsLayout()->addRow(cbIncludeDollarFigures);
}

TBaseReportDM* TWIPReportForm::CreateReportDM()
{
    return new TWIPReportDM(this);
}

TQLReportSettings* TWIPReportForm::CreateSettings()
{
    return new TQLWipReportSettings;
}

void TWIPReportForm::ApplyUIToSettings()
{
    auto* s = static_cast<TQLWipReportSettings*>(ReportSettings());
    s->SortedBy = cbSortBy->currentText().remove(QLatin1Char(' '));
    s->ReportTitle = QStringLiteral("Work In Progress Report");
    s->IncludeDollarFigures = cbIncludeDollarFigures->isChecked();
}

TWIPSummaryReportForm::TWIPSummaryReportForm(QWidget* aParent) : TWIPReportForm(aParent)
{
    setWindowTitle(tr("Work In Progress Report (Summary)"));
}

TBaseReportDM* TWIPSummaryReportForm::CreateReportDM()
{
    return new TWIPSummaryReportDM(this);
}

TQLReportSettings* TWIPSummaryReportForm::CreateSettings()
{
    return new TQLWipSummaryReportSettings;
}
