// The printers, presses and the embroidery machine, read through the
// machines plug-in; each machine keeps its pricing data as XML in its
// plug-in data object.
#include "kvQ1Importer.h"

#include "kvXMLUtils.h"
#include "kvuiDMCodeSite.h"
#include "qlboMachine.h"

namespace {

// The value goes to kvXMLMakeTag as it stands, so a number has to pass through one of the Number
// overloads first.
QString Tag(const char* aName, const QString& aValue)
{
    return kvXMLMakeTag(QString::fromLatin1(aName), aValue);
}

QString Number(double aValue)
{
    return kvXMLValueText(QVariant(aValue));
}

QString Number(qint32 aValue)
{
    return QString::number(aValue);
}

// Builds the back reference from the plug-in data to the machine that holds it. The list name has
// to match the list the machine is stored in, for example ThermalPrinters here and in
// ImportThermalPrinters, so change both together.
QString Owner(const char* aListName, const QString& aOwnId)
{
    return Tag("ListName", QString::fromLatin1(aListName)) + Tag("ListMemberID", aOwnId);
}

} // namespace

// Writes one TkvpboPrintSpeed per print mode, with a newly generated Id, then the owner tags after
// the closed PrintSpeeds element. With no print modes that element stays empty and the printer
// still gets its owner.
QString kvQ1InkjetPrinterXml(IqInkjetMachine& aMachine, const QString& aOwnId)
{
    QString xml = QStringLiteral("<TkvpboPrinter><PrintSpeeds>");
    const qint32 count = aMachine.GetPrintModeCount();
    for (qint32 i = 0; i < count; ++i) {
        const auto mode = aMachine._GetPrintModes(i);
        // The speed is copied unconverted and its unit goes into SqUnitsPerHr. Square feet are
        // recognised by the exact text, superscript two and blanks included; other texts count as
        // square metres. The cast selects the integer overload of Number, so the tag holds the
        // numeric value of the unit.
        xml += QStringLiteral("<TkvpboPrintSpeed><Resolution><TkvpboResolution>") +
               Tag("HorzDPI", Number(mode->GetHResDPI())) + Tag("VertDPI", Number(mode->GetVResDPI())) +
               QStringLiteral("</TkvpboResolution></Resolution>") + Tag("Description", mode->GetDescription()) +
               Tag("Speed", Number(mode->GetPrintSpeed())) + Tag("Id", TPersistentObject::GenerateId()) +
               Tag("SqUnitsPerHr", Number(qint32(mode->GetPrintSpeedUnits() == QStringLiteral("ft \u00b2 / hr.")
                                                     ? euSqFeet
                                                     : euSqMeters))) +
               QStringLiteral("</TkvpboPrintSpeed>");
    }
    return xml + QStringLiteral("</PrintSpeeds>") + Owner("WideFormatPrinters", aOwnId) +
           QStringLiteral("</TkvpboPrinter>");
}

// Brings a speed to area per minute, as the tag SqUnitsPerMin needs, and returns it with its area
// unit: 120 square feet per hour become 2 square feet per minute, and 3 square inches per second
// become 180 square inches per minute.
std::pair<double, TQLUnit> kvQ1ThermalSpeed(double aPrintSpeed, const QString& aUnits)
{
    if (aUnits == QStringLiteral("Sq. Ft. / Hour"))
        return {aPrintSpeed / 60.0, euSqFeet};
    if (aUnits == QStringLiteral("Sq. In. / Second"))
        return {aPrintSpeed * 60.0, euSqInches};
    // Other unit texts, the empty one included, are taken as square inches per minute and pass
    // through unchanged.
    return {aPrintSpeed, euSqInches};
}

QString kvQ1ThermalPrinterXml(IqTPMachine& aMachine, const QString& aOwnId)
{
    QString xml = QStringLiteral("<TkvpboThermalPrinter><DPIs>");
    const qint32 count = aMachine.GetDPICount();
    for (qint32 i = 0; i < count; ++i) {
        const auto dpi = aMachine._GetDPIs(i);
        // Speed and unit come from the same conversion and have to be written as a pair; the
        // plug-in's own speed beside the converted unit would be wrong by the factor 60.
        const auto [speed, unit] = kvQ1ThermalSpeed(dpi->GetPrintSpeed(), dpi->GetPrintSpeedUnits());
        xml += QStringLiteral("<TkvpboThermalDPI>") + Tag("DPI", Number(dpi->GetDPI())) +
               Tag("SqUnitsPerMin", Number(qint32(unit))) + Tag("Speed", Number(speed)) +
               Tag("Id", TPersistentObject::GenerateId()) + QStringLiteral("</TkvpboThermalDPI>");
    }
    return xml + QStringLiteral("</DPIs>") + Owner("ThermalPrinters", aOwnId) +
           Tag("MaxUsableMaterialWidth", Number(aMachine.GetMaxUsableMaterialWidth())) +
           QStringLiteral("</TkvpboThermalPrinter>");
}

