#include "kvBasePricingPlugin.h"

#include "kvAssert.h"
#include "kvBasePluginSettingsForm.h"
#include "kvError.h"
#include "kvHelpContextIDs.h"
#include "kvListLookup.h"
#include "kvUtils.h"
#include "kvObjectXML.h"
#include "kvXMLUtils.h"
#include "kvQ1WorkOrderDetailsXML.h"
#include "kvuiBasicForm.h"
#include "kvuiCaptionPanel.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiMenuUtils.h"
#include "louiMessageDlgIntf.h"
#include "kvuiObjectBinding.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString FreeFormClassName = QStringLiteral("TkvpboFreeFormItem");

bool IsFreeForm(const TPersistentObject* aItem)
{
    return aItem && aItem->ClassName().compare(FreeFormClassName, Qt::CaseInsensitive) == 0;
}

} // namespace

TBasePricingPlugin::TBasePricingPlugin(QWidget* aParent)
    : TkvVisualPlugin(aParent)
{
    setObjectName(QStringLiteral("BasePricingPlugin"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The white caption panel.
    auto* captionPanel = new TkvCaptionPanel(this, "lblCaption");
    // Room for the plug-in's icon.
    captionPanel->setMinimumHeight(48);
    lblIcon = new QLabel(captionPanel);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    lblCaption = captionPanel->Caption();
    btnTemplates = new QToolButton(captionPanel);
    btnTemplates->setObjectName(QStringLiteral("btnTemplates"));
    btnTemplates->setText(tr("Templates"));
    btnTemplates->setToolTip(tr("Templates"));
    btnTemplates->setPopupMode(QToolButton::InstantPopup);
    pmTemplates = new QMenu(btnTemplates);
    pmTemplates->setObjectName(QStringLiteral("pmTemplates"));
    QAction* saveAs = pmTemplates->addAction(tr("Save as template..."));
    saveAs->setObjectName(QStringLiteral("miSaveAsTemplate"));
    connect(saveAs, &QAction::triggered, this, kvGuarded([this] { SaveAsTemplate(); }));
    QAction* manage = pmTemplates->addAction(tr("Manage Templates..."));
    manage->setObjectName(QStringLiteral("ManageTemplates1"));
    connect(manage, &QAction::triggered, this, kvGuarded([this] { ManageTemplates(); }));
    // The templates stored as the menu opens, also those saved, renamed or
    // removed meanwhile in another window or at another station.
    connect(pmTemplates, &QMenu::aboutToShow, this, kvGuarded([this] { RefreshTemplatesMenu(); }));
    btnTemplates->setMenu(pmTemplates);
    // The caption panel's buttons are the mouse's; the keyboard goes to the
    // fields and the buttons at the bottom.
    btnTemplates->setFocusPolicy(Qt::NoFocus);
    btnConfigure = new QToolButton(captionPanel);
    btnConfigure->setObjectName(QStringLiteral("btnConfigure"));
    btnConfigure->setText(tr("Configure"));
    btnConfigure->setToolTip(tr("Configure plugin"));
    btnConfigure->setFocusPolicy(Qt::NoFocus);
    connect(btnConfigure, &QToolButton::clicked, this, kvGuarded([this] { Configure(); }));
    captionPanel->Row()->insertWidget(0, lblIcon);
    captionPanel->Row()->addWidget(btnTemplates);
    captionPanel->Row()->addWidget(btnConfigure);
    layout->addWidget(captionPanel);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    fClientLayout = new QVBoxLayout(client);
    fClientLayout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(client, 1);

    // The buttons.
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("BottomPanel"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 6, 8, 6);
    btnXML = new QPushButton(QStringLiteral("XML"), bottom);
    btnXML->setObjectName(QStringLiteral("btnXML"));
    btnXML->hide();
    connect(btnXML, &QPushButton::clicked, this, kvGuarded([this] {
        if (fPluginItem)
            DialogService->ShowMessage(kvInstantObjectToXML(fPluginItem.Get()));
    }));
    btnHelp = new QPushButton(tr("Help"), bottom);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(btnHelp, &QPushButton::clicked, this, kvGuarded([this] { ShowHelp(); }));
    TBasicForm::DisableWithoutHelp(btnHelp);
    btnOK = new QPushButton(tr("OK"), bottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), bottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, kvGuarded([this] { ClickOK(); }));
    connect(btnCancel, &QPushButton::clicked, this, kvGuarded([this] { ClickCancel(); }));
    bottomLayout->addWidget(btnXML);
    bottomLayout->addWidget(btnHelp);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(btnOK);
    bottomLayout->addWidget(btnCancel);
    layout->addWidget(bottom);

    fExposer = new TkvObjectBinding(this);
    fExposer->setObjectName(QStringLiteral("Exposer"));

    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    Timer->setInterval(50);
    connect(Timer, &QTimer::timeout, this, kvGuarded([this] {
        Timer->stop();
        DeferredInitialize();
    }));
    AfterShowTimer = new QTimer(this);
    AfterShowTimer->setSingleShot(true);
    AfterShowTimer->setInterval(250);
    connect(AfterShowTimer, &QTimer::timeout, this, kvGuarded([this] {
        AfterShowTimer->stop();
        AfterShow();
        ApplyHostState();
        fSetUpStamp = TPersistentObject::LatestValueStamp();
    }));
    SetDesignedClientSize(cDesignedWidth, cDesignedHeight);
}

TBasePricingPlugin::~TBasePricingPlugin()
{
    if (fPluginItem && fItemObserver)
        fPluginItem->RemoveChangeObserver(fItemObserver);
}

void TBasePricingPlugin::LogItem(const QString& aTitle)
{
    if (CSVars.IsEnabled() && fPluginItem)
        CSVars.Send(aTitle, QVariant(kvInstantObjectToXML(fPluginItem.Get())));
}

// ---- the edit

void TBasePricingPlugin::EditLineItem(IkvLineItem* aLineItem, bool aIsNew, const QString& aTemplateName)
{
    FInitializing = true;
    fIncomingLineItem = aLineItem;
    FIsNew = aIsNew;
    AssignIncomingLineItemValuesToPluginItem();
    fPluginItem->RecalculateOff();
    fPluginItem->SetInitializing(true);
    // Whatever the preparation does, the item ends attached, priced and
    // live. The template is loaded on the way only when nothing failed
    // before it: a template that cannot be loaded is an error of its own,
    // raised after the item was attached, never from inside the clean-up.
    auto finish = qScopeGuard([this] {
        fExposer->ResumeControls();
        AfterAttachItem();
        fPluginItem->SetInitializing(false);
        fPluginItem->RecalculateOn();
        fPluginItem->Recalculate();
        FInitializing = false;
        ApplyHostState();
        fSetUpStamp = TPersistentObject::LatestValueStamp();
    });
    auto attach = qScopeGuard([this] {
        BeforeAttachItem();
        fExposer->SuspendControls();
        BindItem();
    });
    InitializePlugin();
    // The look-ups know their members now.
    RefitDesignedClientSize();
    ApplyHostState();
    RefreshFromItem();
    ApplyHostState();
    attach.dismiss();
    BeforeAttachItem();
    fExposer->SuspendControls();
    BindItem();
    if (!aTemplateName.isEmpty())
        LoadTemplate(aTemplateName);
}

void TBasePricingPlugin::BindItem()
{
    fExposer->SetSubject(fPluginItem.Get());
}

void TBasePricingPlugin::WatchItem()
{
    fItemObserver = fPluginItem->AddChangeObserver([this](TPersistentObject*) { ItemAttributeChanged(); });
}

void TBasePricingPlugin::ItemAttributeChanged()
{
    if (!FInitializing)
        ApplyHostState();
    emit ItemRecalculated();
}

void TBasePricingPlugin::AssignIncomingLineItemValuesToPluginItem()
{
    IkvLineItem* host = fIncomingLineItem.Get();
    kvAssert(host != nullptr, QStringLiteral("Assertion failure"));
    if (fPluginItem && fItemObserver)
        fPluginItem->RemoveChangeObserver(fItemObserver);
    fItemObserver = 0;
    fPluginItem = nullptr;
    FIsNewItem = false;

    const QString data = host->GetPluginDataObject();
    try {
        fPluginItem = kvObjectAs<TkvpboPluginLineItem>(kvXMLToInstantObject(data), "plug-in line item");
    } catch (const EkvError&) {
        // Data that cannot be read counts as none: a new item is built.
        fPluginItem = nullptr;
    }
    LogItem(QStringLiteral("PluginItem after initial conversion attempt"));
    if (fPluginItem && IsFreeForm(fPluginItem.Get()))
        fPluginItem->SetQDiscID(QString());

    const QString defaultTax = [] {
        if (HostServices)
            if (auto system = HostServices->GetSystemSettings())
                return system->GetDefSalesTaxID();
        return QString();
    }();

    if (fPluginItem) {
        fPluginItem->SetNonDiscountedEachPrice(host->GetNonDiscountedEachPrice());
        // A description changed outside the plug-in is the user's own.
        if (!data.contains(host->GetDescription()))
            fPluginItem->SetAutoDescription(false);
        fPluginItem->SetDescription(host->GetDescription());
        fPluginItem->SetQuantity(host->GetQuantity());
    } else {
        FIsNewItem = true;
        fPluginItem = kvObjectAs<TkvpboPluginLineItem>(TPersistentObject::Create(PluginLineItemClass()),
                                                       "plug-in line item");
        fPluginItem->SetInitializing(true);
        LogItem(QStringLiteral("PluginItem before applying settings"));
        FFirstApplicationOfSettings = true;
        {
            const auto done = qScopeGuard([this] { FFirstApplicationOfSettings = false; });
            ApplySettings();
        }
        LogItem(QStringLiteral("PluginItem after applying settings"));
        if (!host->GetSTaxID().isEmpty())
            fPluginItem->SetSalesTaxID(host->GetSTaxID());
        if (fPluginItem->SalesTaxID().isEmpty() || fPluginItem->SalesTaxID() == defaultTax)
            fPluginItem->SetSalesTaxID(Settings()->DefSalesTaxID());
        LogItem(QStringLiteral("PluginItem after assigning SalesTaxID"));
    }
    if (host->GetSTaxID() != defaultTax)
        fPluginItem->SetSalesTaxID(host->GetSTaxID());
    LogItem(QStringLiteral("Plugin Item"));

    fPluginItem->SetHardNumbers(host->_GetHardNumbers().Get());
    fPluginItem->UpdateHarnessedItems();
    LogItem(QStringLiteral("PluginItem after UpdateHarnessedItems"));
    WatchItem();

    if (host->GetOverridden()) {
        fPluginItem->SetOverridden(host->GetOverridden());
        fPluginItem->SetCopyAndColors(host->GetCopyAndColors());
        fPluginItem->SetDescription(host->GetDescription());
        fPluginItem->SetQuantity(host->GetQuantity());
        fPluginItem->SetNonDiscountedEachPrice(host->GetNonDiscountedEachPrice());
        fPluginItem->SetEach(host->GetEach());
        fPluginItem->SetTaxable(host->GetTaxable());
        fPluginItem->SetApplyQuantityDiscount(host->GetApplyQuantityDiscount());
        fPluginItem->SetQDiscID(host->GetQDiscID());
        fPluginItem->SetSalesTaxID(host->GetSTaxID());
    }
    if (IsFreeForm(fPluginItem.Get()) && !host->GetSTaxID().isEmpty() && fPluginItem->SalesTaxID().isEmpty())
        fPluginItem->SetSalesTaxID(host->GetSTaxID());
    LogItem(QStringLiteral("PluginItem after AssignIncomingLineItemValuesToPluginItem"));
}

void TBasePricingPlugin::AssignPluginItemValuesToLineItem()
{
    IkvLineItem* host = fIncomingLineItem.Get();
    kvAssert(host != nullptr, QStringLiteral("Assertion failure"));
    TkvpboPluginLineItem* item = fPluginItem.Get();
    host->RecalculateOff();
    const auto on = qScopeGuard([host] { host->RecalculateOn(); });
    host->SetCopyAndColors(item->CopyAndColors());
    host->SetDescription(item->Description());
    host->SetQuantity(item->Quantity());
    host->SetTotal(item->Total());
    host->SetNonDiscountedEachPrice(item->NonDiscountedEachPrice());
    host->SetEach(item->Each());
    host->SetTaxable(item->Taxable());
    host->SetApplyQuantityDiscount(item->ApplyQuantityDiscount());
    host->SetQDiscID(item->QDiscID());
    host->SetSTaxID(item->SalesTaxID());
    host->SetPluginDataObject(kvInstantObjectToXML(item));
    host->SetOverridden(item->Overridden());
}

void TBasePricingPlugin::ClickOK()
{
    if (!fPluginItem || !ValidateBeforeOK())
        return;
    fExposer->ApplyChanges();
    fPluginItem->Recalculate();
    AssignPluginItemValuesToLineItem();
    fPluginItem->RecalculateOff();
    FireOK();
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(1);
}

void TBasePricingPlugin::ClickCancel()
{
    FireCancel();
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(2);
}

void TBasePricingPlugin::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() != Qt::Key_Escape || aEvent->modifiers() != Qt::NoModifier) {
        TkvVisualPlugin::keyPressEvent(aEvent);
        return;
    }
    aEvent->accept();
    kvRunGuarded([this] {
        if (!HoldsChanges() || kvAskDiscardChanges())
            ClickCancel();
    });
}

