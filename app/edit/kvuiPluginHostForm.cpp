#include "kvuiPluginHostForm.h"

#include "kvAssert.h"
#include "kvModuleManager.h"
#include "kvObjectXML.h"
#include "kvPluginDefaultData.h"
#include "kvPluginObject.h"
#include "kvProgress.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"
#include "kvuiFormConventions.h"
#include "kvuiObjectSnapshot.h"
#include "kvuiWindowPlacement.h"
#include "qlboLineItem.h"
#include "qlboPluginDefaults.h"

#include <QDynamicPropertyChangeEvent>
#include <QFrame>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The property in which a plug-in window keeps its help-context number.
constexpr char cPluginHelpContext[] = "HelpContext";
} // namespace

// ---------------------------------------------------------------------------
// TPluginHostForm

TPluginHostForm::TPluginHostForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setObjectName(QStringLiteral("PluginHostForm"));
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    resize(632, 286);
}

TPluginHostForm::~TPluginHostForm()
{
    ReleasePlugin();
}

QString TPluginHostForm::GetFormCaption()
{
    return fPluginDescriptor ? fPluginDescriptor->Description : TBasicChildForm::GetFormCaption();
}

QString TPluginHostForm::FormStateSubject() const
{
    return fPluginDescriptor ? fPluginDescriptor->Name : QString();
}

void TPluginHostForm::Go(const QString& aPluginName)
{
    CreatePlugin(aPluginName);
    // The plug-in's own OK and Cancel end the window; closing still asks
    // the plug-in first.
    const auto closeWindow = [this](QObject*) { close(); };
    fPlugin->SetOnClickOK(closeWindow);
    fPlugin->SetOnClickCancel(closeWindow);
    PreparePlugin();
    ShowPlugin();
}

void TPluginHostForm::CreatePlugin(const QString& aName)
{
    ReleasePlugin();
    kvAssert(PluginModuleManager, QStringLiteral("The plug-in host module has not started"));
    fPlugin = kvQuery<IkvVisualPlugin>(PluginModuleManager->CreateVisualPlugin(aName));
    if (!fPlugin)
        throw EkvError(tr("The plugin \"%1\" is not installed.").arg(aName));
    fPluginDescriptor = PluginModuleManager->FindPluginDescriptor(aName);
    setWindowTitle(GetFormCaption());
    if (QWidget* form = fPlugin->GetForm()) {
        SetHelpContext(form->property(cPluginHelpContext).toInt());
        form->installEventFilter(this);
    }
}

bool TPluginHostForm::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() == QEvent::DynamicPropertyChange && fPlugin && aWatched == fPlugin->GetForm()
        && static_cast<QDynamicPropertyChangeEvent*>(aEvent)->propertyName() == cPluginHelpContext)
        SetHelpContext(aWatched->property(cPluginHelpContext).toInt());
    return TBasicChildForm::eventFilter(aWatched, aEvent);
}

void TPluginHostForm::ShowPlugin()
{
    kvAssert(fPlugin, QStringLiteral("No plug-in to show"));
    // The window is not laid out yet, so its size says nothing of what it
    // puts around the main panel: that is its layout's margins.
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    QSize wanted = QSize(fPlugin->GetDesiredClientWidth(), fPlugin->GetDesiredClientHeight()).grownBy(margins);
    // Within the screen it opens on, frame and all, whatever the plug-in
    // wishes.
    if (const QScreen* where = screen())
        wanted = wanted.boundedTo(where->availableGeometry().size().shrunkBy(kvFrameMargins(this)));
    resize(wanted);
    fPlugin->ShowParented(MainPanel());
    if (fPlugin->GetAlwaysModal())
        GoModal(poScreenCenter, false);
    else
        GoModeless(poDefault, true);
}

bool TPluginHostForm::CloseQuery()
{
    bool canClose = true;
    if (fPlugin)
        fPlugin->CloseQuery(canClose);
    return canClose && TBasicChildForm::CloseQuery();
}

void TPluginHostForm::FormClose()
{
    TBasicChildForm::FormClose();
    // The plug-in's window is never freed with this one: it is hidden and
    // taken off; the module manager frees it when the plug-in is released.
    if (fPlugin) {
        fPlugin->Hide();
        if (QWidget* form = fPlugin->GetForm()) {
            if (MainPanel()->layout())
                MainPanel()->layout()->removeWidget(form);
            form->setParent(nullptr);
        }
    }
}

void TPluginHostForm::ReleasePlugin()
{
    if (!fPlugin)
        return;
    if (QWidget* form = fPlugin->GetForm())
        form->removeEventFilter(this);
    if (QWidget* form = fPlugin->GetForm(); form && form->parentWidget()) {
        form->hide();
        form->setParent(nullptr);
    }
    TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(fPlugin);
    fPlugin = nullptr;
    fPluginDescriptor = nullptr;
    if (PluginModuleManager)
        PluginModuleManager->ReleaseInstance(visual);
}

// ---------------------------------------------------------------------------
// TPricingPluginHostForm

TPricingPluginHostForm::TPricingPluginHostForm(QWidget* aParent)
    : TPluginHostForm(aParent)
{
    setObjectName(QStringLiteral("PricingPluginHostForm"));
}

TPricingPluginHostForm::~TPricingPluginHostForm() = default;

