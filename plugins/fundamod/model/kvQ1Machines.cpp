#include "kvQ1Machines.h"

#include "fgDatabase.h"

#include <algorithm>

namespace {

TFirstGenDatabase Database(const QString& aFolder)
{
    return aFolder.isEmpty() ? TFirstGenDatabase() : TFirstGenDatabase(aFolder);
}

// The entries of one parts container of one owner, in their order.
QVector<TFirstGenRecord> ContainerOf(const QHash<QString, QVector<TFirstGenRecord>>& aByOwner,
                                     const QString& aOwnerId, const QString& aAttribute)
{
    QVector<TFirstGenRecord> entries;
    for (const TFirstGenRecord& record : aByOwner.value(aOwnerId))
        if (record.Text(QStringLiteral("OwnerAttribute")).compare(aAttribute, Qt::CaseInsensitive) == 0)
            entries.append(record);
    std::stable_sort(entries.begin(), entries.end(), [](const TFirstGenRecord& a, const TFirstGenRecord& b) {
        return a.Int(QStringLiteral("Position")) < b.Int(QStringLiteral("Position"));
    });
    return entries;
}

} // namespace

TkvIntfPtr<IqTPMachine> TkvqTPMachines::GetMachines(qint32 aIndex)
{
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
    const TFirstGenDatabase database = Database(FFolder);
    const auto machines = database.OpenTable(QStringLiteral("TqTPMachine"));
    const auto dpis = database.OpenTable(QStringLiteral("TqTPMachineDPI"))->GroupBy(QStringLiteral("OwnerId"));
    TkvIntfPtr<TkvqTPMachines> list(new TkvqTPMachines);
    machines->ForEach([&](const TFirstGenRecord& aRecord) {
        TkvIntfPtr<TqTPMachine> machine(new TqTPMachine);
        machine->LoadFrom(aRecord);
        for (const TFirstGenRecord& entry : ContainerOf(dpis, aRecord.Text(QStringLiteral("Id")), QStringLiteral("DPIs"))) {
            auto* dpi = new TqTPMachineDPI;
            dpi->LoadFrom(entry);
            machine->AddDPI(dpi);
        }
        list->Add(machine);
    });
    return list;
}

TkvIntfPtr<IqInkjetMachines> TkvQ1MachinesReader::InkjetMachines() const
{
    const TFirstGenDatabase database = Database(FFolder);
    const auto machines = database.OpenTable(QStringLiteral("TqInkjetMachine"));
    const auto modes = database.OpenTable(QStringLiteral("TqInkjetPrintMode"))->GroupBy(QStringLiteral("OwnerId"));
    TkvIntfPtr<TkvqInkjetMachines> list(new TkvqInkjetMachines);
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
TkvIntfPtr<TPart> TkvQ1MachinesReader::Configuration(const QString& aAttribute) const
{
    const TFirstGenDatabase database = Database(FFolder);
    const auto configurations = database.OpenTable(QStringLiteral("TqPluginConfigurations"));
    TkvIntfPtr<TPart> part(new TPart);
    // Only the first row counts; further rows are ignored.
    if (configurations->RecordCount() > 0) {
        const QString ownerId = configurations->Record(0).Text(QStringLiteral("Id"));
        const QString table = QString::fromLatin1(TPart::TableName);
        const auto parts = database.OpenTable(table)->Select([&](const TFirstGenRecord& aRecord) {
            return aRecord.Text(QStringLiteral("OwnerId")) == ownerId &&
                   aRecord.Text(QStringLiteral("OwnerAttribute")).compare(aAttribute, Qt::CaseInsensitive) == 0;
        });
        if (!parts.isEmpty())
            part->LoadFrom(parts.first());
    }
    return part;
}

TkvIntfPtr<IqSSPluginConfiguration> TkvQ1MachinesReader::SSPluginConfiguration() const
{
    return Configuration<TqSSPluginConfiguration>(QStringLiteral("ScreenPrintedSigns"));
}

TkvIntfPtr<IqSPGPluginConfiguration> TkvQ1MachinesReader::SPGPluginConfiguration() const
{
    return Configuration<TqSPGPluginConfiguration>(QStringLiteral("SPG"));
}

TkvIntfPtr<IqEMBPluginConfiguration> TkvQ1MachinesReader::EMBPluginConfiguration() const
{
    return Configuration<TqEMBPluginConfiguration>(QStringLiteral("EMB"));
}
