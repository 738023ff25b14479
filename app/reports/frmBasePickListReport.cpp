#include "frmBasePickListReport.h"

#include "kvuiLinkLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TBasePickListReportForm::TBasePickListReportForm(QWidget* aParent) : TBaseReportForm(aParent)
{
    lblInstructions = new QLabel(tr("Select the items you wish to include in this report."), OptionsPanel());
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    PickList = new QListWidget(OptionsPanel());
    PickList->setObjectName(QStringLiteral("PickList"));
    PickList->setMinimumSize(280, 200);
    lblSelectAll = kvNewLinkLabel(OptionsPanel(), "lblSelectAll", tr("Select All"), [this] { SelectAll(); });
    lblSelectNone = kvNewLinkLabel(OptionsPanel(), "lblSelectNone", tr("Select None"), [this] { SelectNone(); });
    lblInvertSelection =
        kvNewLinkLabel(OptionsPanel(), "lblInvertSelection", tr("Invert Selection"), [this] { InvertSelection(); });

    auto* links = new QHBoxLayout;
    links->addWidget(lblSelectAll);
    links->addWidget(lblSelectNone);
    links->addWidget(lblInvertSelection);
    links->addStretch();
    auto* layout = new QVBoxLayout(OptionsPanel());
    layout->addWidget(lblInstructions);
    layout->addWidget(PickList, 1);
    layout->addLayout(links);
}

void TBasePickListReportForm::SetItems(const QStringList& aItems)
{
    PickList->clear();
    for (const QString& text : aItems) {
        auto* item = new QListWidgetItem(text, PickList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TBasePickListReportForm::SelectAll()
{
    for (int i = 0; i < PickList->count(); ++i)
        PickList->item(i)->setCheckState(Qt::Checked);
}

void TBasePickListReportForm::SelectNone()
{
    for (int i = 0; i < PickList->count(); ++i)
        PickList->item(i)->setCheckState(Qt::Unchecked);
}

void TBasePickListReportForm::InvertSelection()
{
    for (int i = 0; i < PickList->count(); ++i) {
        QListWidgetItem* item = PickList->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

QStringList TBasePickListReportForm::CheckedItems() const
{
    QStringList items;
    for (int i = 0; i < PickList->count(); ++i)
        if (PickList->item(i)->checkState() == Qt::Checked)
            items << PickList->item(i)->text();
    return items;
}
