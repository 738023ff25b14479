/*
 * Builds the import's objects from table rows by joining child rows to their owners. A child
 * belongs to an owner when its OwnerId holds the owner's Id and its OwnerAttribute names the
 * member holding it. Printers take their child rows from a table grouped by owner beforehand,
 * whereas a configuration part is searched for by the Id of the first configurations row. Parts
 * are created before any search and filled only when a row turns up, so a missing row leaves a
 * usable object with its initial values.
 */
#include "kvQ1Machines.h"

#include "fgDatabase.h"

#include <algorithm>

namespace {

TFirstGenDatabase Database(const QString& aFolder)
{
    // The default constructor stands for the configured data folder, so an empty name must go
    // there and not be passed on as a path.
    return aFolder.isEmpty() ? TFirstGenDatabase() : TFirstGenDatabase(aFolder);
}

// The entries of one parts container of one owner, in their order.
QVector<TFirstGenRecord> ContainerOf(const QHash<QString, QVector<TFirstGenRecord>>& aByOwner,
                                     const QString& aOwnerId, const QString& aAttribute)
{
    // An owner without child rows is normal: value() gives an empty vector for an unknown Id and
    // the result is empty. The attribute is checked as well because the grouping is by owner
    // alone, and one owner may have entries for several containers in a table.
    QVector<TFirstGenRecord> entries;
    for (const TFirstGenRecord& record : aByOwner.value(aOwnerId))
        if (record.Text(QStringLiteral("OwnerAttribute")).compare(aAttribute, Qt::CaseInsensitive) == 0)
            entries.append(record);
    // The rows may lie in the table in any order, so Position restores the sequence. The sort is
    // stable: entries with positions 2, 0, 0 come out as second, third, first, the equal ones
    // keeping their order.
    std::stable_sort(entries.begin(), entries.end(), [](const TFirstGenRecord& a, const TFirstGenRecord& b) {
        return a.Int(QStringLiteral("Position")) < b.Int(QStringLiteral("Position"));
    });
    return entries;
}

// A printer with its DPI entries (aDPIs grouped by their owner's Id).
TkvIntfPtr<TqTPMachine> LoadTPMachine(const TFirstGenRecord& aRecord,
                                      const QHash<QString, QVector<TFirstGenRecord>>& aDPIs)
{
    TkvIntfPtr<TqTPMachine> machine(new TqTPMachine);
    machine->LoadFrom(aRecord);
    for (const TFirstGenRecord& entry : ContainerOf(aDPIs, aRecord.Text(QStringLiteral("Id")), QStringLiteral("DPIs"))) {
        // Nothing here deletes the entry, so the machine must take it over in AddDPI. It is filled
        // before it is added.
        auto* dpi = new TqTPMachineDPI;
        dpi->LoadFrom(entry);
        machine->AddDPI(dpi);
    }
    return machine;
}

// The row of aTable holding the part aAttribute of aOwnerId; false when
// there is none.
bool FindPart(const TFirstGenDatabase& aDatabase, const QString& aTable, const QString& aOwnerId,
              const QString& aAttribute, TFirstGenRecord& aPart)
{
    // The Id must match exactly, the attribute name in any case. Should several rows match, the
    // first one selected is used.
    const auto parts = aDatabase.OpenTable(aTable)->Select([&](const TFirstGenRecord& aRecord) {
        return aRecord.Text(QStringLiteral("OwnerId")) == aOwnerId &&
               aRecord.Text(QStringLiteral("OwnerAttribute")).compare(aAttribute, Qt::CaseInsensitive) == 0;
    });
    // aPart is not touched on this path, so callers must test the result before using the record.
    if (parts.isEmpty())
        return false;
    aPart = parts.first();
    return true;
}

// Loads the part aAttribute of aOwnerId from aTable into aPart when stored.
template <class TPart>
void LoadPart(const TFirstGenDatabase& aDatabase, const QString& aOwnerId, const char* aTable, const char* aAttribute,
              TPart& aPart)
{
    // When no row is found aPart keeps the values it came with; for the reader's new parts these
    // are the initial ones.
    TFirstGenRecord record;
    if (FindPart(aDatabase, QString::fromLatin1(aTable), aOwnerId, QString::fromLatin1(aAttribute), record))
        aPart.LoadFrom(record);
}

// Every row of aTable, read into a T each, in the table's order.
template <class T>
QVector<T> AllOf(const QString& aFolder, const QString& aTable)
{
    QVector<T> all;
    // The temporary database lives to the end of the full expression, so it is still there while
    // ForEach runs the lambda for each row.
    Database(aFolder).OpenTable(aTable)->ForEach([&](const TFirstGenRecord& aRecord) {
        // Appends an empty element and fills it in place, so T needs a default constructor as well
        // as LoadFrom.
        all.append(T());
        all.last().LoadFrom(aRecord);
    });
    return all;
}

} // namespace

