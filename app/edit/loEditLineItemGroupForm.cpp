#include "loEditLineItemGroupForm.h"

#include "kvEvents.h"
#include "kvError.h"
#include "kvHardNumbersRepricing.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiGuard.h"
#include "kvuiLinkLabel.h"
#include "kvuiListLookup.h"
#include "kvuiLookupCombo.h"
#include "kvuiMenuUtils.h"
#include "kvuiObjectBinding.h"
#include "loLineItemsFrame.h"
#include "loLineItemsModel.h"
#include "qlboGroupTemplate.h"
#include "qlboLineItem.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolButton>

#include <utility>

namespace {

TkvIntfPtr<IkvTemplateManager> TemplateManager()
{
    if (!HydraHostDatamodule || !HydraHostDatamodule->HostServices())
        throw EkvError(QCoreApplication::translate("TEditLineItemGroupForm", "The templates are not available."));
    return HydraHostDatamodule->HostServices()->GetTemplateManager();
}

const QString GroupID = QString::fromLatin1(kvGroupPseudoPluginID);

} // namespace

TEditLineItemGroupForm::TEditLineItemGroupForm(QWidget* aParent)
    : TBasicEditObjectForm(aParent)
{
    setObjectName(QStringLiteral("EditLineItemGroupForm"));
    SetDesignSize(720, 520);
    Exposer()->SetSubjectClass(QStringLiteral("TQLboLineItem"));

    memoDescription = new QPlainTextEdit(this);
    memoDescription->setObjectName(QStringLiteral("memoDescription"));
    memoDescription->setTabChangesFocus(true);
    memoDescription->setMaximumHeight(memoDescription->fontMetrics().lineSpacing() * 4 + 16);
    edQuantity = new QLineEdit(this);
    edQuantity->setObjectName(QStringLiteral("edQuantity"));
    edEach = new QLineEdit(this);
    edEach->setObjectName(QStringLiteral("edEach"));
    edEach->setReadOnly(true);
    edTotal = new QLineEdit(this);
    edTotal->setObjectName(QStringLiteral("edTotal"));
    edTotal->setReadOnly(true);
    for (QLineEdit* edit : {edQuantity, edEach, edTotal})
        edit->setAlignment(Qt::AlignRight);
    lblTotal = kvNewLinkLabel(this, "lblTotal", tr("Total"), [this] { ShowHardNumbers(); });
    lblTotal->setToolTip(tr("Show the hard numbers of this group"));
    lblTotal->setBuddy(edTotal);
    cbApplyQDisc = new QCheckBox(tr("Apply Quantity Discount"), this);
    cbApplyQDisc->setObjectName(QStringLiteral("cbApplyQDisc"));
    cbQDisc = new TkvLookupCombo(this);
    cbQDisc->setObjectName(QStringLiteral("cbQDisc"));
    cbQDisc->setAccessibleName(tr("Quantity discount"));
    TemplatesButton = new QToolButton(this);
    TemplatesButton->setObjectName(QStringLiteral("TemplatesButton"));
    TemplatesButton->setText(tr("Templates"));
    TemplatesButton->setPopupMode(QToolButton::InstantPopup);
    pmTemplates = new QMenu(TemplatesButton);
    pmTemplates->setObjectName(QStringLiteral("pmTemplates"));
    TemplatesButton->setMenu(pmTemplates);
    QAction* save = pmTemplates->addAction(tr("Save as template..."));
    save->setObjectName(QStringLiteral("miSaveAsTemplate"));
    connect(save, &QAction::triggered, this, kvGuarded([this] { miSaveAsTemplateClick(); }));
    QAction* manage = pmTemplates->addAction(tr("Manage Templates..."));
    manage->setObjectName(QStringLiteral("miManageTemplates"));
    connect(manage, &QAction::triggered, this, kvGuarded([this] { miManageTemplatesClick(); }));
    // The templates stored as the menu opens, also those saved, renamed or
    // removed meanwhile in another window or at another station.
    connect(pmTemplates, &QMenu::aboutToShow, this, kvGuarded([this] { LoadGroupTemplateMenu(); }));
    fLineItemsFrame = new TLineItemsFrame(this);

    auto* fields = new QGridLayout;
    auto* descriptionLabel = new QLabel(tr("Description"), this);
    descriptionLabel->setBuddy(memoDescription);
    fields->addWidget(descriptionLabel, 0, 0, Qt::AlignTop);
    fields->addWidget(memoDescription, 0, 1, 1, 5);
    auto* quantityLabel = new QLabel(tr("Quantity"), this);
    quantityLabel->setBuddy(edQuantity);
    auto* eachLabel = new QLabel(tr("Each"), this);
    eachLabel->setBuddy(edEach);
    fields->addWidget(quantityLabel, 1, 0);
    fields->addWidget(edQuantity, 1, 1);
    fields->addWidget(eachLabel, 1, 2);
    fields->addWidget(edEach, 1, 3);
    fields->addWidget(lblTotal, 1, 4);
    fields->addWidget(edTotal, 1, 5);
    fields->addWidget(cbApplyQDisc, 2, 1, 1, 2);
    fields->addWidget(cbQDisc, 2, 3, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    fields->setColumnStretch(5, 1);
    ContentLayout()->addLayout(fields);
    ContentLayout()->addWidget(fLineItemsFrame, 1);
    ButtonLayout()->insertWidget(0, TemplatesButton);

    Exposer()->Bind(memoDescription, QStringLiteral("Description"));
    Exposer()->Bind(edQuantity, QStringLiteral("Quantity"));
    Exposer()->Bind(edEach, QStringLiteral("Each"), TkvPostMode::OnApply, QString::fromLatin1(kvMoneyDisplayFormat));
    Exposer()->Bind(edTotal, QStringLiteral("Total"), TkvPostMode::OnApply, QString::fromLatin1(kvMoneyDisplayFormat));
    Exposer()->Bind(cbApplyQDisc, QStringLiteral("ApplyQuantityDiscount"), TkvPostMode::AtOnce);

    connect(cbApplyQDisc, &QCheckBox::toggled, this, kvGuarded([this] {
                UpdateFormState();
                if (!Initializing())
                    edTotal->setFocus(Qt::OtherFocusReason);
            }));
    connect(cbQDisc, &TkvLookupCombo::KeyChanged, this, kvGuarded([this](const QString& aKey) {
                if (!fShowingQDisc && Group() && Group()->QDiscID() != aKey)
                    Group()->SetQDiscID(aKey);
            }));
    // The frame's lines change the group: its price and total follow.
    connect(fLineItemsFrame, &TLineItemsFrame::LinesChanged, this, kvGuarded([this] { Exposer()->RefreshControls(); }));
}

TEditLineItemGroupForm::~TEditLineItemGroupForm() = default;

TQLboLineItem* TEditLineItemGroupForm::Group() const
{
    return dynamic_cast<TQLboLineItem*>(Exposer()->Subject());
}

int TEditLineItemGroupForm::GoModal(TQLboLineItem* aLineItem, const QString& aTemplateName)
{
    fIncomingTemplateName = aTemplateName;
    return TBasicEditObjectForm::GoModal(aLineItem);
}

QString TEditLineItemGroupForm::GetFormCaption()
{
    return tr("Line Item Group");
}

void TEditLineItemGroupForm::InitializeDefaults()
{
    TBasicEditObjectForm::InitializeDefaults();
    TPersistentObject* object = Exposer()->Subject();
    TQLboLineItem* group = Group();
    if (!group)
        throw EkvError(QStringLiteral("TEditLineItemGroupForm cannot edit a ")
                       + (object ? object->ClassName() : QStringLiteral("nothing")));
    fLineItemsFrame->Initialize(group);
    group->SetOverridden(false);
    LoadGroupTemplateMenu();
    if (!fQDiscLookup) {
        fQDiscLookup = new TkvListLookup(this, cbQDisc, QStringLiteral("QuantityDiscounts"), false);
        fQDiscLookup->Reload();
    }
    ShowQuantityDiscount();
    UpdateFormState();
}

void TEditLineItemGroupForm::AfterShow()
{
    TBasicEditObjectForm::AfterShow();
    if (!fIncomingTemplateName.isEmpty())
        LoadGroupTemplate(std::exchange(fIncomingTemplateName, QString()));
}

void TEditLineItemGroupForm::FormClose()
{
    TBasicEditObjectForm::FormClose();
    // Cancel put the group back: the grid shows it so until it goes.
    fLineItemsFrame->Refresh();
}

void TEditLineItemGroupForm::ShowQuantityDiscount()
{
    const TQLboLineItem* group = Group();
    if (!group)
        return;
    fShowingQDisc = true;
    const auto done = qScopeGuard([this] { fShowingQDisc = false; });
    cbQDisc->SetKey(group->QDiscID());
}

void TEditLineItemGroupForm::UpdateFormState()
{
    cbQDisc->setEnabled(cbApplyQDisc->isChecked() && ControlsEnabled());
}

void TEditLineItemGroupForm::SetPermissionLevel(TkvUserPermissionLevel aLevel)
{
    // A general user does not see what the work costs.
    const bool link = aLevel != plGeneralUser;
    lblTotal->setText(link ? kvLinkMarkup(tr("Total")) : tr("Total"));
    lblTotal->setTextInteractionFlags(link ? Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard
                                           : Qt::NoTextInteraction);
}

void TEditLineItemGroupForm::ObserveEvent(const TkvEvent& aEvent)
{
    TBasicEditObjectForm::ObserveEvent(aEvent);
    const TkvInstantObjectInfo& info = aEvent.InstantObjectInfo();
    if (aEvent.Code() == kvecObjectStored && info.InstantClassName == QLatin1String("TQLboSalesTax"))
        fLineItemsFrame->LoadSalesTaxes();
    if (aEvent.Code() == kvecObjectRecalculated && !Initializing() && Group() && info.InstantObject == Group()) {
        Exposer()->RefreshControls();
        ShowQuantityDiscount();
    }
}

void TEditLineItemGroupForm::ShowHardNumbers()
{
    TQLboLineItem* group = Group();
    if (!group || !HydraHostDatamodule)
        return;
    group->Recalculate();
    if (kvRepriceWhenHardNumbersDrift(group, group->Total()) > 0)
        group->Recalculate();
    if (const auto& show = HydraHostDatamodule->HostWindows().ShowHardNumbers)
        show(group->_GetHardNumbers().Get());
}

// ---- templates

void TEditLineItemGroupForm::LoadGroupTemplateMenu()
{
    QStringList names;
    TemplateManager()->GetTemplateNames(GroupID, names);
    const QList<QAction*> entries = pmTemplates->actions();
    for (int i = 2; i < entries.size(); ++i) {
        pmTemplates->removeAction(entries.at(i));
        entries.at(i)->deleteLater();
    }
    if (names.isEmpty())
        return;
    pmTemplates->addSeparator();
    for (const QString& name : std::as_const(names)) {
        QAction* entry = kvAddNameEntry(pmTemplates, name);
        entry->setObjectName(QStringLiteral("miTemplate"));
        connect(entry, &QAction::triggered, this, kvGuarded([this, entry] { LoadGroupTemplate(kvEntryName(entry)); }));
    }
}

void TEditLineItemGroupForm::LoadGroupTemplate(const QString& aTemplateName)
{
    TQLboLineItem* group = Group();
    if (!group)
        return;
    QString data;
    TemplateManager()->LoadTemplate(GroupID, aTemplateName, data);
    // A template removed meanwhile (in another window or at another
    // station) has no data: the group stays as it is, lines and all.
    if (data.isEmpty()) {
        LoadGroupTemplateMenu();
        throw EkvError(tr("There is no group template named \"%1\" any more.").arg(aTemplateName));
    }
    Exposer()->SuspendControls();
    const auto resume = qScopeGuard([this] {
        Exposer()->ResumeControls();
        fLineItemsFrame->Refresh();
        ShowQuantityDiscount();
        UpdateFormState();
    });
    {
        TLineItemsRecalculation recalculation(group);
        qlLoadGroupTemplateData(group, data);
    }
}

void TEditLineItemGroupForm::miSaveAsTemplateClick()
{
    TQLboLineItem* group = Group();
    if (!group)
        return;
    QString name;
    if (!DialogService->InputQuery(tr("New template name"), tr("Enter the name for your new template"), name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    // What the user typed belongs in the template.
    if (!ApplyEdits())
        return;
    if (!TemplateManager()->SaveTemplate(GroupID, name, qlGroupTemplateData(group), false))
        return;
    for (const QAction* entry : pmTemplates->actions())
        if (entry->objectName() == QLatin1String("miTemplate") && kvEntryName(entry) == name)
            return;
    LoadGroupTemplateMenu();
}

void TEditLineItemGroupForm::miManageTemplatesClick()
{
    TemplateManager()->ManageTemplates(GroupID);
    LoadGroupTemplateMenu();
}
