#include "kvAutofoilModel.h"

#include "PersistenceLibrary.h"
#include "PersistentModel.h"
#include "kvAssert.h"
#include "kvLoggedValue.h"
#include "kvPluginMaterials.h"
#include "kvQ1WorkOrderDetailsXML.h"
#include "kvUnits.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// In TkvpboAutofoilLineItem::TWrapper order.
const std::vector<TkvMaterialWrappers::TRow> cWrappers = {
    {"TkvpboVehicle", "Vehicles"},
    {"TkvpboLiquidItem", "PrepSolutions"},
    {"TkvpboLiquidItem", "LiquidAdhesives"},
    {"TkvpboLiquidItem", "InkjetInks"},
    {"TkvpboTwoDimensionalItem", "WideFormatPrintMedia_AcctLink"},
    {"TkvpboTwoDimensionalItem", "WideFormatPrintMedia_AcctLink"},
    {"TkvpboTwoDimensionalItem", "Laminates"},
    {"TkvpboTwoDimensionalItem", "Laminates"},
    {"TkvpboTwoDimensionalItem", "TransferTapes"},
    {"TkvpboPrinter", "WideFormatPrinters"},
};

double SqFt(double aSqIn)
{
    return QLConvertArea(aSqIn, euSqInches, euSqFeet);
}

// "a", "a and b", "a, b and c".
QString JoinedList(const QStringList& aWords)
{
    if (aWords.size() <= 1)
        return aWords.join(QString());
    return aWords.mid(0, aWords.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + aWords.last();
}

// "Panel graphics printed on X and laminated with Y.  "; a medium or a
// laminate not chosen leaves its words out ("Panel graphics printed.  ").
QString GraphicsSentence(const QString& aWhich, const QString& aMedia, const QString& aLaminate)
{
    QString text = aWhich + QStringLiteral(" graphics printed");
    if (!aMedia.isEmpty())
        text += QStringLiteral(" on ") + aMedia;
    if (!aLaminate.isEmpty())
        text += QStringLiteral(" and laminated with ") + aLaminate;
    return text + QStringLiteral(".  ");
}

QString QuantityText(double aValue, TQLUnit aUnit)
{
    return kvFixedText(aValue) + QLatin1Char(' ') + QLGetQLUnitAbbreviation(aUnit);
}

} // namespace

// ---------------------------------------------------------------------------
// TkvpboAutofoilSettings

TkvpboAutofoilSettings::TkvpboAutofoilSettings(const TClassMetadata* aClass)
    : TkvpboVinylPluginSettings(aClass)
{
}

void TkvpboAutofoilSettings::InitializeDefaults()
{
    TkvpboVinylPluginSettings::InitializeDefaults();
    SetBaseInkMLPerSqM(1.34);
    SetAddlInkMLPerDPI(0.0092);
    SetMediaWastePercent(5);
    SetLaminateWastePercent(5);
    SetLaminatorSqFtPerMin(25);
    SetDefCleaningTime(1);
    SetDefCleaningUnits(euHours);
}

TkvpboPrinter* TkvpboAutofoilSettings::DefaultPrinter()
{
    auto* printer = dynamic_cast<TkvpboPrinter*>(fDefaultPrinterAttr->ValueObject());
    kvAssert(printer != nullptr, QStringLiteral("Assertion failure"));
    if (printer->ListName().isEmpty())
        printer->SetListName(QStringLiteral("WideFormatPrinters"));
    printer->SetListMemberID(DefPrinterID());
    return printer;
}

// ---------------------------------------------------------------------------
// TkvpboAutofoilLineItem

TkvpboAutofoilLineItem::TkvpboAutofoilLineItem(const TClassMetadata* aClass)
    : TkvpboPluginLineItem(aClass)
    , fWrappers(cWrappers)
{
}

void TkvpboAutofoilLineItem::InitializeDefaults()
{
    TkvpboPluginLineItem::InitializeDefaults();
    SetCleaningTime(1);
    SetCleaningTimeUnits(euHours);
    SetLaminatorSqFtPerMin(25);
    SetRivets(rNone);
    SetCorrugation(cNone);
    SetCompoundCurves(ccEasy);
}

