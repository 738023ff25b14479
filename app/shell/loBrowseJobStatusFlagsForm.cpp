#include "loBrowseJobStatusFlagsForm.h"

#include <QStyledItemDelegate>
#include <QTableView>

namespace {

class TStatusFlagTypeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& aValue, const QLocale&) const override
    {
        return TBrowseJobStatusFlagsForm::StatusFlagTypeText(aValue);
    }
    void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override
    {
        QStyledItemDelegate::initStyleOption(aOption, aIndex);
        aOption->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
};

} // namespace

TBrowseJobStatusFlagsForm::TBrowseJobStatusFlagsForm(QWidget* aParent)
    : TBrowseListsForm(aParent)
{
}

QString TBrowseJobStatusFlagsForm::StatusFlagTypeText(const QVariant& aValue)
{
    bool ok = false;
    const int kind = aValue.toInt(&ok);
    if (ok) {
        switch (kind) {
        case 0: return tr("Jobs");
        case 1: return tr("Estimates");
        case 2: return tr("Purchase Orders");
        default: break;
        }
    }
    return aValue.toString();
}

void TBrowseJobStatusFlagsForm::AfterCreateColumns()
{
    TBrowseListsForm::AfterCreateColumns();
    if (!Model())
        return;
    for (int c = 0; c < Model()->columnCount(); ++c)
        if (Model()->Table().ColumnName(c).compare(QStringLiteral("StatusFlagType"), Qt::CaseInsensitive) == 0)
            Grid()->setItemDelegateForColumn(c, new TStatusFlagTypeDelegate(Grid()));
}
