#pragma once

// The contact import's grid: the conduit's memory table, the column
// "Import" a check box the user ticks, the others read-only text.

#include "kvContactConduitImpl.h"

#include <QAbstractTableModel>

class TContactPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TContactPreviewModel(TkvContactConduit2* aConduit, QObject* aParent = nullptr);

    // Around a rebuild of the conduit's table.
    void BeginRebuild();
    void EndRebuild();
    // Every row's check set by aChecked(row's check): one change signal.
    template <class F>
    void SetAllChecks(F aChecked);

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;

signals:
    // The user ticked or cleared one row's box.
    void CheckChanged(bool aChecked);

private:
    void ChecksChanged();

    TkvContactConduit2* fConduit;
    bool fRebuilding = false;
};

template <class F>
void TContactPreviewModel::SetAllChecks(F aChecked)
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        fConduit->SetChecked(row, aChecked(fConduit->Checked(row)));
    ChecksChanged();
}
