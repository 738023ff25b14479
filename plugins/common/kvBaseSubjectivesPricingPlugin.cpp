/*
 * Builds the window the pricing plug-ins share and keeps it in step with the line item being
 * priced. The constructor creates the widgets once and binds the description and price controls by
 * attribute name, while ItemAttached points the sliders and the tax lookup at the item's objects
 * and DetachItem releases them again. Upcharge edits go to the item first and the grid is then
 * rebuilt from it, so a grid row number is also the index of the upcharge in the item. The user's
 * permission level decides which sliders show and whether the "Total" label works as a link.
 */
#include "kvBaseSubjectivesPricingPlugin.h"

#include "Q2Slider.h"
#include "kvAssert.h"
#include "kvError.h"
#include "kvListLookup.h"
#include "kvSalesTaxFrame.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiLabelledRows.h"
#include "kvuiObjectBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include "kvuiLookupCombo.h"
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The parent owns the slider, so the caller just keeps the pointer. It is not tied to a value
// here: ItemAttached gives it its object and attribute.
TQ2Slider* NewSlider(const QString& aName, const QString& aCaption, QWidget* aParent)
{
    auto* slider = new TQ2Slider(aParent);
    slider->setObjectName(aName);
    slider->SetCaption(aCaption);
    slider->SetSnap(true);
    return slider;
}

// The order is the grid's column order, and the header labels in the constructor must follow it.
// ucValue and ucQuantity have to stay side by side, because UpchargeEdited tests for them as a
// range. ucCount stays last, since it serves as the number of columns.
enum TUpchargeColumn { ucId, ucType, ucDescription, ucValue, ucQuantity, ucDelete, ucCount };

} // namespace

