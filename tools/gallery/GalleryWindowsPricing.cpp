// The pricing plug-in windows: the flatbed plug-in loaded from the plug-ins
// folder beside the gallery, as the program loads it, its sample data read
// into the gallery's database, and its pricing window (prints on a sheet,
// on a roll and too large for the roll), its settings dialog, its printer
// editor, and the "Manage Plugins" dialog.
#include "GalleryWindows.h"

#include "NewObject.h"
#include "PersistentObject.h"
#include "QuillaryEdit.h"
#include "kvModuleManager.h"
#include "kvObjectXML.h"
#include "kvPluginDefaultData.h"
#include "kvPluginSettings.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "loPluginListDisplayController.h"
#include "louiPluginListDisplayEditorDlg.h"
#include "qlboLineItem.h"
#include "qlboMachine.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

const QString Platenjet = QStringLiteral("PlatenjetPlugin");

QString MemberID(const QString& aList, const QString& aName)
{
    const auto member = HydraHostDatamodule->HostServices()->GetListManager()->RetrieveItemByName(aList, aName);
    return member ? member->GetID() : QString();
}

// The plug-in's line as stored in a host line: the flatbed item's
// attributes set by name (its class lives in the plug-in library).
QString FlatbedLine(double aQuantity, double aWidth, double aLength, const QString& aMedia)
{
    TObjectRef<TPersistentObject> item = TPersistentObject::Create(QStringLiteral("TkvpboPlatenjetLineItem"));
    item->Attribute(QStringLiteral("Quantity"))->SetAsFloat(aQuantity);
    item->Attribute(QStringLiteral("Width"))->SetAsFloat(aWidth);
    item->Attribute(QStringLiteral("Length"))->SetAsFloat(aLength);
    item->Attribute(QStringLiteral("Units"))->SetAsInteger(euInches);
    item->Attribute(QStringLiteral("PrintMediaID"))->SetAsString(MemberID(QStringLiteral("FlatbedMedia"), aMedia));
    item->Attribute(QStringLiteral("InkID"))->SetAsString(MemberID(QStringLiteral("FlatbedInks"), QStringLiteral("UV Ink, CMYK")));
    item->Attribute(QStringLiteral("InkCoveragePercent"))->SetAsInteger(80);
    item->Attribute(QStringLiteral("PrinterID"))
        ->SetAsString(MemberID(QStringLiteral("FlatbedPrinters"), QStringLiteral("Flatbed UV 2500 (sample)")));
    item->Attribute(QStringLiteral("PrintSpeedName"))->SetAsString(QStringLiteral("Production 600x600"));
    item->Attribute(QStringLiteral("TrimDifficultyPercent"))->SetAsInteger(5);
    item->Attribute(QStringLiteral("RipTimeInMinutes"))->SetAsInteger(15);
    item->Attribute(QStringLiteral("SetupMinPerPiece"))->SetAsInteger(10);
    item->Attribute(QStringLiteral("AutoDescription"))->SetAsBoolean(true);
    return kvInstantObjectToXML(item.Get());
}

} // namespace

