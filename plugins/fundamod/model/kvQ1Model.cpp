/*
 * Fills the first generation's machine and material objects from table records, keeps each
 * machine's DPI entries or print modes in a list, and derives speeds, areas and volumes from the
 * stored values. Each LoadFrom goes through the Read overloads, which leave a member alone when
 * the record lacks its field, so the defaults survive. A machine's LoadFrom fills only its own
 * fields; its entries arrive separately through AddDPI, InsertDPI or AddPrintMode. The derived
 * values go by the unit texts, so these must be loaded or set before a conversion is asked for.
 */
#include "kvQ1Model.h"

#include "fgTable.h"
#include "kvError.h"
#include "kvUnits.h"

#include <cmath>
#include <limits>

void kvQ1ListIndexError(qint32 aIndex, qint32 aCount)
{
    throw EkvError(QStringLiteral("List index out of bounds (%1); the list holds %2.").arg(aIndex).arg(aCount));
}

namespace {

// Reads a field into aTarget when the record has it.
void Read(const TFirstGenRecord& aRecord, const char* aField, QString& aTarget)
{
    if (aRecord.HasField(QLatin1String(aField)))
        aTarget = aRecord.Text(QLatin1String(aField));
}
// The declared type of the target picks the overload and with it the record accessor: Text, Int or
// Float. Changing a member from qint32 to double therefore also changes how its field is read.
void Read(const TFirstGenRecord& aRecord, const char* aField, qint32& aTarget)
{
    if (aRecord.HasField(QLatin1String(aField)))
        aTarget = aRecord.Int(QLatin1String(aField));
}
void Read(const TFirstGenRecord& aRecord, const char* aField, double& aTarget)
{
    if (aRecord.HasField(QLatin1String(aField)))
        aTarget = aRecord.Float(QLatin1String(aField));
}

// Returns a plain pointer while the list keeps its own reference. A caller that needs the object
// after the entry is removed must hold a counted pointer of its own.
template <class T>
T* ItemAt(const QVector<TkvIntfPtr<T>>& aList, qint32 aIndex)
{
    if (aIndex < 0 || aIndex >= aList.size())
        kvQ1ListIndexError(aIndex, qint32(aList.size()));
    return aList.at(aIndex).Get();
}

} // namespace

// --- TqTPMachineDPI

void TqTPMachineDPI::LoadFrom(const TFirstGenRecord& aRecord)
{
    Read(aRecord, "DPI", FDPI);
    Read(aRecord, "PrintSpeed", FPrintSpeed);
    Read(aRecord, "PrintSpeedUnits", FPrintSpeedUnits);
}

QString TqTPMachineDPI::PrettyDescription() const
{
    // The unit text is filled in last, so a percent marker inside it is not taken for one of the
    // placeholders.
    return QStringLiteral("%1 DPI - %2 %3").arg(FDPI).arg(FPrintSpeed, 0, 'f', 2).arg(FPrintSpeedUnits);
}

qint32 TqTPMachineDPI::SqInPerMinute() const
{
    // The unit text must match exactly, case and spaces included. 30 "Sq. Ft. / Hour" gives 30 x
    // 144 / 60 = 72. An unknown unit returns 1 at once, before the range check.
    double perMinute = 0;
    if (FPrintSpeedUnits == QLatin1String("Sq. In. / Second"))
        perMinute = FPrintSpeed * 60;
    else if (FPrintSpeedUnits == QLatin1String("Sq. In. / Minute"))
        perMinute = FPrintSpeed;
    else if (FPrintSpeedUnits == QLatin1String("Sq. Ft. / Hour"))
        perMinute = FPrintSpeed * 144 / 60;
    else
        return 1;
    // A speed read from an old table may be anything a double holds; only
    // a whole number of square inches a minute is a speed.
    const double whole = std::trunc(perMinute);
    // The check must come before the cast, since converting a double that qint32 cannot hold is
    // undefined. NaN compares false with both limits, so only isfinite catches it.
    if (!std::isfinite(whole) || whole < double(std::numeric_limits<qint32>::min())
        || whole > double(std::numeric_limits<qint32>::max()))
        throw EkvError(QStringLiteral("The print speed %1 %2 is out of range.")
                           .arg(FPrintSpeed, 0, 'g', 6)
                           .arg(FPrintSpeedUnits));
    return qint32(whole);
}

// --- TqTPMachine

void TqTPMachine::LoadFrom(const TFirstGenRecord& aRecord)
{
    Read(aRecord, "MachineName", FMachineName);
    Read(aRecord, "MaxUsableMaterialWidth", FMaxUsableMaterialWidth);
}

qint32 TqTPMachine::AddDPI(TqTPMachineDPI* aDPI)
{
    FDPIs.append(TkvIntfPtr<TqTPMachineDPI>(aDPI));
    return qint32(FDPIs.size() - 1);
}

