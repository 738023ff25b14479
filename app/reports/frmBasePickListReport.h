#pragma once

// A report dialog that prints for the entries the user ticks: a check list
// with "Select All", "Select None" and "Invert Selection".

#include "frmBaseReport.h"

class QLabel;
class QListWidget;

class TBasePickListReportForm : public TBaseReportForm
{
    Q_OBJECT
public:
    explicit TBasePickListReportForm(QWidget* aParent = nullptr);

    QLabel* lblInstructions = nullptr;
    QListWidget* PickList = nullptr;
    QLabel* lblSelectAll = nullptr;
    QLabel* lblSelectNone = nullptr;
    QLabel* lblInvertSelection = nullptr;

    void SelectAll();
    void SelectNone();
    void InvertSelection();
    // The texts of the ticked entries, in list order.
    QStringList CheckedItems() const;
    // Fills the list, every entry unticked.
    void SetItems(const QStringList& aItems);
};