QString kvQ1SSPressXml(IqSSPluginConfiguration& aConfiguration, const QString& aOwnId)
{
    return QStringLiteral("<TkvpboSSPress>") + Tag("DefaultMinPerPull", Number(aConfiguration.GetDefaultMinPerPull())) +
           Tag("ScreenSetupCharge", Number(aConfiguration.GetScreenSetupCharge())) +
           Owner("SPSignsPresses", aOwnId) + QStringLiteral("</TkvpboSSPress>");
}

QString kvQ1SPGPressXml(IqSPGPluginConfiguration& aConfiguration, const QString& aOwnId)
{
    return QStringLiteral("<TkvpboSPGPress>") +
           Tag("DefaultMinPerPull", Number(aConfiguration.GetDefaultMinPerPull())) +
           Tag("ScreenSetupCharge", Number(aConfiguration.GetScreenSetupCharge())) +
           Tag("DefaultFlashCureSeconds", Number(aConfiguration.GetDefaultFlashCureSeconds())) +
           Owner("SPGarmentsPresses", aOwnId) + QStringLiteral("</TkvpboSPGPress>");
}

// Tags and getters differ in name here: SecondsPerColorChange is filled by GetColorChangeSeconds,
// ReloadSecondsForOnePiece by GetReloadSecsPerPiece. The values are copied without conversion.
QString kvQ1EmbroideryMachineXml(IqEMBPluginConfiguration& aConfiguration, const QString& aOwnId)
{
    return QStringLiteral("<TkvpboEmbroideryMachine>") +
           Tag("SecondsPerColorChange", Number(aConfiguration.GetColorChangeSeconds())) +
           Tag("NumHeads", Number(aConfiguration.GetNumHeads())) +
           Tag("ThreadbreaksPer10000Stitches", Number(aConfiguration.GetThreadbreaksPer10000Stitches())) +
           Tag("SecondsPerThreadbreak", Number(aConfiguration.GetThreadbreakSeconds())) +
           Tag("StitchesPerMinute", Number(aConfiguration.GetStitchesPerMinute())) +
           Tag("ReloadSecondsForOnePiece", Number(aConfiguration.GetReloadSecsPerPiece())) +
           Owner("EmbroideryMachines", aOwnId) + QStringLiteral("</TkvpboEmbroideryMachine>");
}

// Call it after BeginStep: without the plug-in it logs the reason and completes the step itself,
// so a caller that gets false just returns and must not complete the step again.
bool TkvQ1Importer::HaveMachines(const QString& aCaption)
{
    if (fMachineFactory)
        return true;
    LogLine(QStringLiteral("Skipped: the machines import plug-in is not loaded, so no %1 were imported.")
                .arg(aCaption.toLower()));
    CompleteStep(aCaption);
    return false;
}

namespace {

// Stores a new machine, then gives it the XML built with its own Id and
// stores it again.
template <class TMake>
TObjectRef<TQLboMachine> StoreMachine(TObjectRef<TQLboMachine> aMachine, const TMake& aXml)
{
    aMachine->SetDescription(aMachine->UniqueListName());
    aMachine->Store();
    // The XML names the machine by its Id, so it is built from the stored object, and the second
    // Store is what saves it.
    aMachine->SetPluginDataObject(aXml(aMachine->Id()));
    aMachine->Store();
    return aMachine;
}

} // namespace

// Shared course of the two printer steps. aMachines is the factory method that gives the machine
// collection, and aXml turns one machine and its own Id into plug-in XML.
template <class TMachines, class TXml>
void TkvQ1Importer::ImportPrinters(const QString& aCaption, const QString& aListName, TMachines aMachines, TXml aXml)
{
    // The order matters: HaveMachines is not asked when BeginStep refuses the step, so nothing is
    // logged or completed for it.
    if (!BeginStep(aCaption) || !HaveMachines(aCaption))
        return;
    // Fetched before the list is cleared, so an exception from the plug-in here leaves the
    // existing printers in place.
    const auto machines = (fMachineFactory.Get()->*aMachines)();
    ClearList(aListName);
    const qint32 count = machines->GetMachineCount();
    for (qint32 i = 0; i < count; ++i) {
        // Stopping early still runs CompleteStep and RefreshList below, so the list shows the
        // printers stored so far.
        if (!NextRow(i, count))
            break;
        // Stands in until the real name is read, so that a failure in GetMachines or
        // GetMachineName can still be logged, as machine 3 of 5 for i = 2 and count = 5.
        QString name = QStringLiteral("machine %1 of %2").arg(i + 1).arg(count);
        try {
            const auto machine = machines->GetMachines(i);
            name = machine->GetMachineName();
            auto printer = NewMember<TQLboMachine>("TQLboMachine", aListName, name);
            StoreMachine(printer, [&](const QString& aOwnId) { return aXml(*machine, aOwnId); });
            Imported(*printer);
        } catch (const std::exception& e) {
            // The machine is skipped; the next one goes on.
            LogSkipped(name, e);
        }
    }
    CompleteStep(aCaption);
    RefreshList(aListName);
}

