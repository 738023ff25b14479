// The vehicle-wrap plug-in's windows: its pricing window on a sample
// pickup half wrapped, its settings dialog, and its vehicle editor on a new
// van in the host's member editor. The library is loaded with the flatbed one from the plug-ins
// folder beside the gallery (see GalleryWindowsPricing.cpp).
#include "GalleryWindows.h"

#include "NewObject.h"
#include "PersistentObject.h"
#include "kvModuleManager.h"
#include "kvObjectXML.h"
#include "kvPluginDefaultData.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiBasicEditListObjectForm.h"
#include "kvuiDialogScript.h"
#include "qlboCustom.h"
#include "qlboLineItem.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

const QString Autofoil = QStringLiteral("AutofoilPlugin");

QString MemberID(const QString& aList, const QString& aName)
{
    const auto member = HydraHostDatamodule->HostServices()->GetListManager()->RetrieveItemByName(aList, aName);
    return member ? member->GetID() : QString();
}

void Release(TkvIntfPtr<IHYVisualPlugin>& aVisual)
{
    PluginModuleManager->ReleaseInstance(aVisual);
}

} // namespace

void TGalleryWindows::VehicleWrapWindows()
{
    if (!PluginModuleManager->PluginIsRegistered(Autofoil)) {
        fProblems << QStringLiteral("pricing: the vehicle-wrap plug-in library was not found in %1")
                         .arg(HydraHostDatamodule->PluginFolder());
        return;
    }
    TkvDialogScript script;
    script.Expect(QString(), TkvPromptAnswer{mrNo, {}, {}, true});
    {
        auto plugin = kvQuery<IkvPricingPlugin>(PluginModuleManager->CreateVisualPlugin(Autofoil));
        kvImportDefaultsFromString(plugin->GetDefaultData());
        TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(plugin);
        plugin = nullptr;
        Release(visual);
    }

    // A pickup: both sides and the rear half wrapped with their windows,
    // the hood in full, on the sample film and laminate.
    {
        TObjectRef<TPersistentObject> item = TPersistentObject::Create(QStringLiteral("TkvpboAutofoilLineItem"));
        const auto set = [&](const char* aName, const QVariant& aValue) {
            TAttribute* attribute = item->Attribute(QLatin1String(aName));
            if (aValue.typeId() == QMetaType::Bool)
                attribute->SetAsBoolean(aValue.toBool());
            else if (aValue.typeId() == QMetaType::Int)
                attribute->SetAsInteger(aValue.toInt());
            else
                attribute->SetAsString(aValue.toString());
        };
        set("VehicleID", MemberID(QStringLiteral("Vehicles"), QStringLiteral("Ford F-150 Extended Cab")));
        set("DS_CovPercent", 50);
        set("PS_CovPercent", 50);
        set("Rear_CovPercent", 50);
        set("Hood_CovPercent", 100);
        set("DS_IncludeWindows", true);
        set("Rear_IncludeWindows", true);
        set("CompoundCurves", 1);
        set("PanelMediaID", MemberID(QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("3M Controltac")));
        set("WindowMediaID", MemberID(QStringLiteral("WideFormatPrintMedia_AcctLink"),
                                      QStringLiteral("Prismatic EJ-ClassicVue EXT Perforated")));
        set("PanelLaminateID", MemberID(QStringLiteral("Laminates"), QStringLiteral("3M Lustre Laminate")));
        set("PrepSolutionID", MemberID(QStringLiteral("PrepSolutions"), QStringLiteral("RapidPrep")));
        set("AutoDescription", true);
        item->Attribute(QStringLiteral("Quantity"))->SetAsFloat(1);
        item->Attribute(QStringLiteral("CleaningTime"))->SetAsFloat(1);
        auto hostLine = NewObject<TQLboLineItem>("TQLboLineItem");
        hostLine->SetPluginName(Autofoil);
        hostLine->SetPluginDataObject(kvInstantObjectToXML(item.Get()));
        hostLine->SetQuantity(1);
        auto plugin = kvQuery<IkvPricingPlugin>(PluginModuleManager->CreateVisualPlugin(Autofoil));
        plugin->EditLineItem(static_cast<IkvLineItem*>(hostLine.Get()), false, QString());
        QWidget* form = plugin->GetForm();
        form->resize(plugin->GetDesiredClientWidth(), plugin->GetDesiredClientHeight());
        form->show();
        Settle(form, 300);
        Save(QStringLiteral("autofoil-pricing"), form);

        // The settings dialog, opened by the window's "Configure" button.
        bool saved = false;
        QTimer::singleShot(0, [this, &saved] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            Save(QStringLiteral("autofoil-settings"), dialog);
            saved = true;
            if (auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")))
                cancel->click();
        });
        if (auto* configure = form->findChild<QToolButton*>(QStringLiteral("btnConfigure")))
            configure->click();
        if (!saved)
            fProblems << QStringLiteral("autofoil-settings: the settings dialog did not open");
        TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(plugin);
        plugin = nullptr;
        Release(visual);
    }

    // The vehicle editor as the program opens it for a new vehicle: on the
    // member editor's "Additional Details" page, a van's body style chosen,
    // which brings the window shares, the lengths and the difficulty.
    {
        auto member = NewObject<TQLboCustom>("TQLboCustom");
        member->SetListID(QStringLiteral("Vehicles"));
        member->SetUniqueListName(QStringLiteral("Delivery van"));
        std::unique_ptr<TBasicEditListObjectForm> editor(kvNewForm<TBasicEditListObjectForm>());
        bool saved = false;
        QTimer::singleShot(0, [this, &editor, &saved] {
            QWidget* window = editor.get();
            if (!window->isVisible())
                return;
            QApplication::setActiveWindow(window);
            if (auto* pages = window->findChild<QTabWidget*>(QStringLiteral("BasePageControl")))
                pages->setCurrentIndex(1);
            auto* style = window->findChild<QComboBox*>(QStringLiteral("cbBodyStyle"));
            if (!style)
                return;
            style->setFocus();
            style->setCurrentIndex(4);
            Settle(window, 300);
            // Saving hides the window, which ends it.
            Save(QStringLiteral("autofoil-vehicle-editor"), window);
            saved = true;
        });
        editor->GoModal(member.Get());
        if (!saved)
            fProblems << QStringLiteral("autofoil-vehicle-editor: the vehicle editor did not open with a body style");
    }
}
