/*
 * Makes the Tkvpbo classes available to the persistence layer while the library is started.
 * Starting registers a factory for each class name and then loads the class descriptions into the
 * live model; stopping takes the factories out again. Both walk the same table, so an entry added
 * there is registered and removed alike. gQuillmodsStart holds the two functions and names
 * QuillbaseLibrary, and the public Initialize and Finalize go through it.
 */
#include "Quillmods.h"

#include "PersistentModel.h"
#include "kvPluginModel.h"

#include <QResource>

namespace {

// ClassName points to a string literal, so it needs no owner. It is the key for both registering
// and unregistering.
struct TkvpboRegistration
{
    const char* ClassName;
    TObjectFactory Factory;
};

// Builds a new table on each call. StartQuillmods can therefore move the factories out of its
// copy, while StopQuillmods needs only the names.
std::vector<TkvpboRegistration> Registrations()
{
    return {
        {"TkvpboCompany", MakeObjectFactory<TkvpboCompany>()},
        {"TkvpboContact", MakeObjectFactory<TkvpboContact>()},
        {"TkvpboCustom", MakeObjectFactory<TkvpboCustom>()},
        {"TkvpboCustomer", MakeObjectFactory<TkvpboCustomer>()},
        {"TkvpboDimensionalItem", MakeObjectFactory<TkvpboDimensionalItem>()},
        {"TkvpboGarment", MakeObjectFactory<TkvpboGarment>()},
        {"TkvpboHardNumbers", MakeObjectFactory<TkvpboHardNumbers>()},
        {"TkvpboHarnessedUpcharge", MakeObjectFactory<TkvpboHarnessedUpcharge>()},
        {"TkvpboLaborRate", MakeObjectFactory<TkvpboLaborRate>()},
        {"TkvpboLineItemCalculator", MakeObjectFactory<TkvpboLineItemCalculator>()},
        {"TkvpboLiquidItem", MakeObjectFactory<TkvpboLiquidItem>()},
        {"TkvpboListItem", MakeObjectFactory<TkvpboListItem>()},
        {"TkvpboListMember", MakeObjectFactory<TkvpboListMember>()},
        {"TkvpboListMemberReference", MakeObjectFactory<TkvpboListMemberReference>()},
        {"TkvpboMachine", MakeObjectFactory<TkvpboMachine>()},
        {"TkvpboMaterialItem", MakeObjectFactory<TkvpboMaterialItem>()},
        {"TkvpboOneDimensionalItem", MakeObjectFactory<TkvpboOneDimensionalItem>()},
        {"TkvpboPluginLineItem", MakeObjectFactory<TkvpboPluginLineItem>()},
        {"TkvpboPluginObject", MakeObjectFactory<TkvpboPluginObject>()},
        {"TkvpboPluginSettings", MakeObjectFactory<TkvpboPluginSettings>()},
        {"TkvpboPrinter", MakeObjectFactory<TkvpboPrinter>()},
        {"TkvpboPrintSpeed", MakeObjectFactory<TkvpboPrintSpeed>()},
        {"TkvpboQuantityDiscount", MakeObjectFactory<TkvpboQuantityDiscount>()},
        {"TkvpboResolution", MakeObjectFactory<TkvpboResolution>()},
        {"TkvpboSalesTax", MakeObjectFactory<TkvpboSalesTax>()},
        {"TkvpboSubjectives", MakeObjectFactory<TkvpboSubjectives>()},
        {"TkvpboThreeDimensionalItem", MakeObjectFactory<TkvpboThreeDimensionalItem>()},
        {"TkvpboTwoDimensionalItem", MakeObjectFactory<TkvpboTwoDimensionalItem>()},
        {"TkvpboUpcharge", MakeObjectFactory<TkvpboUpcharge>()},
        {"TkvpboVendor", MakeObjectFactory<TkvpboVendor>()},
        {"TkvpboVinyl", MakeObjectFactory<TkvpboVinyl>()},
        {"TkvpboVinylPluginSettings", MakeObjectFactory<TkvpboVinylPluginSettings>()},
    };
}

} // namespace

// The resource initialiser lives outside any namespace (Qt's rule).
static void InitQuillmodsResources()
{
    // In a static library the linker may drop compiled-in resources unless they are named like
    // this. The argument has to match the name of the resource collection.
    Q_INIT_RESOURCE(kvPluginModel);
}

namespace {

void StartQuillmods()
{
    // Has to run before LoadFromFile, which reads the model out of these resources.
    InitQuillmodsResources();
    for (auto& r : Registrations())
        TPersistentModel::RegisterFactory(QLatin1String(r.ClassName), std::move(r.Factory));
    // Classes the live model has already (merged from another library) stay.
    TPersistentModel::Live()->LoadFromFile(QLatin1String(QuillmodsModelResource));
}

// Clears the HostServices pointer before the factories go. The classes loaded into the live model
// are not removed here.
void StopQuillmods()
{
    HostServices = nullptr;
    for (const auto& r : Registrations())
        TPersistentModel::UnregisterFactory(QLatin1String(r.ClassName));
}

// constinit makes the compiler reject any set-up at run time, so the object is ready before other
// statics are constructed, and StartQuillmods does not run merely because the library is loaded.
constinit TkvLibraryStart gQuillmodsStart({QuillbaseLibrary}, &StartQuillmods, &StopQuillmods);

} // namespace

void QuillmodsInitialize()
{
    gQuillmodsStart.Initialize();
}

void QuillmodsFinalize()
{
    gQuillmodsStart.Finalize();
}
