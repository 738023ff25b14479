/*
 * Builds and runs the dialog that edits a plug-in's settings object, with a descendant that adds
 * vinyl times and a transfer tape. The constructors create the controls and bind them by attribute
 * name only; Prepare later supplies the settings object, creates two example line items and fills
 * the lists. Moving a market level slider writes its attribute and prices both examples anew.
 * Closing with any result but 1 cancels the changes through the binding object. Descendants join
 * in through the example items, the columns and SettingsShown.
 */
#include "kvBasePluginSettingsForm.h"

#include "Q2Slider.h"
#include "kvListLookup.h"
#include "kvuiLookupCombo.h"
#include "kvSalesTaxFrame.h"
#include "kvUtils.h"
#include "kvuiCaptionPanel.h"
#include "kvuiFitToScreen.h"
#include "kvuiGuard.h"
#include "kvuiLabelledRows.h"
#include "kvuiObjectBinding.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

// Everything is built here without data: no settings object or host is known yet, so the lists
// stay empty and the prices blank until Prepare.
TBasePluginSettingsForm::TBasePluginSettingsForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setObjectName(QStringLiteral("BasePluginSettingsForm"));
    setWindowTitle(tr("Configure This Plugin"));
    fExposer = new TkvObjectBinding(this);
    fExposer->setObjectName(QStringLiteral("Exposer"));

    auto* outer = new QVBoxLayout(MainPanel());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* captionPanel = new TkvCaptionPanel(MainPanel(), "lblCaption", tr("Configure This Plugin"));
    lblCaption = captionPanel->Caption();
    outer->addWidget(captionPanel);

    // The settings between the caption and the buttons: whole at the texts
    // the dialog was made for, scrolled where longer ones would take it
    // past a small laptop's screen.
    auto* settings = new QWidget;
    settings->setObjectName(QStringLiteral("SettingsPanel"));
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    auto* columns = new QHBoxLayout;
    // Kept so that AddColumn can append further columns after the two made here.
    fColumns = columns;
    columns->setContentsMargins(8, 8, 8, 8);
    fLeftColumn = new QVBoxLayout;
    fColumn = new QVBoxLayout;
    // Each column as wide as its settings ask: a column of rows squeezed to
    // an even share would put its captions above their fields.
    columns->addLayout(fLeftColumn);
    columns->addLayout(fColumn);
    settingsLayout->addLayout(columns, 1);

    // Market level against two examples.
    auto* market = kvNewGroupBox(MainPanel(), "gbMarketLevel",
                                 tr("Market Level: Adjust the sliders so the prices reflect your local prices."));
    auto* marketLayout = new QGridLayout(market);
    lblExample1 = new QLabel(market);
    lblExample1->setObjectName(QStringLiteral("lblExample1"));
    lblExample1->setWordWrap(true);
    Slider1 = new TQ2Slider(market);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->SetCaption(tr("Market Level"));
    Slider1->SetSnap(true);
    mlbl1 = new QLabel(market);
    mlbl1->setObjectName(QStringLiteral("mlbl1"));
    mlbl1->setMinimumWidth(80);
    lblExample2 = new QLabel(market);
    lblExample2->setObjectName(QStringLiteral("lblExample2"));
    lblExample2->setWordWrap(true);
    Slider2 = new TQ2Slider(market);
    Slider2->setObjectName(QStringLiteral("Slider2"));
    Slider2->SetCaption(tr("Market Level"));
    Slider2->SetSnap(true);
    mlbl2 = new QLabel(market);
    mlbl2->setObjectName(QStringLiteral("mlbl2"));
    mlbl2->setMinimumWidth(80);
    // Each example takes two grid columns: its text spans both, with the slider and the price side
    // by side below.
    marketLayout->addWidget(lblExample1, 0, 0, 1, 2);
    marketLayout->addWidget(Slider1, 1, 0);
    marketLayout->addWidget(mlbl1, 1, 1);
    marketLayout->addWidget(lblExample2, 0, 2, 1, 2);
    marketLayout->addWidget(Slider2, 1, 2);
    marketLayout->addWidget(mlbl2, 1, 3);
    // Only the slider columns stretch, so extra width lengthens the tracks while the price labels
    // keep to the size they need.
    marketLayout->setColumnStretch(0, 1);
    marketLayout->setColumnStretch(2, 1);
    lblExample1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblExample2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Across the top, above the columns: the first thing to set.
    settingsLayout->insertWidget(0, market);
    // Either slider refreshes both prices. Changed comes after the slider has written its
    // attribute, and only for moves by the user; loading a value through the binding does not emit
    // it, which is why Shown refreshes the prices itself.
    connect(Slider1, &TQ2Slider::Changed, this, kvGuarded([this] { RefreshExamplePrices(); }));
    connect(Slider2, &TQ2Slider::Changed, this, kvGuarded([this] { RefreshExamplePrices(); }));

    auto* times = kvNewGroupBox(MainPanel(), "gbBaseTimes", tr("Setup (Base) Times In Minutes"));
    QFormLayout* timesLayout = kvNewCaptionRows(times);
    edDesignTime = kvNewSpinBox(times, "edDesignTime", 0, 9999);
    edProductionTime = kvNewSpinBox(times, "edProductionTime", 0, 9999);
    kvAddCaptionRow(timesLayout, tr("Design Time:"), edDesignTime);
    kvAddCaptionRow(timesLayout, tr("Production Time:"), edProductionTime);
    fLeftColumn->addWidget(times);

    auto* discount = kvNewGroupBox(MainPanel(), "gbQuantityDiscount", tr("Quantity Discount For This Plugin"));
    auto* discountLayout = new QVBoxLayout(discount);
    // Only created here; filling it takes the host services, which arrive with Prepare.
    cbQuantityDiscount = new TkvListLookup(QStringLiteral("QuantityDiscounts"), discount);
    // The discount every database starts with has a long name.
    cbQuantityDiscount->FitToMembers();
    cbApplyQD = kvNewCheckBox(discount, "cbApplyQD", tr("Apply automatically"));
    discountLayout->addWidget(cbQuantityDiscount);
    discountLayout->addWidget(cbApplyQD);
    fLeftColumn->addWidget(discount);

    SalesTaxFrame = new TSalesTaxFrame(MainPanel());
    fLeftColumn->addWidget(SalesTaxFrame);
    cbSortByCategory = kvNewCheckBox(MainPanel(), "cbSortByCategory", tr("Sort Drop-Down Lists By Category In This Plugin"));
    fLeftColumn->addWidget(cbSortByCategory);
    // The stretch at the end of each column takes up spare height and holds the groups at the top.
    // Whatever is added later has to be inserted before it to stay there.
    fLeftColumn->addStretch(1);
    fColumn->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 8);
    btnHelp = new QPushButton(tr("Help"), MainPanel());
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(btnHelp, &QPushButton::clicked, this, kvGuarded([this] { ShowHelp(HelpContext()); }));
    DisableWithoutHelp(btnHelp);
    btnSave = new QPushButton(tr("Save Settings"), MainPanel());
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), MainPanel());
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    // Around the settings: the caption and the buttons.
    const auto around = [outer, captionPanel, buttons] {
        const QMargins margins = outer->contentsMargins();
        return QSize(margins.left() + margins.right(), margins.top() + margins.bottom()
                                                           + captionPanel->sizeHint().height()
                                                           + buttons->sizeHint().height() + 2 * outer->spacing());
    };
    auto* area = new TkvFittingScrollArea(settings, around, MainPanel());
    area->setObjectName(QStringLiteral("SettingsArea"));
    outer->addWidget(area, 1);
    outer->addLayout(buttons);
    // Changes are applied before the dialog closes. Result 1 is the one value for which done
    // leaves the settings as edited.
    connect(btnSave, &QPushButton::clicked, this, kvGuarded([this] {
        fExposer->ApplyChanges();
        done(1);
    }));
    // Result 2 makes done cancel the changes, so nothing needs undoing here.
    connect(btnCancel, &QPushButton::clicked, this, kvGuarded([this] { done(2); }));

    // These bindings carry only attribute names; the object they apply to is set by SetSubject in
    // Prepare. The sliders and the discount list are not bound here but get their binding directly
    // from Prepare.
    fExposer->Bind(edDesignTime, QStringLiteral("BaseDesignTimeMin"), TkvPostMode::AtOnce);
    fExposer->Bind(edProductionTime, QStringLiteral("BaseProductionTimeMin"), TkvPostMode::AtOnce);
    fExposer->Bind(cbApplyQD, QStringLiteral("ApplyQuantityDiscount"), TkvPostMode::AtOnce);
    fExposer->Bind(cbSortByCategory, QStringLiteral("SortListsByCategory"), TkvPostMode::AtOnce);
    setMinimumSize(cDesignedWidth, cDesignedHeight);
}

