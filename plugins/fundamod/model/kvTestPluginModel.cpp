/*
 * Sets the default values of a three-level class chain, each override calling its base first so
 * that the most derived class has the last word.
 */
#include "kvTestPluginModel.h"

TkvpboTestParent::TkvpboTestParent(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

void TkvpboTestParent::InitializeDefaults()
{
    TkvpboPluginObject::InitializeDefaults();
    SetParentInt(123);
}

TkvpboTestChild::TkvpboTestChild(const TClassMetadata* aClass) : TkvpboTestParent(aClass) {}

TkvpboTestGrandkid::TkvpboTestGrandkid(const TClassMetadata* aClass) : TkvpboTestChild(aClass) {}

void TkvpboTestGrandkid::InitializeDefaults()
{
    // The child has no override, so this runs the parent's, which sets ParentInt to 123; the 333
    // below must come after it to win.
    TkvpboTestChild::InitializeDefaults();
    SetGrandkidInt(123);
    SetChildInt(222);
    SetParentInt(333);
}