TkvIntfPtr<IqTPMachine> TkvqTPMachines::GetMachines(qint32 aIndex)
{
    // With three printers 0 to 2 pass, while -1 and 3 are errors; an empty list has no valid
    // index. kvQ1ListIndexError must not return, or the bad index would reach at().
    if (aIndex < 0 || aIndex >= FMachines.size())
        kvQ1ListIndexError(aIndex, GetMachineCount());
    return FMachines.at(aIndex);
}

TkvIntfPtr<IqInkjetMachine> TkvqInkjetMachines::GetMachines(qint32 aIndex)
{
    if (aIndex < 0 || aIndex >= FMachines.size())
        kvQ1ListIndexError(aIndex, GetMachineCount());
    return FMachines.at(aIndex);
}

TkvIntfPtr<IqTPMachines> TkvQ1MachinesReader::TPMachines() const
{
    // Declared first and so destroyed last, after the tables opened from it.
    const TFirstGenDatabase database = Database(FFolder);
    const auto machines = database.OpenTable(QStringLiteral("TqTPMachine"));
    // Grouped once for the whole list, so each printer finds its entries by a hash lookup instead
    // of another pass over the table.
    const auto dpis = database.OpenTable(QStringLiteral("TqTPMachineDPI"))->GroupBy(QStringLiteral("OwnerId"));
    TkvIntfPtr<TkvqTPMachines> list(new TkvqTPMachines);
    machines->ForEach([&](const TFirstGenRecord& aRecord) { list->Add(LoadTPMachine(aRecord, dpis)); });
    return list;
}

TkvIntfPtr<IqInkjetMachines> TkvQ1MachinesReader::InkjetMachines() const
{
    const TFirstGenDatabase database = Database(FFolder);
    const auto machines = database.OpenTable(QStringLiteral("TqInkjetMachine"));
    const auto modes = database.OpenTable(QStringLiteral("TqInkjetPrintMode"))->GroupBy(QStringLiteral("OwnerId"));
    TkvIntfPtr<TkvqInkjetMachines> list(new TkvqInkjetMachines);
    // Follows the same steps as LoadTPMachine, with print modes in place of DPI entries. A machine
    // joins the list only after its modes are complete, and the list keeps the order of the
    // machine table.
    machines->ForEach([&](const TFirstGenRecord& aRecord) {
        TkvIntfPtr<TqInkjetMachine> machine(new TqInkjetMachine);
        machine->LoadFrom(aRecord);
        for (const TFirstGenRecord& entry :
             ContainerOf(modes, aRecord.Text(QStringLiteral("Id")), QStringLiteral("PrintModes"))) {
            auto* mode = new TqInkjetPrintMode;
            mode->LoadFrom(entry);
            machine->AddPrintMode(mode);
        }
        list->Add(machine);
    });
    return list;
}

template <class TPart>
TkvIntfPtr<TPart> TkvQ1MachinesReader::Configuration(const QString& aTable, const QString& aAttribute) const
{
    const TFirstGenDatabase database = Database(FFolder);
    const auto configurations = database.OpenTable(QStringLiteral("TqPluginConfigurations"));
    // Created before the tables are examined, so the caller gets an object on every path that
    // returns. In the condition below, Record(0) is evaluated only when the table has a row.
    TkvIntfPtr<TPart> part(new TPart);
    TFirstGenRecord record;
    // Only the first row counts; further rows are ignored.
    if (configurations->RecordCount() > 0 &&
        FindPart(database, aTable, configurations->Record(0).Text(QStringLiteral("Id")), aAttribute, record))
        part->LoadFrom(record);
    return part;
}

TkvIntfPtr<IqSSPluginConfiguration> TkvQ1MachinesReader::SSPluginConfiguration() const
{
    // The table is named after the class, the attribute after the member of TqPluginConfigurations
    // that holds the part; the two must be given as a matching pair.
    return Configuration<TqSSPluginConfiguration>(QStringLiteral("TqSSPluginConfiguration"),
                                                  QStringLiteral("ScreenPrintedSigns"));
}

TkvIntfPtr<IqSPGPluginConfiguration> TkvQ1MachinesReader::SPGPluginConfiguration() const
{
    return Configuration<TqSPGPluginConfiguration>(QStringLiteral("TqSPGPluginConfiguration"), QStringLiteral("SPG"));
}

TkvIntfPtr<IqEMBPluginConfiguration> TkvQ1MachinesReader::EMBPluginConfiguration() const
{
    return Configuration<TqEMBPluginConfiguration>(QStringLiteral("TqEMBPluginConfiguration"), QStringLiteral("EMB"));
}

TqPluginConfigurations TkvQ1MachinesReader::PluginConfigurations() const
{
    const TFirstGenDatabase database = Database(FFolder);
    const auto configurations = database.OpenTable(QStringLiteral("TqPluginConfigurations"));
    // Already holds all its parts, so it can be returned as it is when there is no configurations
    // row.
    TqPluginConfigurations result;
    if (configurations->RecordCount() == 0)
        return result;
    // Only the first row counts; further rows are ignored.
    const QString id = configurations->Record(0).Text(QStringLiteral("Id"));
    // Each line pairs a table, an attribute and the part to fill. LoadPart accepts any part type,
    // so a mismatched table name would still compile; check all three when adding a configuration.
    LoadPart(database, id, "TqEMBPluginConfiguration", "EMB", *result.EMB);
    LoadPart(database, id, "TqFFPluginConfiguration", "FreeForm", *result.FreeForm);
    LoadPart(database, id, "TqInkjetPluginConfiguration", "Inkjet", *result.Inkjet);
    LoadPart(database, id, "TqLSPluginConfiguration", "LineSquare", *result.LineSquare);
    LoadPart(database, id, "TqRLPluginConfiguration", "RepeatLabor", *result.RepeatLabor);
    LoadPart(database, id, "TqRIPluginConfiguration", "RetailItems", *result.RetailItems);
    LoadPart(database, id, "TqRTAPluginConfiguration", "RTA", *result.RTA);
    LoadPart(database, id, "TqSSPluginConfiguration", "ScreenPrintedSigns", *result.ScreenPrintedSigns);
    LoadPart(database, id, "TqSPGPluginConfiguration", "SPG", *result.SPG);
    LoadPart(database, id, "TqVSPluginConfiguration", "VinylSigns", *result.VinylSigns);
    // Searched under the configurations Id, not under the Id of the vinyl signs row, so these
    // defaults are loaded even when that row is absent.
    LoadPart(database, id, "TqProductionDefaults", "VinylSigns.ProductionDefaults", *result.VinylSigns->ProductionDefaults);
    LoadPart(database, id, "TqWGPluginConfiguration", "WindowGraphics", *result.WindowGraphics);

    // Does not go through LoadPart because the record is needed again after loading, to read the
    // Id of the default printer.
    TFirstGenRecord thermal;
    if (FindPart(database, QStringLiteral("TqTPPluginConfiguration"), id, QStringLiteral("ThermalPrinting"), thermal)) {
        result.ThermalPrinting->LoadFrom(thermal);
        const QString machineId = thermal.Text(QStringLiteral("DefaultMachine"));
        TFirstGenRecord machine;
        // Testing for an empty Id first keeps it from matching a printer row whose own Id is
        // empty. When the lookup fails, DefaultMachine is left unassigned and the other thermal
        // printing values stand.
        if (!machineId.isEmpty() &&
            database.OpenTable(QStringLiteral("TqTPMachine"))->Lookup(QStringLiteral("Id"), machineId, machine)) {
            // The DPI table is opened only once a printer has been found. All of it is grouped,
            // though only one owner is needed, because LoadTPMachine expects the grouped form.
            const auto dpis = database.OpenTable(QStringLiteral("TqTPMachineDPI"))->GroupBy(QStringLiteral("OwnerId"));
            result.ThermalPrinting->DefaultMachine = LoadTPMachine(machine, dpis);
        }
    }
    return result;
}

QVector<TqLaminate> TkvQ1MachinesReader::Laminates() const
{
    // Laminates have no child rows and no owner to match, so the plain pass over the table is
    // enough; an empty table gives an empty vector.
    return AllOf<TqLaminate>(FFolder, QStringLiteral("TqLaminate"));
}

QVector<TqInkjetInk> TkvQ1MachinesReader::InkjetInks() const
{
    return AllOf<TqInkjetInk>(FFolder, QStringLiteral("TqInkjetInk"));
}