TkvpboPluginSettingsClass TkvpboAutofoilLineItem::PluginSettingsClass() const
{
    return QStringLiteral("TkvpboAutofoilSettings");
}

TkvpboAutofoilSettings* TkvpboAutofoilLineItem::VWSettings()
{
    auto* settings = dynamic_cast<TkvpboAutofoilSettings*>(Settings());
    kvAssert(settings != nullptr, QStringLiteral("Assertion failure"));
    return settings;
}

TkvpboVehicle* TkvpboAutofoilLineItem::Vehicle()
{
    return fWrappers.As<TkvpboVehicle>(wVehicle);
}
TkvpboLiquidItem* TkvpboAutofoilLineItem::PrepSolution()
{
    return fWrappers.As<TkvpboLiquidItem>(wPrep);
}
TkvpboLiquidItem* TkvpboAutofoilLineItem::LiquidAdhesive()
{
    return fWrappers.As<TkvpboLiquidItem>(wAdhesive);
}
TkvpboLiquidItem* TkvpboAutofoilLineItem::Ink()
{
    return fWrappers.As<TkvpboLiquidItem>(wInk);
}
TkvpboTwoDimensionalItem* TkvpboAutofoilLineItem::PanelMedia()
{
    return fWrappers.As<TkvpboTwoDimensionalItem>(wPanelMedia);
}
TkvpboTwoDimensionalItem* TkvpboAutofoilLineItem::WindowMedia()
{
    return fWrappers.As<TkvpboTwoDimensionalItem>(wWindowMedia);
}
TkvpboTwoDimensionalItem* TkvpboAutofoilLineItem::PanelLaminate()
{
    return fWrappers.As<TkvpboTwoDimensionalItem>(wPanelLam);
}
TkvpboTwoDimensionalItem* TkvpboAutofoilLineItem::WindowLaminate()
{
    return fWrappers.As<TkvpboTwoDimensionalItem>(wWindowLam);
}
TkvpboTwoDimensionalItem* TkvpboAutofoilLineItem::TransferTape()
{
    return fWrappers.As<TkvpboTwoDimensionalItem>(wTape);
}
TkvpboPrinter* TkvpboAutofoilLineItem::Printer()
{
    return fWrappers.As<TkvpboPrinter>(wPrinter);
}

TkvpboPrintSpeed* TkvpboAutofoilLineItem::PrintSpeed()
{
    if (PrintSpeedName().isEmpty() || !PrinterChosen())
        return nullptr;
    return Printer()->FindPrintSpeedByDescription(PrintSpeedName());
}

bool TkvpboAutofoilLineItem::VehicleChosen()
{
    return fWrappers.Chosen(wVehicle, VehicleID());
}
bool TkvpboAutofoilLineItem::PrepSolutionChosen()
{
    return fWrappers.Chosen(wPrep, PrepSolutionID());
}
bool TkvpboAutofoilLineItem::LiquidAdhesiveChosen()
{
    return fWrappers.Chosen(wAdhesive, LiquidAdhesiveID());
}
bool TkvpboAutofoilLineItem::InkChosen()
{
    return fWrappers.Chosen(wInk, InkID());
}
bool TkvpboAutofoilLineItem::PanelMediaChosen()
{
    return fWrappers.Chosen(wPanelMedia, PanelMediaID());
}
bool TkvpboAutofoilLineItem::WindowMediaChosen()
{
    return fWrappers.Chosen(wWindowMedia, WindowMediaID());
}
bool TkvpboAutofoilLineItem::PanelLaminateChosen()
{
    return fWrappers.Chosen(wPanelLam, PanelLaminateID());
}
bool TkvpboAutofoilLineItem::WindowLaminateChosen()
{
    return fWrappers.Chosen(wWindowLam, WindowLaminateID());
}
bool TkvpboAutofoilLineItem::TransferTapeChosen()
{
    return fWrappers.Chosen(wTape, TransferTapeID());
}
bool TkvpboAutofoilLineItem::PrinterChosen()
{
    return fWrappers.Chosen(wPrinter, PrinterID());
}

