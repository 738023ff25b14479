#pragma once

// The record that marks that a plug-in's default data has been imported
// into the database: one per plug-in, its Id the plug-in's ID.

#include "PersistentObject.h"

class TQLboPluginDefaults : public TPersistentObject
{
public:
    explicit TQLboPluginDefaults(const TClassMetadata* aClass);

    virtual bool GetDefaultItemsImported() const;
    virtual QString GetPluginID() const;
    virtual void SetDefaultItemsImported(bool aValue);
    virtual void SetPluginID(const QString& aValue);

    bool DefaultItemsImported() const { return GetDefaultItemsImported(); }
    QString PluginID() const { return GetPluginID(); }
    QByteArray DefaultBusinessObject() const;
    void SetDefaultBusinessObject(const QByteArray& aValue);
    QByteArray SettingsData() const;
    void SetSettingsData(const QByteArray& aValue);

protected:
    // Before stored values are read: no plug-in, nothing imported.
    void Initialize() override;
};

void qlboPluginDefaultsRegister();
