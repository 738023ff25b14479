#include "kvQ1ImportLists.h"

#include "kvLists.h"

namespace {

struct TQ1ListDef
{
    const char* Name;
    const char* Singular;
    const char* Plural;
    TkvListType Type;
    const char* Category;
};

// The thermal substrates are the material a thermal printer prints on: they
// are named as such when no plug-in library has named them.
const TQ1ListDef cQ1Lists[] = {
    {"Laminates", "Laminate", "Laminates", ltTwoDimensionalItem, ""},
    {"Vinyls", "Vinyl", "Vinyls", ltTwoDimensionalItem, ""},
    {"Substrates_AcctLink", "Substrate", "Substrates", ltTwoDimensionalItem, ""},
    {"MountingSubstrates", "Substrate", "Substrates", ltTwoDimensionalItem, ""},
    {"ThermalFoils", "Foil", "Foils", ltTwoDimensionalItem, ""},
    {"ThermalSubstrates_AcctLink", "Thermal Substrate", "Thermal Substrates", ltTwoDimensionalItem, ""},
    {"WideFormatPrintMedia_AcctLink", "Wide Format Print Media", "Wide Format Print Media", ltTwoDimensionalItem, ""},
    {"TwoDimensionalItems_AcctLink", "Two-Dimensional Item", "Two-Dimensional Items", ltTwoDimensionalItem, ""},
    {"OneDimensionalItems_AcctLink", "One-Dimensional Item", "One-Dimensional Items", ltOneDimensionalItem, ""},
    {"Threads", "Thread", "Threads", ltOneDimensionalItem, "Embroidered Items"},
    {"RetailItems_AcctLink", "Retail Item", "Retail Items", ltPartItem, ""},
    {"InkjetInks", "Inkjet Ink", "Inkjet Inks", ltLiquidItem, ""},
    {"SilkScreeningInks", "Silk Screening Ink", "Silk Screening Inks", ltLiquidItem, ""},
    {"Garments_AcctLink", "Garment", "Garments", ltGarment, ""},
    {"ThermalPrinters", "Thermal Printer", "Thermal Printers", ltMachine, "Thermal Printing"},
    {"WideFormatPrinters", "Wide Format Inkjet Printer", "Wide Format Inkjet Printers", ltMachine, "Wide Format Inkjet"},
    {"SPSignsPresses", "Silk Screened Signs Press", "Silk Screened Signs Presses", ltMachine, "Silk Screened Signs"},
    {"SPGarmentsPresses", "Silk Screened Garments Press", "Silk Screened Garments Presses", ltMachine,
     "Silk Screened Garments"},
    {"EmbroideryMachines", "Embroidery Machine", "Embroidery Machines", ltMachine, "Embroidery"},
};

} // namespace

TkvCachedList* kvQ1EnsureList(const QString& aListName)
{
    if (!kvgListRegistry)
        return nullptr;
    if (TkvCachedList* list = kvgListRegistry->FindList(aListName))
        return list;
    for (const TQ1ListDef& def : cQ1Lists)
        if (aListName == QLatin1String(def.Name))
            return kvgListRegistry->RegisterList(aListName, QString::fromLatin1(def.Singular),
                                                 QString::fromLatin1(def.Plural), def.Type,
                                                 QString::fromLatin1(def.Category), {}, QString(), QImage(), true,
                                                 QString(), 0);
    return nullptr;
}
