#pragma once

// The library side of the plug-in module layer: what a plug-in library
// builds on. One module controller per library (exported through
// KV_EXPORT_MODULE_CONTROLLER), one factory per plug-in, and the bases of
// visual plug-ins (windows, held by their owner) and non-visual plug-ins
// (reference counted).

#include "kvModuleIntf.h"
#include "kvModuleVersion.h"

#include <QHash>
#include <QLayout>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <vector>

// Makes instances of one plug-in.
class TkvPluginFactory : public TkvInterfacedObject<IHYPluginFactory>
{
public:
    using TCreator = std::function<TkvIntfPtr<IHYPlugin>()>;

    TkvPluginFactory(const QString& aName, const QString& aDescription, THYPluginKind aKind,
                     const QList<QUuid>& aInterfaces, TCreator aCreator);

    QString GetName() override { return FName; }
    QString GetDescription() override { return FDescription; }
    THYPluginKind GetKind() override { return FKind; }
    QList<QUuid> GetSupportedInterfaces() override { return FInterfaces; }
    TkvIntfPtr<IHYPlugin> CreateInstance() override;

private:
    QString FName;
    QString FDescription;
    THYPluginKind FKind;
    QList<QUuid> FInterfaces;
    TCreator FCreator;
};

// The controller of one plug-in library. A library derives from it and
// registers its visual plug-ins and lists with the host in HostChanged.
class TkvModuleController : public TkvInterfacedObject<IHYModuleController>
{
public:
    explicit TkvModuleController(const QString& aName, const QString& aDescription = QString());

    // A factory for the plug-in class TPlugin (default-constructible, made
    // without an owner); its kind and interfaces come from the class.
    template <class TPlugin>
    void AddPluginFactory(const QString& aName, const QString& aDescription = QString())
    {
        constexpr bool visual = std::is_base_of_v<IHYVisualPlugin, TPlugin>;
        AddFactory(TkvIntfPtr<IHYPluginFactory>(new TkvPluginFactory(
            aName, aDescription, visual ? hpkVisual : hpkNonVisual, TPlugin::SupportedInterfaceIDs(),
            [] {
                // Asked for by GUID: a plug-in answering two interfaces of
                // the IHYPlugin family (a visual debug plug-in) has two.
                auto* plugin = new TPlugin();
                return kvQuery<IHYPlugin>(plugin->AsInterface());
            })));
    }
    void AddFactory(const TkvIntfPtr<IHYPluginFactory>& aFactory);
    // The library's persistence model (XML), e.g. read from its Qt resource.
    void SetModelResource(const QByteArray& aModel) { FModel = aModel; }
    // The C++ class TObject (constructed from its class metadata) of the
    // model class aClassName. The host registers it only together with the
    // class: when its model has that class already, both are dropped.
    template <class TObject>
    void AddClassFactory(const QString& aClassName)
    {
        AddClassFactory(aClassName, [](const TClassMetadata* aClass) -> TPersistentObject* {
            return new TObject(aClass);
        });
    }
    void AddClassFactory(const QString& aClassName, THYClassFactory aFactory);

    IInterface* Host() const { return FHost.Get(); }

    QString GetName() override { return FName; }
    QString GetDescription() override { return FDescription; }
    void SetHost(IInterface* aHost) final;
    qint32 GetFactoryCount() override { return qint32(FFactories.size()); }
    TkvIntfPtr<IHYPluginFactory> GetFactory(qint32 aIndex) override;
    QByteArray GetModelResource() override { return FModel; }
    THYClassFactory GetClassFactory(const QString& aClassName) override { return FClassFactories.value(aClassName); }

protected:
    // Runs whenever the host changes (nullptr: it went away).
    virtual void HostChanged(IInterface* aHost) {}

private:
    QString FName;
    QString FDescription;
    TkvIntfPtr<IInterface> FHost;
    std::vector<TkvIntfPtr<IHYPluginFactory>> FFactories;
    QByteArray FModel;
    QHash<QString, THYClassFactory> FClassFactories;
};

// The base of a visual plug-in: a window answering Intfs (IHYVisualPlugin or
// interfaces derived from it). The window is held by its owner: the host
// window it is shown in frees it, or, while it has none, the module manager
// when the instance is released.
template <class... Intfs>
class TkvVisualPluginForm : public QWidget, public TkvOwnedInterfaces<Intfs...>
{
    static_assert((std::is_base_of_v<IHYVisualPlugin, Intfs> || ...), "a visual plug-in answers IHYVisualPlugin");

public:
    TkvVisualPluginForm() : QWidget(nullptr) {}

    void SetHost(IInterface* aHost) override
    {
        FHost = aHost;
        HostChanged(aHost);
    }
    IInterface* GetHost() override { return FHost.Get(); }
    QWidget* GetForm() override { return this; }
    void ShowParented(QWidget* aParent) override
    {
        setParent(aParent);
        if (aParent && aParent->layout())
            aParent->layout()->addWidget(this);
        QWidget::show();
    }

protected:
    virtual void HostChanged(IInterface* aHost) {}

private:
    TkvIntfPtr<IInterface> FHost;
};

// The base of a non-visual plug-in: reference counted, freed by its last Release.
template <class... Intfs>
class TkvNonVisualPlugin : public TkvInterfacedObject<Intfs...>
{
    static_assert((std::is_base_of_v<IHYNonVisualPlugin, Intfs> || ...), "a non-visual plug-in answers IHYNonVisualPlugin");

public:
    void SetHost(IInterface* aHost) override
    {
        FHost = aHost;
        HostChanged(aHost);
    }
    IInterface* GetHost() override { return FHost.Get(); }

protected:
    virtual void HostChanged(IInterface* aHost) {}

private:
    TkvIntfPtr<IInterface> FHost;
};

// Exports the contract version a library is built for. Used once per
// library, by KV_EXPORT_MODULE_CONTROLLER.
#define KV_EXPORT_MODULE_CONTRACT_VERSION(aVersion)                                                \
    extern "C" Q_DECL_EXPORT const quint32 HYModuleContractVersion = (aVersion);

// Defines the library's exported entry point HYGetModuleController and the
// contract version the library is built for (HYModuleContractVersion). The
// controller is made on the first call and lives as long as the library;
// each call hands the caller a reference.
#define KV_EXPORT_MODULE_CONTROLLER(aControllerClass)                                              \
    KV_EXPORT_MODULE_CONTRACT_VERSION(HYContractVersion)                                           \
    extern "C" Q_DECL_EXPORT IHYModuleController* HYGetModuleController()                          \
    {                                                                                              \
        static IHYModuleController* const controller = [] {                                        \
            IHYModuleController* c = new aControllerClass();                                       \
            c->AddRef();                                                                           \
            return c;                                                                              \
        }();                                                                                       \
        controller->AddRef();                                                                      \
        return controller;                                                                         \
    }
