#include "kvModuleManager.h"

#include "kvModuleVersion.h"

#include "PersistenceError.h"
#include "PersistentModel.h"
#include "kvuiDMCodeSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <exception>

// ---------------------------------------------------------------------------
// TkvPluginHost

void TkvPluginHost::AddDelegate(IInterface* aDelegate)
{
    if (aDelegate)
        FDelegates.emplace_back(aDelegate);
}

bool TkvPluginHost::QueryDelegated(const QUuid& aIID, void** aObj)
{
    for (const auto& delegate : FDelegates)
        if (delegate->QueryInterface(aIID, aObj))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// TkvModuleManager

TkvModuleManager::TkvModuleManager(IInterface* aHost)
    : FHost(aHost)
{
}

TkvModuleManager::~TkvModuleManager()
{
    // A window another window holds outlives the manager and its host.
    for (auto& [instance, form] : FForms)
        if (form && form->parent())
            DetachInstance(kvQuery<IHYPlugin>(instance).Get());
        else if (form)
            delete form.data();
    FForms.clear();
    FDescriptors.clear();
    for (auto it = FModules.rbegin(); it != FModules.rend(); ++it)
        DetachController(it->Controller);
    FModules.clear();
    // The QLibrary objects go, the libraries stay loaded (QLibrary never
    // unloads on destruction).
}

void TkvModuleManager::SetHost(IInterface* aHost)
{
    FHost = aHost;
    for (TkvLoadedModule& module : FModules)
        module.Controller->SetHost(aHost);
}

QString TkvModuleManager::DefaultPluginFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
}

QStringList TkvModuleManager::GetModuleFileNames(const QString& aFolder)
{
    QStringList files;
    const QDir dir(aFolder);
    if (aFolder.isEmpty() || !dir.exists())
        return files;
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& entry : entries)
        files << entry.absoluteFilePath();
    return files;
}

namespace {

// Hands nullptr as the host to a controller or an instance; what it raises
// doing so is logged, not passed on.
template <class T>
void TakeHostAway(T* aHolder)
{
    if (!aHolder)
        return;
    try {
        aHolder->SetHost(nullptr);
    } catch (const std::exception& e) {
        CSErrors.SendException(e);
    } catch (...) {
    }
}

} // namespace

void TkvModuleManager::DetachController(const TkvIntfPtr<IHYModuleController>& aController)
{
    TakeHostAway(aController.Get());
}

void TkvModuleManager::DetachInstance(IHYPlugin* aInstance)
{
    TakeHostAway(aInstance);
}

void TkvModuleManager::Fail(const QString& aFileName, const QString& aReason)
{
    CSErrors.SendError(QStringLiteral("Failed to load module %1").arg(aFileName));
    CSErrors.Send(aReason);
    FFailed.emplace_back(aFileName, aReason);
}