bool TBasePricingPlugin::HoldsChanges() const
{
    if (!fPluginItem || fExposer->ReadOnly())
        return false;
    return fExposer->HasPendingEdits() || fPluginItem->ValueStamp() > fSetUpStamp;
}

void TBasePricingPlugin::RecalculateLineItem(IkvLineItem* aLineItem)
{
    fIncomingLineItem = aLineItem;
    aLineItem->RecalculateOff();
    const auto on = qScopeGuard([aLineItem] { aLineItem->RecalculateOn(); });
    FIsNew = false;
    fExposer->SetSubject(nullptr);
    AssignIncomingLineItemValuesToPluginItem();
    fPluginItem->Recalculate();
    AssignPluginItemValuesToLineItem();
}

QString TBasePricingPlugin::GetWorkOrderDetailsXML(IkvLineItem* aLineItem)
{
    fIncomingLineItem = aLineItem;
    aLineItem->RecalculateOff();
    const auto on = qScopeGuard([this, aLineItem] {
        aLineItem->RecalculateOn();
        fIncomingLineItem = nullptr;
    });
    FIsNew = false;
    fExposer->SetSubject(nullptr);
    AssignIncomingLineItemValuesToPluginItem();
    return kvXMLMakeTag(QStringLiteral("WorkOrderDetails"), fPluginItem->InternalGetWorkOrderDetailsXML() +
                                                                fPluginItem->InternalGetWorkOrderUpchargesDetailsXML(),
                        false);
}

