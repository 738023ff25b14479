/*
 * Records per plug-in whether its default items were imported, next to two byte arrays for its
 * business object and its settings. The accessors read and write named attributes directly and
 * keep no copy in the object. Initialize gives a new record its starting values.
 */
#include "qlboPluginDefaults.h"

#include "PersistentModel.h"

TQLboPluginDefaults::TQLboPluginDefaults(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

bool TQLboPluginDefaults::GetDefaultItemsImported() const { return Value(QStringLiteral("DefaultItemsImported")).toBool(); }
QString TQLboPluginDefaults::GetPluginID() const { return Value(QStringLiteral("PluginID")).toString(); }
void TQLboPluginDefaults::SetDefaultItemsImported(bool aValue)
{
    SetValue(QStringLiteral("DefaultItemsImported"), aValue);
}
void TQLboPluginDefaults::SetPluginID(const QString& aValue) { SetValue(QStringLiteral("PluginID"), aValue); }
QByteArray TQLboPluginDefaults::DefaultBusinessObject() const
{
    return Value(QStringLiteral("DefaultBusinessObject")).toByteArray();
}
void TQLboPluginDefaults::SetDefaultBusinessObject(const QByteArray& aValue)
{
    SetValue(QStringLiteral("DefaultBusinessObject"), aValue);
}
QByteArray TQLboPluginDefaults::SettingsData() const { return Value(QStringLiteral("SettingsData")).toByteArray(); }
void TQLboPluginDefaults::SetSettingsData(const QByteArray& aValue) { SetValue(QStringLiteral("SettingsData"), aValue); }

void TQLboPluginDefaults::Initialize()
{
    // The base goes first, so the values set below are the ones that stand. The two byte arrays
    // are not set here.
    TPersistentObject::Initialize();
    SetPluginID(QString());
    SetDefaultItemsImported(false);
}

void qlboPluginDefaultsRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboPluginDefaults"), MakeObjectFactory<TQLboPluginDefaults>());
}
