/*
 * Edits one member of a cached list: name, category, description and active flag on the first tab,
 * and on a second tab the form of a plug-in that the list may name. Opening loads the plug-in from
 * the object passed in, before the base attaches it; InitializeDefaults then hands it the member.
 * On OK the plug-in validates and delivers its data first, then the controls are applied, the name
 * is checked for duplicates and the base finishes. The plug-in is held until the next load or the
 * destructor.
 */
#include "kvuiBasicEditListObjectForm.h"

#include "kvLists.h"
#include "kvModuleManager.h"
#include "kvUtils.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiFitToText.h"
#include "kvuiFormConventions.h"
#include "kvuiObjectBinding.h"
#include "qlboItem.h"
#include "qlboListMember.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr int cPluginPadding = 10;
}

TBasicEditListObjectForm::TBasicEditListObjectForm(QWidget* aParent)
    : TBasicEditObjectForm(aParent)
{
    Exposer()->SetSubjectClass(QStringLiteral("TQLboListMember"));
    fBasePageControl = new QTabWidget(MainPanel());
    fBasePageControl->setObjectName(QStringLiteral("BasePageControl"));
    kvFitTabsToCaptions(fBasePageControl);
    ftsBaseInfo = new QWidget;
    ftsBaseInfo->setObjectName(QStringLiteral("tsBaseInfo"));
    fBaseInfoLayout = new QFormLayout(ftsBaseInfo);
    fedUNL = new QLineEdit(ftsBaseInfo);
    fedUNL->setObjectName(QStringLiteral("edUNL"));
    fedCategory = new QLineEdit(ftsBaseInfo);
    fedCategory->setObjectName(QStringLiteral("edCategory"));
    fmemoDescription = new QPlainTextEdit(ftsBaseInfo);
    fmemoDescription->setObjectName(QStringLiteral("memoDescription"));
    // Tab moves on to the next field instead of being typed into the description.
    fmemoDescription->setTabChangesFocus(true);
    fDescriptionHint = new QLabel(tr("This description is what prints on reports."), ftsBaseInfo);
    fDescriptionHint->setObjectName(QStringLiteral("lblDescriptionHint"));
    fBaseInfoLayout->addRow(tr("&Name:"), fedUNL);
    fBaseInfoLayout->addRow(tr("Ca&tegory:"), fedCategory);
    fBaseInfoLayout->addRow(tr("&Description:"), fmemoDescription);
    fBaseInfoLayout->addRow(QString(), fDescriptionHint);
    fBasePageControl->addTab(ftsBaseInfo, tr("Properties"));
    ftsAdditionalDetails = new QWidget;
    ftsAdditionalDetails->setObjectName(QStringLiteral("tsAdditionalDetails"));
    auto* details = new QGridLayout(ftsAdditionalDetails);
    details->setContentsMargins(cPluginPadding, cPluginPadding, cPluginPadding, cPluginPadding);
    fBasePageControl->addTab(ftsAdditionalDetails, tr("Additional Details"));
    // The second tab stays hidden until LoadListMemberEditorPlugin has a plug-in to put in it.
    fBasePageControl->setTabVisible(1, false);
    ContentLayout()->addWidget(fBasePageControl);

    fcbActive = new QCheckBox(tr("Active"), MainPanel());
    fcbActive->setObjectName(QStringLiteral("cbActive"));
    fmemoLastEdited = new QLabel(MainPanel());
    fmemoLastEdited->setObjectName(QStringLiteral("memoLastEdited"));
    ButtonLayout()->insertWidget(0, fcbActive);
    ButtonLayout()->insertWidget(1, fmemoLastEdited);

    Exposer()->Bind(fedUNL, QStringLiteral("UniqueListName"));
    Exposer()->Bind(fedCategory, QStringLiteral("Category"));
    Exposer()->Bind(fmemoDescription, QStringLiteral("Description"));
    Exposer()->Bind(fcbActive, QStringLiteral("Active"), TkvPostMode::AtOnce);
    SetDesignSize(382, 260);
}

TBasicEditListObjectForm::~TBasicEditListObjectForm()
{
    // Done in the destructor body, while the page that hosts the plug-in's form still exists; Qt
    // deletes the child widgets only later.
    ReleasePlugin();
}

// Can be called repeatedly: without a plug-in nothing is released. The pointer is cleared even
// when the module manager is already gone.
void TBasicEditListObjectForm::ReleasePlugin()
{
    if (fPlugin && PluginModuleManager)
        PluginModuleManager->ReleaseInstance(fPlugin);
    fPlugin.Reset();
}

TQLboListMember* TBasicEditListObjectForm::ListMember() const
{
    return dynamic_cast<TQLboListMember*>(eObject());
}

// Null without a list member, without the registry, or when the lookup finds nothing, so callers
// have to test it.
TkvCachedList* TBasicEditListObjectForm::List() const
{
    const TQLboListMember* member = ListMember();
    return member && kvgListRegistry ? kvgListRegistry->FindList(member->ListID()) : nullptr;
}