QString TBasePricingPlugin::GetJobManifestDetailsXML(IkvLineItem* aLineItem)
{
    fIncomingLineItem = aLineItem;
    aLineItem->RecalculateOff();
    const auto on = qScopeGuard([this, aLineItem] {
        aLineItem->RecalculateOn();
        fIncomingLineItem = nullptr;
    });
    FIsNew = false;
    fExposer->SetSubject(nullptr);
    AssignIncomingLineItemValuesToPluginItem();
    return kvXMLMakeTag(QStringLiteral("LineItemDetails"), fPluginItem->InternalGetJobManifestDetailsXML(), false);
}

// ---- preparation

void TBasePricingPlugin::InitializePlugin()
{
    setWindowTitle(GetCaption());
    lblCaption->setText(GetCaption());
    RegisterPluginList();
    RefreshTemplatesMenu();
    if (!Settings()->InitialConfigComplete())
        AskForInitialConfiguration();
    Timer->start();
}

void TBasePricingPlugin::SetupLookupComboBox(TkvListLookup* aLookup)
{
    aLookup->SortByCategory();
}

void TBasePricingPlugin::SetupLookupsWhenSortedByCategory(std::initializer_list<TkvListLookup*> aLookups)
{
    if (!Settings() || !Settings()->SortListsByCategory())
        return;
    for (TkvListLookup* lookup : aLookups)
        SetupLookupComboBox(lookup);
}

