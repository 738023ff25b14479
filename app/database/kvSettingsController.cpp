#include "kvSettingsController.h"

#include "Broker.h"
#include "kvSettingsConst.h"
#include "kvUtils.h"
#include "kvboSettings.h"
#include "qlboErrors.h"
#include "qlboServices.h"

TkvIntfPtr<IQLSettings> kvgSettingsStore;

namespace {

const QString kSettingClass = QStringLiteral("TkvboSetting");

TObjectRef<TkvboSetting> Find(const QString& aName)
{
    auto o = TPersistentObject::Retrieve(kSettingClass, aName, qlBroker());
    if (o)
        o->Refresh();
    return TObjectRef<TkvboSetting>(dynamic_cast<TkvboSetting*>(o.Get()));
}

void Store(TkvboSetting* aSetting, const QString& aValue)
{
    aSetting->SetValue(aValue);
    aSetting->SetBroker(qlBroker());
    aSetting->Store();
}

} // namespace

void TkvSettings::AddSetting(const QString& aName, const QString& aValue)
{
    if (auto existing = Find(aName)) {
        Store(existing.Get(), aValue);
        return;
    }
    auto created = TPersistentObject::Create(kSettingClass);
    created->SetId(aName);
    Store(dynamic_cast<TkvboSetting*>(created.Get()), aValue);
}

QString TkvSettings::GetSettingValue(const QString& aName, const QString& aDefault)
{
    const auto setting = Find(aName);
    return setting ? setting->Value() : aDefault;
}

bool TkvSettings::SettingExists(const QString& aName)
{
    return bool(Find(aName));
}

void TkvSettings::UpdateSetting(const QString& aName, const QString& aValue)
{
    AddSetting(aName, aValue);
}

qint32 kvQueryTimeoutSetting()
{
    const QString text = kvgSettingsStore
        ? kvgSettingsStore->GetSettingValue(QString(kvSettingsConst::QueryTimeoutMS),
                                            QString(kvSettingsConst::QueryTimeoutMSDefault))
        : QString(kvSettingsConst::QueryTimeoutMSDefault);
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EQLboError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QByteArray kvStringCipherKeyFromSettings()
{
    TBroker* broker = qlBroker();
    if (!kvgSettingsStore || !broker || !broker->IsConnected() || !broker->HasTable(QStringLiteral("Settings")))
        return QByteArray();
    return kvgSettingsStore->GetSettingValue(QString::fromLatin1(kvStringCipherKeySetting), QString()).toUtf8();
}

void kvInsertSetting(const QString& aName, const QString& aValue)
{
    if (aName.trimmed().isEmpty())
        throw EQLboError(QStringLiteral("A setting needs a name"));
    if (Find(aName))
        throw EQLboError(QStringLiteral("There is already a setting named %1").arg(aName));
    auto created = TPersistentObject::Create(kSettingClass);
    created->SetId(aName);
    Store(dynamic_cast<TkvboSetting*>(created.Get()), aValue);
}

void kvDeleteSetting(const QString& aName)
{
    if (auto setting = Find(aName)) {
        setting->SetBroker(qlBroker());
        setting->Dispose();
    }
}