void TGalleryWindows::PricingWindows()
{
    TkvStartup editing{QuillaryEditLibrary};
    HydraHostDatamodule->LoadModules();
    if (!PluginModuleManager->PluginIsRegistered(Platenjet)) {
        fProblems << QStringLiteral("pricing: the flatbed plug-in library was not found in %1")
                         .arg(HydraHostDatamodule->PluginFolder());
        return;
    }
    // No questions: the plug-in counts as configured.
    TkvDialogScript script;
    script.Expect(QString(), TkvPromptAnswer{mrNo, {}, {}, true});
    {
        auto plugin = kvQuery<IkvPricingPlugin>(PluginModuleManager->CreateVisualPlugin(Platenjet));
        kvImportDefaultsFromString(plugin->GetDefaultData());
        TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(plugin);
        plugin = nullptr;
        PluginModuleManager->ReleaseInstance(visual);
    }

    struct TCase
    {
        QString Name;
        double Quantity, Width, Length;
        QString Media;
        bool WastePage;
    };
    const TCase cases[] = {
        {QStringLiteral("platenjet-pricing"), 20, 36, 48, QStringLiteral("Corrugated Plastic 10 mm - 4x8 ft"), false},
        {QStringLiteral("platenjet-pricing-sheet"), 20, 36, 48, QStringLiteral("Corrugated Plastic 10 mm - 4x8 ft"),
         true},
        {QStringLiteral("platenjet-pricing-roll"), 12, 10, 16, QStringLiteral("Magnetic Sheeting (24 in x 50 ft)"),
         true},
        {QStringLiteral("platenjet-pricing-overflow"), 2, 30, 40, QStringLiteral("Magnetic Sheeting (24 in x 50 ft)"),
         true},
    };
    for (const TCase& c : cases) {
        auto hostLine = NewObject<TQLboLineItem>("TQLboLineItem");
        hostLine->SetPluginName(Platenjet);
        hostLine->SetPluginDataObject(FlatbedLine(c.Quantity, c.Width, c.Length, c.Media));
        hostLine->SetQuantity(c.Quantity);
        auto plugin = kvQuery<IkvPricingPlugin>(PluginModuleManager->CreateVisualPlugin(Platenjet));
        plugin->EditLineItem(static_cast<IkvLineItem*>(hostLine.Get()), false, QString());
        QWidget* form = plugin->GetForm();
        form->resize(plugin->GetDesiredClientWidth(), plugin->GetDesiredClientHeight());
        if (c.WastePage)
            if (auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl")))
                pages->setCurrentIndex(1);
        // As the user sees it once the window has settled (the layout
        // pictures are drawn a moment after their page is shown).
        form->show();
        Settle(form, 400);
        Save(c.Name, form);
        TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(plugin);
        plugin = nullptr;
        PluginModuleManager->ReleaseInstance(visual);
    }

    SavePricingSettings(Platenjet, QStringLiteral("platenjet-settings"));

    // The printer editor on a sample printer.
    {
        const auto member = HydraHostDatamodule->HostServices()->GetListManager()->RetrieveItemByName(
            QStringLiteral("FlatbedPrinters"), QStringLiteral("Flatbed UV 2500 (sample)"));
        auto editor = kvQuery<IkvListMemberEditorPlugin>(
            PluginModuleManager->CreateVisualPlugin(QStringLiteral("InkjetPrinterEditor")));
        editor->EditListMember(member.Get());
        QWidget* form = editor->GetForm();
        form->resize(editor->GetDesiredClientWidth(), editor->GetDesiredClientHeight());
        Save(QStringLiteral("platenjet-printer-editor"), form);
        TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(editor);
        editor = nullptr;
        PluginModuleManager->ReleaseInstance(visual);
    }

    GritcarveWindows();
    LedgerbridgeSyncWindows();
    {
        TPluginListDisplayEditorDlg manage;
        Save(QStringLiteral("manage-plugins"), &manage);
    }
    VehicleWrapWindows();
}

void TGalleryWindows::SavePricingSettings(const QString& aPlugin, const QString& aName)
{
    auto hostLine = NewObject<TQLboLineItem>("TQLboLineItem");
    hostLine->SetPluginName(aPlugin);
    auto plugin = kvQuery<IkvPricingPlugin>(PluginModuleManager->CreateVisualPlugin(aPlugin));
    plugin->EditLineItem(static_cast<IkvLineItem*>(hostLine.Get()), true, QString());
    QWidget* form = plugin->GetForm();
    bool saved = false;
    QTimer::singleShot(0, [this, &saved, aName] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        Save(aName, dialog);
        saved = true;
        if (auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")))
            cancel->click();
    });
    if (auto* configure = form->findChild<QToolButton*>(QStringLiteral("btnConfigure")))
        configure->click();
    if (!saved)
        fProblems << QStringLiteral("%1: the settings dialog did not open").arg(aName);
    TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(plugin);
    plugin = nullptr;
    PluginModuleManager->ReleaseInstance(visual);
}