bool TkvModuleManager::LoadModule(const QString& aFileName)
{
    const QString canonical = QFileInfo(aFileName).canonicalFilePath();
    if (!canonical.isEmpty()) {
        for (const TkvLoadedModule& loaded : FModules)
            if (loaded.CanonicalFileName == canonical) {
                CSMisc.Send(QStringLiteral("Module %1 is already loaded as %2").arg(aFileName, loaded.FileName));
                return false;
            }
    }

    auto library = std::make_unique<QLibrary>(aFileName);
    // Never unloaded: instances, vtables and registered callbacks of the
    // library may live as long as the process. The QLibrary object is kept
    // whatever becomes of the library's controller.
    library->setLoadHints(QLibrary::PreventUnloadHint);
    const auto keepLibrary = qScopeGuard([this, &library] { FLibraries.push_back(std::move(library)); });
    if (!library->load()) {
        Fail(aFileName, library->errorString());
        return false;
    }
    // A library built against another contract would be called through
    // interfaces that no longer match: it is refused before any of its code
    // runs.
    // (The loader hands every symbol out as a function's address; this one
    // names a constant.)
    const auto* version = reinterpret_cast<const quint32*>(library->resolve(HYModuleContractVersionName));
    if (!version) {
        Fail(aFileName, QStringLiteral("%1 exports no plug-in contract version (%2): it was built for another "
                                       "contract than this program's version %3")
                            .arg(aFileName, QLatin1String(HYModuleContractVersionName))
                            .arg(HYContractVersion));
        return false;
    }
    if (*version != HYContractVersion) {
        Fail(aFileName, QStringLiteral("%1 was built for plug-in contract version %2; this program needs version %3")
                            .arg(aFileName)
                            .arg(*version)
                            .arg(HYContractVersion));
        return false;
    }
    const auto entry = reinterpret_cast<THYGetModuleControllerProc>(library->resolve(HYGetModuleControllerName));
    if (!entry) {
        Fail(aFileName, QStringLiteral("The library exports no %1").arg(QLatin1String(HYGetModuleControllerName)));
        return false;
    }

    TkvLoadedModule module;
    module.FileName = aFileName;
    module.CanonicalFileName = canonical;
    std::vector<TkvPluginDescriptor> descriptors;
    try {
        module.Controller = TkvIntfPtr<IHYModuleController>::Adopt(entry());
        if (!module.Controller)
            throw EkvError(QStringLiteral("The library has no module controller"));
        module.Name = module.Controller->GetName();
        module.Controller->SetHost(FHost.Get());
        for (qint32 i = 0; i < module.Controller->GetFactoryCount(); ++i) {
            TkvIntfPtr<IHYPluginFactory> factory = module.Controller->GetFactory(i);
            if (!factory)
                continue;
            TkvPluginDescriptor d;
            d.Name = factory->GetName();
            d.Description = factory->GetDescription();
            d.Kind = factory->GetKind();
            d.Interfaces = factory->GetSupportedInterfaces();
            d.ModuleFileName = aFileName;
            d.Factory = factory;
            descriptors.push_back(std::move(d));
        }
        module.ModelResource = module.Controller->GetModelResource();
    } catch (const std::exception& e) {
        DetachController(module.Controller);
        Fail(aFileName, kvErrorMessage(e));
        return false;
    } catch (...) {
        DetachController(module.Controller);
        Fail(aFileName, QStringLiteral("Unknown exception"));
        return false;
    }

    FModules.push_back(std::move(module));
    for (TkvPluginDescriptor& d : descriptors)
        FDescriptors.push_back(std::move(d));
    CSMisc.Send(QStringLiteral("Successfully loaded module %1").arg(aFileName));
    return true;
}

int TkvModuleManager::LoadModules(const QString& aFolder)
{
    int loaded = 0;
    for (const QString& file : GetModuleFileNames(aFolder)) {
        if (OnBeforeLoadModule)
            OnBeforeLoadModule(QFileInfo(file).fileName());
        if (LoadModule(file))
            ++loaded;
    }
    return loaded;
}

const TkvPluginDescriptor* TkvModuleManager::FindPluginDescriptor(const QString& aName) const
{
    for (const TkvPluginDescriptor& d : FDescriptors)
        if (d.Name == aName)
            return &d;
    return nullptr;
}

QStringList TkvModuleManager::PluginNamesSupporting(const QUuid& aIID) const
{
    QStringList names;
    for (const TkvPluginDescriptor& d : FDescriptors)
        if (d.Supports(aIID))
            names << d.Name;
    return names;
}

TkvIntfPtr<IHYPlugin> TkvModuleManager::CreateInstance(const QString& aName)
{
    const TkvPluginDescriptor* descriptor = FindPluginDescriptor(aName);
    if (!descriptor)
        return {};
    TkvIntfPtr<IHYPlugin> instance = descriptor->Factory->CreateInstance();
    if (!instance)
        return {};
    if (auto visual = kvQuery<IHYVisualPlugin>(instance))
        FForms[kvQuery<IInterface>(instance).Get()] = visual->GetForm();
    instance->SetHost(FHost.Get());
    return instance;
}

TkvIntfPtr<IHYVisualPlugin> TkvModuleManager::CreateVisualPlugin(const QString& aName)
{
    const TkvPluginDescriptor* descriptor = FindPluginDescriptor(aName);
    if (!descriptor || !descriptor->IsVisual())
        return {};
    return kvQuery<IHYVisualPlugin>(CreateInstance(aName));
}

TkvIntfPtr<IHYNonVisualPlugin> TkvModuleManager::CreateNonVisualPlugin(const QString& aName)
{
    const TkvPluginDescriptor* descriptor = FindPluginDescriptor(aName);
    if (!descriptor || descriptor->IsVisual())
        return {};
    return kvQuery<IHYNonVisualPlugin>(CreateInstance(aName));
}

