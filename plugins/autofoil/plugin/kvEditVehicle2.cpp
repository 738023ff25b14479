#include "kvEditVehicle2.h"

#include "kvAutofoilVehicle.h"
#include "kvHelpContextIDs.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "kvPluginWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLineEdit* NewLength(const QString& aName, QWidget* aParent)
{
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(aName);
    edit->setMaximumWidth(80);
    return edit;
}

QSpinBox* NewPercent(const QString& aName, QWidget* aParent)
{
    auto* spin = new QSpinBox(aParent);
    spin->setObjectName(aName);
    spin->setRange(0, 100);
    return spin;
}

QPushButton* NewLink(const QString& aName, const QString& aCaption, QWidget* aParent)
{
    auto* link = new QPushButton(aCaption, aParent);
    link->setObjectName(aName);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    // Drawn as a link: underlined, in the link colour.
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    link->setPalette(palette);
    return link;
}

QGroupBox* NewRadioGroup(const QString& aName, const QString& aTitle, const QStringList& aItems,
                         QButtonGroup*& aButtons, QWidget* aParent)
{
    auto* group = new QGroupBox(aTitle, aParent);
    group->setObjectName(aName);
    auto* layout = new QVBoxLayout(group);
    aButtons = new QButtonGroup(group);
    for (int i = 0; i < aItems.size(); ++i) {
        auto* button = new QRadioButton(aItems[i], group);
        button->setObjectName(aName + QString::number(i));
        aButtons->addButton(button, i);
        layout->addWidget(button);
    }
    return group;
}

} // namespace