TBasePluginSettingsForm::~TBasePluginSettingsForm() = default;

// The new column belongs to the columns layout and comes back empty, without the closing stretch
// the first two have, so a caller who wants its groups held at the top adds one.
QVBoxLayout* TBasePluginSettingsForm::AddColumn()
{
    auto* column = new QVBoxLayout;
    fColumns->addLayout(column);
    return column;
}

// Loads the dialog for one settings object. The order counts: the settings are attached first,
// then the example items are made and set up, then the discount list is filled, and Shown comes
// last because it prices the examples and measures the finished controls.
void TBasePluginSettingsForm::Prepare(const QString& aPluginName, TkvpboPluginSettings* aSettingsObject,
                                      const TkvpboPluginLineItemClass& aPluginLineItemClass,
                                      IQLHostServices* aHostServices)
{
    FInitializing = true;
    // Clears the flag on every way out, an exception included, so the form cannot stay marked as
    // initializing.
    const auto done = qScopeGuard([this] { FInitializing = false; });
    fHostServices = aHostServices;
    fSettings = aSettingsObject;
    fExposer->SetSubject(aSettingsObject);
    // Binding loads each slider's position at once. No Changed is emitted for that, so no price is
    // asked for before the example items exist.
    Slider1->SetBinding(aSettingsObject, QStringLiteral("MarketLevel1"));
    Slider2->SetBinding(aSettingsObject, QStringLiteral("MarketLevel2"));
    setWindowTitle(tr("Configure ") + aPluginName);
    lblCaption->setText(tr("Configure ") + aPluginName);

    fMarketLevelItem1 = kvObjectAs<TkvpboPluginLineItem>(TPersistentObject::Create(aPluginLineItemClass), "line item");
    fMarketLevelItem2 = kvObjectAs<TkvpboPluginLineItem>(TPersistentObject::Create(aPluginLineItemClass), "line item");
    // Recalculation is held off while the descendant fills in the items, so they are not worked
    // out from half-set values.
    fMarketLevelItem1->RecalculateOff();
    fMarketLevelItem2->RecalculateOff();
    {
        // Runs at the end of this block, even if PrepareExampleItems throws. Both items are
        // switched on again first and then recalculated explicitly, so their totals are current
        // before Shown reads them.
        const auto resume = qScopeGuard([this] {
            fMarketLevelItem1->RecalculateOn();
            fMarketLevelItem2->RecalculateOn();
            fMarketLevelItem1->Recalculate();
            fMarketLevelItem2->Recalculate();
        });
        PrepareExampleItems(fMarketLevelItem1.Get(), fMarketLevelItem2.Get());
    }
    // The discount already stored in the settings is named to Fill; an empty ID means none is set
    // and is left out. Binding follows once the list has its members.
    QStringList keep;
    if (!aSettingsObject->DefQDiscID().isEmpty())
        keep << aSettingsObject->DefQDiscID();
    cbQuantityDiscount->Fill(aHostServices, keep);
    cbQuantityDiscount->SetBinding(aSettingsObject, QStringLiteral("DefQDiscID"));
    Shown();
}

