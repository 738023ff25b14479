#pragma once

// The interfaces of the plug-in module layer: what a plug-in library offers
// the host's module manager (a module controller with plug-in factories) and
// what every plug-in instance answers. The module manager and the library-side
// helpers that implement them live in the modules library; these
// declarations sit here because the contract's plug-in interfaces derive
// from them.

#include "kvInterface.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

class QWidget;
class TClassMetadata;
class TPersistentObject;

class IHYPlugin;
class IHYVisualPlugin;
class IHYNonVisualPlugin;
class IHYPluginFactory;
class IHYModuleController;

// What a factory makes: a window that the host embeds, or an object without one.
enum THYPluginKind : int {
    hpkVisual = 0,
    hpkNonVisual = 1,
};

// Every plug-in instance. The module manager assigns the host right after it
// created the instance; the host answers IQLHostServices.
class IHYPlugin : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{5D15C2D5-7B90-4E49-9816-14FE8E51C126}")
    // Assigns the host (nullptr: the host is removed).
    virtual void SetHost(IInterface* aHost) = 0;
    // The assigned host, without a reference; nullptr when none.
    virtual IInterface* GetHost() = 0;
};

// A plug-in with a window. The window is held by its owner: the host window
// it is shown in frees it; AddRef and Release do not count.
class IHYVisualPlugin : public IHYPlugin
{
    KV_INTERFACE_ID(IHYPlugin, "{8C88BA60-4F25-4DB9-8414-FC75629CF8AB}")
    // The plug-in's window.
    virtual QWidget* GetForm() = 0;
    // Shows the window inside aParent, which owns it from then on.
    virtual void ShowParented(QWidget* aParent) = 0;
};

// A plug-in without a window: reference counted.
class IHYNonVisualPlugin : public IHYPlugin
{
    KV_INTERFACE_ID(IHYPlugin, "{180D1FE6-629E-4EB7-9207-675104762036}")
};

// Makes instances of one plug-in, registered under its name.
class IHYPluginFactory : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{9FE605F8-61E0-457F-ADCA-FCC697E61B41}")
    virtual QString GetName() = 0;
    virtual QString GetDescription() = 0;
    virtual THYPluginKind GetKind() = 0;
    // The interfaces every instance answers (so the host can tell a pricing
    // plug-in or a debug plug-in without creating one).
    virtual QList<QUuid> GetSupportedInterfaces() = 0;
    // A new instance; its host is not assigned yet.
    virtual TkvIntfPtr<IHYPlugin> CreateInstance() = 0;
};

// Builds the C++ object of one persistent class of a library's model (the
// persistence layer's object factory): the object is made in the library
// that declares the class.
using THYClassFactory = std::function<TPersistentObject*(const TClassMetadata* aClass)>;

// The one controller of a plug-in library, reached through the library's
// exported entry point HYGetModuleController.
class IHYModuleController : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{109607F8-8211-4648-8D5C-75DA577A9B83}")
    virtual QString GetName() = 0;
    virtual QString GetDescription() = 0;
    // Hands the controller the host (nullptr: the host goes away). The
    // controller registers the library's visual plug-ins and lists here.
    virtual void SetHost(IInterface* aHost) = 0;
    virtual qint32 GetFactoryCount() = 0;
    virtual TkvIntfPtr<IHYPluginFactory> GetFactory(qint32 aIndex) = 0;
    // The library's persistence model (XML), empty when it carries none.
    virtual QByteArray GetModelResource() = 0;
    // The factory of a class of that model, empty when the class has no C++
    // class of its own (its objects are then made as its parent's are). The
    // host takes it only when it takes the class into its model.
    virtual THYClassFactory GetClassFactory(const QString& aClassName) = 0;
};

// The entry point every plug-in library exports as extern "C": returns the
// library's controller with a reference added for the caller.
using THYGetModuleControllerProc = IHYModuleController* (*)();
inline constexpr char HYGetModuleControllerName[] = "HYGetModuleController";