// Works without an item or a host: what depends on either is set later by InitializePlugin and
// ItemAttached. The widgets have Qt parents that delete them, which is why the destructor can be
// defaulted.
TBaseSubjectivesPricingPlugin::TBaseSubjectivesPricingPlugin(QWidget* aParent)
    : TBasePricingPlugin(aParent)
{
    setObjectName(QStringLiteral("BaseSubjectivesPricingPlugin"));
    auto* row = new QHBoxLayout;
    ClientLayout()->addLayout(row, 1);

    fPageControl = new QTabWidget(this);
    fPageControl->setObjectName(QStringLiteral("PageControl"));
    tsPlugin = new QWidget(fPageControl);
    tsPlugin->setObjectName(QStringLiteral("tsPlugin"));
    // This caption stands until InitializePlugin replaces it with the plug-in's own. The page gets
    // no layout here, which leaves a derived plug-in free to set one.
    fPageControl->addTab(tsPlugin, tr("Plugin"));

    // The "Upcharges" page.
    tsCommonTasks = new QWidget(fPageControl);
    tsCommonTasks->setObjectName(QStringLiteral("tsCommonTasks"));
    auto* upcharges = new QVBoxLayout(tsCommonTasks);
    auto* chooser = new QHBoxLayout;
    auto* upchargeLabel = new QLabel(tr("Common upcharges"), tsCommonTasks);
    cbUpchargeList = new TkvListLookup(QStringLiteral("Upcharges"), tsCommonTasks);
    upchargeLabel->setBuddy(cbUpchargeList->Combo());
    btnAddUpcharge = new QPushButton(tr("Add"), tsCommonTasks);
    btnAddUpcharge->setObjectName(QStringLiteral("NewArtTaskBtn"));
    chooser->addWidget(upchargeLabel);
    chooser->addWidget(cbUpchargeList, 1);
    chooser->addWidget(btnAddUpcharge);
    upcharges->addLayout(chooser);
    grdUpcharges = new QTableWidget(0, ucCount, tsCommonTasks);
    grdUpcharges->setObjectName(QStringLiteral("grdUpcharges"));
    grdUpcharges->setHorizontalHeaderLabels(
        {QStringLiteral("Id"), tr("Type"), tr("Description"), tr("Value"), tr("Quantity"), QStringLiteral("X")});
    grdUpcharges->setColumnHidden(ucId, true);
    grdUpcharges->horizontalHeader()->setSectionResizeMode(ucDescription, QHeaderView::Stretch);
    grdUpcharges->verticalHeader()->hide();
    upcharges->addWidget(grdUpcharges, 1);
    fPageControl->addTab(tsCommonTasks, tr("Upcharges"));
    connect(btnAddUpcharge, &QPushButton::clicked, this, kvGuarded([this] { AddUpcharge(); }));
    // Listens to the text rather than to the key so that the "Add" button follows each letter
    // typed into the box. RefreshControls therefore runs often and must cope with there being no
    // item.
    connect(cbUpchargeList->Combo(), &QComboBox::currentTextChanged, this, [this] { RefreshControls(); });
    // cellChanged also fires when the code itself sets a cell, so UpchargeEdited has to tell a
    // rebuild from an edit by the user.
    connect(grdUpcharges, &QTableWidget::cellChanged, this,
            kvGuarded([this](int aRow, int aColumn) { UpchargeEdited(aRow, aColumn); }));
    // The "X" is a plain read-only cell and not a button, so a click on its column is what starts
    // the deletion.
    connect(grdUpcharges, &QTableWidget::cellClicked, this, kvGuarded([this](int aRow, int aColumn) {
        if (aColumn == ucDelete)
            DeleteUpcharge(aRow);
    }));
    row->addWidget(fPageControl, 1);

    // The right-hand panel.
    RightHandPanel = new QWidget(this);
    RightHandPanel->setObjectName(QStringLiteral("RightHandPanel"));
    RightHandPanel->setMinimumWidth(280);
    auto* right = new QVBoxLayout(RightHandPanel);
    right->setContentsMargins(4, 0, 0, 0);
    auto* autoRow = new QHBoxLayout;
    auto* autoLabel = new QLabel(tr("Description (uncheck to edit) -->"), RightHandPanel);
    autoLabel->setWordWrap(true);
    cbAuto = new QCheckBox(tr("Auto"), RightHandPanel);
    cbAuto->setObjectName(QStringLiteral("cbAuto"));
    autoRow->addWidget(autoLabel, 1);
    autoRow->addWidget(cbAuto);
    right->addLayout(autoRow);
    edDescription = new QPlainTextEdit(RightHandPanel);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edDescription->setAccessibleName(tr("Description"));
    edDescription->setMaximumHeight(70);
    right->addWidget(edDescription);
    slArtworkComplexity = NewSlider(QStringLiteral("slArtworkComplexity"), tr("Artwork Complexity"), RightHandPanel);
    slGeneralDifficulty =
        NewSlider(QStringLiteral("slGeneralDifficulty"), tr("General Difficulty Level"), RightHandPanel);
    slShopWorkload = NewSlider(QStringLiteral("slShopWorkload"), tr("Shop Workload"), RightHandPanel);
    slMarketLevel = NewSlider(QStringLiteral("slMarketLevel"), tr("Market Level"), RightHandPanel);
    slMargin = NewSlider(QStringLiteral("slMargin"), tr("Margin"), RightHandPanel);
    const std::pair<TQ2Slider*, QString> hints[] = {
        {slArtworkComplexity, tr("How much design work the artwork needs: adds design time.")},
        {slGeneralDifficulty, tr("How hard the job is to produce: adds production time.")},
        {slShopWorkload, tr("How busy the shop is: a busy shop charges more.")},
        {slMarketLevel, tr("Where the price sits in the local market.")},
        {slMargin, tr("The margin taken on the job.")},
    };
    // The order of the hints is also the order of the sliders down the panel. Pressing a slider
    // moves the focus to the total, so a field that was being edited loses it. The handler reads
    // edTotal when the signal arrives, so it does not matter that the edit is created further
    // down.
    for (const auto& [slider, hint] : hints) {
        slider->setToolTip(hint);
        right->addWidget(slider);
        connect(slider, &TQ2Slider::Pressed, this, [this] { edTotal->setFocus(); });
    }
    // A box is drawn around the design time while the artwork slider is held, to show which of the
    // two times it affects. The difficulty slider does the same for the production time.
    connect(slArtworkComplexity, &TQ2Slider::Pressed, this, [this] { frDesignTime->setFrameShape(QFrame::Box); });
    connect(slArtworkComplexity, &TQ2Slider::Released, this,
            [this] { frDesignTime->setFrameShape(QFrame::NoFrame); });
    connect(slGeneralDifficulty, &TQ2Slider::Pressed, this,
            [this] { frProductionTime->setFrameShape(QFrame::Box); });
    connect(slGeneralDifficulty, &TQ2Slider::Released, this,
            [this] { frProductionTime->setFrameShape(QFrame::NoFrame); });
    lblSFPrice = new QLabel(RightHandPanel);
    lblSFPrice->setObjectName(QStringLiteral("lblSFPrice"));
    lblSFPrice->setWordWrap(true);
    right->addWidget(lblSFPrice);

    gbTimes = new QGroupBox(tr("Design and Production Times"), RightHandPanel);
    gbTimes->setObjectName(QStringLiteral("gbTimes"));
    auto* times = new QHBoxLayout(gbTimes);
    frDesignTime = new QFrame(gbTimes);
    frDesignTime->setObjectName(QStringLiteral("frDesignTime"));
    auto* designLayout = new QHBoxLayout(frDesignTime);
    designLayout->setContentsMargins(2, 2, 2, 2);
    lblDesignTime = new QLabel(frDesignTime);
    lblDesignTime->setObjectName(QStringLiteral("lblDesignTime"));
    designLayout->addWidget(lblDesignTime);
    frProductionTime = new QFrame(gbTimes);
    frProductionTime->setObjectName(QStringLiteral("frProductionTime"));
    auto* productionLayout = new QHBoxLayout(frProductionTime);
    productionLayout->setContentsMargins(2, 2, 2, 2);
    lblProductionTime = new QLabel(frProductionTime);
    lblProductionTime->setObjectName(QStringLiteral("lblProductionTime"));
    productionLayout->addWidget(lblProductionTime);
    times->addWidget(frDesignTime);
    times->addWidget(frProductionTime);
    right->addWidget(gbTimes);

    auto* prices = new QFormLayout;
    cbOverridden = new QCheckBox(tr("Overridden"), RightHandPanel);
    cbOverridden->setObjectName(QStringLiteral("cbOverridden"));
    prices->addRow(cbOverridden);
    edEach = new QLineEdit(RightHandPanel);
    edEach->setObjectName(QStringLiteral("edEach"));
    prices->addRow(tr("Each"), edEach);
    lblTotal = new QLabel(tr("Total"), RightHandPanel);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    edTotal = new QLineEdit(RightHandPanel);
    edTotal->setObjectName(QStringLiteral("edTotal"));
    // The user cannot type a total into it, but its key presses and double clicks still reach
    // eventFilter, which acts on them.
    edTotal->setReadOnly(true);
    lblTotal->setBuddy(edTotal);
    prices->addRow(lblTotal, edTotal);
    right->addLayout(prices);
    SalesTaxFrame = new TSalesTaxFrame(RightHandPanel);
    right->addWidget(SalesTaxFrame);
    cbQuantityDiscount = kvNewCheckBox(RightHandPanel, "cbQuantityDiscount", tr("Quantity Discount"));
    right->addWidget(cbQuantityDiscount);
    cbRoundTo2 = kvNewCheckBox(RightHandPanel, "cbRoundTo2", tr("Round \"each\" to two decimal places"));
    right->addWidget(cbRoundTo2);
    right->addStretch(1);
    row->addWidget(RightHandPanel);

    // A QLabel has no clicked signal and a QLineEdit none for a double click or a single key
    // press, so the window watches the raw events of these three widgets.
    lblTotal->installEventFilter(this);
    edTotal->installEventFilter(this);
    edEach->installEventFilter(this);

    // Bound by attribute name, with no item needed yet. The total is the one control here posted
    // with OnApply; the others post AtOnce.
    TkvObjectBinding* exposer = Exposer();
    exposer->Bind(cbAuto, QStringLiteral("AutoDescription"), TkvPostMode::AtOnce);
    exposer->Bind(edDescription, QStringLiteral("Description"), TkvPostMode::AtOnce);
    exposer->Bind(cbOverridden, QStringLiteral("Overridden"), TkvPostMode::AtOnce);
    exposer->Bind(edEach, QStringLiteral("Each"), TkvPostMode::AtOnce, QStringLiteral(",#.00##"));
    exposer->Bind(edTotal, QStringLiteral("Total"), TkvPostMode::OnApply, QStringLiteral(",#.00##"));
    exposer->Bind(cbQuantityDiscount, QStringLiteral("ApplyQuantityDiscount"), TkvPostMode::AtOnce);
    exposer->Bind(cbRoundTo2, QStringLiteral("RoundTo2Places"), TkvPostMode::AtOnce);
    SetDesignedClientSize(cDesignedWidth, cDesignedHeight);
}