QPointer<QWidget> TkvModuleManager::TakeForm(IInterface* aInstance)
{
    // Forget windows that their owners have freed meanwhile.
    for (auto it = FForms.begin(); it != FForms.end();)
        it = it->second ? std::next(it) : FForms.erase(it);
    const TkvIntfPtr<IInterface> identity = kvQuery<IInterface>(aInstance);
    const auto it = FForms.find(identity.Get());
    if (it == FForms.end())
        return {};
    QPointer<QWidget> form = it->second;
    FForms.erase(it);
    return form;
}

namespace {

struct TDeclaredClass
{
    QString Name;
    // The table of a stored class, else empty.
    QString Table;
};

// The classes a model text declares, in their order; what cannot be read is
// left to the model's own reader to report.
std::vector<TDeclaredClass> DeclaredClasses(const QByteArray& aModel)
{
    std::vector<TDeclaredClass> classes;
    QXmlStreamReader r(aModel);
    if (!r.readNextStartElement())
        return classes;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("Class")) {
            const auto at = r.attributes();
            TDeclaredClass c{at.value(QLatin1String("Name")).toString(), QString()};
            if (at.value(QLatin1String("Storage")).compare(QLatin1String("Stored"), Qt::CaseInsensitive) == 0) {
                c.Table = at.value(QLatin1String("Table")).toString();
                if (c.Table.isEmpty())
                    c.Table = c.Name;
            }
            classes.push_back(std::move(c));
        }
        r.skipCurrentElement();
    }
    return classes;
}

} // namespace

QStringList TkvModuleManager::MergeModelResources(TPersistentModel* aModel)
{
    TPersistentModel* model = aModel ? aModel : TPersistentModel::Live();
    QStringList added;
    for (auto it = FModules.rbegin(); it != FModules.rend(); ++it) {
        if (it->ModelResource.isEmpty())
            continue;
        // A library that fails here is reported and left out, its classes
        // with it; the other libraries still come in.
        try {
            added << MergeModelResource(*it, model);
        } catch (const std::exception& e) {
            CSErrors.SendError(QStringLiteral("The model of module %1 could not be merged").arg(it->FileName));
            CSErrors.SendException(e);
            FFailed.emplace_back(it->FileName, kvErrorMessage(e));
        } catch (...) {
            CSErrors.SendError(QStringLiteral("The model of module %1 could not be merged").arg(it->FileName));
            FFailed.emplace_back(it->FileName, QStringLiteral("Unknown exception"));
        }
    }
    return added;
}

QStringList TkvModuleManager::MergeModelResource(const TkvLoadedModule& aModule, TPersistentModel* aModel)
{
    const std::vector<TDeclaredClass> declared = DeclaredClasses(aModule.ModelResource);
    // A new class keeps its objects in a table of its own: the table of a
    // class the model has (the program's own Sessions, say) is not a
    // library's to write into.
    const std::vector<const TClassMetadata*> present = aModel->Classes();
    for (const TDeclaredClass& d : declared) {
        if (d.Table.isEmpty() || aModel->FindClass(d.Name))
            continue;
        for (const TClassMetadata* c : present)
            if (c->IsStored() && c->TableName().compare(d.Table, Qt::CaseInsensitive) == 0)
                throw EkvError(QStringLiteral("The class %1 of module %2 would keep its objects in the table %3, which "
                                              "belongs to the class %4; the module's model is refused")
                                   .arg(d.Name, aModule.FileName, c->TableName(), c->Name()));
    }
    // The C++ factories are looked up before anything is added, so that a
    // controller that raises leaves the model as it was.
    std::map<QString, THYClassFactory> factories;
    for (const TDeclaredClass& d : declared)
        if (!aModel->FindClass(d.Name))
            if (THYClassFactory factory = aModule.Controller->GetClassFactory(d.Name))
                factories.emplace(d.Name, std::move(factory));

    const QStringList taken = aModel->LoadFromXML(aModule.ModelResource, aModule.FileName);
    // A class and its C++ factory come in or stay out together, so a class
    // the model has already keeps the objects it always made.
    for (const QString& name : taken)
        if (const auto f = factories.find(name); f != factories.end())
            TPersistentModel::RegisterFactory(name, f->second);
    for (const TDeclaredClass& d : declared)
        if (!taken.contains(d.Name))
            CSMisc.Send(QStringLiteral("Class %1 of module %2 is already present; the module's definition is dropped")
                            .arg(d.Name, aModule.FileName));
    return taken;
}