void TkvpboAutofoilLineItem::UpdateHarnessedItems()
{
    TkvpboPluginLineItem::UpdateHarnessedItems();
    fWrappers.Point({VehicleID(), PrepSolutionID(), LiquidAdhesiveID(), InkID(), PanelMediaID(), WindowMediaID(),
                     PanelLaminateID(), WindowLaminateID(), TransferTapeID(), PrinterID()});
}

// ---- areas

qint32 TkvpboAutofoilLineItem::Quantified(double aSqIn)
{
    return kvRoundEven(Quantity() * aSqIn);
}

qint32 TkvpboAutofoilLineItem::CoveredPanelSqIn(bool aByCoverage)
{
    if (!VehicleChosen())
        return 0;
    TkvpboVehicle* vehicle = Vehicle();
    const TSurface surfaces[] = {
        {DS_CovPercent(), vehicle->DSPanelSqIn()},     {PS_CovPercent(), vehicle->PSPanelSqIn()},
        {Rear_CovPercent(), vehicle->RearPanelSqIn()}, {Hood_CovPercent(), vehicle->HoodSqIn()},
        {Roof_CovPercent(), vehicle->RoofSqIn()},
    };
    double sum = 0;
    for (const TSurface& surface : surfaces)
        if (surface.Coverage > 0)
            sum += aByCoverage ? kvRoundEvenShare(surface.PanelSqIn, surface.Coverage) : surface.PanelSqIn;
    return Quantified(sum);
}

qint32 TkvpboAutofoilLineItem::CoveredWindowSqIn()
{
    if (!VehicleChosen())
        return 0;
    TkvpboVehicle* vehicle = Vehicle();
    double sum = 0;
    if (DS_CovPercent() > 0 && DS_IncludeWindows())
        sum += vehicle->DSWindowSqIn();
    if (PS_CovPercent() > 0 && PS_IncludeWindows())
        sum += vehicle->PSWindowSqIn();
    if (Rear_CovPercent() > 0 && Rear_IncludeWindows())
        sum += vehicle->RearWindowSqIn();
    return Quantified(sum);
}

qint32 TkvpboAutofoilLineItem::WithWaste(qint32 aSqIn, double aWastePercent)
{
    return aSqIn + kvRoundEvenShare(aSqIn, aWastePercent);
}

qint32 TkvpboAutofoilLineItem::PanelMediaSqIn()
{
    return WithWaste(PanelArea(), VWSettings()->MediaWastePercent());
}

qint32 TkvpboAutofoilLineItem::PanelLaminateSqIn()
{
    return WithWaste(PanelArea(), VWSettings()->LaminateWastePercent());
}

qint32 TkvpboAutofoilLineItem::WindowMediaSqIn()
{
    return WithWaste(WindowArea(), VWSettings()->MediaWastePercent());
}

qint32 TkvpboAutofoilLineItem::WindowLaminateSqIn()
{
    return WithWaste(WindowArea(), VWSettings()->LaminateWastePercent());
}

qint32 TkvpboAutofoilLineItem::TransferTapeSqIn()
{
    return WithWaste(PanelArea() + WindowArea(), VWSettings()->MediaWastePercent());
}

double TkvpboAutofoilLineItem::InkMLPerSqIn()
{
    TkvpboPrintSpeed* speed = PrintSpeed();
    if (!speed)
        return 0;
    TkvpboResolution* resolution = speed->Resolution();
    const qint32 dpi = std::max(resolution->HorzDPI(), resolution->VertDPI());
    TkvpboAutofoilSettings* settings = VWSettings();
    return (settings->AddlInkMLPerDPI() * dpi + settings->BaseInkMLPerSqM()) / QLConvertArea(1, euSqMeters, euSqInches);
}

double TkvpboAutofoilLineItem::InkML()
{
    return (PanelArea() + WindowArea()) * InkMLPerSqIn();
}

