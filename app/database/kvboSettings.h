#pragma once

// One setting of the database's settings store: its Id is the setting's
// name, its value a text.

#include "PersistentObject.h"

class TkvboSetting : public TPersistentObject
{
public:
    explicit TkvboSetting(const TClassMetadata* aClass);
    QString Value() const;
    void SetValue(const QString& aValue);

protected:
    // Event 1002 with the setting, after the store.
    void AfterStore() override;
};

void kvboSettingsRegister();
