/*
 * Brings the plug-in libraries up in a fixed order and keeps what they register. While LoadModules
 * loads a library, that library can call back into RegisterVisualPlugin; afterwards the
 * descriptors are copied, the persistent classes merged and the non-visual plug-ins created.
 * Visual plug-ins are kept here as descriptors, which the lookups search in registration order.
 * Teardown runs the other way: plug-ins lose their host before the objects they reach through it
 * are gone. Two globals publish the module and its manager between Initialize and Finalize.
 */
#include "kvplHydraHostDatamodule.h"

#include "PersistentModel.h"
#include "kvAssert.h"
#include "kvEvents.h"
#include "kvuiDMCodeSite.h"

#include <QFileInfo>

#include <exception>

THydraHostDatamodule* HydraHostDatamodule = nullptr;
TkvModuleManager* PluginModuleManager = nullptr;

// ---------------------------------------------------------------------------
// TkvVisualPluginDescriptorList

TkvVisualPluginDescriptor* TkvVisualPluginDescriptorList::GetItem(qint32 aIndex) const
{
    // A bad index is an ordinary answer here, while Insert and SetItem assert on one.
    if (aIndex < 0 || aIndex >= Count())
        return nullptr;
    return FItems[size_t(aIndex)].get();
}

qint32 TkvVisualPluginDescriptorList::Add(std::unique_ptr<TkvVisualPluginDescriptor> aItem)
{
    FItems.push_back(std::move(aItem));
    return Count() - 1;
}

void TkvVisualPluginDescriptorList::Insert(qint32 aIndex, std::unique_ptr<TkvVisualPluginDescriptor> aItem)
{
    // Count() itself is a valid position and appends: with 3 items, 0 to 3 are accepted.
    kvAssert(aIndex >= 0 && aIndex <= Count(), QStringLiteral("List index out of bounds (%1)").arg(aIndex));
    FItems.insert(FItems.begin() + aIndex, std::move(aItem));
}

void TkvVisualPluginDescriptorList::SetItem(qint32 aIndex, std::unique_ptr<TkvVisualPluginDescriptor> aItem)
{
    kvAssert(aIndex >= 0 && aIndex < Count(), QStringLiteral("List index out of bounds (%1)").arg(aIndex));
    FItems[size_t(aIndex)] = std::move(aItem);
}

// Compares addresses, not contents, so two descriptors registered for the same plug-in stay
// distinct.
qint32 TkvVisualPluginDescriptorList::IndexOf(const TkvVisualPluginDescriptor* aItem) const
{
    for (qint32 i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == aItem)
            return i;
    return -1;
}

qint32 TkvVisualPluginDescriptorList::Remove(const TkvVisualPluginDescriptor* aItem)
{
    const qint32 index = IndexOf(aItem);
    // Erasing destroys the descriptor, so aItem dangles afterwards, and each later item moves down
    // one index.
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
    return index;
}

// ---------------------------------------------------------------------------