TEditVehicle2::TEditVehicle2(QWidget* aParent)
    : TBaseListItemEditor(aParent)
    , fExposer(new TkvObjectBinding(this))
{
    setObjectName(QStringLiteral("EditVehicle2"));
    SetHelpContext(kvHelpContextIDs::HC_VEHICLES);
    auto* layout = new QVBoxLayout(this);
    auto* unitsRow = new QHBoxLayout;
    cbUnits = new QComboBox(this);
    cbUnits->setObjectName(QStringLiteral("cbUnits"));
    auto* unitsLabel = new QLabel(tr("All Units Are In"), this);
    unitsLabel->setBuddy(cbUnits);
    unitsRow->addWidget(unitsLabel);
    unitsRow->addWidget(cbUnits);
    unitsRow->addStretch(1);
    layout->addLayout(unitsRow);

    gbVehicle = new QGroupBox(tr("Vehicle Size And Shape"), this);
    gbVehicle->setObjectName(QStringLiteral("gbVehicle"));
    auto* sizeLayout = new QGridLayout(gbVehicle);
    sizeLayout->addWidget(new QLabel(tr("Overall Dims"), gbVehicle), 0, 0, 1, 2);
    edLength = NewLength(QStringLiteral("edLength"), gbVehicle);
    edHeight = NewLength(QStringLiteral("edHeight"), gbVehicle);
    edWidth = NewLength(QStringLiteral("edWidth"), gbVehicle);
    int row = 1;
    for (const auto& [caption, edit] :
         {std::pair{tr("Length"), edLength}, std::pair{tr("Height"), edHeight}, std::pair{tr("Width"), edWidth}}) {
        auto* label = new QLabel(caption, gbVehicle);
        label->setBuddy(edit);
        sizeLayout->addWidget(label, row, 0);
        sizeLayout->addWidget(edit, row, 1);
        ++row;
    }
    cbBodyStyle = new QComboBox(gbVehicle);
    cbBodyStyle->setObjectName(QStringLiteral("cbBodyStyle"));
    cbBodyStyle->addItems({tr("Coupe"), tr("Wagon / SUV"), tr("Pickup"), tr("Extended Pickup"), tr("Van"), tr("Box")});
    cbBodyStyle->setPlaceholderText(tr("Select Body Style >>"));
    cbBodyStyle->setCurrentIndex(-1);
    auto* styleLabel = new QLabel(tr("Select Body Style >>"), gbVehicle);
    styleLabel->setBuddy(cbBodyStyle);
    sizeLayout->addWidget(styleLabel, 1, 2);
    sizeLayout->addWidget(cbBodyStyle, 2, 2);
    sizeLayout->setColumnStretch(2, 1);
    layout->addWidget(gbVehicle);

    gbAdditional = new QGroupBox(tr("Additional Vehicle Dimensions (Based On Body Style, but editable)"), this);
    gbAdditional->setObjectName(QStringLiteral("gbAdditional"));
    auto* additional = new QGridLayout(gbAdditional);
    edDSWindowPercent = NewPercent(QStringLiteral("edDSWindowPercent"), gbAdditional);
    edPSWindowPercent = NewPercent(QStringLiteral("edPSWindowPercent"), gbAdditional);
    edRearWindowPercent = NewPercent(QStringLiteral("edRearWindowPercent"), gbAdditional);
    edHoodLength = NewLength(QStringLiteral("edHoodLength"), gbAdditional);
    edRoofLength = NewLength(QStringLiteral("edRoofLength"), gbAdditional);
    const struct
    {
        QString Caption;
        QWidget* Edit;
        QPushButton* Link;
    } rows[] = {
        {tr("Driver's Side Window %"), edDSWindowPercent,
         NewLink(QStringLiteral("lnkDSNoWindows"), tr("No Windows"), gbAdditional)},
        {tr("Passenger's Side Window %"), edPSWindowPercent,
         NewLink(QStringLiteral("lnkPSNoWindows"), tr("No Windows"), gbAdditional)},
        {tr("Rear Window %"), edRearWindowPercent,
         NewLink(QStringLiteral("lnkRearNoWindows"), tr("No Windows"), gbAdditional)},
        {tr("Hood Length"), edHoodLength, nullptr},
        {tr("Roof Length"), edRoofLength, NewLink(QStringLiteral("lnkConvertible"), tr("Convertible"), gbAdditional)},
    };
    row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(r.Caption, gbAdditional);
        label->setBuddy(r.Edit);
        additional->addWidget(label, row, 0);
        additional->addWidget(r.Edit, row, 1);
        if (r.Link)
            additional->addWidget(r.Link, row, 2);
        ++row;
    }
    additional->setColumnStretch(3, 1);
    layout->addWidget(gbAdditional);

    auto* radios = new QHBoxLayout;
    rgRivets = NewRadioGroup(QStringLiteral("rgRivets"), tr("Rivets"), {tr("None"), tr("Some"), tr("Lots")}, fRivets, this);
    rgCompCurves = NewRadioGroup(QStringLiteral("rgCompCurves"), tr("Compound Curves"),
                                 {tr("Easy"), tr("Medium"), tr("Hard")}, fCompCurves, this);
    rgCorrugation = NewRadioGroup(QStringLiteral("rgCorrugation"), tr("Corrugation"),
                                  {tr("None"), tr("Some"), tr("Lots")}, fCorrugation, this);
    radios->addWidget(rgRivets);
    radios->addWidget(rgCompCurves);
    radios->addWidget(rgCorrugation);
    layout->addLayout(radios);
    layout->addStretch(1);

    connect(cbBodyStyle, &QComboBox::currentIndexChanged, this,
            kvGuarded([this](int aIndex) { BodyStyleChosen(aIndex); }));
    connect(fRivets, &QButtonGroup::idClicked, this, kvGuarded([this](int aId) {
        if (TkvpboVehicle* vehicle = Vehicle())
            vehicle->SetRivets(TkvRivets(aId));
    }));
    connect(fCompCurves, &QButtonGroup::idClicked, this, kvGuarded([this](int aId) {
        if (TkvpboVehicle* vehicle = Vehicle())
            vehicle->SetCompoundCurves(TkvCompoundCurves(aId));
    }));
    connect(fCorrugation, &QButtonGroup::idClicked, this, kvGuarded([this](int aId) {
        if (TkvpboVehicle* vehicle = Vehicle())
            vehicle->SetCorrugation(TkvCorrugation(aId));
    }));
    const auto link = [this](const char* aName, auto aAction) {
        connect(findChild<QPushButton*>(QLatin1String(aName)), &QPushButton::clicked, this, kvGuarded([this, aAction] {
                    if (TkvpboVehicle* vehicle = Vehicle())
                        aAction(vehicle);
                }));
    };
    link("lnkDSNoWindows", [](TkvpboVehicle* aVehicle) { aVehicle->SetDSWindowPercent(0); });
    link("lnkPSNoWindows", [](TkvpboVehicle* aVehicle) { aVehicle->SetPSWindowPercent(0); });
    link("lnkRearNoWindows", [](TkvpboVehicle* aVehicle) { aVehicle->SetRearWindowPercent(0); });
    link("lnkConvertible", [](TkvpboVehicle* aVehicle) { aVehicle->SetRoofLength(0); });

    fExposer->SetSubjectClass(QStringLiteral("TkvpboVehicle"));
    fExposer->Bind(edLength, QStringLiteral("Length"), TkvPostMode::AtOnce);
    fExposer->Bind(edHeight, QStringLiteral("Height"), TkvPostMode::AtOnce);
    fExposer->Bind(edWidth, QStringLiteral("Width"), TkvPostMode::AtOnce);
    fExposer->Bind(edDSWindowPercent, QStringLiteral("DSWindowPercent"), TkvPostMode::AtOnce);
    fExposer->Bind(edPSWindowPercent, QStringLiteral("PSWindowPercent"), TkvPostMode::AtOnce);
    fExposer->Bind(edRearWindowPercent, QStringLiteral("RearWindowPercent"), TkvPostMode::AtOnce);
    fExposer->Bind(edHoodLength, QStringLiteral("HoodLength"), TkvPostMode::AtOnce);
    fExposer->Bind(edRoofLength, QStringLiteral("RoofLength"), TkvPostMode::AtOnce);
    UpdateActions();
    SetDesignedClientSize(qMax(460, sizeHint().width()), qMax(420, sizeHint().height()));
}

