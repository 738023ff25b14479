#pragma once

// The in-memory shop of the plug-ins' tests; the sign's new members are
// liquids in "Paints" and sheets elsewhere (TShopHost).

#include "PluginTestShop.h"
#include "kvGritcarveModel.h"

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
