#include "kvFundamodModel.h"

#include "PersistentModel.h"
#include "kvAssert.h"
#include "kvHRWModel.h"
#include "kvTestPluginModel.h"

#include <QFile>

static void InitFundamodModelResources()
{
    Q_INIT_RESOURCE(kvFundamodModel);
}

QByteArray FundamodModelXML()
{
    InitFundamodModelResources();
    QFile file(QStringLiteral(":/fundamod/kvFundamodModel.xml"));
    kvAssert(file.open(QIODevice::ReadOnly), QStringLiteral("The Fundamod model resource is missing"));
    return file.readAll();
}

QList<QPair<QString, TObjectFactory>> FundamodClassFactories()
{
    return {
        {QStringLiteral("TkvpboHRWItem"), MakeObjectFactory<TkvpboHRWItem>()},
        {QStringLiteral("TkvpboHRWSubItem"), MakeObjectFactory<TkvpboHRWSubItem>()},
        {QStringLiteral("TkvpboHRWEmployee"), MakeObjectFactory<TkvpboHRWEmployee>()},
        {QStringLiteral("TkvpboHRW"), MakeObjectFactory<TkvpboHRW>()},
        {QStringLiteral("TkvpboTestParent"), MakeObjectFactory<TkvpboTestParent>()},
        {QStringLiteral("TkvpboTestChild"), MakeObjectFactory<TkvpboTestChild>()},
        {QStringLiteral("TkvpboTestGrandkid"), MakeObjectFactory<TkvpboTestGrandkid>()},
        {QStringLiteral("TkvpboTestPluginLineItem"), MakeObjectFactory<TkvpboTestPluginLineItem>()},
    };
}

void FundamodModelRegister()
{
    for (const auto& [name, factory] : FundamodClassFactories())
        TPersistentModel::RegisterFactory(name, factory);
    TPersistentModel::Live()->LoadFromXML(FundamodModelXML(), QStringLiteral("Fundamod"));
}
