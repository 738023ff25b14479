#pragma once

// A named slot per plug-in in which the program keeps one of the plug-in's
// own objects (its settings, its item maps) as XML. The pair of plug-in ID
// and unique ID names one row.

#include "PersistentObject.h"

class TQLboPluginDataStore : public TPersistentObject
{
public:
    explicit TQLboPluginDataStore(const TClassMetadata* aClass);

    QString PluginID() const;
    void SetPluginID(const QString& aValue);
    QString UniqueID() const;
    void SetUniqueID(const QString& aValue);
    // The plug-in object in the persistent XML form.
    QString Data() const;
    void SetData(const QString& aValue);

    // The row of the pair, looked up with both values bound; with aCreate a
    // new, unstored row of the pair when there is none, else null.
    static TObjectRef<TQLboPluginDataStore> Find(const QString& aPluginID, const QString& aUniqueID,
                                                 bool aCreate = false);
};

void qlboPluginDataStoreRegister();