// ---- money

void TkvpboAutofoilLineItem::Calc_Materials(Currency& aCost, Currency& aTotal)
{
    TkvpboPluginLineItem::Calc_Materials(aCost, aTotal);
    const auto add = [&](bool aChosen, double aAmount, auto* aMaterial, TQLUnit aUnit) {
        if (!aChosen)
            return;
        aCost += kvAreaAmount(aAmount, aMaterial->CostPer(aUnit));
        aTotal += kvAreaAmount(aAmount, aMaterial->TotalPer(aUnit));
    };
    add(PrepSolutionChosen(), FullPanelArea() + WindowArea(), PrepSolution(), euSqInches);
    add(LiquidAdhesiveChosen(), PanelArea(), LiquidAdhesive(), euSqInches);
    add(PanelMediaChosen(), PanelMediaSqIn(), PanelMedia(), euSqInches);
    add(PanelLaminateChosen(), PanelLaminateSqIn(), PanelLaminate(), euSqInches);
    add(WindowMediaChosen(), WindowMediaSqIn(), WindowMedia(), euSqInches);
    add(WindowLaminateChosen(), WindowLaminateSqIn(), WindowLaminate(), euSqInches);
    add(TransferTapeChosen(), TransferTapeSqIn(), TransferTape(), euSqInches);
    add(InkChosen(), InkML(), Ink(), euMilliliters);
    kvLogged("Material Cost", aCost);
    kvLogged("Material Total", aTotal);
}

// ---- minutes

double TkvpboAutofoilLineItem::CleaningMinutes()
{
    const double minutes = CleaningTimeUnits() == euHours ? CleaningTime() * 60 : CleaningTime();
    return kvLogged("Cleaning Minutes", minutes);
}

double TkvpboAutofoilLineItem::ApplyAdhesiveMinutes()
{
    return kvLogged("Apply Adhesive Minutes", LiquidAdhesiveChosen() ? SqFt(PanelArea()) * 0.5 : 0.0);
}

double TkvpboAutofoilLineItem::PrintingMinutes()
{
    // A speed that fails its check prints nothing rather than dividing by
    // a rate of (nearly) zero.
    const double perMinute = kvPrintSpeedSqInPerMinute(PrintSpeed()).value_or(0);
    double minutes = 0;
    if (kvFloatCompare(perMinute, 0, 0.0001) != 0)
        minutes = (PanelArea() + WindowArea()) / perMinute;
    return kvLogged("Printing Minutes", minutes);
}

double TkvpboAutofoilLineItem::LaminatingMinutes()
{
    // A laminator of no speed stops the sum where it is.
    const double speed = LaminatorSqFtPerMin();
    const bool running = std::isfinite(speed) && speed > 0;
    double minutes = 0;
    if (PanelLaminateChosen()) {
        if (!running)
            return kvLogged("Laminating Minutes", minutes);
        minutes += SqFt(PanelArea()) / speed;
    }
    if (WindowLaminateChosen()) {
        if (!running)
            return kvLogged("Laminating Minutes", minutes);
        minutes += SqFt(WindowArea()) / speed;
    }
    return kvLogged("Laminating Minutes", minutes);
}

double TkvpboAutofoilLineItem::MaskingMinutes()
{
    return kvLogged("Masking Minutes", TransferTapeChosen() ? PanelArea() * VWSettings()->MaskMinPerSqIn() : 0.0);
}

double TkvpboAutofoilLineItem::ApplicationMinutes()
{
    const double base = (PanelArea() + WindowArea()) * VWSettings()->ApplyMinPerSqIn();
    double shares = 0;
    switch (Rivets()) {
    case rSome: shares += 0.35; break;
    case rLots: shares += 0.8; break;
    default: break;
    }
    switch (Corrugation()) {
    case cSome: shares += 1; break;
    case cLots: shares += 2; break;
    default: break;
    }
    switch (CompoundCurves()) {
    case ccEasy: shares += 0.5; break;
    case ccMedium: shares += 1; break;
    case ccHard: shares += 2; break;
    }
    const double minutes = base + base * shares;
    return kvLogged("Application Minutes", std::isfinite(minutes) ? minutes : 0.0);
}