TBaseSubjectivesPricingPlugin::~TBaseSubjectivesPricingPlugin() = default;

// Binds by attribute name as the constructor does, so a derived constructor can call it before an
// item is attached.
QPlainTextEdit* TBaseSubjectivesPricingPlugin::NewCopyAndColors(QWidget* aParent)
{
    auto* memo = new QPlainTextEdit(aParent);
    memo->setObjectName(QStringLiteral("memCopyAndColors"));
    memo->setAccessibleName(tr("Copy and Colors"));
    Exposer()->Bind(memo, QStringLiteral("CopyAndColors"), TkvPostMode::AtOnce);
    return memo;
}

// aIndex counts the tabs as they stand: with the two standard pages, 1 puts the memo between them
// and moves "Upcharges" to 2. Keep index 0 for the plug-in's page, because InitializePlugin
// captions whichever tab is first.
QPlainTextEdit* TBaseSubjectivesPricingPlugin::AddCopyAndColorsPage(int aIndex, const QString& aTab)
{
    auto* page = new QWidget(fPageControl);
    page->setObjectName(QStringLiteral("tsCopyAndColors"));
    auto* layout = new QVBoxLayout(page);
    QPlainTextEdit* memo = NewCopyAndColors(page);
    layout->addWidget(memo);
    fPageControl->insertTab(aIndex, page, aTab);
    return memo;
}

