#pragma once

// The editors of the price-list materials (parts, materials priced by
// length, area and volume, garments, liquids): the base fields, the part
// number, cost, markup and selling price (each worked out from the others
// by the item as soon as one is typed), and the supplier, which may be a
// vendor added on the spot. Measures are shown as a number with a unit
// list; choosing another unit keeps the number.

#include "kvuiBasicEditListObjectForm.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class TkvLookupCombo;
class TQLboMaterialItem;
class TQLboMeasure;

class TBasicEditMaterialItemForm : public TBasicEditListObjectForm
{
    Q_OBJECT
public:
    TBasicEditMaterialItemForm(const QString& aClassName, QWidget* aParent = nullptr);

    TQLboMaterialItem* MaterialItem() const;
    // The measure at the end of an attribute path ("Length"); null when none.
    TQLboMeasure* Measure(const QString& aPath) const;

protected:
    void InitializeDefaults() override;
    // A row with a measure's number (posted at once) and its unit list.
    QComboBox* AddMeasureRow(const QString& aCaption, const QString& aPath, const char* aValueName,
                             const char* aUnitsName);
    // Fills each unit list with the units the measure allows and shows its unit.
    void FillUnitList(QComboBox* aUnits, TQLboMeasure* aValidFrom, TQLboMeasure* aShown);
    // Sets the measure's unit from the list's choice; the number stays.
    void UnitChosen(QComboBox* aUnits, const QString& aPath);
    QFormLayout* ItemLayout() const { return BaseInfoLayout(); }
    bool Filling() const { return fFilling; }

    QLineEdit* edPartNumber;
    QLineEdit* edCost;
    QLineEdit* edMarkup;
    QLineEdit* edTotal;
    TkvLookupCombo* cbVendor;

private:
    bool fFilling = false;
};