double TkvpboAutofoilLineItem::Calc_TotalProductionMinutes()
{
    const double total = TkvpboPluginLineItem::Calc_TotalProductionMinutes() + CleaningMinutes() +
        ApplyAdhesiveMinutes() + PrintingMinutes() + LaminatingMinutes() + MaskingMinutes() + ApplicationMinutes();
    return kvLogged("Total Production Minutes", total);
}

Currency TkvpboAutofoilLineItem::Calc_ProductionLabor()
{
    const Currency labor = TkvpboPluginLineItem::Calc_ProductionLabor();
    if (!PrinterChosen())
        return labor;
    return kvPrinterProductionLabor(labor, PrintingMinutes(), ProductionRate().Get(), Printer());
}

bool TkvpboAutofoilLineItem::Final_Total_Per_SF(Currency& aFinalTotal)
{
    aFinalTotal = Currency();
    const double sqFt = SqFt(PanelArea() + WindowArea());
    if (!(sqFt > 0))
        return false;
    aFinalTotal = Total() / static_cast<long double>(sqFt);
    return true;
}

// ---- texts

QString TkvpboAutofoilLineItem::GetAutoDescriptionText()
{
    if (!VehicleChosen())
        return QString();
    QStringList sides;
    const struct
    {
        qint32 Coverage;
        const char* Name;
    } surfaces[] = {{DS_CovPercent(), "driver's side"}, {PS_CovPercent(), "passenger's side"},
                    {Rear_CovPercent(), "rear"},        {Hood_CovPercent(), "hood"},
                    {Roof_CovPercent(), "roof"}};
    bool anyCovered = false;
    for (const auto& surface : surfaces)
        if (surface.Coverage > 0) {
            sides << QLatin1String(surface.Name);
            anyCovered = true;
        }
    QStringList windowSides;
    if (DS_CovPercent() > 0 && DS_IncludeWindows())
        windowSides << QStringLiteral("driver's side");
    if (PS_CovPercent() > 0 && PS_IncludeWindows())
        windowSides << QStringLiteral("passenger's side");
    if (Rear_CovPercent() > 0 && Rear_IncludeWindows())
        windowSides << QStringLiteral("rear");
    QString windows;
    if (windowSides.isEmpty())
        windows = QStringLiteral("including no windows");
    else if (windowSides.size() == 1)
        windows = QStringLiteral("including the ") + windowSides.first() + QStringLiteral(" window");
    else
        windows = QStringLiteral("including the ") + JoinedList(windowSides) + QStringLiteral(" windows");

    // Nothing covered: no surfaces to list and no windows to speak of.
    QString text = anyCovered
        ? QStringLiteral("%1 wrapped on %2 %3.  ").arg(Vehicle()->Description(), JoinedList(sides), windows)
        : Vehicle()->Description() + QStringLiteral(" wrapped.  ");
    if (anyCovered)
        text += GraphicsSentence(QStringLiteral("Panel"), PanelMediaChosen() ? PanelMedia()->Description() : QString(),
                                 PanelLaminateChosen() ? PanelLaminate()->Description() : QString());
    if (!windowSides.isEmpty())
        text += GraphicsSentence(QStringLiteral("Window"),
                                 WindowMediaChosen() ? WindowMedia()->Description() : QString(),
                                 WindowLaminateChosen() ? WindowLaminate()->Description() : QString());
    const bool prep = PrepSolutionChosen();
    if (CleaningTime() > 0) {
        text += QStringLiteral("Vehicle cleaned");
        if (prep)
            text += QStringLiteral(" and prepped using ") + PrepSolution()->Description();
        text += QStringLiteral(".  ");
    } else if (prep) {
        text += QStringLiteral("Vehicle prepped using ") + PrepSolution()->Description() + QStringLiteral(".  ");
    }
    if (LiquidAdhesiveChosen())
        text += LiquidAdhesive()->Description() + QStringLiteral(" used to make graphics stick more aggressively.");
    return text;
}