// Null also when a plug-in is loaded but does not offer the list-member interface; such a plug-in
// is still shown, but takes no part in editing, OK or Cancel.
TkvIntfPtr<IkvListMemberEditorPlugin> TBasicEditListObjectForm::ListMemberEditorPlugin() const
{
    return fPlugin ? kvQuery<IkvListMemberEditorPlugin>(fPlugin) : TkvIntfPtr<IkvListMemberEditorPlugin>();
}

void TBasicEditListObjectForm::HideBaseRow(QWidget* aField)
{
    fBaseInfoLayout->setRowVisible(aField, false);
}

void TBasicEditListObjectForm::showEvent(QShowEvent* aEvent)
{
    // Waits for the first show because descendants add their rows after this class's constructor
    // has run. The flag keeps later shows from moving the rows again.
    if (!fDescriptionLast) {
        fDescriptionLast = true;
        // Rows the editors added go before the description, in the tab
        // order too: the description and its hint become the last items.
        for (QWidget* field : {static_cast<QWidget*>(fmemoDescription), static_cast<QWidget*>(fDescriptionHint)}) {
            // Read before the row is taken out, since a row hidden through HideBaseRow has to be
            // hidden again once it is back.
            const bool visible = fBaseInfoLayout->isRowVisible(field);
            // takeRow keeps the widgets alive but passes the layout items to the caller, hence the
            // two deletes. The label widget is fetched first, while its item still exists. The
            // hint was added with empty text and has no label, so it takes the other branch below.
            const QFormLayout::TakeRowResult row = fBaseInfoLayout->takeRow(field);
            QWidget* label = row.labelItem ? row.labelItem->widget() : nullptr;
            delete row.labelItem;
            delete row.fieldItem;
            if (label)
                fBaseInfoLayout->addRow(label, field);
            else
                fBaseInfoLayout->addRow(QString(), field);
            fBaseInfoLayout->setRowVisible(field, visible);
        }
    }
    TBasicEditObjectForm::showEvent(aEvent);
}

int TBasicEditListObjectForm::GoModal(TQLboObject* aObject)
{
    // Comes before the base call so that the plug-in is ready when the form is filled and shown.
    LoadListMemberEditorPlugin(aObject);
    return TBasicEditObjectForm::GoModal(aObject);
}

void TBasicEditListObjectForm::GoModeless(TQLboObject* aObject)
{
    LoadListMemberEditorPlugin(aObject);
    TBasicEditObjectForm::GoModeless(aObject);
}

void TBasicEditListObjectForm::LoadListMemberEditorPlugin(TQLboObject* aObject)
{
    // The form may be opened again on a member of another list, so the former plug-in and its name
    // go first.
    ReleasePlugin();
    fPluginName.clear();
    const auto* member = dynamic_cast<const TQLboListMember*>(aObject);
    // Looked up from the argument rather than through List(), which asks the attached object, and
    // aObject is not attached yet.
    const TkvCachedList* list = member && kvgListRegistry ? kvgListRegistry->FindList(member->ListID()) : nullptr;
    if (list && !list->ListMemberEditorPluginName().isEmpty() && PluginModuleManager) {
        fPluginName = list->ListMemberEditorPluginName();
        fPlugin = PluginModuleManager->CreateVisualPlugin(fPluginName);
    }
    fBasePageControl->setTabVisible(fBasePageControl->indexOf(ftsAdditionalDetails), fPlugin != nullptr);
    if (fPlugin) {
        QWidget* form = fPlugin->GetForm();
        fPlugin->ShowParented(ftsAdditionalDetails);
        if (form) {
            // The page's one cell, whose least size the plug-in's design sets.
            auto* page = static_cast<QGridLayout*>(ftsAdditionalDetails->layout());
            // Taken out first in case the form already sits in the layout, so that it ends up
            // once, in cell 0,0, the cell whose minimum size FitListMemberEditorPlugin sets.
            page->removeWidget(form);
            page->addWidget(form, 0, 0);
            if (const QVariant context = form->property("HelpContext"); context.isValid())
                SetHelpContext(context.toInt());
            FitListMemberEditorPlugin(form);
        }
    }
    fBasePageControl->setTabVisible(fBasePageControl->indexOf(ftsAdditionalDetails), fPlugin != nullptr);
}

void TBasicEditListObjectForm::FitListMemberEditorPlugin(QWidget* aForm)
{
    if (!aForm)
        return;
    // A desired width or height counts only when above zero; otherwise the form's present size
    // stands in, separately for each dimension.
    const auto visual = kvQuery<IkvVisualPlugin>(fPlugin);
    const int wantWidth = visual && visual->GetDesiredClientWidth() > 0 ? visual->GetDesiredClientWidth() : aForm->width();
    const int wantHeight =
        visual && visual->GetDesiredClientHeight() > 0 ? visual->GetDesiredClientHeight() : aForm->height();
    // The page holds the plug-in's client area inside its padding; the
    // window grows by what the page lacks, never shrinks. The designed size
    // is the cell's least, not the plug-in's: what the plug-in shows later
    // (a group that appears) still asks its own layout's room, and the
    // window grows with it.
    auto* page = static_cast<QGridLayout*>(ftsAdditionalDetails->layout());
    page->setColumnMinimumWidth(0, wantWidth);
    page->setRowMinimumHeight(0, wantHeight);
    // Every page of the control has the room of the page shown.
    QWidget* shown = fBasePageControl->currentWidget();
    // The second pass measures again after the first resize, as the layout may not have given all
    // of the growth to the page.
    for (int pass = 0; pass < 2; ++pass) {
        layout()->activate();
        fBasePageControl->layout() ? fBasePageControl->layout()->activate() : false;
        // With 500 x 300 wanted and a page of 420 x 320, the padding leaves 400 x 300; the
        // shortfall is 100 x 0, so only the width grows.
        const QSize room = shown->size() - QSize(2 * cPluginPadding, 2 * cPluginPadding);
        const QSize shortfall(qMax(0, wantWidth - room.width()), qMax(0, wantHeight - room.height()));
        if (shortfall.isNull())
            break;
        resize(size() + shortfall);
    }
}

