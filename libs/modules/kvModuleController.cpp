#include "kvModuleController.h"

#include "kvAssert.h"

TkvPluginFactory::TkvPluginFactory(const QString& aName, const QString& aDescription, THYPluginKind aKind,
                                   const QList<QUuid>& aInterfaces, TCreator aCreator)
    : FName(aName)
    , FDescription(aDescription)
    , FKind(aKind)
    , FInterfaces(aInterfaces)
    , FCreator(std::move(aCreator))
{
    kvAssert(!FName.isEmpty(), QStringLiteral("A plug-in factory needs a name"));
    kvAssert(bool(FCreator), QStringLiteral("A plug-in factory needs a creator"));
}

TkvIntfPtr<IHYPlugin> TkvPluginFactory::CreateInstance()
{
    return FCreator();
}

TkvModuleController::TkvModuleController(const QString& aName, const QString& aDescription)
    : FName(aName)
    , FDescription(aDescription)
{
}

void TkvModuleController::AddFactory(const TkvIntfPtr<IHYPluginFactory>& aFactory)
{
    kvAssert(bool(aFactory), QStringLiteral("No plug-in factory given"));
    FFactories.push_back(aFactory);
}

void TkvModuleController::AddClassFactory(const QString& aClassName, THYClassFactory aFactory)
{
    kvAssert(!aClassName.isEmpty() && bool(aFactory), QStringLiteral("A class factory needs a class name and a creator"));
    FClassFactories.insert(aClassName, std::move(aFactory));
}

void TkvModuleController::SetHost(IInterface* aHost)
{
    FHost = aHost;
    HostChanged(aHost);
}

TkvIntfPtr<IHYPluginFactory> TkvModuleController::GetFactory(qint32 aIndex)
{
    if (aIndex < 0 || aIndex >= GetFactoryCount())
        return {};
    return FFactories[size_t(aIndex)];
}
