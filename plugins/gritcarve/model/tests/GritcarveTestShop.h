#pragma once

// A small in-memory shop for the sandblasted-sign line item: sheets (by
// width and height) and paints (by coverage) priced from their cost and a
// markup. New members of the sign's lists are made of the right kind, so
// that a wrapper can be filled in place.

#include "TestHost.h"

// A measure of a distance, an area or a volume.
class TShopMeasure : public TTestMeasure
{
public:
    TShopMeasure(double aValue, TQLUnit aUnit)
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
class TShopMember : public TTestMember<Intf>
{
public:
    Currency Cost;
    qint32 Markup = 100;
    bool AutoEnterSize = false;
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

class TShopSheet : public TShopMember<IkvTwoDimensionalItem>
{
public:
    TkvIntfPtr<TShopMeasure> Width = new TShopMeasure(0, euInches);
    TkvIntfPtr<TShopMeasure> Height = new TShopMeasure(0, euInches);
    double AreaIn(TQLUnit aUnit)
    {
        return QLConvertArea(Width->ValueAsUnit(euInches) * Height->ValueAsUnit(euInches), euSqInches, aUnit);
    }
    TkvUnits ValidUnits() override { return {}; }
    double CostPer(TQLUnit aUnit) override { return AreaIn(aUnit) > 0 ? Cost.ToDouble() / AreaIn(aUnit) : 0; }
    double TotalPer(TQLUnit aUnit) override { return AreaIn(aUnit) > 0 ? GetTotal().ToDouble() / AreaIn(aUnit) : 0; }
    bool GetAutoEnterSize() override { return AutoEnterSize; }
    void SetAutoEnterSize(bool aValue) override { AutoEnterSize = aValue; }
    TkvIntfPtr<IkvMeasure> GetHeight_() override { return Height.Get(); }
    TkvIntfPtr<IkvMeasure> GetWidth_() override { return Width.Get(); }
};

class TShopPaint : public TShopMember<IkvLiquidItem>
{
public:
    TkvIntfPtr<TShopMeasure> Coverage = new TShopMeasure(0, euSqInches);
    TkvIntfPtr<TShopMeasure> Volume = new TShopMeasure(0, euQuarts);
    double Per(Currency aAmount, TQLUnit aUnit)
    {
        const double coverage = Coverage->ValueAsUnit(aUnit);
        return coverage > 0 ? aAmount.ToDouble() / coverage : 0;
    }
    double CostPer(TQLUnit aUnit) override { return Per(Cost, aUnit); }
    double TotalPer(TQLUnit aUnit) override { return Per(GetTotal(), aUnit); }
    TkvIntfPtr<IkvMeasure> GetCoverage_() override { return Coverage.Get(); }
    TkvIntfPtr<IkvMeasure> GetVolume_() override { return Volume.Get(); }
    double OzForSqIn(double) override { return 0; }
};

// The test host whose new members of "Paints" are paints and of the sign's
// other lists sheets.
class TShopHost : public TTestHost
{
public:
    TkvIntfPtr<IkvListMember> CreateNewListMember(const QString& aListID) override
    {
        ++CreatedMembers;
        TTestMemberData* data;
        TkvIntfPtr<IkvListMember> member;
        if (aListID == QLatin1String("Paints")) {
            auto* paint = new TShopPaint;
            data = &paint->Data;
            member = paint;
        } else {
            auto* sheet = new TShopSheet;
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
