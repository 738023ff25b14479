#pragma once

// The classes the developer test plug-in exercises: a chain of three
// generations whose defaults override each other, and a line item of its
// own.

#include "kvPluginModel.h"

class TkvpboTestParent : public TkvpboPluginObject
{
    KV_PBO_INTEGER(ParentInt)

public:
    explicit TkvpboTestParent(const TClassMetadata* aClass);

protected:
    void InitializeDefaults() override;
};

class TkvpboTestChild : public TkvpboTestParent
{
    KV_PBO_INTEGER(ChildInt)

public:
    explicit TkvpboTestChild(const TClassMetadata* aClass);
};

class TkvpboTestGrandkid : public TkvpboTestChild
{
    KV_PBO_INTEGER(GrandkidInt)

public:
    explicit TkvpboTestGrandkid(const TClassMetadata* aClass);

protected:
    void InitializeDefaults() override;
};

class TkvpboTestPluginLineItem : public TkvpboPluginLineItem
{
public:
    using TkvpboPluginLineItem::TkvpboPluginLineItem;
};
