#include "kvAutofoilPlugin.h"

#include "Q2Slider.h"
#include "hcAutofoilController.h"
#include "kvAutofoilDefaultData.h"
#include "kvAutofoilModel.h"
#include "kvAutofoilSettings.h"
#include "kvHelpContextIDs.h"
#include "kvListLookup.h"
#include "kvPrintModes.h"
#include "kvQuantityBox.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiLabelledRows.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QComboBox* NewChoice(const QString& aName, const QStringList& aItems, QWidget* aParent)
{
    auto* combo = new QComboBox(aParent);
    combo->setObjectName(aName);
    combo->addItems(aItems);
    return combo;
}

// A short number: a time, a speed.
QLineEdit* NewShortEdit(QWidget* aParent, const char* aName)
{
    QLineEdit* edit = kvNewLineEdit(aParent, aName, 60);
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

TAutofoilPlugin::TAutofoilPlugin(QWidget* aParent)
    : TBaseSubjectivesPricingPlugin(aParent)
{
    setObjectName(QStringLiteral("AutofoilPlugin"));
    SetHelpContext(kvHelpContextIDs::HC_VEHICLE_WRAPS);
    auto* columns = new QHBoxLayout(PluginPage());
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    // The vehicle, how many, and how hard it is to wrap.
    gbVehicle = kvNewGroupBox(PluginPage(), "gbVehicle", tr("Vehicle Information"));
    auto* vehicleLayout = new QGridLayout(gbVehicle);
    cbVehicle = TkvListLookup::Named(QStringLiteral("Vehicles"), QStringLiteral("cbVehicle"), gbVehicle);
    cbVehicle->Combo()->setAccessibleName(tr("Select Vehicle"));
    QLabel* vehicleLabel = kvNewCaption(gbVehicle, tr("Select Vehicle"), cbVehicle->Combo());
    edQuan1 = new TkvQuantityBox(QStringLiteral("edQuan1"), gbVehicle);
    QLabel* quantityLabel = kvNewCaption(gbVehicle, tr("Quantity"), edQuan1);
    vehicleLayout->addWidget(vehicleLabel, 0, 0);
    vehicleLayout->addWidget(cbVehicle, 0, 1, 1, 3);
    vehicleLayout->addWidget(quantityLabel, 1, 0);
    vehicleLayout->addWidget(edQuan1, 1, 1);
    cbCompoundCurves = NewChoice(QStringLiteral("cbCompoundCurves"), {tr("Easy"), tr("Medium"), tr("Hard")}, gbVehicle);
    cbCorrugation = NewChoice(QStringLiteral("cbCorrugation"), {tr("None"), tr("Some"), tr("Lots")}, gbVehicle);
    cbRivets = NewChoice(QStringLiteral("cbRivets"), {tr("None"), tr("Some"), tr("Lots")}, gbVehicle);
    int row = 2;
    for (const auto& [caption, combo] : {std::pair{tr("Compound Curves"), cbCompoundCurves},
                                         std::pair{tr("Corrugation"), cbCorrugation}, std::pair{tr("Rivets"), cbRivets}}) {
        QLabel* label = kvNewCaption(gbVehicle, caption, combo);
        vehicleLayout->addWidget(label, row, 0);
        vehicleLayout->addWidget(combo, row, 1);
        fDifficultyControls << label << combo;
        ++row;
    }
    // Why a quantity typed prices nothing.
    lblProblem = kvNewProblemLabel(gbVehicle);
    vehicleLayout->addWidget(lblProblem, row, 0, 1, 4);
    connect(edQuan1, &TkvQuantityBox::ProblemChanged, this,
            kvGuarded([this](const QString& aProblem) { kvShowProblem(lblProblem, aProblem); }));
    vehicleLayout->setColumnStretch(3, 1);
    left->addWidget(gbVehicle);

    // The surfaces: a coverage slider each, windows for the sides and rear.
    gbPanels = kvNewGroupBox(PluginPage(), "gbPanels", tr("Panels && Windows To Wrap"));
    auto* panelsLayout = new QGridLayout(gbPanels);
    auto* shortcuts = new QHBoxLayout;
    const std::pair<const char*, QString> cuts[] = {{"lblNone", tr("None")},
                                                     {"lblQuarter", tr("1/4")},
                                                     {"lblHalf", tr("1/2")},
                                                     {"lblThreeQuarters", tr("3/4")},
                                                     {"lblFull", tr("Full")}};
    int percent = 0;
    for (const auto& [name, caption] : cuts) {
        auto* cut = new QPushButton(caption, gbPanels);
        cut->setObjectName(QLatin1String(name));
        cut->setFlat(true);
        cut->setCursor(Qt::PointingHandCursor);
        cut->setAccessibleName(tr("Cover %1").arg(caption));
        connect(cut, &QPushButton::clicked, this, kvGuarded([this, percent] { SetAllCoverages(percent); }));
        shortcuts->addWidget(cut);
        percent += 25;
    }
    shortcuts->addStretch(1);
    panelsLayout->addLayout(shortcuts, 0, 0, 1, 2);
    const auto newSlider = [this](const char* aName, const QString& aCaption) {
        auto* slider = new TQ2Slider(gbPanels);
        slider->setObjectName(QLatin1String(aName));
        slider->SetCaption(aCaption);
        slider->SetSnap(true);
        slider->setMinimumWidth(220);
        return slider;
    };
    DSSlider = newSlider("DSSlider", tr("Driver's Side"));
    PSSlider = newSlider("PSSlider", tr("Passenger's Side"));
    RearSlider = newSlider("RearSlider", tr("Rear"));
    HoodSlider = newSlider("HoodSlider", tr("Hood"));
    RoofSlider = newSlider("RoofSlider", tr("Roof"));
    const auto newWindows = [this](const char* aName) { return kvNewCheckBox(gbPanels, aName, tr("Windows too")); };
    cbDSWindows = newWindows("cbDSWindows");
    cbPSWindows = newWindows("cbPSWindows");
    cbRearWindows = newWindows("cbRearWindows");
    panelsLayout->addWidget(DSSlider, 1, 0);
    panelsLayout->addWidget(cbDSWindows, 1, 1);
    panelsLayout->addWidget(PSSlider, 2, 0);
    panelsLayout->addWidget(cbPSWindows, 2, 1);
    panelsLayout->addWidget(RearSlider, 3, 0);
    panelsLayout->addWidget(cbRearWindows, 3, 1);
    panelsLayout->addWidget(HoodSlider, 4, 0);
    panelsLayout->addWidget(RoofSlider, 5, 0);
    panelsLayout->setColumnStretch(0, 1);
    left->addWidget(gbPanels);
    left->addStretch(1);

    // Cleaning and preparing the vehicle.
    gbPreProduction = kvNewGroupBox(PluginPage(), "gbPreProduction", tr("Pre-Production"));
    QFormLayout* preLayout = kvNewCaptionRows(gbPreProduction);
    cbPrepSolution = TkvListLookup::Named(QStringLiteral("PrepSolutions"), QStringLiteral("cbPrepSolution"), gbPreProduction);
    cbLiquidAdhesive =
        TkvListLookup::Named(QStringLiteral("LiquidAdhesives"), QStringLiteral("cbLiquidAdhesive"), gbPreProduction);
    edCleaningTime = NewShortEdit(gbPreProduction, "edCleaningTime");
    cbCleaningTimeUnits = NewChoice(QStringLiteral("cbCleaningTimeUnits"), {tr("Hours"), tr("Minutes")}, gbPreProduction);
    cbCleaningTimeUnits->setAccessibleName(tr("Cleaning Time Units"));
    auto* cleaningRow = new QHBoxLayout;
    cleaningRow->addWidget(edCleaningTime);
    cleaningRow->addWidget(cbCleaningTimeUnits);
    cleaningRow->addStretch(1);
    kvAddCaptionRow(preLayout, tr("Prep Solution"), cbPrepSolution);
    kvAddCaptionRow(preLayout, tr("Liquid Adhesive"), cbLiquidAdhesive);
    kvAddCaptionRow(preLayout, tr("Cleaning Time"), cleaningRow, edCleaningTime);
    right->addWidget(gbPreProduction);

    // Printing and finishing.
    gbProduction = kvNewGroupBox(PluginPage(), "gbProduction", tr("Production"));
    QFormLayout* productionLayout = kvNewCaptionRows(gbProduction);
    cbPrinters = TkvListLookup::Named(QStringLiteral("WideFormatPrinters"), QStringLiteral("cbPrinters"), gbProduction);
    cbPrintMode = new QComboBox(gbProduction);
    cbPrintMode->setObjectName(QStringLiteral("cbPrintMode"));
    cbInks = TkvListLookup::Named(QStringLiteral("InkjetInks"), QStringLiteral("cbInks"), gbProduction);
    cbPanelMedia = TkvListLookup::Named(QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("cbPanelMedia"), gbProduction);
    cbWindowMedia =
        TkvListLookup::Named(QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("cbWindowMedia"), gbProduction);
    cbPanelLaminate = TkvListLookup::Named(QStringLiteral("Laminates"), QStringLiteral("cbPanelLaminate"), gbProduction);
    cbWindowLaminate = TkvListLookup::Named(QStringLiteral("Laminates"), QStringLiteral("cbWindowLaminate"), gbProduction);
    cbTransferTape = TkvListLookup::Named(QStringLiteral("TransferTapes"), QStringLiteral("cbTransferTape"), gbProduction);
    edLaminatorSpeed = NewShortEdit(gbProduction, "edLaminatorSpeed");
    kvAddCaptionRow(productionLayout, tr("Printer"), cbPrinters);
    kvAddCaptionRow(productionLayout, tr("Print Mode"), cbPrintMode);
    kvAddCaptionRow(productionLayout, tr("Ink"), cbInks);
    kvAddCaptionRow(productionLayout, tr("Panel Print Media"), cbPanelMedia);
    kvAddCaptionRow(productionLayout, tr("Window Print Media"), cbWindowMedia);
    kvAddCaptionRow(productionLayout, tr("Panel Laminate"), cbPanelLaminate);
    kvAddCaptionRow(productionLayout, tr("Window Laminate"), cbWindowLaminate);
    kvAddCaptionRow(productionLayout, tr("Transfer Tape"), cbTransferTape);
    kvAddCaptionRow(productionLayout, tr("Laminator Speed"), kvFieldWithUnit(edLaminatorSpeed, tr("Sq Ft/Min")),
                    edLaminatorSpeed);
    right->addWidget(gbProduction);
    right->addStretch(1);

    memCopyAndColors = AddCopyAndColorsPage(1, tr("Copy && Colors"));

    connect(cbVehicle, &TkvListLookup::KeyChanged, this, kvGuarded([this] { VehicleChanged(); }));
    connect(cbPrinters, &TkvListLookup::KeyChanged, this, kvGuarded([this] { PrinterChanged(); }));
    for (QComboBox* combo : {cbCompoundCurves, cbCorrugation, cbRivets})
        connect(combo, &QComboBox::currentIndexChanged, this, kvGuarded([this] { DifficultyChosen(); }));
    connect(cbCleaningTimeUnits, &QComboBox::activated, this,
            kvGuarded([this](int aIndex) { CleaningUnitsChosen(aIndex); }));

    TkvObjectBinding* exposer = Exposer();
    exposer->Bind(edQuan1, QStringLiteral("Quantity"), TkvPostMode::AtOnce);
    exposer->Bind(cbDSWindows, QStringLiteral("DS_IncludeWindows"), TkvPostMode::AtOnce);
    exposer->Bind(cbPSWindows, QStringLiteral("PS_IncludeWindows"), TkvPostMode::AtOnce);
    exposer->Bind(cbRearWindows, QStringLiteral("Rear_IncludeWindows"), TkvPostMode::AtOnce);
    exposer->Bind(edCleaningTime, QStringLiteral("CleaningTime"), TkvPostMode::AtOnce);
    exposer->Bind(cbPrintMode, QStringLiteral("PrintSpeedName"), TkvPostMode::AtOnce);
    exposer->Bind(edLaminatorSpeed, QStringLiteral("LaminatorSqFtPerMin"), TkvPostMode::AtOnce);
    // Material names are long ("Prismatic EJ-ClassicVue EXT Perforated"):
    // the boxes show them whole, and the window makes room once they are
    // filled. The designed size is a minimum: the window asks for what its
    // controls need at the user's font.
    for (TkvListLookup* lookup : Lookups())
        lookup->FitToMembers();
    FitDesignedClientSize(QSize(cDesignedWidth, cDesignedHeight));
}

TAutofoilPlugin::~TAutofoilPlugin() = default;

QList<TkvListLookup*> TAutofoilPlugin::Lookups() const
{
    return {cbVehicle,  cbPrepSolution, cbLiquidAdhesive, cbPrinters,       cbInks,
            cbPanelMedia, cbWindowMedia, cbPanelLaminate,  cbWindowLaminate, cbTransferTape};
}

QString TAutofoilPlugin::GetPluginID()
{
    return AutofoilPluginID;
}

QString TAutofoilPlugin::GetCaption()
{
    return tr("Vehicle Wraps");
}

TkvpboPluginLineItemClass TAutofoilPlugin::PluginLineItemClass()
{
    return QStringLiteral("TkvpboAutofoilLineItem");
}

TBasePluginSettingsForm* TAutofoilPlugin::CreateSettingsForm()
{
    return new TAutofoilSettings(nullptr);
}

bool TAutofoilPlugin::HasDefaultData()
{
    return true;
}

QString TAutofoilPlugin::GetDefaultData()
{
    return AutofoilDefaultData();
}

TkvpboAutofoilLineItem* TAutofoilPlugin::VWItem() const
{
    return dynamic_cast<TkvpboAutofoilLineItem*>(PluginItem());
}

TkvpboAutofoilSettings* TAutofoilPlugin::VWSettings() const
{
    return dynamic_cast<TkvpboAutofoilSettings*>(Settings());
}

void TAutofoilPlugin::InitializePlugin()
{
    TBaseSubjectivesPricingPlugin::InitializePlugin();
    TkvpboAutofoilLineItem* item = VWItem();
    IQLHostServices* services = GetHostServices();
    const auto keep = &TkvListLookup::KeepIDs;
    SetupLookupsWhenSortedByCategory(
        {cbVehicle, cbPanelMedia, cbInks, cbWindowMedia, cbPanelLaminate, cbWindowLaminate});
    cbVehicle->Fill(services, keep({item->VehicleID()}));
    cbPrepSolution->Fill(services, keep({item->PrepSolutionID()}));
    cbLiquidAdhesive->Fill(services, keep({item->LiquidAdhesiveID()}));
    const QStringList media = keep({item->PanelMediaID(), item->WindowMediaID()});
    cbPanelMedia->Fill(services, media);
    cbWindowMedia->Fill(services, media);
    const QStringList laminates = keep({item->PanelLaminateID(), item->WindowLaminateID()});
    cbPanelLaminate->Fill(services, laminates);
    cbWindowLaminate->Fill(services, laminates);
    cbTransferTape->Fill(services, keep({item->TransferTapeID()}));
    cbInks->Fill(services, keep({item->InkID()}));
    cbPrinters->Fill(services, keep({item->PrinterID()}));
}

void TAutofoilPlugin::ApplySettings()
{
    TBaseSubjectivesPricingPlugin::ApplySettings();
    TkvpboAutofoilLineItem* item = VWItem();
    TkvpboAutofoilSettings* settings = VWSettings();
    if (!item || !settings)
        return;
    item->SetLaminatorSqFtPerMin(settings->LaminatorSqFtPerMin());
    item->SetTransferTapeID(settings->DefTransferTapeID());
    item->SetInkID(settings->DefInkID());
    item->SetPanelMediaID(settings->DefPanelMediaID());
    item->SetWindowMediaID(settings->DefWindowMediaID());
    item->SetPrinterID(settings->DefPrinterID());
    item->SetPrintSpeedName(settings->DefPrintSpeedName());
    item->SetWindowLaminateID(settings->DefWindowLaminateID());
    item->SetPanelLaminateID(settings->DefPanelLaminateID());
    item->SetPrepSolutionID(settings->DefPrepSolutionID());
    item->SetLiquidAdhesiveID(settings->DefLiquidAdhesiveID());
    item->SetCleaningTime(settings->DefCleaningTime());
    item->SetCleaningTimeUnits(settings->DefCleaningUnits());
}

void TAutofoilPlugin::BeforeAttachItem()
{
    TBaseSubjectivesPricingPlugin::BeforeAttachItem();
    fItemBeingAttachedToExposer = true;
}

void TAutofoilPlugin::AfterAttachItem()
{
    TBaseSubjectivesPricingPlugin::AfterAttachItem();
    fItemBeingAttachedToExposer = false;
}

void TAutofoilPlugin::ItemAttached()
{
    TBaseSubjectivesPricingPlugin::ItemAttached();
    TkvpboAutofoilLineItem* item = VWItem();
    const std::pair<TkvListLookup*, const char*> bindings[] = {
        {cbVehicle, "VehicleID"},
        {cbPrepSolution, "PrepSolutionID"},
        {cbLiquidAdhesive, "LiquidAdhesiveID"},
        {cbPrinters, "PrinterID"},
        {cbInks, "InkID"},
        {cbPanelMedia, "PanelMediaID"},
        {cbWindowMedia, "WindowMediaID"},
        {cbPanelLaminate, "PanelLaminateID"},
        {cbWindowLaminate, "WindowLaminateID"},
        {cbTransferTape, "TransferTapeID"},
    };
    for (const auto& [lookup, attribute] : bindings)
        lookup->SetBinding(item, QLatin1String(attribute));
    DSSlider->SetBinding(item, QStringLiteral("DS_CovPercent"));
    PSSlider->SetBinding(item, QStringLiteral("PS_CovPercent"));
    RearSlider->SetBinding(item, QStringLiteral("Rear_CovPercent"));
    HoodSlider->SetBinding(item, QStringLiteral("Hood_CovPercent"));
    RoofSlider->SetBinding(item, QStringLiteral("Roof_CovPercent"));
    {
        const QScopedValueRollback refreshing(fRefreshing, true);
        cbRivets->setCurrentIndex(item->Rivets());
        cbCorrugation->setCurrentIndex(item->Corrugation());
        cbCompoundCurves->setCurrentIndex(item->CompoundCurves());
        cbCleaningTimeUnits->setCurrentIndex(item->CleaningTimeUnits() == euHours ? 0 : 1);
    }
    FillPrintModes();
    RefreshControls();
}

void TAutofoilPlugin::DetachItem()
{
    for (TkvListLookup* lookup : Lookups())
        lookup->SetBinding(nullptr, QString());
    for (TQ2Slider* slider : {DSSlider, PSSlider, RearSlider, HoodSlider, RoofSlider})
        slider->SetBinding(nullptr, QString());
    TBaseSubjectivesPricingPlugin::DetachItem();
}

void TAutofoilPlugin::VehicleChanged()
{
    TkvpboAutofoilLineItem* item = VWItem();
    if (!item || !item->VehicleChosen())
        return;
    // The job's difficulty starts as the vehicle's.
    TkvpboVehicle* vehicle = item->Vehicle();
    cbCompoundCurves->setCurrentIndex(vehicle->CompoundCurves());
    cbCorrugation->setCurrentIndex(vehicle->Corrugation());
    cbRivets->setCurrentIndex(vehicle->Rivets());
    RefreshControls();
}

void TAutofoilPlugin::DifficultyChosen()
{
    TkvpboAutofoilLineItem* item = VWItem();
    if (!item || fRefreshing || Initializing())
        return;
    if (cbCompoundCurves->currentIndex() >= 0)
        item->SetCompoundCurves(TkvCompoundCurves(cbCompoundCurves->currentIndex()));
    if (cbCorrugation->currentIndex() >= 0)
        item->SetCorrugation(TkvCorrugation(cbCorrugation->currentIndex()));
    if (cbRivets->currentIndex() >= 0)
        item->SetRivets(TkvRivets(cbRivets->currentIndex()));
}

void TAutofoilPlugin::CleaningUnitsChosen(int aIndex)
{
    if (TkvpboAutofoilLineItem* item = VWItem())
        item->SetCleaningTimeUnits(aIndex == 0 ? euHours : euMinutes);
}

void TAutofoilPlugin::FillPrintModes()
{
    TkvpboAutofoilLineItem* item = VWItem();
    const QScopedValueRollback refreshing(fRefreshing, true);
    kvFillPrintModes(cbPrintMode, item && item->PrinterChosen() ? item->Printer() : nullptr,
                     item ? item->PrintSpeedName() : QString());
}

void TAutofoilPlugin::PrinterChanged()
{
    TkvpboAutofoilLineItem* item = VWItem();
    if (!item || item->PrinterID().isEmpty())
        return;
    FillPrintModes();
    // A printer chosen by the user starts at its first print speed; one
    // shown while the line is loaded keeps the line's.
    const QString first = item->PrinterChosen() ? kvFirstPrintModeName(item->Printer()) : QString();
    if (!fItemBeingAttachedToExposer && !first.isEmpty())
        item->SetPrintSpeedName(first);
}

void TAutofoilPlugin::SetAllCoverages(int aPercent)
{
    TkvpboAutofoilLineItem* item = VWItem();
    if (!item)
        return;
    Exposer()->SuspendControls();
    auto resume = qScopeGuard([this] { Exposer()->ResumeControls(); });
    item->RecalculateOff();
    item->SetDS_CovPercent(aPercent);
    item->SetPS_CovPercent(aPercent);
    item->SetRear_CovPercent(aPercent);
    item->SetHood_CovPercent(aPercent);
    item->SetRoof_CovPercent(aPercent);
    if (aPercent == 100) {
        item->SetDS_IncludeWindows(true);
        item->SetPS_IncludeWindows(true);
        item->SetRear_IncludeWindows(true);
    }
    item->RecalculateOn();
    item->Recalculate();
}

void TAutofoilPlugin::RefreshControls()
{
    TBaseSubjectivesPricingPlugin::RefreshControls();
    TkvpboAutofoilLineItem* item = VWItem();
    if (!item || fRefreshing)
        return;
    const QScopedValueRollback refreshing(fRefreshing, true);
    const bool hasVehicle = !cbVehicle->Text().isEmpty() && item->VehicleChosen();
    for (QWidget* control : fDifficultyControls)
        control->setVisible(hasVehicle);
    gbPanels->setVisible(hasVehicle);
    gbPreProduction->setVisible(hasVehicle);
    gbProduction->setVisible(hasVehicle);
    if (!hasVehicle)
        return;
    TkvpboVehicle* vehicle = item->Vehicle();
    DSSlider->setVisible(vehicle->DSPanelSqIn() > 0);
    PSSlider->setVisible(vehicle->PSPanelSqIn() > 0);
    RearSlider->setVisible(vehicle->RearPanelSqIn() > 0);
    HoodSlider->setVisible(vehicle->HoodSqIn() > 0);
    RoofSlider->setVisible(vehicle->RoofSqIn() > 0);
    cbDSWindows->setVisible(item->DS_CovPercent() > 0 && vehicle->DSWindowSqIn() > 0);
    cbPSWindows->setVisible(item->PS_CovPercent() > 0 && vehicle->PSWindowSqIn() > 0);
    cbRearWindows->setVisible(item->Rear_CovPercent() > 0 && vehicle->RearWindowSqIn() > 0);
}

bool TAutofoilPlugin::ValidateBeforeOK()
{
    TkvpboAutofoilLineItem* item = VWItem();
    if (item->VehicleChosen()) {
        const QString problem = item->Vehicle()->DimensionProblem();
        if (!problem.isEmpty()) {
            DialogService->ShowError(problem);
            return false;
        }
    }
    return true;
}