QString TkvpboAutofoilLineItem::InternalGetWorkOrderDetailsXML()
{
    const QString newLine = QLatin1String(kvWorkOrderDetailNewLine);
    const auto name = [](bool aChosen, TkvpboListMember* aMember) {
        return aChosen ? aMember->UniqueListName() : QString();
    };
    const auto wrapped = [](qint32 aCoverage, bool aWindows) {
        return aWindows ? QStringLiteral("%1% wrapped (incl. windows)").arg(aCoverage)
                        : QStringLiteral("%1% wrapped").arg(aCoverage);
    };
    QString xml;
    AddWorkOrderXMLItem(xml, QStringLiteral("Vehicle"), name(VehicleChosen(), Vehicle()));
    AddWorkOrderXMLItem(xml, newLine, QString());
    if (DS_CovPercent() > 0)
        AddWorkOrderXMLItem(xml, QStringLiteral("Driver's side"), wrapped(DS_CovPercent(), DS_IncludeWindows()));
    if (PS_CovPercent() > 0)
        AddWorkOrderXMLItem(xml, QStringLiteral("Passenger's side"), wrapped(PS_CovPercent(), PS_IncludeWindows()));
    AddWorkOrderXMLItem(xml, newLine, QString());
    if (Rear_CovPercent() > 0)
        AddWorkOrderXMLItem(xml, QStringLiteral("Rear"), wrapped(Rear_CovPercent(), Rear_IncludeWindows()));
    if (Hood_CovPercent() > 0)
        AddWorkOrderXMLItem(xml, QStringLiteral("Hood"), wrapped(Hood_CovPercent(), false));
    if (Roof_CovPercent() > 0)
        AddWorkOrderXMLItem(xml, QStringLiteral("Roof"), wrapped(Roof_CovPercent(), false));
    AddWorkOrderXMLItem(xml, newLine, QString());
    AddWorkOrderXMLItem(xml, QStringLiteral("Cleaning time"),
                        kvFixedText(CleaningTime()) + QLatin1Char(' ') + kvGetTimeUnitName(CleaningTimeUnits()));
    AddWorkOrderXMLItem(xml, QStringLiteral("Prep solution"), name(PrepSolutionChosen(), PrepSolution()));
    AddWorkOrderXMLItem(xml, QStringLiteral("Liquid adhesive"), name(LiquidAdhesiveChosen(), LiquidAdhesive()));
    AddWorkOrderXMLItem(xml, newLine, QString());
    AddWorkOrderXMLItem(xml, QStringLiteral("Printer"), name(PrinterChosen(), Printer()));
    AddWorkOrderXMLItem(xml, QStringLiteral("Print Speed"), PrintSpeedName());
    AddWorkOrderXMLItem(xml, QStringLiteral("Ink"), name(InkChosen(), Ink()));
    AddWorkOrderXMLItem(xml, newLine, QString());
    AddWorkOrderXMLItem(xml, QStringLiteral("Panel media"), name(PanelMediaChosen(), PanelMedia()));
    AddWorkOrderXMLItem(xml, QStringLiteral("Panel laminate"), name(PanelLaminateChosen(), PanelLaminate()));
    AddWorkOrderXMLItem(xml, newLine, QString());
    AddWorkOrderXMLItem(xml, QStringLiteral("Window media"), name(WindowMediaChosen(), WindowMedia()));
    AddWorkOrderXMLItem(xml, QStringLiteral("Window laminate"), name(WindowLaminateChosen(), WindowLaminate()));
    AddWorkOrderXMLItem(xml, newLine, QString());
    AddWorkOrderXMLItem(xml, QStringLiteral("Transfer tape"), name(TransferTapeChosen(), TransferTape()));
    return xml;
}