IkvPricingPlugin* TPricingPluginHostForm::PricingPlugin() const
{
    return dynamic_cast<IkvPricingPlugin*>(fPlugin.Get());
}

void TPricingPluginHostForm::HookPlugin()
{
    IkvPricingPlugin* plugin = PricingPlugin();
    if (!plugin)
        throw EkvError(tr("The plugin is not a pricing plugin."));
    plugin->SetOnClickOK([this](QObject*) { PluginOKClicked(); });
    plugin->SetOnClickCancel([this](QObject*) { PluginCancelClicked(); });
}

void TPricingPluginHostForm::PluginOKClicked()
{
    fOKButtonWasClicked = true;
}

void TPricingPluginHostForm::PluginCancelClicked()
{
    // What the plug-in wrote into the line while it priced (its cost
    // figures go straight into the line's hard numbers) is undone in place.
    if (fRollbackLineItem)
        fRollbackLineItem->Restore();
    else
        fLineItem = nullptr;
    fOKButtonWasClicked = false;
}

TObjectRef<TQLboLineItem> TPricingPluginHostForm::GoNew(const QString& aPluginName, const QString& aSalesTaxID,
                                                        const QString& aTemplateName)
{
    const auto free = qScopeGuard([this] {
        ReleasePlugin();
        deleteLater();
    });
    fLineItem = kvObjectAs<TQLboLineItem>(TPersistentObject::Create(QStringLiteral("TQLboLineItem")), "line item");
    if (!aSalesTaxID.isEmpty())
        fLineItem->SetSTaxID(aSalesTaxID);
    fLineItem->SetPluginName(aPluginName);
    fRollbackLineItem = nullptr;
    fOKButtonWasClicked = false;
    CreatePlugin(aPluginName);
    HookPlugin();
    if (CSVars.IsEnabled())
        CSVars.Send(QStringLiteral("Line item being sent to plugin for editing"),
                    QVariant(kvInstantObjectToXML(fLineItem.Get())));
    PreparePlugin();
    PricingPlugin()->EditLineItem(static_cast<IkvLineItem*>(fLineItem.Get()), true, aTemplateName);
    ShowPlugin();
    if (isVisible())
        close();
    return fOKButtonWasClicked ? fLineItem : TObjectRef<TQLboLineItem>();
}

bool TPricingPluginHostForm::GoEdit(TQLboLineItem* aLineItem)
{
    const auto free = qScopeGuard([this] {
        ReleasePlugin();
        deleteLater();
    });
    kvAssert(aLineItem, QStringLiteral("No line item to edit"));
    fLineItem = aLineItem;
    fRollbackLineItem = std::make_unique<TkvObjectSnapshot>(aLineItem);
    fOKButtonWasClicked = false;
    // However the edit ends without OK (Cancel, Escape, the close box, an
    // error), the line is as it was.
    const auto rollBack = qScopeGuard([this] {
        if (!fOKButtonWasClicked)
            fRollbackLineItem->Restore();
    });
    CreatePlugin(aLineItem->PluginName());
    HookPlugin();
    PreparePlugin();
    PricingPlugin()->EditLineItem(static_cast<IkvLineItem*>(aLineItem), false, QString());
    ShowPlugin();
    if (isVisible())
        close();
    return fOKButtonWasClicked;
}

void TPricingPluginHostForm::PreparePlugin()
{
    ImportPluginDefaultData();
}

void TPricingPluginHostForm::ImportPluginDefaultData()
{
    IkvPricingPlugin* plugin = PricingPlugin();
    if (!plugin)
        return;
    const QString pluginID = plugin->GetPluginID();
    if (TPersistentObject::Retrieve(QStringLiteral("TQLboPluginDefaults"), pluginID))
        return;
    if (!plugin->HasDefaultData())
        return;
    QString caption;
    if (HydraHostDatamodule && fPluginDescriptor)
        if (const TkvVisualPluginDescriptor* d = HydraHostDatamodule->GetDescriptor(fPluginDescriptor->Name))
            caption = kvWithoutMnemonics(d->Caption());
    TkvPrompt prompt;
    prompt.Text = tr("Since this is the first time you are using the %1 plugin, some default data needs to be added "
                     "to your database.")
                      .arg(caption);
    // A notice with OK alone: it tells, it asks nothing.
    prompt.Type = mtInformation;
    prompt.Buttons = mbOK;
    if (DialogService->Ask(prompt).ModalResult != mrOk)
        return;
    const QString data = plugin->GetDefaultData();
    if (CSVars.IsEnabled())
        CSVars.Send(QStringLiteral("XML Data"), QVariant(data));
    if (ProgressDialog) {
        ProgressDialog->Reset(tr("Ready"));
        ProgressDialog->show();
    }
    const auto hide = qScopeGuard([] {
        if (ProgressDialog)
            ProgressDialog->hide();
    });
    kvImportDefaultsFromString(data, [](const QString& aCaption, int aPercent) {
        if (ProgressDialog)
            ProgressDialog->UpdateProgress(aCaption, aPercent);
    });
    auto defaults = kvObjectAs<TQLboPluginDefaults>(TPersistentObject::Create(QStringLiteral("TQLboPluginDefaults")),
                                                    "plug-in defaults");
    defaults->SetId(pluginID);
    defaults->SetPluginID(pluginID);
    defaults->SetDefaultItemsImported(true);
    defaults->Store();
}
