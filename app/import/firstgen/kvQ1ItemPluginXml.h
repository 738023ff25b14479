#pragma once

// The pricing plug-in of a first-generation line item and the line-item XML
// that plug-in reopens the item from. A first-generation item row carries
// an item type and generic columns (S1..S9, I1..I27, F1..F8, B1..B4,
// C2..C8) whose meaning depends on the type; the functions here map them to
// the plug-in's elements. Materials and machines are referred to by the Ids
// of the list members the earlier import steps created, through look-ups
// the caller hands in.
//
// Values are written once escaped, Booleans as "True"/"False" and numbers
// in the invariant form ("." decimals, whatever the user's locale), so the
// same row always gives the same text.

#include "kvError.h"

#include <QString>

#include <functional>

class TFirstGenRecord;
class TFirstGenTable;

// A one- or two-dimensional item found by its unique list name.
struct TQ1DimensionalItem
{
    QString ID;
    bool OneDimensional = false;
    // The unit of the item's length (one-dimensional) or height measure.
    int Units = 0;
};

struct TQ1ItemLookups
{
    // The Id of the member of aListName whose unique list name is
    // aUniqueListName; empty when there is none.
    std::function<QString(const QString& aListName, const QString& aUniqueListName)> MemberID;
    // The member of "OneDimensionalItems_AcctLink", else of
    // "TwoDimensionalItems_AcctLink", named aName; false when neither has one.
    std::function<bool(const QString& aName, TQ1DimensionalItem& aItem)> DimensionalItem;
    // Lengths in millimetres rather than inches.
    bool UseMetricUnits = false;
    // The first generation's garment table ("textiles.db"), for embroidery.
    const TFirstGenTable* Garments = nullptr;
};

// An item row that cannot be turned into its plug-in's XML (an embroidered
// garment size that is not in the garment list); the caller skips the
// document.
class EQ1ItemError : public EkvError
{
public:
    using EkvError::EkvError;
};

// The plug-in that prices items of that type; empty for types it has none.
QString ItemPluginName(int aItemType);

// The XML of the current item row aItem of type aItemType; empty for the
// types without XML and for an embroidery row whose garment code is not in
// the garment table. Raises EQ1ItemError for an embroidered garment size
// missing from "Garments_AcctLink".
QString BuildItemPluginXML(int aItemType, const TFirstGenRecord& aItem, const TQ1ItemLookups& aLookups);

// Look-ups over the cached lists of the list registry.
TQ1ItemLookups kvQ1ListLookups(bool aUseMetricUnits, const TFirstGenTable* aGarments);
