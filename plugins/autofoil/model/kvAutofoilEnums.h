#pragma once

// The vehicle-wrap plug-in's enumerations, stored as integer attributes,
// and a property over such an attribute.

#include "kvPluginObject.h"

enum TkvBodyStyle : int { bsNone = -1, bsCoupe, bsWagon, bsPickup, bsPickupExtended, bsVan, bsBox };
enum TkvRivets : int { rNone, rSome, rLots };
enum TkvCorrugation : int { cNone, cSome, cLots };
enum TkvCompoundCurves : int { ccEasy, ccMedium, ccHard };

// Name() and SetName(value) over an integer attribute of the same name.
#define KV_PBO_ENUM(Type, Name)                                                                    \
public:                                                                                            \
    Type Name() const { return Type(f##Name##Attr->AsInteger()); }                                 \
    void Set##Name(Type aValue) { f##Name##Attr->SetAsInteger(aValue); }                           \
                                                                                                   \
private:                                                                                           \
    TAttribute* const f##Name##Attr = Attr(#Name);                                                 \
                                                                                                   \
public:
