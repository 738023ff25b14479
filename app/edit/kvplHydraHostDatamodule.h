#pragma once

// The plug-in host module: the one place where the program meets its plug-in
// libraries. It loads every library of the plugins folder through its module
// manager, merges the libraries' persistent classes into the live model,
// creates their non-visual plug-ins, and keeps the registry of visual
// plug-ins (the descriptors the main window turns into commands, with their
// glyphs in one image list). It is the host object handed to every library
// and plug-in, and answers IQLHostServices by delegating it to the host
// services object.

#include "kvIntf.h"
#include "kvIntfImpl.h"
#include "kvModuleManager.h"
#include "kvuiDM_Assets.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TPersistentModel;

// One registered visual plug-in.
class TkvVisualPluginDescriptor
{
public:
    TkvVisualPluginDescriptor(const QString& aCaption, TkvRootMenu aRootMenu, const QString& aPluginName,
                              const QString& aCategory, const QString& aID)
        : FCaption(aCaption)
        , FCategory(aCategory)
        , FID(aID)
        , FPluginName(aPluginName)
        , FRootMenu(aRootMenu)
    {
    }

    const QString& Caption() const { return FCaption; }
    // A non-empty category becomes a sub-menu of the root menu.
    const QString& Category() const { return FCategory; }
    // The plug-in ID: 32 upper-case hexadecimal digits.
    const QString& ID() const { return FID; }
    // Index of the menu bitmap in the host's VisualPluginImageList, -1 when none.
    qint32 ImageIndex() const { return FImageIndex; }
    void SetImageIndex(qint32 aValue) { FImageIndex = aValue; }
    // The name the plug-in is created by.
    const QString& PluginName() const { return FPluginName; }
    TkvRootMenu RootMenu() const { return FRootMenu; }
    // Index of the category bitmap in VisualPluginImageList, -1 when none.
    qint32 CategoryImageIndex() const { return FCategoryImageIndex; }
    void SetCategoryImageIndex(qint32 aValue) { FCategoryImageIndex = aValue; }
    // The main window's command made for this plug-in; none until the main
    // window sets it.
    QObject* GUIButtonPointer() const { return FGUIButtonPointer.data(); }
    void SetGUIButtonPointer(QObject* aValue) { FGUIButtonPointer = aValue; }

private:
    QString FCaption;
    QString FCategory;
    QString FID;
    qint32 FImageIndex = -1;
    QString FPluginName;
    TkvRootMenu FRootMenu;
    qint32 FCategoryImageIndex = -1;
    QPointer<QObject> FGUIButtonPointer;
};

// The registered visual plug-ins, in registration order; owns them.
class TkvVisualPluginDescriptorList
{
public:
    qint32 Count() const { return qint32(FItems.size()); }
    // Null for an index outside the list.
    TkvVisualPluginDescriptor* GetItem(qint32 aIndex) const;
    // Takes ownership; returns the new index.
    qint32 Add(std::unique_ptr<TkvVisualPluginDescriptor> aItem);
    void Insert(qint32 aIndex, std::unique_ptr<TkvVisualPluginDescriptor> aItem);
    // Replaces (and frees) the descriptor at aIndex.
    void SetItem(qint32 aIndex, std::unique_ptr<TkvVisualPluginDescriptor> aItem);
    // -1 when the descriptor is not in the list.
    qint32 IndexOf(const TkvVisualPluginDescriptor* aItem) const;
    // Frees the descriptor; returns its former index, -1 when it was not here.
    qint32 Remove(const TkvVisualPluginDescriptor* aItem);

private:
    std::vector<std::unique_ptr<TkvVisualPluginDescriptor>> FItems;
};

// Descriptors picked out of the list (they stay the list's).
using TkvVisualPluginDescriptorArray = std::vector<TkvVisualPluginDescriptor*>;

// A copy of a bitmap whose pixels of the colour of its bottom-left pixel are
// transparent, as menu bitmaps are drawn.
QImage kvMaskedBitmap(const QImage& aBitmap);

class THydraHostDatamodule : public TkvOwnedInterfaces<IInterface>, public TkvHostModuleLink
{
public:
    // Makes the host services, which answer IQLHostServices for every
    // library and plug-in and reach back to this module.
    THydraHostDatamodule();
    // Takes the host away from the non-visual plug-ins and releases them,
    // takes it away from the libraries' controllers and the plug-in windows
    // still shown, then lets go of the host services. The libraries stay
    // loaded.
    ~THydraHostDatamodule() override;
    THydraHostDatamodule(const THydraHostDatamodule&) = delete;
    THydraHostDatamodule& operator=(const THydraHostDatamodule&) = delete;

