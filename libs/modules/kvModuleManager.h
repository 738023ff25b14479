#pragma once

// The host side of the plug-in module layer. The module manager loads the
// plug-in libraries (every *.so of a folder, by default "plugins" beside the
// program), refuses a library built for another contract version (its
// exported HYModuleContractVersion, read before anything of it is called),
// takes each library's module controller from its exported
// HYGetModuleController, hands it the host, keeps the plug-in factories by
// name with the interfaces their instances answer, and creates and releases
// plug-in instances. Libraries are never unloaded: code of a library may be
// referenced as long as the process runs.

#include "kvModuleIntf.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLibrary;
class TPersistentModel;

// The host object handed to controllers and plug-ins: answers what its
// delegates answer (the host services, ...), asked in the order added.
class TkvPluginHost : public TkvInterfacedObject<IInterface>
{
public:
    void AddDelegate(IInterface* aDelegate);
    void ClearDelegates() { FDelegates.clear(); }

protected:
    bool QueryDelegated(const QUuid& aIID, void** aObj) override;

private:
    std::vector<TkvIntfPtr<IInterface>> FDelegates;
};

// One registered plug-in: what its factory says about it.
struct TkvPluginDescriptor
{
    QString Name;
    QString Description;
    THYPluginKind Kind = hpkVisual;
    QList<QUuid> Interfaces;
    QString ModuleFileName;
    TkvIntfPtr<IHYPluginFactory> Factory;

    bool Supports(const QUuid& aIID) const { return Interfaces.contains(aIID); }
    bool IsVisual() const { return Kind == hpkVisual; }
};

// One loaded library.
struct TkvLoadedModule
{
    QString FileName;
    // The file itself, links resolved: a library reached again through
    // another name is not loaded twice.
    QString CanonicalFileName;
    QString Name; // the controller's
    TkvIntfPtr<IHYModuleController> Controller;
    QByteArray ModelResource;
};

class TkvModuleManager
{
public:
    explicit TkvModuleManager(IInterface* aHost = nullptr);
    // Takes the host away from every controller and from the visual
    // instances whose windows an owner took, and frees the windows that no
    // owner took; the libraries stay loaded.
    ~TkvModuleManager();
    TkvModuleManager(const TkvModuleManager&) = delete;
    TkvModuleManager& operator=(const TkvModuleManager&) = delete;

    // The host handed to controllers (and to new instances).
    void SetHost(IInterface* aHost);
    IInterface* Host() const { return FHost.Get(); }

    // The folder "plugins" beside the program.
    static QString DefaultPluginFolder();
    // The libraries of a folder that match the platform's library suffix,
    // sorted by name, with their folder.
    static QStringList GetModuleFileNames(const QString& aFolder);

    // Runs before each library is loaded, with its file name.
    std::function<void(const QString& aFileName)> OnBeforeLoadModule;

    // Loads one library: resolves its entry point, takes its controller,
    // hands it the host and registers its factories. A library that fails
    // (cannot be loaded, lacks the entry point, has no controller, or raises
    // while taking the host) is logged with its file name and skipped:
    // returns false and remembers the reason. A library already loaded
    // under another name (a symbolic link to it) is skipped: false, and
    // nothing is remembered as failed.
    bool LoadModule(const QString& aFileName);
    // Loads every library of the folder; returns the number loaded.
    int LoadModules(const QString& aFolder = DefaultPluginFolder());

    const std::vector<TkvLoadedModule>& Modules() const { return FModules; }
    // Libraries that failed: file name and reason, in the order met.
    const std::vector<std::pair<QString, QString>>& FailedModules() const { return FFailed; }

    // Registered plug-ins in load order (a library's in its controller's order).
    const std::vector<TkvPluginDescriptor>& PluginDescriptors() const { return FDescriptors; }
    // The first plug-in registered under that name (exact match), or nullptr.
    const TkvPluginDescriptor* FindPluginDescriptor(const QString& aName) const;
    bool PluginIsRegistered(const QString& aName) const { return FindPluginDescriptor(aName) != nullptr; }
    // The names of the registered plug-ins that answer aIID.
    QStringList PluginNamesSupporting(const QUuid& aIID) const;

    // A new instance of the named plug-in with the host assigned; empty when
    // no plug-in has that name.
    TkvIntfPtr<IHYPlugin> CreateInstance(const QString& aName);
    TkvIntfPtr<IHYVisualPlugin> CreateVisualPlugin(const QString& aName);
    TkvIntfPtr<IHYNonVisualPlugin> CreateNonVisualPlugin(const QString& aName);

    // Lets go of an instance, which must still be alive: call it before the
    // host window that shows a visual plug-in closes. A visual plug-in's
    // window that no owner took is freed (by its own module's destructor);
    // one shown inside a host window stays with that window, which frees it.
    // A non-visual plug-in loses this reference.
    template <class T>
    void ReleaseInstance(TkvIntfPtr<T>& aInstance)
    {
        if (!aInstance)
            return;
        const QPointer<QWidget> form = TakeForm(aInstance.Get());
        aInstance.Reset();
        if (form && !form->parent())
            delete form.data();
    }

    // Takes the host back from an instance that may outlive it (which may
    // raise doing so: that is logged).
    static void DetachInstance(IHYPlugin* aInstance);

    // Merges the model resources of the loaded libraries into aModel (the
    // live model when none is given), the last loaded library first, so
    // that of several libraries defining one class the last loaded keeps
    // its definition; a class the model has already is never replaced. A
    // class taken comes with its C++ factory from the library's controller;
    // a class dropped leaves its factory out too (and is logged). A library
    // whose model cannot be merged (it is not valid, its controller raises
    // while its factories are looked up, or a new class of it would keep its
    // objects in the table of a class the model has) adds nothing, is
    // logged and remembered among the failed libraries with the reason; the
    // others are merged still. Returns the names of the classes added.
    QStringList MergeModelResources(TPersistentModel* aModel = nullptr);

private:
    QPointer<QWidget> TakeForm(IInterface* aInstance);
    // Merges one library's model, or raises and adds nothing.
    static QStringList MergeModelResource(const TkvLoadedModule& aModule, TPersistentModel* aModel);
    // Takes the host back from a controller, so that a library that stays
    // loaded keeps no host.
    static void DetachController(const TkvIntfPtr<IHYModuleController>& aController);
    void Fail(const QString& aFileName, const QString& aReason);

    TkvIntfPtr<IInterface> FHost;
    std::vector<TkvLoadedModule> FModules;
    std::vector<std::unique_ptr<QLibrary>> FLibraries;
    std::vector<std::pair<QString, QString>> FFailed;
    std::vector<TkvPluginDescriptor> FDescriptors;
    // Windows of visual instances made here, by the instance's IInterface.
    std::map<IInterface*, QPointer<QWidget>> FForms;
};