void TBasePricingPlugin::RegisterPluginList()
{
    if (auto* services = GetHostServices())
        services->GetListManager()->RegisterList(GetPluginID(), QString(), QString(), ltCustom, QString(), QString(),
                                                 QImage(), false, QString(), kvHelpContextIDs::HC_TEMPLATES);
}

void TBasePricingPlugin::AskForInitialConfiguration()
{
    TkvPrompt prompt;
    prompt.Title = tr("Configure Plugin?");
    prompt.Text = tr("You haven't configured this plugin yet; would you like to configure it's settings now?");
    prompt.Type = mtConfirmation;
    prompt.Buttons = mbYes | mbNo;
    prompt.DefaultButton = mbYes;
    prompt.Window = TkvMessageWindow::DontShowCheck;
    prompt.ButtonCaptions = {{mbYes, tr("Yes, configure now")},
                             {mbNo, tr("No thanks, I'll just run with the defaults")}};
    prompt.CheckCaption = tr("Please don't ask me about this plugin again");
    const TkvPromptAnswer answer = DialogService->Ask(prompt);
    if (answer.ModalResult == mrYes)
        Configure();
    if (answer.DontShowAgain) {
        Settings()->SetInitialConfigComplete(true);
        StoreSettings();
    }
}

void TBasePricingPlugin::ApplySettings()
{
    TkvpboPluginSettings* settings = Settings();
    TkvpboPluginLineItem* item = fPluginItem.Get();
    item->SetApplyQuantityDiscount(settings->ApplyQuantityDiscount());
    if (CSVars.IsEnabled()) {
        CSVars.Send(QStringLiteral("Applying Default QDiscID to PluginItem"), QVariant(settings->DefQDiscID()));
    }
    item->SetQDiscID(settings->DefQDiscID());
    if (CSVars.IsEnabled()) {
        CSVars.Send(QStringLiteral("PluginItem.QDiscID"), QVariant(item->QDiscID()));
        CSVars.Send(QStringLiteral("Settings.DefQDiscID"), QVariant(settings->DefQDiscID()));
    }
    item->SetCustomWasteMarkupPercentage(settings->DefWasteMaterialMarkupPercentage());
    item->SetWasteMaterialMarkupMethod(settings->DefWasteMaterialMarkupMethod());
    item->SetRoundTo2Places(settings->RoundTo2Places());
    if (!FFirstApplicationOfSettings)
        item->SetSalesTaxID(settings->DefSalesTaxID());
}