// The two clicks are consumed by returning true. The key press is only looked at and then passed
// on, so the character still reaches the edit.
bool TBaseSubjectivesPricingPlugin::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // The hand cursor doubles as the permission flag: ApplyUserPermissionLevel sets it for levels
    // other than the general user, so a general user's click on the label falls through to the
    // base class.
    if (aWatched == lblTotal && aEvent->type() == QEvent::MouseButtonRelease && lblTotal->cursor() == Qt::PointingHandCursor) {
        kvRunGuarded([this] { ShowHardNumbers(); });
        return true;
    }
    if (aWatched == edTotal && aEvent->type() == QEvent::MouseButtonDblClick) {
        kvRunGuarded([this] { ShowHardNumbers(); });
        return true;
    }
    // Typing a letter or digit marks the price as overridden before the edit handles the key. A
    // "7" sets the flag, while Tab or an arrow key carries no letter or digit and leaves it alone.
    // The item is checked first because keys can arrive when none is attached.
    if ((aWatched == edEach || aWatched == edTotal) && aEvent->type() == QEvent::KeyPress && PluginItem()) {
        const QString text = static_cast<QKeyEvent*>(aEvent)->text();
        if (!text.isEmpty() && text.at(0).isLetterOrNumber() && !PluginItem()->Overridden())
            PluginItem()->SetOverridden(true);
    }
    return TBasePricingPlugin::eventFilter(aWatched, aEvent);
}

