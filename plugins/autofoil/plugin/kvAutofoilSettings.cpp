/*
 * Builds the settings page of the vehicle-wrap plug-in and ties its controls to a
 * TkvpboAutofoilSettings object. The constructor creates the controls, arranges them in columns
 * and binds the plain fields by property name. The lookups wait for SettingsShown, which needs the
 * settings object and the host services to fill and bind them. The print mode list hangs on the
 * default printer, so it is filled when the settings are shown and handled again when the printer
 * changes. Two sample line items are also prepared here, to go with the example texts on the page.
 */
#include "kvAutofoilSettings.h"

#include "kvAutofoilExamples.h"
#include "kvAutofoilModel.h"
#include "kvHelpContextIDs.h"
#include "kvListLookup.h"
#include "kvPrintModes.h"
#include "kvuiDMCodeSite.h"
#include "kvuiGuard.h"
#include "kvuiLabelledRows.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "kvObjectXML.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Does no conversion itself: the text of each box is tied to a settings property by the bindings
// at the end of the constructor.
QLineEdit* NewNumber(QWidget* aParent, const char* aName)
{
    QLineEdit* edit = kvNewLineEdit(aParent, aName);
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

// No settings value is read here. The controls come first because the layouts, connections and
// bindings further down all use their pointers.
TAutofoilSettings::TAutofoilSettings(QWidget* aParent)
    : TBaseVinylSettingsForm(aParent)
{
    setObjectName(QStringLiteral("AutofoilSettings"));
    SetHelpContext(kvHelpContextIDs::HC_VEHICLE_WRAP_SETTINGS);
    ShowInkjetPrintMounting(tr("Indicate the time you think it would take you or your crew to apply a 4'x8' digital "
                               "print to a FLAT prepared surface as in the example below."));
    cbSortByCategory->setText(tr("Sort Drop-Down Lists By Category (Restart Plugin To View)"));

    QWidget* panel = MainPanel();
    auto* ink = kvNewGroupBox(panel, "gbInkUsage", tr("Ink Usage Curves"));
    QFormLayout* inkLayout = kvNewCaptionRows(ink);
    edBaseInk = NewNumber(ink, "edBaseInk");
    edAddlInk = NewNumber(ink, "edAddlInk");
    kvAddCaptionRow(inkLayout, tr("Base ml/m²"), edBaseInk);
    kvAddCaptionRow(inkLayout, tr("Additional ml/dpi"), edAddlInk);
    auto* inkNote = new QLabel(tr("This has been carefully set based on several printers - unless you wish to "
                                  "calibrate this for one specific printer, it is recommended you do not change these "
                                  "values."),
                               ink);
    // Without wrapping, the label would ask for the width of the whole sentence on one line and
    // stretch its column.
    inkNote->setWordWrap(true);
    inkLayout->addRow(inkNote);
    auto* waste = kvNewGroupBox(panel, "gbWaste", tr("Waste Factors"));
    QFormLayout* wasteLayout = kvNewCaptionRows(waste);
    edMediaWaste = NewNumber(waste, "edMediaWaste");
    edLaminateWaste = NewNumber(waste, "edLaminateWaste");
    kvAddCaptionRow(wasteLayout, tr("% waste for Media"), edMediaWaste);
    kvAddCaptionRow(wasteLayout, tr("% waste for Laminates"), edLaminateWaste);
    auto* laminator = kvNewGroupBox(panel, "gbLaminator", tr("Default Laminator Speed:"));
    QFormLayout* laminatorLayout = kvNewCaptionRows(laminator);
    edLaminatorSpeed = NewNumber(laminator, "edLaminatorSpeed");
    kvAddCaptionRow(laminatorLayout, tr("Sq Ft Per Min:"), edLaminatorSpeed);
    QVBoxLayout* third = AddColumn();
    auto* printer = kvNewGroupBox(panel, "gbDefPrinter", tr("Default Printer, Mode and Ink"));
    QFormLayout* printerLayout = kvNewCaptionRows(printer);
    cbDefPrinter = TkvListLookup::Named(QStringLiteral("WideFormatPrinters"), QStringLiteral("cbDefPrinter"), printer);
    cbDefPrintMode = new QComboBox(printer);
    cbDefPrintMode->setObjectName(QStringLiteral("cbDefPrintMode"));
    cbDefInk = TkvListLookup::Named(QStringLiteral("InkjetInks"), QStringLiteral("cbDefInk"), printer);
    kvAddCaptionRow(printerLayout, tr("Default Printer"), cbDefPrinter);
    kvAddCaptionRow(printerLayout, tr("Default Mode"), cbDefPrintMode);
    kvAddCaptionRow(printerLayout, tr("Default Ink"), cbDefInk);
    auto* media = kvNewGroupBox(panel, "gbDefMedia", tr("Default Media and Laminate"));
    QFormLayout* mediaLayout = kvNewCaptionRows(media);
    // Panel and window media are separate lookups over the same named list, told apart by their
    // object names. The two laminate lookups are paired in the same way.
    cbDefPanelMedia = TkvListLookup::Named(QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("cbDefPanelMedia"), media);
    cbDefPanelLaminate = TkvListLookup::Named(QStringLiteral("Laminates"), QStringLiteral("cbDefPanelLaminate"), media);
    cbDefWindowMedia =
        TkvListLookup::Named(QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("cbDefWindowMedia"), media);
    cbDefWindowLaminate = TkvListLookup::Named(QStringLiteral("Laminates"), QStringLiteral("cbDefWindowLaminate"), media);
    kvAddCaptionRow(mediaLayout, tr("Panel Print Media"), cbDefPanelMedia);
    kvAddCaptionRow(mediaLayout, tr("Panel Laminate"), cbDefPanelLaminate);
    kvAddCaptionRow(mediaLayout, tr("Window Print Media"), cbDefWindowMedia);
    kvAddCaptionRow(mediaLayout, tr("Window Laminate"), cbDefWindowLaminate);
    auto* prep = kvNewGroupBox(panel, "gbDefPreProduction", tr("Default Pre-Production Settings"));
    QFormLayout* prepLayout = kvNewCaptionRows(prep);
    cbDefPrepSolution = TkvListLookup::Named(QStringLiteral("PrepSolutions"), QStringLiteral("cbDefPrepSolution"), prep);
    cbDefLiquidAdhesive = TkvListLookup::Named(QStringLiteral("LiquidAdhesives"), QStringLiteral("cbDefLiquidAdhesive"), prep);
    edDefCleaningTime = NewNumber(prep, "edDefCleaningTime");
    cbCleaningTimeUnits = new QComboBox(prep);
    cbCleaningTimeUnits->setObjectName(QStringLiteral("cbCleaningTimeUnits"));
    // The order matters: index 0 is read as hours and index 1 as minutes, both in the handler
    // below and in SettingsShown. Adding or moving an entry means changing both places.
    cbCleaningTimeUnits->addItems({tr("Hours"), tr("Minutes")});
    // The row's caption is handed the edit box, so the combo beside it needs a name of its own for
    // screen readers.
    cbCleaningTimeUnits->setAccessibleName(tr("Default Cleaning Time Units"));
    auto* cleaningRow = new QHBoxLayout;
    cleaningRow->addWidget(edDefCleaningTime);
    cleaningRow->addWidget(cbCleaningTimeUnits);
    cleaningRow->addStretch(1);
    kvAddCaptionRow(prepLayout, tr("Default Prep Solution"), cbDefPrepSolution);
    kvAddCaptionRow(prepLayout, tr("Default Liquid Adhesive"), cbDefLiquidAdhesive);
    kvAddCaptionRow(prepLayout, tr("Default Cleaning Time"), cleaningRow, edDefCleaningTime);
    // Created on the panel like the groups, but placed in the left column. The position is worked
    // out from indexOf, which gives -1 for a widget not directly in that layout, so -1 + 1 = 0
    // would put this box at the top.
    cbRoundTo2 = kvNewCheckBox(panel, "cbRoundTo2", tr("Always round \"each\" prices to two decimal places"));
    for (QWidget* widget : std::initializer_list<QWidget*>{printer, media, prep})
        third->addWidget(widget);
    // Beside the base's check box about the lists.
    LeftColumnLayout()->insertWidget(LeftColumnLayout()->indexOf(cbSortByCategory) + 1, cbRoundTo2);
    // The stretch takes up the spare height, so the groups stay together at the top of the column.
    third->addStretch(1);
    QVBoxLayout* fourth = AddColumn();
    for (QGroupBox* group : {ink, waste, laminator})
        fourth->addWidget(group);
    fourth->addStretch(1);

    connect(cbDefPrinter, &TkvListLookup::KeyChanged, this, kvGuarded([this] { DefaultPrinterChanged(); }));
    // The activated signal comes only from a choice by the user, so setting the index in
    // SettingsShown does not write back to the settings. The settings are looked up at the time of
    // the choice, and nothing is stored if there are none.
    connect(cbCleaningTimeUnits, &QComboBox::activated, this, kvGuarded([this](int aIndex) {
        if (TkvpboAutofoilSettings* settings = VWSettings())
            settings->SetDefCleaningUnits(aIndex == 0 ? euHours : euMinutes);
    }));
    // Properties are named by string, so the compiler will not notice if one is renamed in the
    // settings class. The cleaning units are absent because the handler above stores them.
    TkvObjectBinding* exposer = Exposer();
    exposer->Bind(cbDefPrintMode, QStringLiteral("DefPrintSpeedName"), TkvPostMode::AtOnce);
    exposer->Bind(edBaseInk, QStringLiteral("BaseInkMLPerSqM"), TkvPostMode::AtOnce);
    exposer->Bind(edAddlInk, QStringLiteral("AddlInkMLPerDPI"), TkvPostMode::AtOnce);
    exposer->Bind(edMediaWaste, QStringLiteral("MediaWastePercent"), TkvPostMode::AtOnce);
    exposer->Bind(edLaminateWaste, QStringLiteral("LaminateWastePercent"), TkvPostMode::AtOnce);
    exposer->Bind(edLaminatorSpeed, QStringLiteral("LaminatorSqFtPerMin"), TkvPostMode::AtOnce);
    exposer->Bind(edDefCleaningTime, QStringLiteral("DefCleaningTime"), TkvPostMode::AtOnce);
    exposer->Bind(cbRoundTo2, QStringLiteral("RoundTo2Places"), TkvPostMode::AtOnce);
}

// Gives null when there is no settings object or it is of another class, so callers that use the
// result directly test it first.
TkvpboAutofoilSettings* TAutofoilSettings::VWSettings() const
{
    return dynamic_cast<TkvpboAutofoilSettings*>(SettingsObject());
}

void TAutofoilSettings::PrepareExampleItems(TkvpboPluginLineItem* aItem1, TkvpboPluginLineItem* aItem2)
{
    TBaseVinylSettingsForm::PrepareExampleItems(aItem1, aItem2);
    // These descriptions are fixed text, while the jobs themselves are set up by
    // PrepareAutofoilExample1 and PrepareAutofoilExample2. A change to either function needs a
    // matching change here.
    lblExample1->setText(tr("Honda CR-V Mini SUV, fully wrapped on the driver's side, passenger's side, hood, and "
                            "rear.  No window wrapping. Prints @ 720 dpi or thereabouts, laminated. 2 hrs design time, "
                            "1 hr cleaning the vehicle."));
    lblExample2->setText(tr("Ford F-150 Extended Cab Pickup, wrapped on all sides, hood, and roof.  Window perf on "
                            "windows.  All graphics laminated.  Prints @ 720 dpi or thereabouts.  3 hours design time "
                            "and 1 hour for cleaning the vehicle."));
    // Advances only past items that were prepared: if the first is not a vehicle wrap, the second
    // is logged as example 1.
    int number = 1;
    const std::pair<TkvpboPluginLineItem*, void (*)(TkvpboAutofoilLineItem&)> examples[] = {
        {aItem1, PrepareAutofoilExample1}, {aItem2, PrepareAutofoilExample2}};
    for (const auto& [item, prepare] : examples) {
        auto* wrap = dynamic_cast<TkvpboAutofoilLineItem*>(item);
        if (!wrap)
            continue;
        prepare(*wrap);
        // The test comes first so that the item is turned into XML only when logging is on.
        if (CSVars.IsEnabled())
            CSVars.Send(QStringLiteral("Settings Object for Example %1").arg(number),
                        QVariant(kvInstantObjectToXML(wrap)));
        ++number;
    }
}

// Without vehicle-wrap settings it stops after the base's part, leaving the lookups unfilled and
// unbound.
void TAutofoilSettings::SettingsShown()
{
    TBaseVinylSettingsForm::SettingsShown();
    TkvpboAutofoilSettings* settings = VWSettings();
    if (!settings)
        return;
    IQLHostServices* services = HostServices();
    // Collects the ids stored under the given attributes, leaving out empty ones. With panel media
    // "A" and no window media, the result is just "A"; if both hold "A", it appears twice.
    const auto keep = [settings](std::initializer_list<const char*> aAttributes) {
        QStringList ids;
        for (const char* attribute : aAttributes) {
            const QString id = settings->Attribute(QLatin1String(attribute))->AsString();
            if (!id.isEmpty())
                ids << id;
        }
        return ids;
    };
    // Panel and window lookups share a list, so each is given the ids chosen in both. Every Keep
    // list is worked out while this table is built, before the first lookup is filled or bound, so
    // the loop below cannot alter them.
    const struct
    {
        TkvListLookup* Lookup;
        const char* Attribute;
        QStringList Keep;
    } lookups[] = {
        {cbDefPrinter, "DefPrinterID", keep({"DefPrinterID"})},
        {cbDefInk, "DefInkID", keep({"DefInkID"})},
        {cbDefPanelMedia, "DefPanelMediaID", keep({"DefPanelMediaID", "DefWindowMediaID"})},
        {cbDefWindowMedia, "DefWindowMediaID", keep({"DefPanelMediaID", "DefWindowMediaID"})},
        {cbDefPanelLaminate, "DefPanelLaminateID", keep({"DefPanelLaminateID", "DefWindowLaminateID"})},
        {cbDefWindowLaminate, "DefWindowLaminateID", keep({"DefPanelLaminateID", "DefWindowLaminateID"})},
        {cbDefPrepSolution, "DefPrepSolutionID", keep({"DefPrepSolutionID"})},
        {cbDefLiquidAdhesive, "DefLiquidAdhesiveID", keep({"DefLiquidAdhesiveID"})},
    };
    // Each list is filled before its lookup is bound, so the rows are there when the binding is
    // made.
    for (const auto& lookup : lookups) {
        lookup.Lookup->Fill(services, lookup.Keep);
        lookup.Lookup->SetBinding(settings, QLatin1String(lookup.Attribute));
    }
    // Any unit other than hours is shown as minutes.
    cbCleaningTimeUnits->setCurrentIndex(settings->DefCleaningUnits() == euHours ? 0 : 1);
    FillSpeeds();
}

void TAutofoilSettings::FillSpeeds()
{
    kvFillDefaultPrintModes(cbDefPrintMode, VWSettings());
}

// FormInitializing is passed along so that the helper can tell a change made while the form is
// loading from a later one.
void TAutofoilSettings::DefaultPrinterChanged()
{
    kvDefaultPrinterChosen(cbDefPrintMode, VWSettings(), FormInitializing());
}