void TBasePricingPlugin::StoreSettings()
{
    if (auto* services = GetHostServices())
        services->StorePluginObject(Settings()->ClassName(), QLatin1String(kvPluginSettingsUniqueID), Settings());
}

void TBasePricingPlugin::Configure()
{
    std::unique_ptr<TBasePluginSettingsForm> form(CreateSettingsForm());
    const int result =
        form->GoModal(lblCaption->text(), Settings(), PluginLineItemClass(), GetHostServices());
    if (result == 1) {
        Settings()->SetInitialConfigComplete(true);
        StoreSettings();
        ApplySettings();
        fPluginItem->Recalculate();
    }
}

void TBasePricingPlugin::ShowHardNumbers()
{
    if (auto* services = GetHostServices())
        services->ShowHardNumbers(fPluginItem->HardNumbers().Get());
}

void TBasePricingPlugin::ClearMemTable(MemTable& aTable)
{
    aTable.Clear();
}

void TBasePricingPlugin::DetachItem()
{
    if (fPluginItem && fItemObserver)
        fPluginItem->RemoveChangeObserver(fItemObserver);
    fItemObserver = 0;
    fExposer->SetSubject(nullptr);
}

void TBasePricingPlugin::showEvent(QShowEvent* aEvent)
{
    TkvVisualPlugin::showEvent(aEvent);
    FInitializing = false;
    AfterShowTimer->start();
}