// The base class runs first, and the first tab then takes its caption from the caption label.
void TBaseSubjectivesPricingPlugin::InitializePlugin()
{
    TBasePricingPlugin::InitializePlugin();
    fPageControl->setTabText(0, CaptionLabel()->text());
    SalesTaxFrame->InitializeFrame(GetHostServices(), PluginItem(), QStringLiteral("SalesTaxID"));
    // With no host the user counts as a general user, so these three sliders are hidden. Hiding
    // does not unbind them: the item keeps the values they stand for.
    const bool manager = GetHostServices() && GetHostServices()->UserPermissionLevel() != plGeneralUser;
    slShopWorkload->setVisible(manager);
    slMarketLevel->setVisible(manager);
    slMargin->setVisible(manager);
    // No IDs are kept, because this box is only a chooser for "Add" and is bound to no attribute
    // whose inactive member would have to stay listed.
    cbUpchargeList->Fill(GetHostServices(), {});
}

// Copies the market level and the sales tax choice from the settings to the item, replacing what
// it held. An item must be attached by then.
void TBaseSubjectivesPricingPlugin::ApplySettings()
{
    TBasePricingPlugin::ApplySettings();
    PluginItem()->Subjectives()->SetMarketLevel(Settings()->MarketLevel());
    PluginItem()->SetTaxable(Settings()->ChargeSalesTax());
}

// The sliders bind to the item's subjectives object, the tax lookup to the item itself. The
// upcharge grid has no binding, so it has to be filled by hand here.
void TBaseSubjectivesPricingPlugin::ItemAttached()
{
    TBasePricingPlugin::ItemAttached();
    TkvpboSubjectives* subjectives = PluginItem()->Subjectives();
    slArtworkComplexity->SetBinding(subjectives, QStringLiteral("ArtworkComplexity"));
    slGeneralDifficulty->SetBinding(subjectives, QStringLiteral("GeneralDifficultyLevel"));
    slShopWorkload->SetBinding(subjectives, QStringLiteral("ShopWorkload"));
    slMarketLevel->SetBinding(subjectives, QStringLiteral("MarketLevel"));
    slMargin->SetBinding(subjectives, QStringLiteral("Margin"));
    SalesTaxFrame->Lookup()->SetBinding(PluginItem(), QStringLiteral("SalesTaxID"));
    RefreshUpcharges();
}

// The bindings are released before the base class detaches, while the item and its subjectives are
// still there to be unhooked from. The lookup, for one, has to remove its change observer from the
// object it was bound to.
void TBaseSubjectivesPricingPlugin::DetachItem()
{
    for (TQ2Slider* slider : {slArtworkComplexity, slGeneralDifficulty, slShopWorkload, slMarketLevel, slMargin})
        slider->SetBinding(nullptr, QString());
    SalesTaxFrame->Lookup()->SetBinding(nullptr, QString());
    TBasePricingPlugin::DetachItem();
}

void TBaseSubjectivesPricingPlugin::AfterShow()
{
    TBasePricingPlugin::AfterShow();
    Exposer()->RefreshControls();
}