TkvpboVehicle* TEditVehicle2::Vehicle() const
{
    return dynamic_cast<TkvpboVehicle*>(PluginListMember());
}

void TEditVehicle2::AfterEditListMember()
{
    TkvpboVehicle* vehicle = Vehicle();
    kvFillDistanceUnits(cbUnits, GetHostServices());
    cbUnits->setCurrentText(QLGetQLUnitName(vehicle->Units()));
    fExposer->SetSubject(vehicle);
    RefreshFromVehicle();
}

void TEditVehicle2::RefreshFromVehicle()
{
    TkvpboVehicle* vehicle = Vehicle();
    if (!vehicle)
        return;
    const QScopedValueRollback refreshing(fRefreshing, true);
    for (const auto& [group, value] : {std::pair{fRivets, int(vehicle->Rivets())},
                                       std::pair{fCompCurves, int(vehicle->CompoundCurves())},
                                       std::pair{fCorrugation, int(vehicle->Corrugation())}})
        if (QAbstractButton* button = group->button(value))
            button->setChecked(true);
    const int style = vehicle->BodyStyle();
    cbBodyStyle->setCurrentIndex(style >= bsCoupe && style <= bsBox ? style : -1);
    UpdateActions();
}

void TEditVehicle2::BodyStyleChosen(int aIndex)
{
    // Only a style the user chooses fills the dimensions; showing the
    // stored one does not.
    TkvpboVehicle* vehicle = Vehicle();
    if (fRefreshing || !vehicle || aIndex < 0 || !cbBodyStyle->hasFocus()) {
        UpdateActions();
        return;
    }
    fExposer->ApplyChanges();
    vehicle->SetBodyStyle(TkvBodyStyle(aIndex));
    CSVars.Send(QStringLiteral("New Body Style"), QVariant(aIndex));
    vehicle->UpdateDimensionsForBodyStyle();
    CSVars.Send(QStringLiteral("cbBodyStyle.ItemIndex"), QVariant(cbBodyStyle->currentIndex()));
    RefreshFromVehicle();
}

void TEditVehicle2::UpdateActions()
{
    const bool styled = cbBodyStyle->currentIndex() >= 0;
    for (QWidget* widget : std::initializer_list<QWidget*>{gbAdditional, rgRivets, rgCompCurves, rgCorrugation})
        widget->setVisible(styled);
}

bool TEditVehicle2::ValidateListMember()
{
    TkvpboVehicle* vehicle = Vehicle();
    if (!vehicle)
        return true;
    fExposer->ApplyChanges();
    const QString problem = vehicle->DimensionProblem();
    if (problem.isEmpty())
        return true;
    DialogService->ShowError(problem);
    return false;
}

void TEditVehicle2::OKButtonClicked()
{
    TBaseListItemEditor::OKButtonClicked();
    fExposer->ApplyChanges();
    if (TkvpboVehicle* vehicle = Vehicle())
        vehicle->SetUnits(QLGetQLUnitFromName(cbUnits->currentText()));
}
