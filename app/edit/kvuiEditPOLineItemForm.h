#pragma once

// The editor of one purchase-order line: the items bought from the order's
// vendor to choose from (a chosen item gives the line its description,
// price and part number, and the line is linked to it), the quantity, the
// price, the total, the part number, the description and the taxable mark.
// OK writes into the line; the order stores it.

#include "kvuiBasicEditObjectForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TkvLookupCombo;
class TkvMemTableModel;
class TQLboPOLineItem;

class TEditPOLineItemForm : public TBasicEditObjectForm
{
    Q_OBJECT
public:
    explicit TEditPOLineItemForm(QWidget* aParent = nullptr);

    TQLboPOLineItem* LineItem() const;
    void OKButtonClick() override;
    void cbItemListPropertiesEditValueChanged();

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;

private:
    // The typed quantity and price as a line's values; false, with the
    // reason shown and the field marked, when one is refused.
    bool CheckTypedValues();

    QLabel* lblItems;
    TkvLookupCombo* cbItemList;
    TkvMemTableModel* mtblItems;
    QLineEdit* edQuantity;
    QLineEdit* edEach;
    QLabel* lblTotal;
    QLineEdit* edPartNumber;
    QPlainTextEdit* DescriptionMemo;
    QCheckBox* cbTaxable;
};