// Updates what the bindings do not cover: the reference price, the two times, and the state of the
// button and the description.
void TBaseSubjectivesPricingPlugin::RefreshControls()
{
    TBasePricingPlugin::RefreshControls();
    TkvpboPluginLineItem* item = PluginItem();
    if (!item)
        return;
    Currency perSF;
    // False means there is no price per square foot to show. The label is then hidden, so that an
    // earlier figure does not stay on screen.
    if (item->Final_Total_Per_SF(perSF)) {
        lblSFPrice->setText(tr("Price per SF (for reference): %1").arg(kvCurrencyString(perSF)));
        lblSFPrice->show();
    } else {
        lblSFPrice->hide();
    }
    // Goes by the text, which may name no member of the list; AddUpcharge checks the key itself
    // before it uses it.
    btnAddUpcharge->setEnabled(!cbUpchargeList->Text().isEmpty());
    // While the description is automatic the memo cannot be edited, as the caption beside the
    // "Auto" box tells the user.
    edDescription->setReadOnly(item->AutoDescription());
    lblDesignTime->setText(tr("Design %1").arg(item->DesignTimeDisplay()));
    lblProductionTime->setText(tr("Production %1").arg(item->ProductionTimeDisplay()));
}

// Makes the "Total" label look like a link, or like plain text again. Both branches set the
// underline, the colour and the cursor, so the level can change in either direction, and the
// cursor must change with it because eventFilter reads it as the permission.
void TBaseSubjectivesPricingPlugin::ApplyUserPermissionLevel(TkvUserPermissionLevel aLevel)
{
    TBasePricingPlugin::ApplyUserPermissionLevel(aLevel);
    QFont font = lblTotal->font();
    QPalette palette = lblTotal->palette();
    if (aLevel == plGeneralUser) {
        font.setUnderline(false);
        // The colour comes from the window's palette and not the label's own, which may still hold
        // the blue set for a higher level.
        palette.setColor(QPalette::WindowText, this->palette().color(QPalette::WindowText));
        lblTotal->unsetCursor();
    } else {
        font.setUnderline(true);
        palette.setColor(QPalette::WindowText, Qt::blue);
        lblTotal->setCursor(Qt::PointingHandCursor);
    }
    lblTotal->setFont(font);
    lblTotal->setPalette(palette);
}

// Minutes and percent share one word here, since the unit is shown with the value: utDesignMin and
// utDesignPercent both read "Design". Without a default case, a compiler that warns about
// unhandled enumerators points out a new type here.
QString TBaseSubjectivesPricingPlugin::UpchargeTypeText(TkvUpchargeType aType)
{
    switch (aType) {
    case utDesignMin:
    case utDesignPercent:
        return tr("Design");
    case utProductionMin:
    case utProductionPercent:
        return tr("Production");
    case utDollarAmount:
        break;
    }
    return tr("Flat Amount");
}

// In an English locale 15 design minutes read "15.00 min." and 7.5 percent reads "7.50 %"; a
// percentage is shown as stored, not multiplied by 100. UpchargeEdited removes exactly these two
// suffixes, so a changed or added unit must be changed there as well.
QString TBaseSubjectivesPricingPlugin::UpchargeValueText(TkvUpchargeType aType, double aValue)
{
    const QString value = QLocale().toString(aValue, 'f', 2);
    if (aType == utDesignMin || aType == utProductionMin)
        return value + tr(" min.");
    if (aType == utDesignPercent || aType == utProductionPercent)
        return value + QStringLiteral(" %");
    return value;
}

void TBaseSubjectivesPricingPlugin::RefreshUpcharges()
{
    // Without this flag, filling a value cell would call UpchargeEdited, which would call back
    // here without end. The rollback also restores the flag if an exception leaves the function.
    const QScopedValueRollback refreshing(fRefreshingUpcharges, true);
    TkvpboPluginLineItem* item = PluginItem();
    // With no item the grid is simply emptied.
    const int count = item ? item->UpchargeCount() : 0;
    grdUpcharges->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const TkvpboHarnessedUpcharge* upcharge = item->Upcharges(i);
        const auto cell = [&](int aColumn, const QString& aText, bool aEditable) {
            auto* entry = new QTableWidgetItem(aText);
            if (!aEditable)
                entry->setFlags(entry->flags() & ~Qt::ItemIsEditable);
            // The table takes ownership of the new cell and deletes the one it replaces, so
            // pointers to cells must not be kept across a refresh.
            grdUpcharges->setItem(i, aColumn, entry);
        };
        cell(ucId, upcharge->Id(), false);
        cell(ucType, UpchargeTypeText(upcharge->UpchargeType()), false);
        cell(ucDescription, upcharge->Description(), false);
        cell(ucValue, UpchargeValueText(upcharge->UpchargeType(), upcharge->Value()), true);
        // Six significant digits without padding: 1 shows as "1" and 2.5 as "2.5".
        cell(ucQuantity, QLocale().toString(upcharge->Quantity(), 'g', 6), true);
        cell(ucDelete, QStringLiteral("X"), false);
    }
}