QImage kvMaskedBitmap(const QImage& aBitmap)
{
    // The conversion gives an alpha channel and 32-bit pixels, which lets the loop read a scan
    // line as QRgb. The caller's bitmap is untouched.
    QImage image = aBitmap.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    // Copied before the loop, because the loop clears this very pixel as well. The match is exact,
    // alpha included: a pixel one shade off stays opaque.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == transparent)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}

// ---------------------------------------------------------------------------
// THydraHostDatamodule

THydraHostDatamodule::THydraHostDatamodule()
    : FOwnHostServices(new TIQLHostServices(this))
    , FHostServices(FOwnHostServices)
    , FModuleManager(std::make_unique<TkvModuleManager>(AsInterface()))
{
}

// The order matters. Plug-ins are detached while their references are still held, and the module
// manager goes while the host services still reach this module.
THydraHostDatamodule::~THydraHostDatamodule()
{
    // Whoever still holds a non-visual plug-in holds it without a host.
    for (const auto& plugin : FPlugins)
        TkvModuleManager::DetachInstance(plugin.Get());
    FPlugins.clear();
    FDebugPluginDescriptors.clear();
    fPluginDescriptors.clear();
    FModuleManager.reset();
    // A plug-in that still holds the services no longer reaches this module.
    FOwnHostServices->SetHostModule(nullptr);
    // FOwnHostServices is a plain pointer to the object this reference holds, so it must not be
    // used after the reset.
    FHostServices.Reset();
}

bool THydraHostDatamodule::QueryDelegated(const QUuid& aIID, void** aObj)
{
    return FHostServices && FHostServices->QueryInterface(aIID, aObj);
}

QString THydraHostDatamodule::PluginFolder() const
{
    const QString folder = FPluginFolder.isEmpty() ? TkvModuleManager::DefaultPluginFolder() : FPluginFolder;
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

TPersistentModel* THydraHostDatamodule::Model() const
{
    // The live model is looked up at each call rather than stored, so a change of live model is
    // followed unless SetModel named one.
    return FModel ? FModel : TPersistentModel::Live();
}

void THydraHostDatamodule::LoadModules()
{
    kvAssert(!FModulesLoaded, QStringLiteral("The plug-in libraries are loaded once"));
    // Set before the work starts, so a load that is broken off by an exception cannot be repeated
    // over half-loaded state.
    FModulesLoaded = true;
    kvEventDispatcher->SendEvent(kvecPluginLoadingStart);

    // The module manager logs each library as loaded or failed; one that
    // fails is skipped and the others load. What a failed library registered
    // before it failed goes with it: no command may offer a plug-in that
    // cannot be made.
    for (const QString& file : TkvModuleManager::GetModuleFileNames(PluginFolder())) {
        kvEventDispatcher->SendEvent(kvecPluginLibraryLoading, QFileInfo(file).fileName());
        // The count before loading marks where this library's descriptors begin. With 5 before and
        // 2 registered by a failing library, index 5 is removed twice and the count is 5 again.
        // Images stay in the image list, so indexes already given out keep their meaning.
        const qint32 registered = FVisualPluginDescriptorList.Count();
        if (!FModuleManager->LoadModule(file))
            while (FVisualPluginDescriptorList.Count() > registered)
                FVisualPluginDescriptorList.Remove(FVisualPluginDescriptorList.GetItem(registered));
    }

    // Copied after the whole folder is loaded; these copies are what PluginIsRegistered and the
    // creation loop below go by.
    for (const TkvPluginDescriptor& descriptor : FModuleManager->PluginDescriptors()) {
        fPluginDescriptors.push_back(descriptor);
        if (descriptor.Supports(IQLDebugPlugin::IID))
            FDebugPluginDescriptors.push_back(descriptor);
    }

    // Merged before the plug-ins are created, so a plug-in's start-up code already finds its
    // library's classes in the model.
    LoadClassMetadatasFromDLLs();

    for (const TkvPluginDescriptor& descriptor : fPluginDescriptors) {
        if (descriptor.IsVisual())
            continue;
        const auto logFailure = [&descriptor] {
            CSErrors.SendError(QStringLiteral("Failed to create plug-in %1 of module %2")
                                   .arg(descriptor.Name, descriptor.ModuleFileName));
        };
        try {
            // An empty result is not stored, so GetPlugin has no empty entries to return.
            if (auto plugin = FModuleManager->CreateNonVisualPlugin(descriptor.Name))
                FPlugins.push_back(std::move(plugin));
        } catch (const std::exception& e) {
            // Logged ahead of the exception itself, whose text need not name the plug-in or its
            // library.
            logFailure();
            CSErrors.SendException(e);
        } catch (...) {
            // A plug-in may raise anything; the program starts without it.
            logFailure();
        }
    }

    kvEventDispatcher->SendEvent(kvecPluginLoadingDone);
}

void THydraHostDatamodule::LoadClassMetadatasFromDLLs()
{
    FModuleManager->MergeModelResources(Model());
}

void THydraHostDatamodule::RegisterVisualPlugin(const QString& aPluginName, const QString& aPluginID,
                                                TkvRootMenu ARootMenu, const QString& AMenuCaption,
                                                const QString& ACategory, const QImage& AMenuBitmap,
                                                const QImage& aCategoryBitmap)
{
    CSMisc.Send(QStringLiteral("Registering Plugin"), aPluginName);
    CSMisc.Send(QStringLiteral("AMenuBitmap"), AMenuBitmap.size());

    // A null bitmap adds nothing to the image list, and the descriptor then keeps its index of -1.
    const bool hasMenuBitmap = !AMenuBitmap.isNull();
    const bool hasCategoryBitmap = !aCategoryBitmap.isNull();
    if (hasMenuBitmap)
        FVisualPluginImageList.Add(kvMaskedBitmap(AMenuBitmap));
    if (hasCategoryBitmap)
        FVisualPluginImageList.Add(kvMaskedBitmap(aCategoryBitmap));

    auto descriptor =
        std::make_unique<TkvVisualPluginDescriptor>(AMenuCaption, ARootMenu, aPluginName, ACategory, aPluginID);
    // Indexes are counted back from the end, the category bitmap being added last. With 4 images
    // before and both bitmaps given, the count is 6: the menu bitmap is 4 and the category 5. With
    // the menu bitmap alone the count is 5 and its index 4.
    const qint32 count = FVisualPluginImageList.Count();
    if (hasMenuBitmap)
        descriptor->SetImageIndex(hasCategoryBitmap ? count - 2 : count - 1);
    if (hasCategoryBitmap)
        descriptor->SetCategoryImageIndex(count - 1);
    FVisualPluginDescriptorList.Add(std::move(descriptor));
}

QString THydraHostDatamodule::PluginCaption(const QString& aPluginName)
{
    const TkvVisualPluginDescriptor* descriptor = GetDescriptor(aPluginName);
    return descriptor ? descriptor->Caption() : QString();
}

TkvVisualPluginDescriptorArray THydraHostDatamodule::VisualPluginDescriptorsByRootMenu(TkvRootMenu aRootMenu) const
{
    TkvVisualPluginDescriptorArray result;
    for (qint32 i = 0; i < FVisualPluginDescriptorList.Count(); ++i) {
        TkvVisualPluginDescriptor* descriptor = FVisualPluginDescriptorList.GetItem(i);
        if (descriptor->RootMenu() == aRootMenu)
            result.push_back(descriptor);
    }
    // The pointers are borrowed and dangle once their descriptor is removed or replaced in the
    // list.
    return result;
}

TkvVisualPluginDescriptor* THydraHostDatamodule::GetDescriptor(const QString& aPluginName) const
{
    for (qint32 i = 0; i < FVisualPluginDescriptorList.Count(); ++i)
        if (FVisualPluginDescriptorList.GetItem(i)->PluginName() == aPluginName)
            return FVisualPluginDescriptorList.GetItem(i);
    return nullptr;
}

TkvVisualPluginDescriptor* THydraHostDatamodule::GetDescriptorById(const QString& aPluginID) const
{
    for (qint32 i = 0; i < FVisualPluginDescriptorList.Count(); ++i)
        if (FVisualPluginDescriptorList.GetItem(i)->ID() == aPluginID)
            return FVisualPluginDescriptorList.GetItem(i);
    return nullptr;
}

bool THydraHostDatamodule::PluginIsRegistered(const QString& aPluginName) const
{
    for (const TkvPluginDescriptor& descriptor : fPluginDescriptors)
        if (descriptor.Name == aPluginName)
            return true;
    return false;
}

TkvIntfPtr<IHYPlugin> THydraHostDatamodule::GetPlugin(qint32 aIndex) const
{
    kvAssert(aIndex >= 0 && aIndex < PluginCount(), QStringLiteral("List index out of bounds (%1)").arg(aIndex));
    return FPlugins[size_t(aIndex)];
}

const TkvPluginDescriptor& THydraHostDatamodule::GetDebugPluginDescriptors(qint32 aIndex) const
{
    kvAssert(aIndex >= 0 && aIndex < DebugPluginDescriptorCount(),
             QStringLiteral("List index out of bounds (%1)").arg(aIndex));
    return FDebugPluginDescriptors[size_t(aIndex)];
}

TkvIntfPtr<IHYPlugin> THydraHostDatamodule::CreatePluginInstance(const TkvPluginDescriptor& aPluginDescriptor)
{
    // Just the name is used, so a descriptor copied earlier serves as well as the manager's own.
    return FModuleManager->CreateInstance(aPluginDescriptor.Name);
}

// ---------------------------------------------------------------------------

void kvplHydraHostDatamoduleInitialize()
{
    // A second call keeps the existing module, along with its loaded plug-ins.
    if (HydraHostDatamodule)
        return;
    HydraHostDatamodule = new THydraHostDatamodule;
    // Borrowed: the host module owns the manager.
    PluginModuleManager = HydraHostDatamodule->ModuleManager();
}

void kvplHydraHostDatamoduleFinalize()
{
    // Cleared first because the manager dies with the module. The exchange empties the other
    // global before the destructor runs, so code called during teardown finds no host module
    // rather than a half-destroyed one.
    PluginModuleManager = nullptr;
    delete std::exchange(HydraHostDatamodule, nullptr);
}