void TqTPMachine::InsertDPI(qint32 aIndex, TqTPMachineDPI* aDPI)
{
    // An index equal to the size is allowed here and appends, unlike in ItemAt.
    if (aIndex < 0 || aIndex > FDPIs.size())
        kvQ1ListIndexError(aIndex, DPICount());
    FDPIs.insert(aIndex, TkvIntfPtr<TqTPMachineDPI>(aDPI));
}

void TqTPMachine::DeleteDPI(qint32 aIndex)
{
    // Called only for its range check, which throws before removeAt sees a bad index.
    ItemAt(FDPIs, aIndex);
    FDPIs.removeAt(aIndex);
}

qint32 TqTPMachine::IndexOfDPI(TqTPMachineDPI* aDPI) const
{
    for (qint32 i = 0; i < FDPIs.size(); ++i)
        if (FDPIs[i].Get() == aDPI)
            return i;
    return -1;
}

qint32 TqTPMachine::RemoveDPI(TqTPMachineDPI* aDPI)
{
    // Matches by object identity, not by equal values, and removes the first match only. The
    // result is the index the entry had, or -1 with the list unchanged.
    const qint32 index = IndexOfDPI(aDPI);
    if (index >= 0)
        FDPIs.removeAt(index);
    return index;
}

TqTPMachineDPI* TqTPMachine::DPIs(qint32 aIndex) const
{
    return ItemAt(FDPIs, aIndex);
}

// --- TqInkjetPrintMode

void TqInkjetPrintMode::LoadFrom(const TFirstGenRecord& aRecord)
{
    Read(aRecord, "Description", FDescription);
    Read(aRecord, "HResDPI", FHResDPI);
    Read(aRecord, "PrintSpeed", FPrintSpeed);
    Read(aRecord, "PrintSpeedUnits", FPrintSpeedUnits);
    Read(aRecord, "VResDPI", FVResDPI);
}

double TqInkjetPrintMode::HoursPerSqIn() const
{
    // Only this exact text selects square metres; any other unit is taken as square feet an hour.
    // At 81 square feet an hour a square inch takes 1 / 11,664 hour.
    if (FPrintSpeedUnits == QStringLiteral("m \u00b2 / hr."))
        return 1 / (FPrintSpeed * 10.7639 * 144);
    return 1 / (FPrintSpeed * 144);
}

// --- TqInkjetMachine

void TqInkjetMachine::LoadFrom(const TFirstGenRecord& aRecord)
{
    Read(aRecord, "MachineName", FMachineName);
}

qint32 TqInkjetMachine::AddPrintMode(TqInkjetPrintMode* aMode)
{
    FPrintModes.append(TkvIntfPtr<TqInkjetPrintMode>(aMode));
    return qint32(FPrintModes.size() - 1);
}

TqInkjetPrintMode* TqInkjetMachine::PrintModes(qint32 aIndex) const
{
    return ItemAt(FPrintModes, aIndex);
}

// --- materials

namespace {

double ToInches(double aValue, const QString& aUnits)
{
    // Trimming and upper-casing let " yds" match "YDS", so a length of 50 becomes 1,800 inches.
    const QString units = aUnits.trimmed().toUpper();
    if (units == QLatin1String("FT"))
        return QLConvertDistance(aValue, euFeet, euInches);
    if (units == QLatin1String("YDS"))
        return QLConvertDistance(aValue, euYards, euInches);
    return aValue;
}

} // namespace

void TqLaminate::LoadFrom(const TFirstGenRecord& aRecord)
{
    Read(aRecord, "Code", Code);
    Read(aRecord, "Cost", Cost);
    Read(aRecord, "InchCost", InchCost);
    Read(aRecord, "Length", Length);
    Read(aRecord, "L_Units", L_Units);
    Read(aRecord, "Markup", Markup);
    Read(aRecord, "Supplier", Supplier);
    Read(aRecord, "Width", Width);
    Read(aRecord, "W_Units", W_Units);
}

void TqInkjetInk::LoadFrom(const TFirstGenRecord& aRecord)
{
    Read(aRecord, "Code", Code);
    Read(aRecord, "ContainerSize", ContainerSize);
    Read(aRecord, "ContainerUnits", ContainerUnits);
    Read(aRecord, "Cost", Cost);
    Read(aRecord, "Markup", Markup);
    Read(aRecord, "Supplier", Supplier);
}

double TqLaminate::SquareInches() const
{
    return ToInches(Width, W_Units) * ToInches(Length, L_Units);
}

double TqInkjetInk::InkML() const
{
    // Unlike the laminate's units, this comparison is case-sensitive: "OZ" would count as
    // millilitres.
    if (ContainerUnits == QLatin1String("oz"))
        return ContainerSize * 29.571875;
    return ContainerSize;
}
