// The sandblasted-sign windows: the library loaded from the plug-ins folder
// beside the gallery, its sample data read into the gallery's database, its
// pricing window with a leafed, painted two-sided sign, and its settings
// dialog.
#include "GalleryWindows.h"

#include "NewObject.h"
#include "PersistentObject.h"
#include "kvModuleManager.h"
#include "kvObjectXML.h"
#include "kvPluginDefaultData.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "qlboLineItem.h"

#include <QCoreApplication>

namespace {

const QString Gritcarve = QStringLiteral("GritcarvePlugin");
const QString LeafsList = QStringLiteral("AD02C3F3E6934A8D932A38675E8DDBAF");

QString SignMemberID(const QString& aList, const QString& aName)
{
    const auto member = HydraHostDatamodule->HostServices()->GetListManager()->RetrieveItemByName(aList, aName);
    return member ? member->GetID() : QString();
}

// Two 24 x 36 in two-sided signs, primed, painted, and half leafed in gold.
QString LeafedSign()
{
    TObjectRef<TPersistentObject> item = TPersistentObject::Create(QStringLiteral("TkvpboGritcarveLineItem"));
    const auto attribute = [&](const char* aName) { return item->Attribute(QLatin1String(aName)); };
    const QString paints = QStringLiteral("Paints");
    attribute("Quantity")->SetAsFloat(2);
    attribute("Width")->SetAsFloat(24);
    attribute("Height")->SetAsFloat(36);
    attribute("Sides")->SetAsInteger(2);
    attribute("Units")->SetAsInteger(euInches);
    attribute("LeafCoverage")->SetAsInteger(50);
    const std::pair<const char*, QString> materials[] = {
        {"PrimerID", SignMemberID(paints, QStringLiteral("Bullseye 1-2-3"))},
        {"BGPaintID", SignMemberID(paints, QStringLiteral("One Shot Lettering Enamel"))},
        {"DecorativePaintID", SignMemberID(paints, QStringLiteral("One Shot Lettering Enamel"))},
        {"LeafID", SignMemberID(LeafsList, QStringLiteral("23k Gold Leaf - Loose - By The Book"))},
        {"SizeID", SignMemberID(paints, QStringLiteral("Rolco Quick Size"))},
        {"SandblastMaskID",
         SignMemberID(QStringLiteral("83A0F0D33ED04A63AE0A1FBAE0D86799"), QStringLiteral("Anchor Sandblast Mask"))},
    };
    for (const auto& [name, id] : materials)
        attribute(name)->SetAsString(id);
    attribute("AutoDescription")->SetAsBoolean(true);
    attribute("CopyAndColors")->SetAsString(QStringLiteral("\"HARBOR INN\" in gold leaf on a navy field, cream border."));
    return kvInstantObjectToXML(item.Get());
}

} // namespace

void TGalleryWindows::GritcarveWindows()
{
    if (!PluginModuleManager->PluginIsRegistered(Gritcarve)) {
        fProblems << QStringLiteral("gritcarve: the sandblasted-sign library was not found in %1")
                         .arg(HydraHostDatamodule->PluginFolder());
        return;
    }
    // No questions: the plug-in counts as configured.
    TkvDialogScript script;
    script.Expect(QString(), TkvPromptAnswer{mrNo, {}, {}, true});
    auto plugin = kvQuery<IkvPricingPlugin>(PluginModuleManager->CreateVisualPlugin(Gritcarve));
    kvImportDefaultsFromString(plugin->GetDefaultData());

    auto hostLine = NewObject<TQLboLineItem>("TQLboLineItem");
    hostLine->SetPluginName(Gritcarve);
    hostLine->SetPluginDataObject(LeafedSign());
    hostLine->SetQuantity(2);
    plugin->EditLineItem(static_cast<IkvLineItem*>(hostLine.Get()), false, QString());
    QWidget* form = plugin->GetForm();
    form->resize(plugin->GetDesiredClientWidth(), plugin->GetDesiredClientHeight());
    form->show();
    Settle(form, 400);
    Save(QStringLiteral("gritcarve-pricing"), form);
    TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(plugin);
    plugin = nullptr;
    PluginModuleManager->ReleaseInstance(visual);

    SavePricingSettings(Gritcarve, QStringLiteral("gritcarve-settings"));
}
