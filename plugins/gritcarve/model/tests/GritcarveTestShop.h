#pragma once

// The in-memory shop of the plug-ins' tests, with a host whose new members
// of the sign's lists are of the right kind ("Paints" liquids, the others
// sheets), so that a wrapper's new member can be filled in place.

#include "PluginTestShop.h"
#include "kvGritcarveModel.h"

class TShopHost : public TTestHost
{
public:
    TkvIntfPtr<IkvListMember> CreateNewListMember(const QString& aListID) override
    {
        ++CreatedMembers;
        TTestMemberData* data;
        TkvIntfPtr<IkvListMember> member;
        if (aListID == QLatin1String("Paints")) {
            auto* paint = new TLiquid;
            paint->Coverage = new TAnyMeasure(0, euSqInches);
            paint->Volume = new TAnyMeasure(0, euQuarts);
            data = &paint->Data;
            member = paint;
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

// Every material of the sign chosen, by the IDs the shops give them:
// "SUB", "MASK", "TAPE", "LEAF" and the paints "PRIMER", "BG", "DECO" and
// "SIZE".
inline void ChooseEveryMaterial(TkvpboGritcarveLineItem& aItem)
{
    aItem.SetSubstrateID(QStringLiteral("SUB"));
    aItem.SetSandblastMaskID(QStringLiteral("MASK"));
    aItem.SetTransferTapeID(QStringLiteral("TAPE"));
    aItem.SetPrimerID(QStringLiteral("PRIMER"));
    aItem.SetBGPaintID(QStringLiteral("BG"));
    aItem.SetDecorativePaintID(QStringLiteral("DECO"));
    aItem.SetLeafID(QStringLiteral("LEAF"));
    aItem.SetSizeID(QStringLiteral("SIZE"));
}
