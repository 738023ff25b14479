#pragma once

// The editor of a garment: its size and the areas that can be printed on
// it, each with a height and a width in its unit, with presets for shirts
// and caps. A garment needs at least one image area.

#include "louiBasicEditMaterialItemForm.h"

class QTableView;
class TkvPartsTableModel;

class TEditGarmentForm : public TBasicEditMaterialItemForm
{
    Q_OBJECT
public:
    explicit TEditGarmentForm(QWidget* aParent = nullptr);

    // "T-Shirt", "Pocket T-Shirt", "Long Sleeved Shirt", "Cap": replaces
    // every image area with the preset's.
    void ApplyPreset(const QString& aPreset);
    static QStringList PresetNames();
    void AddImageArea();
    void DeleteImageArea();
    TkvPartsTableModel* ImageAreas() const { return fAreas; }

protected:
    void InitializeDefaults() override;

private:
    QTableView* grdImageAreas;
    TkvPartsTableModel* fAreas;
};

void kvuiEditGarmentFormRegister();
