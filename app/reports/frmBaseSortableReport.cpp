#include "frmBaseSortableReport.h"

#include "dmBaseReport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

TBaseSortableReportForm::TBaseSortableReportForm(QWidget* aParent) : TBaseReportForm(aParent)
{
    lblSortBy = new QLabel(tr("Sort report by"), OptionsPanel());
    lblSortBy->setObjectName(QStringLiteral("lblSortBy"));
    cbSortBy = new QComboBox(OptionsPanel());
    cbSortBy->setObjectName(QStringLiteral("cbSortBy"));
    cbSortBy->setEditable(false);
    cbSortBy->setMinimumWidth(160);
    lblSortBy->setBuddy(cbSortBy);
    fOptionsLayout = new QFormLayout(OptionsPanel());
    fOptionsLayout->addRow(lblSortBy, cbSortBy);
}

void TBaseSortableReportForm::InitializeDefaults()
{
    TBaseReportForm::InitializeDefaults();
    cbSortBy->clear();
    if (auto* dm = dynamic_cast<TBaseGeneralReportDM*>(ReportDM()))
        cbSortBy->addItems(dm->GetSortableFields());
    cbSortBy->setCurrentIndex(cbSortBy->count() > 0 ? 0 : -1);
}
