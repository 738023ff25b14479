#pragma once

// A small in-memory shop for the pricing plug-ins' line items: sheet
// materials, liquids and printers as list members of the test host, with
// their prices per square unit worked out from cost, markup and size.

#include "TestHost.h"
#include "kvObjectXML.h"
#include "kvPluginListMembers.h"
#include "kvPluginSettings.h"
#include "kvUnits.h"

// A measure of any kind: distance, area or volume.
class TAnyMeasure : public TTestMeasure
{
public:
    TAnyMeasure(double aValue, TQLUnit aUnit)
    {
        Value = aValue;
        Unit = aUnit;
    }
    double ValueAsUnit(TQLUnit aUnit) override
    {
        if (Unit >= euSqInches && Unit <= euSqMeters)
            return QLConvertArea(Value, Unit, aUnit);
        if (Unit >= euOunces && Unit <= euLiters)
            return QLConvertVolume(Value, Unit, aUnit);
        return QLConvertDistance(Value, Unit, aUnit);
    }
};

template <class Intf>
class TPricedMember : public TTestMember<Intf>
{
public:
    Currency Cost;
    qint32 Markup = 100;
    Currency GetTotal() override { return Cost + Cost.Percent(Markup); }
    qint32 GetCXItemID() override { return 0; }
    void SetTotal(Currency) override {}
    void SetCXItemID(qint32) override {}
    Currency GetCost() override { return Cost; }
    QString GetPartNumber() override { return {}; }
    qint32 GetMarkupPercentage() override { return Markup; }
    void SetCost(Currency aValue) override { Cost = aValue; }
    void SetPartNumber(const QString&) override {}
};

class TSheetMaterial : public TPricedMember<IkvTwoDimensionalItem>
{
public:
    TkvIntfPtr<TAnyMeasure> Width;
    TkvIntfPtr<TAnyMeasure> Height;
    double AreaIn(TQLUnit aUnit) { return QLConvertArea(Width->ValueAsUnit(euInches) * Height->ValueAsUnit(euInches), euSqInches, aUnit); }
    TkvUnits ValidUnits() override { return {}; }
    double CostPer(TQLUnit aUnit) override { return Cost.ToDouble() / AreaIn(aUnit); }
    double TotalPer(TQLUnit aUnit) override { return GetTotal().ToDouble() / AreaIn(aUnit); }
    bool GetAutoEnterSize() override { return false; }
    void SetAutoEnterSize(bool) override {}
    TkvIntfPtr<IkvMeasure> GetHeight_() override { return Height.Get(); }
    TkvIntfPtr<IkvMeasure> GetWidth_() override { return Width.Get(); }
};

class TLiquid : public TPricedMember<IkvLiquidItem>
{
public:
    TkvIntfPtr<TAnyMeasure> Coverage;
    TkvIntfPtr<TAnyMeasure> Volume;
    // Per unit of volume or of coverage, as the host's liquids answer.
    double CostPer(TQLUnit aUnit) override { return Cost.ToDouble() / Per(aUnit); }
    double TotalPer(TQLUnit aUnit) override { return GetTotal().ToDouble() / Per(aUnit); }
    double Per(TQLUnit aUnit)
    {
        return (aUnit >= euOunces && aUnit <= euLiters ? Volume : Coverage)->ValueAsUnit(aUnit);
    }
    TkvIntfPtr<IkvMeasure> GetCoverage_() override { return Coverage.Get(); }
    TkvIntfPtr<IkvMeasure> GetVolume_() override { return Volume.Get(); }
    double OzForSqIn(double) override { return 0; }
};

class TPrinterMember : public TTestMember<IkvMachine>
{
public:
    TkvIntfPtr<IkvLaborRate> Rate;
    TkvIntfPtr<IkvLaborRate> _GetLaborRate() override { return Rate; }
};

// The extras of a printer of aList with one print speed (of a resolution,
// when given).
inline QString PrinterExtras(const QString& aList, const QString& aSpeedName, double aSpeed, TQLUnit aUnit,
                             qint32 aHorzDPI = 0, qint32 aVertDPI = 0)
{
    auto printer = kvObjectAs<TkvpboPrinter>(TPersistentObject::Create(QStringLiteral("TkvpboPrinter")), "printer");
    auto speed =
        kvObjectAs<TkvpboPrintSpeed>(TPersistentObject::Create(QStringLiteral("TkvpboPrintSpeed")), "print speed");
    speed->SetDescription(aSpeedName);
    speed->SetSpeed(aSpeed);
    speed->SetSqUnitsPerHr(aUnit);
    speed->Resolution()->SetHorzDPI(aHorzDPI);
    speed->Resolution()->SetVertDPI(aVertDPI);
    printer->SetListName(aList);
    printer->AddPrintSpeed(speed.Get());
    return kvInstantObjectToXML(printer.Get());
}


// A shop host whose new members are of the kind their list holds (liquids,
// printers or custom members for the lists named; sheets for any other),
// so that a wrapper's new member can be filled in place, as the settings
// dialogs' examples are.
class TShopHost : public TTestHost
{
public:
    QStringList LiquidLists;
    QStringList PrinterLists;
    QStringList CustomLists;

    TkvIntfPtr<IkvListMember> CreateNewListMember(const QString& aListID) override
    {
        ++CreatedMembers;
        TTestMemberData* data;
        TkvIntfPtr<IkvListMember> member;
        if (LiquidLists.contains(aListID)) {
            auto* liquid = new TLiquid;
            liquid->Coverage = new TAnyMeasure(0, euSqInches);
            liquid->Volume = new TAnyMeasure(0, euQuarts);
            data = &liquid->Data;
            member = liquid;
        } else if (PrinterLists.contains(aListID)) {
            auto* printer = new TPrinterMember;
            data = &printer->Data;
            member = printer;
        } else if (CustomLists.contains(aListID)) {
            auto* custom = new TTestCustomMember;
            data = &custom->Data;
            member = custom;
        } else {
            auto* sheet = new TSheetMaterial;
            sheet->Width = new TAnyMeasure(0, euInches);
            sheet->Height = new TAnyMeasure(0, euInches);
            data = &sheet->Data;
            member = sheet;
        }
        data->ID = QStringLiteral("NEW%1").arg(CreatedMembers);
        data->ListID = aListID;
        return member;
    }
};

// Installs a fresh shop host as HostServices for the life of the object.
class TShopScope
{
public:
    TShopScope() : fHost(new TShopHost) { HostServices = static_cast<IQLHostServices*>(fHost.Get()); }
    ~TShopScope() { HostServices = nullptr; }
    TShopHost* operator->() const { return fHost.Get(); }

private:
    TkvIntfPtr<TShopHost> fHost;
};
