// The QuickBooks link's customer synchronisation and transaction export
// wizards, page by page, from the library beside the gallery, against the
// simulated company (its sample items and customers) and the gallery's
// sample documents.
#include "GalleryWindows.h"

#include "NewObject.h"
#include "PersistentXML.h"
#include "kvModuleManager.h"
#include "kvRegistry.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboLineItem.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

const QString MapsPluginID = QStringLiteral("B6C3FB4B10294A718675B9640B855FDA");

// One wizard of the library, shown at its designed size.
class TGalleryWizard
{
public:
    explicit TGalleryWizard(const QString& aName)
        : fVisual(kvQuery<IkvVisualPlugin>(PluginModuleManager->CreateVisualPlugin(aName)))
    {
        Form()->resize(fVisual->GetDesiredClientWidth(), fVisual->GetDesiredClientHeight());
        Form()->show();
    }
    ~TGalleryWizard()
    {
        Form()->close();
        TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(fVisual);
        fVisual = nullptr;
        PluginModuleManager->ReleaseInstance(visual);
    }
    QWidget* Form() const { return fVisual->GetForm(); }
    void Click(const char* aButton)
    {
        if (auto* button = Form()->findChild<QPushButton*>(QLatin1String(aButton)))
            button->click();
    }

private:
    TkvIntfPtr<IkvVisualPlugin> fVisual;
};

// A stored estimate or job of the customer with two lines.
void SampleDocument(const char* aClass, const QString& aNumber, const QString& aCustomer, const QString& aText)
{
    auto doc = NewObject<TQLboFinDoc>(aClass);
    const auto customer = HydraHostDatamodule->HostServices()->GetListManager()->RetrieveItemByName(
        QStringLiteral("Customers"), aCustomer);
    if (!customer)
        return;
    auto stored = TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), customer->GetID());
    doc->SetCustomer(dynamic_cast<TQLboCustomer*>(stored.Get()));
    doc->SetAutoNumber(false);
    doc->SetNumber(aNumber);
    doc->SetDescription(aText);
    for (const auto& [text, each] : {std::pair{QStringLiteral("Channel letters, 18 in"), 245.0},
                                     std::pair{QStringLiteral("Installation"), 120.0}}) {
        auto l = NewObject<TQLboLineItem>("TQLboLineItem");
        l->SetDescription(text);
        l->SetNonDiscountedEachPrice(each);
        l->SetEach(each);
        l->SetQuantity(1);
        doc->LineItem()->AddLineItem(l.Get());
    }
    doc->RecalculateAll();
    doc->StoreMe();
}

} // namespace

void TGalleryWindows::LedgerbridgeSyncWindows()
{
    if (!PluginModuleManager->PluginIsRegistered(QStringLiteral("LedgerbridgeCustomerImportPlugin"))) {
        fProblems << QStringLiteral("ledgerbridge: the QuickBooks link library was not found in %1")
                         .arg(HydraHostDatamodule->PluginFolder());
        return;
    }
    RegGate->RegLMPlain()->WriteString(QStringLiteral("QuickBooks"), QStringLiteral("Company"), QStringLiteral("Simulated"));
    {
        TGalleryWizard wizard(QStringLiteral("LedgerbridgeCustomerImportPlugin"));
        Save(QStringLiteral("ledgerbridge-customers-introduction"), wizard.Form());
        wizard.Click("btnNext");
        wizard.Click("btnCheckAll");
        Save(QStringLiteral("ledgerbridge-customers-select"), wizard.Form());
        wizard.Click("btnNext");
        Save(QStringLiteral("ledgerbridge-customers-results"), wizard.Form());
    }
    {
        // The link set up: the default association goes to the simulated
        // company's first item, "Signs".
        const auto maps = TPersistentXML::ObjectFromXML(QStringLiteral(
            "<TkvpboQBItemMaps><Id>QBItemMaps</Id><ItemMaps><TkvpboQBItemMap><AcctLinkID>80000001-1767621601"
            "</AcctLinkID><ListName>Default Association</ListName><QuillaryItemID>Default Association"
            "</QuillaryItemID></TkvpboQBItemMap></ItemMaps></TkvpboQBItemMaps>"));
        HydraHostDatamodule->HostServices()->StorePluginObject(MapsPluginID, QStringLiteral("QBItemMaps"), maps.Get());
        // Documents of the customers the synchronisation brought in.
        SampleDocument("TQLboEstimate", QStringLiteral("8101"), QStringLiteral("Acme Hardware"),
                       QStringLiteral("Storefront letters"));
        SampleDocument("TQLboJob", QStringLiteral("8102"), QStringLiteral("Blue Cafe"),
                       QStringLiteral("Window lettering and menu board"));
        TGalleryWizard wizard(QStringLiteral("ExportTransactionsToQBPlugin"));
        Save(QStringLiteral("ledgerbridge-export-introduction"), wizard.Form());
        wizard.Click("btnNext");
        wizard.Click("lnkInvoices");
        Save(QStringLiteral("ledgerbridge-export-transactions"), wizard.Form());
        wizard.Click("btnNext");
        Save(QStringLiteral("ledgerbridge-export-customers"), wizard.Form());
        wizard.Click("btnNext");
        Save(QStringLiteral("ledgerbridge-export-review"), wizard.Form());
        wizard.Click("btnNext");
        Save(QStringLiteral("ledgerbridge-export-log"), wizard.Form());
    }
    RegGate->RegLMPlain()->DeleteKey(QStringLiteral("QuickBooks"), QStringLiteral("Company"));
}