QString TkvpboAutofoilLineItem::InternalGetJobManifestDetailsXML()
{
    // Per square inch of coverage: ounces, or millilitres.
    const auto per = [](TkvpboLiquidItem* aLiquid, TQLUnit aVolume) {
        const double coverage = aLiquid->Coverage()->ValueAsUnit(euSqInches);
        return coverage > 0 ? aLiquid->Volume()->ValueAsUnit(aVolume) / coverage : 0.0;
    };
    const double panel = PanelArea();
    const double window = WindowArea();
    QString xml;
    if (PrepSolutionChosen())
        AddJobManifestXMLItem(xml, PrepSolutionID(), QStringLiteral("PrepSolutions"),
                              QStringLiteral("Prep solution: %1").arg(PrepSolution()->UniqueListName()),
                              QuantityText((FullPanelArea() + window) * per(PrepSolution(), euOunces) / 32, euQuarts));
    if (LiquidAdhesiveChosen())
        AddJobManifestXMLItem(xml, LiquidAdhesiveID(), QStringLiteral("LiquidAdhesives"),
                              QStringLiteral("Liquid Adhesive: %1").arg(LiquidAdhesive()->UniqueListName()),
                              QuantityText((panel + window) * per(LiquidAdhesive(), euOunces) / 32, euQuarts));
    if (InkChosen())
        AddJobManifestXMLItem(xml, InkID(), QStringLiteral("InkjetInks"),
                              QStringLiteral("Ink: %1").arg(Ink()->UniqueListName()),
                              QuantityText((panel + window) * per(Ink(), euMilliliters), euMilliliters));
    if (PanelMediaChosen())
        AddJobManifestXMLItem(xml, PanelMediaID(), QStringLiteral("WideFormatPrintMedia_AcctLink"),
                              QStringLiteral("Panel Media: %1").arg(PanelMedia()->UniqueListName()),
                              QuantityText(SqFt(panel), euSqFeet));
    if (PanelLaminateChosen())
        AddJobManifestXMLItem(xml, PanelLaminateID(), QStringLiteral("Laminates"),
                              QStringLiteral("Panel Laminate: %1").arg(PanelLaminate()->UniqueListName()),
                              QuantityText(SqFt(panel), euSqFeet));
    if (window > 0 && WindowMediaChosen())
        AddJobManifestXMLItem(xml, WindowMediaID(), QStringLiteral("WideFormatPrintMedia_AcctLink"),
                              QStringLiteral("Window Media: %1").arg(WindowMedia()->UniqueListName()),
                              QuantityText(SqFt(window), euSqFeet));
    if (window > 0 && WindowLaminateChosen())
        AddJobManifestXMLItem(xml, WindowLaminateID(), QStringLiteral("Laminates"),
                              QStringLiteral("Window Laminate: %1").arg(WindowLaminate()->UniqueListName()),
                              QuantityText(SqFt(window), euSqFeet));
    return xml;
}

// ---------------------------------------------------------------------------

static void InitAutofoilModelResources()
{
    Q_INIT_RESOURCE(kvAutofoilModel);
}

QByteArray AutofoilModelXML()
{
    InitAutofoilModelResources();
    QFile file(QStringLiteral(":/autofoil/kvAutofoilModel.xml"));
    kvAssert(file.open(QIODevice::ReadOnly), QStringLiteral("The vehicle-wrap model resource is missing"));
    return file.readAll();
}

TObjectFactory AutofoilVehicleFactory()
{
    return MakeObjectFactory<TkvpboVehicle>();
}

TObjectFactory AutofoilLineItemFactory()
{
    return MakeObjectFactory<TkvpboAutofoilLineItem>();
}

TObjectFactory AutofoilSettingsFactory()
{
    return MakeObjectFactory<TkvpboAutofoilSettings>();
}

void AutofoilModelRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TkvpboVehicle"), AutofoilVehicleFactory());
    TPersistentModel::RegisterFactory(QStringLiteral("TkvpboAutofoilLineItem"), AutofoilLineItemFactory());
    TPersistentModel::RegisterFactory(QStringLiteral("TkvpboAutofoilSettings"), AutofoilSettingsFactory());
    TPersistentModel::Live()->LoadFromXML(AutofoilModelXML(), QStringLiteral("Autofoil"));
}