void TBaseSubjectivesPricingPlugin::UpchargeEdited(int aRow, int aColumn)
{
    // Skips the cells set by a refresh, and the columns outside the value and the quantity.
    if (fRefreshingUpcharges || aColumn < ucValue || aColumn > ucQuantity)
        return;
    TkvpboHarnessedUpcharge* upcharge = PluginItem()->Upcharges(aRow);
    QString text = grdUpcharges->item(aRow, aColumn)->text();
    // The user may keep the unit or leave it out: "20 min." and "20" both give 20. The suffix does
    // not change the type, so "20 %" typed into a minutes row still means 20 minutes.
    text.remove(tr(" min.")).remove(QStringLiteral(" %"));
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // Thrown before anything is stored, so the upcharge keeps its old number.
    if (!ok)
        throw EkvError(tr("'%1' is not a valid number").arg(text.trimmed()));
    if (aColumn == ucValue)
        upcharge->SetValue(value);
    else
        upcharge->SetQuantity(value);
    // The rebuild puts the unit and the decimals back: "20" typed into a minutes row becomes
    // "20.00 min.".
    RefreshUpcharges();
}

// Copies the list member's name, value and type into a new upcharge for the item. Later edits in
// the grid change that copy and not the list.
void TBaseSubjectivesPricingPlugin::AddUpcharge()
{
    const QString key = cbUpchargeList->Key();
    // "Add" is enabled by text alone, so the key can still be empty; nothing is added then.
    if (key.isEmpty())
        return;
    const auto member = kvQuery<IkvUpcharge>(GetHostServices()->GetListManager()->RetrieveItemByID(
        QStringLiteral("Upcharges"), key));
    // The key came from the list itself, so a member that cannot be found is treated as a broken
    // assumption and not as a user's mistake.
    if (!member)
        throw EkvAssertionFailed(QStringLiteral("Assertion failure"), QStringLiteral(__FILE__), __LINE__);
    auto upcharge = kvObjectAs<TkvpboHarnessedUpcharge>(
        TPersistentObject::Create(QStringLiteral("TkvpboHarnessedUpcharge")), "upcharge");
    // The upcharge is filled in completely before it joins the item, so the item never sees it
    // half set.
    upcharge->SetUpchargeID(key);
    upcharge->SetDescription(member->GetUniqueListName());
    upcharge->SetQuantity(1);
    upcharge->SetValue(member->GetValue());
    upcharge->SetUpchargeType(member->GetUpchargeType());
    PluginItem()->AddUpcharge(upcharge.Get());
    RefreshUpcharges();
}

void TBaseSubjectivesPricingPlugin::DeleteUpcharge(int aRow)
{
    // The row is checked before the question, so the user is not asked about a row that does not
    // exist.
    if (aRow < 0 || aRow >= PluginItem()->UpchargeCount())
        return;
    if (DialogService->MessageDlg(tr("Delete selected upcharge?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    PluginItem()->DeleteUpcharge(aRow);
    // The rows after the deleted one move up: with rows 0 to 3, deleting 2 makes the old 3 the new
    // 2. The grid must be rebuilt at once to keep its rows matching the item's indexes.
    RefreshUpcharges();
}