// The fit made while loading measured a window that had not been shown; this one works with the
// real sizes.
void TBasicEditListObjectForm::AfterShow()
{
    TBasicEditObjectForm::AfterShow();
    // Laid out and placed now: the window grows by what the page still lacks.
    if (fPlugin)
        FitListMemberEditorPlugin(fPlugin->GetForm());
}

void TBasicEditListObjectForm::InitializeDefaults()
{
    TBasicEditObjectForm::InitializeDefaults();
    const TkvCachedList* list = List();
    if (list) {
        // Zero means the list has no help topic of its own, so the one already set stays.
        if (list->HelpContext() != 0)
            SetHelpContext(list->HelpContext());
        fBasePageControl->setTabText(fBasePageControl->indexOf(ftsBaseInfo),
                                     kvMenuText(list->DisplayNameSingular()) + tr(" Properties"));
    }
    TQLboListMember* member = ListMember();
    if (const auto plugin = ListMemberEditorPlugin(); plugin && member)
        plugin->EditListMember(qlQueryBo<IkvListMember>(member).Get());
    // A new member has no earlier edit to date, and clearing also removes the text left from a
    // member shown before.
    if (!member || member->IsNew())
        fmemoLastEdited->clear();
    else
        fmemoLastEdited->setText(tr("Last Edited:") + QLatin1Char('\n') + kvFormatDate(member->ModifiedDateTime().date()));
}

// A stored member is titled with its name. A new item takes the list's singular name, so a list
// whose singular is "Color" gives "New Color"; other new members, or an item whose list is not
// found, get "New Entry".
QString TBasicEditListObjectForm::GetFormCaption()
{
    const TQLboListMember* member = ListMember();
    if (!member)
        return TBasicEditObjectForm::GetFormCaption();
    if (!member->IsNew())
        return member->UniqueListName();
    const TkvCachedList* list = List();
    if (dynamic_cast<const TQLboItem*>(member) && list)
        return tr("New ") + list->DisplayNameSingular();
    return tr("New Entry");
}

// Compares the name held by the member, not the text in the field, so ApplyEdits must have run
// before. The member's Id goes along so that its own entry in the list does not count as a
// duplicate. Without a member or a list there is nothing to compare, and the name passes.
bool TBasicEditListObjectForm::UniqueNameIsFree()
{
    const TQLboListMember* member = ListMember();
    TkvCachedList* list = List();
    if (!member || !list)
        return true;
    list->Refresh(false, 45);
    return !list->UniqueListNameExists(member->UniqueListName(), member->Id());
}

void TBasicEditListObjectForm::OKButtonClick()
{
    // Takes the focus from the current field so that its pending edit is finished. The button is
    // tested only afterwards, because handlers run by that move may have disabled it.
    OKButton()->setFocus(Qt::OtherFocusReason);
    if (!OKButton()->isEnabled())
        return;
    TQLboListMember* member = ListMember();
    if (const auto plugin = ListMemberEditorPlugin(); plugin && member) {
        // A refusal ends here, before any control has been applied, with the plug-in's page
        // brought to the front.
        if (!plugin->ValidateListMember()) {
            fBasePageControl->setCurrentWidget(ftsAdditionalDetails);
            return;
        }
        plugin->OKButtonClicked();
        // Handed over before the base's OK, so that the member already carries the plug-in's data
        // when it is stored.
        member->SetPluginDataObject(plugin->PluginDataObject());
    }
    if (!ApplyEdits())
        return;
    // The edits are in the member by now. On a duplicate the window stays open with them, and a
    // later Cancel still puts the object back.
    if (!UniqueNameIsFree()) {
        DialogService->ShowError(tr("%1 is already in the list.\r\rEach item must be unique.")
                                     .arg(member->UniqueListName()));
        FocusControl(fedUNL->isVisible() ? fedUNL : nullptr);
        return;
    }
    TBasicEditObjectForm::OKButtonClick();
}

void TBasicEditListObjectForm::CancelButtonClick()
{
    // The plug-in hears of the cancel first, while its form and the member are still in place.
    if (const auto plugin = ListMemberEditorPlugin())
        plugin->CancelButtonClicked();
    TBasicEditObjectForm::CancelButtonClick();
}
