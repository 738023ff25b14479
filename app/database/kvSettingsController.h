#pragma once

// The settings store of the open database: name/value texts in the table
// Settings, read from the database at every call.

#include "kvIntf.h"

class TkvSettings : public TkvInterfacedObject<IQLSettings>
{
public:
    // Inserts or updates.
    void AddSetting(const QString& aName, const QString& aValue) override;
    // The stored value, or aDefault when there is no such setting.
    QString GetSettingValue(const QString& aName, const QString& aDefault) override;
    bool SettingExists(const QString& aName) override;
    // Inserts or updates.
    void UpdateSetting(const QString& aName, const QString& aValue) override;
};

// Created by QuillaryDatabaseInitialize (which also sets Quillbase's
// kvgSettings), cleared by QuillaryDatabaseFinalize.
extern TkvIntfPtr<IQLSettings> kvgSettingsStore;

// The value of "QueryTimeoutMS" (default 35000); a value that is not a whole
// number raises EQLboError.
qint32 kvQueryTimeoutSetting();

// The pass phrase of the string cipher from the setting "StringCipherKey" of
// the open database; empty (the built-in phrase) while no database with
// settings is open. QuillaryDatabaseInitialize installs it as the cipher's
// key provider. A failing read raises rather than fall back to another key.
QByteArray kvStringCipherKeyFromSettings();

// A new setting; raises EQLboError when the name is blank or taken.
void kvInsertSetting(const QString& aName, const QString& aValue);
// Removes a setting; one that is not there is no error.
void kvDeleteSetting(const QString& aName);