void TkvQ1Importer::ImportInkjetPrinters()
{
    ImportPrinters(QStringLiteral("Inkjet Printers"), QStringLiteral("WideFormatPrinters"),
                   &IqQ1ImportFactory::InkjetMachines, &kvQ1InkjetPrinterXml);
}

void TkvQ1Importer::ImportThermalPrinters()
{
    ImportPrinters(QStringLiteral("Thermal Printers"), QStringLiteral("ThermalPrinters"),
                   &IqQ1ImportFactory::TPMachines, &kvQ1ThermalPrinterXml);
}

void TkvQ1Importer::ImportPress(const QString& aCaption, const QString& aListName, const QString& aName,
                                const QString& aId, const TPressXmlSource& aConfiguration)
{
    // Tested before the configuration is read, so a run that is no longer processing does not call
    // the plug-in.
    if (!fProcessing)
        return;
    if (!fMachineFactory) {
        // The press sources dereference fMachineFactory, so this case must return before
        // aConfiguration is called. HaveMachines logs and completes the step, which is why its
        // result is not needed.
        BeginStep(aCaption);
        HaveMachines(aCaption);
        return;
    }
    // A configuration that cannot be read ends the run.
    const TPressXml xml = aConfiguration();
    BeginStep(aCaption);
    ClearList(aListName);
    try {
        auto machine = NewMember<TQLboMachine>("TQLboMachine", aListName, aName);
        // An empty aId leaves the Id the new member already has. A given one has to be set before
        // StoreMachine, which writes the Id into the XML as ListMemberID.
        if (!aId.isEmpty())
            machine->SetId(aId);
        StoreMachine(machine, xml);
        Imported(*machine);
    } catch (const std::exception& e) {
        // The list stays empty.
        LogSkipped(aName, e);
    }
    CompleteStep(aCaption);
    RefreshList(aListName);
}

void TkvQ1Importer::ImportDefaultSSPress()
{
    ImportPress(QStringLiteral("Default Silk Screened Signs Press"), QStringLiteral("SPSignsPresses"),
                QStringLiteral("Press Imported From Quillary 1"), QString(), [this]() -> TPressXml {
                    // Two stages: the outer function reads the configuration, before ImportPress
                    // clears the list, and the inner one builds the XML once the press has its Id.
                    // The inner one captures configuration by value because it runs after the
                    // outer one has returned.
                    const auto configuration = fMachineFactory->SSPluginConfiguration();
                    return [configuration](const QString& aOwnId) { return kvQ1SSPressXml(*configuration, aOwnId); };
                });
}

void TkvQ1Importer::ImportDefaultSPGPress()
{
    ImportPress(QStringLiteral("Default Silk Screened Garments Press"), QStringLiteral("SPGarmentsPresses"),
                QStringLiteral("Press Imported From Quillary 1"), QString(), [this]() -> TPressXml {
                    const auto configuration = fMachineFactory->SPGPluginConfiguration();
                    return [configuration](const QString& aOwnId) { return kvQ1SPGPressXml(*configuration, aOwnId); };
                });
}

void TkvQ1Importer::ImportDefaultEmbroideryMachine()
{
    // Unlike the two presses, this machine gets a fixed Id, so it bears the same one after a
    // repeated import.
    ImportPress(QStringLiteral("Default Embroidery Machine"), QStringLiteral("EmbroideryMachines"),
                QStringLiteral("Machine Imported From Quillary 1"), QStringLiteral("EmbroideryMachineFromQuillary1"),
                [this]() -> TPressXml {
                    const auto configuration = fMachineFactory->EMBPluginConfiguration();
                    return [configuration](const QString& aOwnId) {
                        return kvQ1EmbroideryMachineXml(*configuration, aOwnId);
                    };
                });
}
