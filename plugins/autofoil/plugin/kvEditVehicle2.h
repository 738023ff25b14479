#pragma once

// The vehicle data of a member of the "Vehicles" list, on the host's
// member editor: overall dimensions and their unit, the body style (which
// fills the other dimensions, the window shares and the difficulty), and
// those values for the user to adjust.

#include "kvBaseListItemEditor.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TkvObjectBinding;
class TkvpboVehicle;

class TEditVehicle2 : public TBaseListItemEditor
{
    Q_OBJECT
public:
    explicit TEditVehicle2(QWidget* aParent = nullptr);

    QString GetPluginID() override { return QStringLiteral("A2D5EDB169C140D5A153970C86EC3950"); }
    bool GetTransparent() override { return false; }
    void OKButtonClicked() override;
    bool ValidateListMember() override;
    void UpdateActions();

    TkvpboVehicle* Vehicle() const;

protected:
    TkvpboListMemberClass ListMemberClass() override { return QStringLiteral("TkvpboVehicle"); }
    void AfterEditListMember() override;

private:
    void BodyStyleChosen(int aIndex);
    void RefreshFromVehicle();

    TkvObjectBinding* fExposer;
    QComboBox* cbUnits;
    QGroupBox* gbVehicle;
    QLineEdit* edLength;
    QLineEdit* edHeight;
    QLineEdit* edWidth;
    QComboBox* cbBodyStyle;
    QGroupBox* gbAdditional;
    QSpinBox* edDSWindowPercent;
    QSpinBox* edPSWindowPercent;
    QSpinBox* edRearWindowPercent;
    QLineEdit* edHoodLength;
    QLineEdit* edRoofLength;
    QGroupBox* rgRivets;
    QGroupBox* rgCompCurves;
    QGroupBox* rgCorrugation;
    QButtonGroup* fRivets;
    QButtonGroup* fCompCurves;
    QButtonGroup* fCorrugation;
    bool fRefreshing = false;
};
