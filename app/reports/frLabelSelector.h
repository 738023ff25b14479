#pragma once

// "Select Label Type": the label stocks in table order, the chosen stock's
// details, OK and Cancel. OK needs a chosen stock.

#include "frLabelDefs.h"
#include "kvuiBasicDialog.h"

class QLabel;
class QListWidget;
class QPushButton;

class TLabelSelectorForm : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TLabelSelectorForm(QWidget* aParent = nullptr);

    // The stock of the chosen entry (an empty definition when none is).
    TLabelDef SelectedLabelDefinition() const;

    QListWidget* lbLabelTypes = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblHeight = nullptr;
    QLabel* lblWidth = nullptr;
    QLabel* lblPaperSize = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void ShowDetails();

    std::vector<TLabelDef> fDefs;
};