void TBasePricingPlugin::hideEvent(QHideEvent* aEvent)
{
    TkvVisualPlugin::hideEvent(aEvent);
    if (!aEvent->spontaneous())
        DetachItem();
}

// ---- templates

void TBasePricingPlugin::ClearTemplatesMenu()
{
    const QList<QAction*> actions = pmTemplates->actions();
    for (int i = 2; i < actions.size(); ++i) {
        pmTemplates->removeAction(actions[i]);
        delete actions[i];
    }
}

void TBasePricingPlugin::AddTemplateMenuItem(const QString& aName, int aPosition)
{
    QAction* entry = kvAddNameEntry(pmTemplates, aName);
    entry->setObjectName(QStringLiteral("Template_%1").arg(aPosition));
    // A new column of the menu starts before every twentieth name.
    entry->setProperty("BarBreak", aPosition > 0 && aPosition % 20 == 0);
    connect(entry, &QAction::triggered, this, kvGuarded([this, entry] {
        fExposer->SuspendControls();
        const auto resume = qScopeGuard([this] { fExposer->ResumeControls(); });
        LoadTemplate(kvEntryName(entry));
    }));
}

void TBasePricingPlugin::RefreshTemplatesMenu()
{
    fTemplateNames.clear();
    if (auto* services = GetHostServices())
        if (auto manager = services->GetTemplateManager())
            manager->GetTemplateNames(GetPluginID(), fTemplateNames);
    ClearTemplatesMenu();
    if (!fTemplateNames.isEmpty())
        pmTemplates->addSeparator();
    for (int i = 0; i < fTemplateNames.size(); ++i)
        AddTemplateMenuItem(fTemplateNames[i], i);
}

void TBasePricingPlugin::SaveAsTemplate()
{
    QString name;
    if (!DialogService->InputQuery(tr("New template name"), tr("Enter the name for your new template"), name))
        return;
    auto manager = GetHostServices()->GetTemplateManager();
    if (!manager->SaveTemplate(GetPluginID(), name, kvInstantObjectToXML(fPluginItem.Get()), false))
        return;
    if (fTemplateNames.contains(name))
        return;
    if (fTemplateNames.isEmpty())
        pmTemplates->addSeparator();
    fTemplateNames << name;
    AddTemplateMenuItem(name, int(fTemplateNames.size()) - 1);
}

void TBasePricingPlugin::ManageTemplates()
{
    GetHostServices()->GetTemplateManager()->ManageTemplates(GetPluginID());
    RefreshTemplatesMenu();
}

void TBasePricingPlugin::LoadTemplate(const QString& aName)
{
    const QString salesTaxID = fPluginItem->SalesTaxID();
    BeginTemplateLoad();
    const auto end = qScopeGuard([this] { EndTemplateLoad(); });
    QString data;
    GetHostServices()->GetTemplateManager()->LoadTemplate(GetPluginID(), aName, data);
    if (data.isEmpty())
        throw EkvError(tr("Failed to load template from host!"));
    TPersistentObjectRef loaded;
    try {
        loaded = kvXMLToInstantObject(data);
    } catch (const EkvError&) {
        loaded = nullptr;
    }
    if (!loaded)
        throw EkvAssertionFailed(QStringLiteral("Assertion failure"), QStringLiteral(__FILE__), __LINE__);
    loaded->SetId(fPluginItem->Id());
    fPluginItem->Assign(*loaded);
    if (!salesTaxID.isEmpty())
        fPluginItem->SetSalesTaxID(salesTaxID);
    RefreshFromItem();
}
