#pragma once

// The first generation's machines and materials, read (never written) from
// its tables and handed to the importer through the interfaces of
// kvQ1MachinesIntf.h. Each object is reference-counted: the interfaces
// handed out keep it alive, and it stays readable after the tables are
// closed. The derived values fix the meaning of the stored fields.

#include "kvQ1MachinesIntf.h"

#include <QString>
#include <QVector>

class TFirstGenRecord;

// The index error of the machines' lists and containers.
[[noreturn]] void kvQ1ListIndexError(qint32 aIndex, qint32 aCount);

class TqTPMachineDPI final : public TkvInterfacedObject<IqTPMachineDPI>
{
public:
    TqTPMachineDPI() = default; // 300 DPI at 236 "Sq. In. / Minute"
    void LoadFrom(const TFirstGenRecord& aRecord);

    qint32 GetDPI() override { return FDPI; }
    double GetPrintSpeed() override { return FPrintSpeed; }
    QString GetPrintSpeedUnits() override { return FPrintSpeedUnits; }
    void SetDPI(qint32 aValue) override { FDPI = aValue; }
    void SetPrintSpeed(double aValue) override { FPrintSpeed = aValue; }
    void SetPrintSpeedUnits(const QString& aValue) override { FPrintSpeedUnits = aValue; }

    // "300 DPI - 236.00 Sq. In. / Minute".
    QString PrettyDescription() const;
    // The speed in square inches a minute, truncated; 1 for a unit outside
    // the vocabulary.
    qint32 SqInPerMinute() const;

private:
    qint32 FDPI = 300;
    double FPrintSpeed = 236;
    QString FPrintSpeedUnits = QStringLiteral("Sq. In. / Minute");
};

class TqTPMachine final : public TkvInterfacedObject<IqTPMachine>
{
public:
    void LoadFrom(const TFirstGenRecord& aRecord);

    qint32 GetDPICount() override { return DPICount(); }
    TkvIntfPtr<IqTPMachineDPI> _GetDPIs(qint32 aIndex) override { return DPIs(aIndex); }
    QString GetMachineName() override { return FMachineName; }
    double GetMaxUsableMaterialWidth() override { return FMaxUsableMaterialWidth; }

    qint32 AddDPI(TqTPMachineDPI* aDPI);
    void InsertDPI(qint32 aIndex, TqTPMachineDPI* aDPI);
    void DeleteDPI(qint32 aIndex);
    qint32 RemoveDPI(TqTPMachineDPI* aDPI);
    qint32 IndexOfDPI(TqTPMachineDPI* aDPI) const;
    void ClearDPIs() { FDPIs.clear(); }
    TqTPMachineDPI* DPIs(qint32 aIndex) const;
    qint32 DPICount() const { return qint32(FDPIs.size()); }

private:
    QString FMachineName;
    double FMaxUsableMaterialWidth = 0;
    QVector<TkvIntfPtr<TqTPMachineDPI>> FDPIs;
};

class TqInkjetPrintMode final : public TkvInterfacedObject<IqInkjetPrintMode>
{
public:
    TqInkjetPrintMode() = default; // "Draft", 720 x 360 DPI, 81 "ft ² / hr."
    void LoadFrom(const TFirstGenRecord& aRecord);

    QString GetDescription() override { return FDescription; }
    qint32 GetHResDPI() override { return FHResDPI; }
    double GetPrintSpeed() override { return FPrintSpeed; }
    QString GetPrintSpeedUnits() override { return FPrintSpeedUnits; }
    qint32 GetVResDPI() override { return FVResDPI; }
    void SetDescription(const QString& aValue) override { FDescription = aValue; }
    void SetHResDPI(qint32 aValue) override { FHResDPI = aValue; }
    void SetPrintSpeed(double aValue) override { FPrintSpeed = aValue; }
    void SetPrintSpeedUnits(const QString& aValue) override { FPrintSpeedUnits = aValue; }
    void SetVResDPI(qint32 aValue) override { FVResDPI = aValue; }

    qint32 LargestDPI() const { return std::max(FHResDPI, FVResDPI); }
    // Hours to print one square inch: 1 / (speed x 144) for square feet an
    // hour, 1 / (speed x 10.7639 x 144) for square metres an hour.
    double HoursPerSqIn() const;

private:
    QString FDescription = QStringLiteral("Draft");
    qint32 FVResDPI = 720;
    qint32 FHResDPI = 360;
    double FPrintSpeed = 81;
    QString FPrintSpeedUnits = QStringLiteral("ft \u00b2 / hr.");
};

class TqInkjetMachine final : public TkvInterfacedObject<IqInkjetMachine>
{
public:
    void LoadFrom(const TFirstGenRecord& aRecord);

    QString GetMachineName() override { return FMachineName; }
    qint32 GetPrintModeCount() override { return PrintModeCount(); }
    TkvIntfPtr<IqInkjetPrintMode> _GetPrintModes(qint32 aIndex) override { return PrintModes(aIndex); }

    qint32 AddPrintMode(TqInkjetPrintMode* aMode);
    void ClearPrintModes() { FPrintModes.clear(); }
    TqInkjetPrintMode* PrintModes(qint32 aIndex) const;
    qint32 PrintModeCount() const { return qint32(FPrintModes.size()); }

private:
    QString FMachineName;
    QVector<TkvIntfPtr<TqInkjetPrintMode>> FPrintModes;
};

// A laminate of the first generation's inkjet prints.
struct TqLaminate
{
    QString Code = QStringLiteral("New Laminate");
    double Cost = 0;
    double InchCost = 0;
    qint32 Markup = 100;
    QString Supplier;
    double Width = 1;
    double Length = 1;
    QString W_Units = QStringLiteral("In");
    QString L_Units = QStringLiteral("Ft");

    // Reads the fields the record has; fields it lacks keep their values.
    void LoadFrom(const TFirstGenRecord& aRecord);

    // Width x Length in square inches, each from its unit ("IN", "FT",
    // "YDS" in any case; any other text counts as inches).
    double SquareInches() const;
};

// An ink of the first generation's inkjet prints.
struct TqInkjetInk
{
    QString Code = QStringLiteral("New Ink");
    double Cost = 0;
    qint32 Markup = 100;
    QString Supplier;
    qint32 ContainerSize = 220;
    QString ContainerUnits = QStringLiteral("ml");

    // Reads the fields the record has; fields it lacks keep their values.
    void LoadFrom(const TFirstGenRecord& aRecord);

    // The container in millilitres (29.571875 to the ounce).
    double InkML() const;
    double CostPerML() const { return Cost / InkML(); }
};