int TBasePluginSettingsForm::GoModal(const QString& aPluginName, TkvpboPluginSettings* aSettingsObject,
                                     const TkvpboPluginLineItemClass& aPluginLineItemClass,
                                     IQLHostServices* aHostServices)
{
    // Filling and sizing are finished before the dialog runs, so it opens centred at its final
    // size.
    Prepare(aPluginName, aSettingsObject, aPluginLineItemClass, aHostServices);
    return TBasicChildForm::GoModal(poScreenCenter, false);
}

// Called by Prepare, thus before the window is on screen; work that must wait for the window
// belongs in AfterShow. The permission level is applied after SettingsShown and
// RefreshSettingsControls, so it has the last word over what they did to the controls.
void TBasePluginSettingsForm::Shown()
{
    SalesTaxFrame->InitializeFrame(fHostServices.Get(), fSettings.Get(), QStringLiteral("DefSalesTaxID"));
    RefreshExamplePrices();
    SettingsShown();
    RefreshSettingsControls();
    if (fHostServices)
        ApplySettingsPermissionLevel(fHostServices->UserPermissionLevel());
    // The designed size is a minimum: the dialog takes what its controls
    // need at the user's font, once its lists are filled.
    adjustSize();
    // Takes the largest width and the largest height of the three sizes, each on its own: 600 x
    // 400 with a hint of 640 x 380 gives 640 x 400. It is needed after adjustSize because Qt holds
    // that to a part of the screen for a window.
    resize(size().expandedTo(sizeHint()).expandedTo(minimumSize()));
}