    TkvModuleManager* ModuleManager() override { return FModuleManager.get(); }
    const TkvIntfPtr<IQLHostServices>& HostServices() const { return FHostServices; }
    // The windows the host services open, for the window layer to fill.
    TkvHostWindows& HostWindows() { return FOwnHostServices->Windows(); }
    // The menu and category bitmaps of the registered visual plug-ins.
    const TkvImageList& VisualPluginImageList() const { return FVisualPluginImageList; }

    // The folder the libraries are loaded from, ending in a slash: "plugins"
    // beside the program unless set otherwise.
    QString PluginFolder() const;
    void SetPluginFolder(const QString& aFolder) { FPluginFolder = aFolder; }
    // The model the libraries' classes are merged into: the live model
    // unless set otherwise.
    TPersistentModel* Model() const;
    void SetModel(TPersistentModel* aModel) { FModel = aModel; }

    // Loads every library of the plugins folder, once: event 7001; for each
    // library event 7003 with its file name, then loading it (a library that
    // fails is logged and skipped); the plug-in descriptors; the model merge;
    // the non-visual plug-ins; event 7002.
    void LoadModules();
    // Merges the loaded libraries' persistent classes into the model, the
    // last loaded library first; a class the model has already is dropped
    // together with its C++ factory.
    void LoadClassMetadatasFromDLLs();

    // Reached from a plug-in through IQLHostServices.RegisterVisualPlugin:
    // adds one descriptor, and its bitmaps (null: none) to the image list.
    // The same plug-in registered twice gives two descriptors.
    void RegisterVisualPlugin(const QString& aPluginName, const QString& aPluginID, TkvRootMenu ARootMenu,
                              const QString& AMenuCaption, const QString& ACategory, const QImage& AMenuBitmap,
                              const QImage& aCategoryBitmap) override;
    // The caption of the first descriptor of that plug-in name; empty when none.
    QString PluginCaption(const QString& aPluginName) override;
    const TkvVisualPluginDescriptorList& VisualPluginDescriptors() const { return FVisualPluginDescriptorList; }
    // Those registered for aRootMenu, in registration order.
    TkvVisualPluginDescriptorArray VisualPluginDescriptorsByRootMenu(TkvRootMenu aRootMenu) const;
    // The first descriptor of that plug-in name (exact), or null.
    TkvVisualPluginDescriptor* GetDescriptor(const QString& aPluginName) const;
    // The first descriptor of that plug-in ID (exact), or null.
    TkvVisualPluginDescriptor* GetDescriptorById(const QString& aPluginID) const;

    // Every plug-in of every loaded library, in the module manager's order.
    const std::vector<TkvPluginDescriptor>& PluginDescriptors() const { return fPluginDescriptors; }
    // Whether a loaded library has a plug-in of that name (exact).
    bool PluginIsRegistered(const QString& aPluginName) const;
    // The non-visual plug-in instances, kept until the module goes.
    qint32 PluginCount() const { return qint32(FPlugins.size()); }
    TkvIntfPtr<IHYPlugin> GetPlugin(qint32 aIndex) const;
    // The plug-ins whose instances answer IQLDebugPlugin.
    qint32 DebugPluginDescriptorCount() const { return qint32(FDebugPluginDescriptors.size()); }
    const TkvPluginDescriptor& GetDebugPluginDescriptors(qint32 aIndex) const;
    // A new instance of the descriptor's plug-in, host assigned; empty when
    // no loaded library has it.
    TkvIntfPtr<IHYPlugin> CreatePluginInstance(const TkvPluginDescriptor& aPluginDescriptor);

protected:
    bool QueryDelegated(const QUuid& aIID, void** aObj) override;

private:
    TIQLHostServices* FOwnHostServices; // held through FHostServices
    TkvIntfPtr<IQLHostServices> FHostServices;
    std::unique_ptr<TkvModuleManager> FModuleManager;
    TkvImageList FVisualPluginImageList{QStringLiteral("VisualPluginImageList"), QSize(16, 16)};
    TkvVisualPluginDescriptorList FVisualPluginDescriptorList;
    std::vector<TkvPluginDescriptor> fPluginDescriptors;
    std::vector<TkvPluginDescriptor> FDebugPluginDescriptors;
    std::vector<TkvIntfPtr<IHYNonVisualPlugin>> FPlugins;
    QString FPluginFolder;
    TPersistentModel* FModel = nullptr;
    bool FModulesLoaded = false;
};

// The one host module and its module manager, through which host windows,
// editors and reports create and release plug-in instances. Made by
// kvplHydraHostDatamoduleInitialize, freed by kvplHydraHostDatamoduleFinalize.
extern THydraHostDatamodule* HydraHostDatamodule;
extern TkvModuleManager* PluginModuleManager;

void kvplHydraHostDatamoduleInitialize();
void kvplHydraHostDatamoduleFinalize();
