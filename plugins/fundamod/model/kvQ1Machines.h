#pragma once

// The reading behind the first generation's machines import: every call
// opens the first generation's tables afresh in the folder of its data,
// reads, and closes them before it returns; the objects handed out are held
// only by the returned interfaces.
//
// How the first generation's objects lie in its tables (the layout the
// fixture writer makes): a class with a table of its own has one row per
// object keyed by "Id"; an embedded part, and each entry of a parts
// container, is a row of its class's table with "OwnerId" (the Id of the
// record holding it), "OwnerAttribute" (the attribute holding it) and
// "Position" (its place in a container, from 0). A part of a part names
// the path from the record with its own table ("VinylSigns.ProductionDefaults"
// under the configurations row). A reference is a field of the attribute's
// name holding the Id of the referenced row ("DefaultMachine" of the thermal
// printing part); an empty or unknown Id is no reference.

#include "kvQ1Configurations.h"
#include "kvQ1Model.h"

#include <QString>

class TkvQ1MachinesReader
{
public:
    // An empty folder means the per-machine setting of the first
    // generation's data folder, read at each call.
    explicit TkvQ1MachinesReader(const QString& aFolder = QString()) : FFolder(aFolder) {}

    // Raise EFirstGenError when the folder is not set, missing or locked by
    // the first generation, or a table cannot be read.
    TkvIntfPtr<IqTPMachines> TPMachines() const;
    TkvIntfPtr<IqInkjetMachines> InkjetMachines() const;
    // The configuration part of the first row of TqPluginConfigurations; a
    // new object with every value zero, empty or False when the table has
    // no row (ResetDefaults is not applied).
    TkvIntfPtr<IqSSPluginConfiguration> SSPluginConfiguration() const;
    TkvIntfPtr<IqSPGPluginConfiguration> SPGPluginConfiguration() const;
    TkvIntfPtr<IqEMBPluginConfiguration> EMBPluginConfiguration() const;
    // The whole first row of TqPluginConfigurations with its twelve parts
    // (every part's table must be there); new parts when there is no row.
    TqPluginConfigurations PluginConfigurations() const;
    // The laminates and inks of the first generation's inkjet prints, in
    // their tables' order.
    QVector<TqLaminate> Laminates() const;
    QVector<TqInkjetInk> InkjetInks() const;

private:
    // Loads the part aAttribute of the first configurations row, stored in
    // aTable, into a new part.
    template <class TPart>
    TkvIntfPtr<TPart> Configuration(const QString& aTable, const QString& aAttribute) const;

    QString FFolder;
};

// The lists handed out: ordered, reference-counted, index errors outside
// 0 .. count - 1.
class TkvqTPMachines final : public TkvInterfacedObject<IqTPMachines>
{
public:
    qint32 GetMachineCount() override { return qint32(FMachines.size()); }
    TkvIntfPtr<IqTPMachine> GetMachines(qint32 aIndex) override;
    void Add(const TkvIntfPtr<IqTPMachine>& aMachine) { FMachines.append(aMachine); }

private:
    QVector<TkvIntfPtr<IqTPMachine>> FMachines;
};

class TkvqInkjetMachines final : public TkvInterfacedObject<IqInkjetMachines>
{
public:
    qint32 GetMachineCount() override { return qint32(FMachines.size()); }
    TkvIntfPtr<IqInkjetMachine> GetMachines(qint32 aIndex) override;
    void Add(const TkvIntfPtr<IqInkjetMachine>& aMachine) { FMachines.append(aMachine); }

private:
    QVector<TkvIntfPtr<IqInkjetMachine>> FMachines;
};