// Changes the item it is given: the level stays set afterwards. The recalculation must come
// between setting the level and reading the total, or the price would be the one for the previous
// level.
Currency TBasePluginSettingsForm::ExamplePriceAtLevel1(TkvpboPluginLineItem* aItem, int aLevel)
{
    aItem->Subjectives()->SetMarketLevel(aLevel);
    aItem->Recalculate();
    return aItem->Total();
}

// The same steps for the second example, which has its own item and its own level.
Currency TBasePluginSettingsForm::ExamplePriceAtLevel2(TkvpboPluginLineItem* aItem, int aLevel)
{
    aItem->Subjectives()->SetMarketLevel(aLevel);
    aItem->Recalculate();
    return aItem->Total();
}

void TBasePluginSettingsForm::RefreshExamplePrices()
{
    // Before Prepare there are no items to price. Testing the first is enough to tell, as Prepare
    // creates the two together.
    if (!fMarketLevelItem1)
        return;
    mlbl1->setText(kvCurrencyString(ExamplePriceAtLevel1(fMarketLevelItem1.Get(), Slider1->Position())));
    mlbl2->setText(kvCurrencyString(ExamplePriceAtLevel2(fMarketLevelItem2.Get(), Slider2->Position())));
}

void TBasePluginSettingsForm::done(int aResult)
{
    // Anything but "Save Settings" puts the settings back.
    if (aResult != 1 && fSettings)
        fExposer->CancelChanges();
    TBasicChildForm::done(aResult);
}

void TBasePluginSettingsForm::AfterShow()
{
    TBasicChildForm::AfterShow();
    // Marks the point from which changes count as the user's. Taken only once the window is shown,
    // so values set while Prepare filled the controls are not mistaken for edits.
    fShownStamp = TPersistentObject::LatestValueStamp();
}

// Tells whether closing now would lose something. A read-only form never does. Otherwise it is an
// edit still waiting in a control, or a settings stamp newer than the one noted in AfterShow: with
// 120 noted, a stamp of 118 means unchanged and 121 means edited.
bool TBasePluginSettingsForm::HoldsChanges()
{
    if (!fSettings || fExposer->ReadOnly())
        return false;
    return fExposer->HasPendingEdits() || fSettings->ValueStamp() > fShownStamp;
}

// ---------------------------------------------------------------------------

TBaseVinylSettingsForm::TBaseVinylSettingsForm(QWidget* aParent)
    : TBasePluginSettingsForm(aParent)
{
    // The base constructor has already run, so the main panel, the columns and the binding object
    // used below exist.
    setObjectName(QStringLiteral("BaseVinylSettingsForm"));
    fVinylGroup = kvNewGroupBox(MainPanel(), "gbVinyl", tr("Vinyl Production Speed"));
    auto* layout = new QVBoxLayout(fVinylGroup);
    fVinylText = new QLabel(tr("Indicate the time you think it would take you or your crew to cut, weed, mask and "
                               "apply the vinyl on this 4x8 sign, interruptions and all."),
                            fVinylGroup);
    fVinylText->setObjectName(QStringLiteral("lblVinylText"));
    fVinylText->setWordWrap(true);
    layout->addWidget(fVinylText);
    QFormLayout* form = kvNewCaptionRows();
    // Kept so that ShowInkjetPrintMounting can hide single rows later.
    fVinylTimes = form;
    // These times start at 1, unlike the base times, which may be 0.
    edCut = kvNewSpinBox(fVinylGroup, "edCut", 1, 100);
    edWeed = kvNewSpinBox(fVinylGroup, "edWeed", 1, 100);
    edApply = kvNewSpinBox(fVinylGroup, "edApply", 1, 100);
    edMask = kvNewSpinBox(fVinylGroup, "edMask", 1, 100);
    kvAddCaptionRow(form, tr("Cut"), edCut);
    kvAddCaptionRow(form, tr("Weed"), edWeed);
    kvAddCaptionRow(form, tr("Apply"), edApply);
    kvAddCaptionRow(form, tr("Mask"), edMask);
    layout->addLayout(form);
    auto* note = new QLabel(tr("All times are in minutes."), fVinylGroup);
    note->setObjectName(QStringLiteral("lblMinutes"));
    layout->addWidget(note);
    // Inserted by index rather than appended, so that both groups stay above the stretch the base
    // constructor has put in.
    ColumnLayout()->insertWidget(0, fVinylGroup);

    auto* tape = kvNewGroupBox(MainPanel(), "gbTransferTape", tr("Default Transfer Tape"));
    auto* tapeLayout = new QVBoxLayout(tape);
    auto* tapeText = new QLabel(tr("Select the transfer tape you would like to use on jobs by default."), tape);
    tapeText->setWordWrap(true);
    cbTransferTape = new TkvListLookup(QStringLiteral("TransferTapes"), tape);
    tapeLayout->addWidget(tapeText);
    tapeLayout->addWidget(cbTransferTape);
    ColumnLayout()->insertWidget(1, tape);

    Exposer()->Bind(edCut, QStringLiteral("CutMinutes"), TkvPostMode::AtOnce);
    Exposer()->Bind(edWeed, QStringLiteral("WeedMinutes"), TkvPostMode::AtOnce);
    Exposer()->Bind(edApply, QStringLiteral("ApplyMinutes"), TkvPostMode::AtOnce);
    Exposer()->Bind(edMask, QStringLiteral("MaskMinutes"), TkvPostMode::AtOnce);
}

// Turns the vinyl group to another use: new title and text, with only the Apply and Mask times
// left in view. Hiding a row takes its caption along with its field. The hidden boxes are still
// bound to their attributes.
void TBaseVinylSettingsForm::ShowInkjetPrintMounting(const QString& aExplanation)
{
    fVinylGroup->setTitle(tr("Inkjet Print Mounting Time"));
    fVinylText->setText(aExplanation);
    fVinylTimes->setRowVisible(edCut, false);
    fVinylTimes->setRowVisible(edWeed, false);
}

// Called from Shown on each Prepare, when the settings object and the host are known.
void TBaseVinylSettingsForm::SettingsShown()
{
    auto* settings = dynamic_cast<TkvpboVinylPluginSettings*>(SettingsObject());
    // With no settings object, or one that is not of the vinyl class, the tape list stays empty
    // and unbound.
    if (!settings)
        return;
    QStringList keep;
    if (!settings->DefTransferTapeID().isEmpty())
        keep << settings->DefTransferTapeID();
    // As with the discount list, the stored ID is named to Fill only if there is one, and the
    // binding follows the filling.
    cbTransferTape->Fill(HostServices(), keep);
    cbTransferTape->SetBinding(settings, QStringLiteral("DefTransferTapeID"));
}
