/*
 * Builds the flatbed pricing window and keeps it in step with one line item. The constructor
 * creates the controls and binds most of them by property name; lookups and sliders are bound when
 * a line is attached and released when it is detached. Units and the waste method go through
 * handlers of their own. RefreshControls reads the line back, sets what is visible and redraws the
 * preview and the waste page. While fRefreshing is set, the window's own part of a refresh is
 * skipped, so widget changes made by a refresh cannot start another.
 */
#include "kvPlatenjetPlugin.h"

#include "Q2Slider.h"
#include "hcPlatenjetController.h"
#include "kvBinPackerRenderFrame.h"
#include "kvHelpContextIDs.h"
#include "kvInkjetPrintImageFrame.h"
#include "kvListLookup.h"
#include "kvPluginResources.h"
#include "kvPrintModes.h"
#include "kvuiLookupCombo.h"
#include "kvPlatenjetModel.h"
#include "kvPlatenjetSettingsForm.h"
#include "kvRollPackerRenderFrame.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiLabelledRows.h"
#include "kvuiObjectBinding.h"
#include "kvPluginWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TPlatenjetPlugin::TPlatenjetPlugin(QWidget* aParent)
    : TBaseSubjectivesPricingPlugin(aParent)
{
    setObjectName(QStringLiteral("PlatenjetPlugin"));
    SetHelpContext(kvHelpContextIDs::HC_FLATBED_PRINTING);
    // Two columns share the width 3 to 2: specifications and media on the left, the finishing
    // groups on the right.
    auto* columns = new QHBoxLayout(PluginPage());
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    // What is printed: quantity and size.
    auto* specs = kvNewGroupBox(PluginPage(), "gbPrintSpecifications", tr("Print Specifications"));
    auto* specsLayout = new QGridLayout(specs);
    edQuantity = kvNewLineEdit(specs, "edQuantity");
    edWidth = kvNewLineEdit(specs, "edWidth");
    edLength = kvNewLineEdit(specs, "edLength");
    cbUnits = new QComboBox(specs);
    cbUnits->setObjectName(QStringLiteral("cbUnits"));
    cbUnits->setAccessibleName(tr("Units"));
    QFormLayout* sizes = kvNewCaptionRows();
    kvAddCaptionRow(sizes, tr("Quantity"), edQuantity);
    kvAddCaptionRow(sizes, tr("Width"), edWidth);
    // The field captioned Height is edLength, which is bound to the line's Length property below.
    kvAddCaptionRow(sizes, tr("Height"), edLength);
    kvAddCaptionRow(sizes, tr("Units"), cbUnits);
    specsLayout->addLayout(sizes, 0, 0);
    PrintImage = new TInkjetPrintImageFrame(specs);
    specsLayout->addWidget(PrintImage, 0, 1);
    // How it is printed, one row each; the check boxes' captions wrap
    // rather than hold the column wide.
    QFormLayout* machine = kvNewCaptionRows();
    cbPrinter = new TkvListLookup(QStringLiteral("FlatbedPrinters"), specs);
    cbPrintMode = new QComboBox(specs);
    cbPrintMode->setObjectName(QStringLiteral("cbPrintMode"));
    cbInk = new TkvListLookup(QStringLiteral("FlatbedInks"), specs);
    kvAddCaptionRow(machine, tr("Printer"), cbPrinter);
    kvAddCaptionRow(machine, tr("Print Mode"), cbPrintMode);
    kvAddCaptionRow(machine, tr("Ink"), cbInk);
    cbDoubleSided = kvNewCheckBox(specs, "cbDoubleSided", tr("Double Sided"));
    machine->addRow(cbDoubleSided);
    // The slider is bound to its property in ItemAttached rather than with the fields at the end
    // of this constructor.
    slCoverage = new TQ2Slider(specs);
    slCoverage->setObjectName(QStringLiteral("slCoverage"));
    slCoverage->SetCaption(tr("Coverage %"));
    cbDoubleHit = kvNewCheckBox(specs, "cbDoubleHit", tr("Double Hit"));
    cbWhiteBase = kvNewCheckBox(specs, "cbWhiteBase", tr("White base"));
    auto* inkRow = new QHBoxLayout;
    inkRow->addWidget(slCoverage, 1);
    inkRow->addWidget(cbDoubleHit);
    inkRow->addWidget(cbWhiteBase);
    machine->addRow(inkRow);
    edSetup = kvNewSpinBox(specs, "edSetup", 0, 9999);
    kvAddCaptionRow(machine, tr("Material Setup Charge"), kvFieldWithUnit(edSetup, tr("Minutes")), edSetup);
    // Under the minutes it counts, on one line however many sheets its
    // caption comes to show (room for them is kept below).
    cbPerSheet = new QCheckBox(tr("Per Sheet"), specs);
    cbPerSheet->setObjectName(QStringLiteral("cbPerSheet"));
    // The null label leaves the caption column empty, so the check box lines up with the spin box
    // above it.
    machine->addRow(nullptr, cbPerSheet);
    edPrintMargin = kvNewLineEdit(specs, "edPrintMargin");
    auto* marginRow = new QHBoxLayout;
    marginRow->addWidget(edPrintMargin);
    marginRow->addStretch(1);
    kvAddCaptionRow(machine, tr("Print Margin"), marginRow, edPrintMargin);
    // Row 1 spans both grid columns, so the machine rows run under the size fields and the preview
    // together.
    specsLayout->addLayout(machine, 1, 0, 1, 2);
    left->addWidget(specs);

    // Print media.
    auto* media = kvNewGroupBox(PluginPage(), "gbPrintMedia", tr("Print Media"));
    auto* mediaLayout = new QVBoxLayout(media);
    cbMedia = new TkvListLookup(QStringLiteral("FlatbedMedia"), media);
    cbMedia->Combo()->setAccessibleName(tr("Print Media"));
    lblPrintMediaDescription = new QLabel(media);
    lblPrintMediaDescription->setObjectName(QStringLiteral("lblPrintMediaDescription"));
    lblWillNotFit = new QLabel(tr("Print size below will not fit on selected media."), media);
    lblWillNotFit->setObjectName(QStringLiteral("lblWillNotFit"));
    // The palette is copied, changed and set back, so only the text colour of this label differs
    // from what it inherited.
    QPalette red = lblWillNotFit->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblWillNotFit->setPalette(red);
    lblWillNotFit->setWordWrap(true);
    mediaLayout->addWidget(cbMedia);
    mediaLayout->addWidget(lblPrintMediaDescription);
    mediaLayout->addWidget(lblWillNotFit);
    left->addWidget(media);
    left->addStretch(1);

    // The finishing groups, shown once a media is chosen.
    auto* tape = kvNewGroupBox(PluginPage(), "gbTransferTape", tr("Transfer Tape (if used)"));
    auto* tapeLayout = new QVBoxLayout(tape);
    cbTransferTape = new TkvListLookup(QStringLiteral("TransferTapes"), tape);
    cbTransferTape->Combo()->setAccessibleName(tr("Transfer Tape"));
    tapeLayout->addWidget(cbTransferTape);
    auto* rip = kvNewGroupBox(PluginPage(), "gbRipTime", tr("RIP Time"));
    edRipTime = kvNewSpinBox(rip, "edRipTime", 0, 9999);
    edRipTime->setAccessibleName(tr("RIP Time"));
    // kvFieldWithUnit returns a layout, which serves here as the whole layout of the group;
    // elsewhere it becomes the field of a form row.
    rip->setLayout(kvFieldWithUnit(edRipTime, tr("Minutes")));
    auto* prep = kvNewGroupBox(PluginPage(), "gbSurfacePreparation", tr("Surface Preparation"));
    QFormLayout* prepLayout = kvNewCaptionRows(prep);
    cbPrepSolution = new TkvListLookup(QStringLiteral("PrepSolutions"), prep);
    cbAdhesionPromoter = new TkvListLookup(QStringLiteral("LiquidAdhesives"), prep);
    kvAddCaptionRow(prepLayout, tr("Surface Prep Solution"), cbPrepSolution);
    kvAddCaptionRow(prepLayout, tr("Adhesion Promoter"), cbAdhesionPromoter);
    auto* trim = kvNewGroupBox(PluginPage(), "gbTrimming", tr("Trimming / Cutting"));
    auto* trimLayout = new QHBoxLayout(trim);
    slTrimDifficulty = new TQ2Slider(trim);
    slTrimDifficulty->setObjectName(QStringLiteral("slTrimDifficulty"));
    slTrimDifficulty->SetCaption(tr("Trimming / Cutting Difficulty %"));
    lblTrimMin = new QLabel(trim);
    lblTrimMin->setObjectName(QStringLiteral("lblTrimMin"));
    lblTrimMin->setMinimumWidth(80);
    trimLayout->addWidget(slTrimDifficulty, 1);
    trimLayout->addWidget(lblTrimMin);
    auto* laminating = kvNewGroupBox(PluginPage(), "gbLaminating", tr("Laminating"));
    QFormLayout* laminatingLayout = kvNewCaptionRows(laminating);
    cbTopLaminate = new TkvListLookup(QStringLiteral("Laminates"), laminating);
    // Both laminate lookups read the same Laminates list, so the lookup and its inner combo each
    // get an object name that tells top from bottom.
    cbTopLaminate->setObjectName(QStringLiteral("lookupTopLaminate"));
    cbTopLaminate->Combo()->setObjectName(QStringLiteral("cbTopLaminate"));
    cbBottomLaminate = new TkvListLookup(QStringLiteral("Laminates"), laminating);
    cbBottomLaminate->setObjectName(QStringLiteral("lookupBottomLaminate"));
    cbBottomLaminate->Combo()->setObjectName(QStringLiteral("cbBottomLaminate"));
    edLaminatorSpeed = kvNewLineEdit(laminating, "edLaminatorSpeed");
    kvAddCaptionRow(laminatingLayout, tr("Top Laminate"), cbTopLaminate);
    kvAddCaptionRow(laminatingLayout, tr("Bottom Laminate"), cbBottomLaminate);
    kvAddCaptionRow(laminatingLayout, tr("Laminator Speed"), kvFieldWithUnit(edLaminatorSpeed, tr("Sq Ft Per Min")),
                    edLaminatorSpeed);
    for (QGroupBox* group : {tape, rip, prep, trim, laminating})
        right->addWidget(group);
    right->addStretch(1);
    // The specifications are in this list too, so quantity and size stay hidden until a media is
    // picked. The media group itself must stay out of it: hidden with the others, it would leave
    // no way to choose a media and bring them back.
    fMediaGroups = {specs, tape, rip, prep, trim, laminating};

    // The material waste page.
    tsWaste = new QWidget(PageControl());
    tsWaste->setObjectName(QStringLiteral("tsMaterialWaste"));
    auto* wasteLayout = new QVBoxLayout(tsWaste);
    // The stack holds three pages, for sheets, for rolls and for having no layout to show.
    // RefreshWastePage picks between them by widget pointer, so their order in the stack does not
    // matter.
    pgRollSheet = new QStackedWidget(tsWaste);
    pgRollSheet->setObjectName(QStringLiteral("pgRollSheet"));
    tsSheet = new QWidget(pgRollSheet);
    tsSheet->setObjectName(QStringLiteral("tsSheet"));
    auto* sheetLayout = new QVBoxLayout(tsSheet);
    lblSheet = new QLabel(tsSheet);
    lblSheet->setObjectName(QStringLiteral("lblSheet"));
    lblSheet->setWordWrap(true);
    SheetRenderer = new TBinPackerRenderFrame(tsSheet);
    sheetLayout->addWidget(lblSheet);
    sheetLayout->addWidget(SheetRenderer, 1);
    tsRoll = new QWidget(pgRollSheet);
    tsRoll->setObjectName(QStringLiteral("tsRoll"));
    auto* rollLayout = new QVBoxLayout(tsRoll);
    lblRoll = new QLabel(tsRoll);
    lblRoll->setObjectName(QStringLiteral("lblRoll"));
    lblRoll->setWordWrap(true);
    RollRenderer = new TRollPackerRenderFrame(tsRoll);
    rollLayout->addWidget(lblRoll);
    rollLayout->addWidget(RollRenderer, 1);
    tsNone = new QWidget(pgRollSheet);
    tsNone->setObjectName(QStringLiteral("tsNone"));
    auto* noneLayout = new QVBoxLayout(tsNone);
    lblMatWaste = new QLabel(tr("Either Your Print Media Is Not Selected Or Your Prints\nWill Not Fit On Your Selected "
                                "Media.\nCorrect This To Initialize This Page."),
                             tsNone);
    lblMatWaste->setObjectName(QStringLiteral("lblMatWaste"));
    lblMatWaste->setAlignment(Qt::AlignCenter);
    noneLayout->addWidget(lblMatWaste, 1);
    pgRollSheet->addWidget(tsSheet);
    pgRollSheet->addWidget(tsRoll);
    pgRollSheet->addWidget(tsNone);
    wasteLayout->addWidget(pgRollSheet, 1);
    gbWaste = kvNewGroupBox(tsWaste, "gbWaste", tr("How To Charge For Waste Media And Laminate (Drop)"));
    auto* chargeLayout = new QHBoxLayout(gbWaste);
    cbWasteMaterialChargeMethod = new QComboBox(gbWaste);
    cbWasteMaterialChargeMethod->setObjectName(QStringLiteral("cbWasteMaterialChargeMethod"));
    cbWasteMaterialChargeMethod->setAccessibleName(tr("How To Charge For Waste Media And Laminate (Drop)"));
    // The order of these entries is part of the data: WasteMethodChosen casts the index to
    // TkvWasteMarkupMethod, and RefreshFromItem uses the stored method as an index. A new or moved
    // entry has to keep matching the enum's values.
    cbWasteMaterialChargeMethod->addItems({tr("Charge The Same Markup For Scrap As For Printed Material"),
                                           tr("Charge A Different Markup For Scrap Than For Printed Material"),
                                           tr("Do Not Charge Customer For Scrap")});
    lblWasteMarkup = new QLabel(tr("Markup %"), gbWaste);
    edWasteMarkup = kvNewSpinBox(gbWaste, "edWasteMarkup", 0, 1000);
    lblWasteMarkup->setBuddy(edWasteMarkup);
    chargeLayout->addWidget(cbWasteMaterialChargeMethod, 1);
    chargeLayout->addWidget(lblWasteMarkup);
    chargeLayout->addWidget(edWasteMarkup);
    wasteLayout->addWidget(gbWaste);
    btnPrintScreen = new QPushButton(tr("Print this screen"), tsWaste);
    btnPrintScreen->setObjectName(QStringLiteral("btnPrintScreen"));
    auto* printRow = new QHBoxLayout;
    printRow->addStretch(1);
    printRow->addWidget(btnPrintScreen);
    wasteLayout->addLayout(printRow);
    // The waste page goes in at index 1 before the copy page asks for index 2, so the two tabs
    // follow the first page in that order.
    PageControl()->insertTab(1, tsWaste, tr("Material Waste Calculations"));

    memCopyAndColors = AddCopyAndColorsPage(2, tr("Copy And Colors"));

    UpdateMWTimer = new QTimer(this);
    UpdateMWTimer->setSingleShot(true);
    // Starting a running timer begins its wait again, so flipping between tabs several times
    // within 250 ms ends in one refresh.
    UpdateMWTimer->setInterval(250);
    connect(UpdateMWTimer, &QTimer::timeout, this, kvGuarded([this] { RefreshControls(); }));
    connect(PageControl(), &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl()->currentWidget() == tsWaste)
            UpdateMWTimer->start();
    });
    // The layout pictures are drawn at the frames' size: again once they
    // have one.
    SheetRenderer->installEventFilter(this);
    // RefreshWastePage is run from eventFilter when either frame is resized. Both frames exist by
    // now, so the pointer comparison there has valid values on each side.
    RollRenderer->installEventFilter(this);
    connect(cbPrinter, &TkvListLookup::KeyChanged, this, kvGuarded([this] { PrinterChanged(); }));
    // textActivated and activated are emitted when the user picks an entry, not when code sets the
    // current one. RefreshFromItem can therefore set both combos from the line without the
    // handlers writing back to it.
    connect(cbUnits, &QComboBox::textActivated, this, kvGuarded([this](const QString& aName) { UnitsChosen(aName); }));
    connect(cbWasteMaterialChargeMethod, &QComboBox::activated, this,
            kvGuarded([this](int aIndex) { WasteMethodChosen(aIndex); }));
    connect(btnPrintScreen, &QPushButton::clicked, this, kvGuarded([this] { PrintScreen(); }));

    // Properties are named by string, so the compiler does not notice a renamed one; these names
    // have to follow the line item's. The units and waste method combos are absent because their
    // values need converting to an enum, which their handlers do.
    TkvObjectBinding* exposer = Exposer();
    exposer->Bind(edQuantity, QStringLiteral("Quantity"), TkvPostMode::AtOnce);
    exposer->Bind(edWidth, QStringLiteral("Width"), TkvPostMode::AtOnce);
    exposer->Bind(edLength, QStringLiteral("Length"), TkvPostMode::AtOnce);
    exposer->Bind(cbPrintMode, QStringLiteral("PrintSpeedName"), TkvPostMode::AtOnce);
    exposer->Bind(cbDoubleSided, QStringLiteral("DoubleSidedPrint"), TkvPostMode::AtOnce);
    exposer->Bind(cbDoubleHit, QStringLiteral("DoubleHitPrint"), TkvPostMode::AtOnce);
    exposer->Bind(cbWhiteBase, QStringLiteral("WhiteUnderprint"), TkvPostMode::AtOnce);
    exposer->Bind(edSetup, QStringLiteral("SetupMinPerPiece"), TkvPostMode::AtOnce);
    exposer->Bind(cbPerSheet, QStringLiteral("MaterialSetupChargeForEachSheet"), TkvPostMode::AtOnce);
    exposer->Bind(edPrintMargin, QStringLiteral("PrintMargin"), TkvPostMode::AtOnce);
    exposer->Bind(edRipTime, QStringLiteral("RipTimeInMinutes"), TkvPostMode::AtOnce);
    exposer->Bind(edLaminatorSpeed, QStringLiteral("LaminatorSqFtPerMin"), TkvPostMode::AtOnce);
    exposer->Bind(edWasteMarkup, QStringLiteral("CustomWasteMarkupPercentage"), TkvPostMode::AtOnce);
    slCoverage->setMinimumWidth(150);
    // Room for the number of sheets its caption comes to show.
    const QFontMetrics metrics = cbPerSheet->fontMetrics();
    // The size hint less the current text leaves the box and its spacing; the width of the longest
    // expected caption is then added. With a hint of 80, a text of 55 and a long caption of 190,
    // the minimum is 80 - 55 + 190 = 215 pixels. Without it the row would change width as the
    // sheet count appears.
    cbPerSheet->setMinimumWidth(cbPerSheet->sizeHint().width() - metrics.horizontalAdvance(cbPerSheet->text())
                                + metrics.horizontalAdvance(tr("Per Sheet (%1 sheets required)").arg(999)));
    slTrimDifficulty->setMinimumWidth(190);
    // The designed size is a minimum: the window asks for what its
    // controls need at the user's font.
    FitDesignedClientSize(QSize(cDesignedWidth, 583));
}

TPlatenjetPlugin::~TPlatenjetPlugin() = default;

QString TPlatenjetPlugin::GetPluginID()
{
    return PlatenjetPluginID;
}

QString TPlatenjetPlugin::GetCaption()
{
    return tr("Flatbed Digital Printing");
}

// The line item is asked for by class name. FBItem casts to the class of that name, so the two
// must change together or the cast yields null.
TkvpboPluginLineItemClass TPlatenjetPlugin::PluginLineItemClass()
{
    return QStringLiteral("TkvpboPlatenjetLineItem");
}

TBasePluginSettingsForm* TPlatenjetPlugin::CreateSettingsForm()
{
    // The form is created without a parent, so this window does not delete it; the caller receives
    // the pointer and has to look after it.
    return new TPlatenjetSettingsForm(nullptr);
}

bool TPlatenjetPlugin::HasDefaultData()
{
    return true;
}

QString TPlatenjetPlugin::GetDefaultData()
{
    return kvPluginResourceText(QStringLiteral(":/platenjet/resources/PlatenjetDefaultData.xml"));
}

// Gives null when no line is attached or the line is of another class, which is why many callers
// test the result before using it.
TkvpboPlatenjetLineItem* TPlatenjetPlugin::FBItem() const
{
    return dynamic_cast<TkvpboPlatenjetLineItem*>(PluginItem());
}

TkvpboPlatenjetSettings* TPlatenjetPlugin::FBSettings() const
{
    return dynamic_cast<TkvpboPlatenjetSettings*>(Settings());
}

// Copies the defaults from the settings to the line after the base class has applied its own.
// Without a line or settings of the expected class nothing more is done.
void TPlatenjetPlugin::ApplySettings()
{
    TBaseSubjectivesPricingPlugin::ApplySettings();
    TkvpboPlatenjetLineItem* item = FBItem();
    TkvpboPlatenjetSettings* settings = FBSettings();
    if (!item || !settings)
        return;
    // The margin is stored in the line's units, while the default has units of its own. A default
    // of 0.5 inch becomes 12.7 on a line kept in millimetres.
    item->SetPrintMargin(QLConvertDistance(settings->DefPrintMargin(), settings->DefPrintMarginUnits(), item->Units()));
    item->SetAdhesionPromoterID(settings->DefAdhesionPromoterID());
    item->SetTransferTapeID(settings->DefTransferTapeID());
    item->SetInkID(settings->DefInkID());
    item->SetPrintMediaID(settings->DefPrintMediaID());
    item->SetPrinterID(settings->DefPrinterID());
    // The speed is written after the printer, so the default speed stands even if the change of
    // printer has led to another speed being picked.
    item->SetPrintSpeedName(settings->DefPrintSpeedName());
    item->SetPrepSolutionID(settings->DefPrepSolutionID());
    item->SetTrimDifficultyPercent(settings->DefTrimDifficultyPercent());
    item->SetRipTimeInMinutes(settings->DefRipTimeInMinutes());
    item->SetLaminatorSqFtPerMin(settings->LaminatorSqFtPerMin());
    item->SetSetupMinPerPiece(settings->DefSetupMinPerPiece());
    cbWasteMaterialChargeMethod->setCurrentIndex(settings->DefWasteMaterialMarkupMethod());
}

// Fills the lookups from the host's lists, handing each the ID the line already holds. The line is
// read without a test, so one has to be present before this runs.
void TPlatenjetPlugin::FillLookups()
{
    TkvpboPlatenjetLineItem* item = FBItem();
    IQLHostServices* services = GetHostServices();
    const auto keep = [](const QString& aID) { return TkvListLookup::KeepIDs({aID}); };
    SetupLookupsWhenSortedByCategory({cbInk, cbTopLaminate, cbBottomLaminate, cbMedia});
    cbPrinter->Fill(services, keep(item->PrinterID()));
    cbMedia->Fill(services, keep(item->PrintMediaID()));
    cbInk->Fill(services, keep(item->InkID()));
    // The two laminate lookups are given both IDs, so each receives the same list whichever of
    // them uses a laminate.
    QStringList laminates = keep(item->TopLaminateID()) + keep(item->BottomLaminateID());
    cbTopLaminate->Fill(services, laminates);
    cbBottomLaminate->Fill(services, laminates);
    cbTransferTape->Fill(services, keep(item->TransferTapeID()));
    cbPrepSolution->Fill(services, keep(item->PrepSolutionID()));
    cbAdhesionPromoter->Fill(services, keep(item->AdhesionPromoterID()));
}

// The unit combo must be filled before RefreshFromItem selects a name in it, since setting text
// that a non-editable combo does not contain has no effect.
void TPlatenjetPlugin::InitializePlugin()
{
    TBaseSubjectivesPricingPlugin::InitializePlugin();
    FillLookups();
    kvFillDistanceUnits(cbUnits, GetHostServices());
}

void TPlatenjetPlugin::RefreshFromItem()
{
    TBaseSubjectivesPricingPlugin::RefreshFromItem();
    if (TkvpboPlatenjetLineItem* item = FBItem()) {
        // The two combos that have no binding are brought up to date here by hand. The unit is
        // matched by its name, the same text that UnitsChosen turns back into a unit.
        cbUnits->setCurrentText(QLGetQLUnitName(item->Units()));
        cbWasteMaterialChargeMethod->setCurrentIndex(item->WasteMaterialMarkupMethod());
    }
}

// Connects the lookups and sliders to the new line, then lists the print modes of its printer, and
// refreshes last so that visibility and pictures reflect the attached line.
void TPlatenjetPlugin::ItemAttached()
{
    TBaseSubjectivesPricingPlugin::ItemAttached();
    TkvpboPlatenjetLineItem* item = FBItem();
    cbPrinter->SetBinding(item, QStringLiteral("PrinterID"));
    cbInk->SetBinding(item, QStringLiteral("InkID"));
    cbMedia->SetBinding(item, QStringLiteral("PrintMediaID"));
    cbTransferTape->SetBinding(item, QStringLiteral("TransferTapeID"));
    cbPrepSolution->SetBinding(item, QStringLiteral("PrepSolutionID"));
    cbAdhesionPromoter->SetBinding(item, QStringLiteral("AdhesionPromoterID"));
    cbTopLaminate->SetBinding(item, QStringLiteral("TopLaminateID"));
    cbBottomLaminate->SetBinding(item, QStringLiteral("BottomLaminateID"));
    slCoverage->SetBinding(item, QStringLiteral("InkCoveragePercent"));
    slTrimDifficulty->SetBinding(item, QStringLiteral("TrimDifficultyPercent"));
    FillPrintModes();
    RefreshControls();
}

// Releases the same eight lookups and two sliders that ItemAttached binds, before the base class
// lets go of the line. A control bound there and forgotten here would go on pointing at a line the
// window has left.
void TPlatenjetPlugin::DetachItem()
{
    for (TkvListLookup* lookup : {cbPrinter, cbInk, cbMedia, cbTransferTape, cbPrepSolution, cbAdhesionPromoter,
                                  cbTopLaminate, cbBottomLaminate})
        lookup->SetBinding(nullptr, QString());
    slCoverage->SetBinding(nullptr, QString());
    slTrimDifficulty->SetBinding(nullptr, QString());
    TBaseSubjectivesPricingPlugin::DetachItem();
}

// Lists the print modes of the line's printer, passing the line's speed name along. With no line
// or no printer chosen, a null printer is passed instead.
void TPlatenjetPlugin::FillPrintModes()
{
    TkvpboPlatenjetLineItem* item = FBItem();
    // Refilling the combo can set off change signals; with the flag up, a RefreshControls they
    // lead to stops before reading a half-filled window. The flag returns to its earlier value on
    // leaving, also when an exception is thrown.
    const QScopedValueRollback refreshing(fRefreshing, true);
    kvFillPrintModes(cbPrintMode, item && item->PrinterChosen() ? item->Printer() : nullptr,
                     item ? item->PrintSpeedName() : QString());
}

// Runs when the printer lookup reports a new key. An empty printer ID leaves both the mode list
// and the line's speed as they are.
void TPlatenjetPlugin::PrinterChanged()
{
    TkvpboPlatenjetLineItem* item = FBItem();
    if (!item || item->PrinterID().isEmpty())
        return;
    FillPrintModes();
    // A new printer starts at its first print speed, except while the
    // window is being prepared (the line keeps its own).
    const QString first = item->PrinterChosen() ? kvFirstPrintModeName(item->Printer()) : QString();
    // A printer without print modes gives an empty name, and the line then keeps the speed it had.
    if (!Initializing() && !first.isEmpty())
        item->SetPrintSpeedName(first);
}

void TPlatenjetPlugin::UnitsChosen(const QString& aName)
{
    if (TkvpboPlatenjetLineItem* item = FBItem())
        item->SetUnits(QLGetQLUnitFromName(aName));
}

void TPlatenjetPlugin::WasteMethodChosen(int aIndex)
{
    if (TkvpboPlatenjetLineItem* item = FBItem())
        item->SetWasteMaterialMarkupMethod(TkvWasteMarkupMethod(aIndex));
    // The markup field is shown for the custom method alone, so the controls are refreshed at once
    // after a choice.
    RefreshControls();
}

// Height comes first and each side carries its own unit, since the two may differ. Without a
// chosen media the text is a prompt, so the label is not left blank.
QString TPlatenjetPlugin::MediaSizeText()
{
    TkvpboPlatenjetLineItem* item = FBItem();
    if (!item || !item->PrintMediaChosen())
        return tr("Select your print media for this job");
    TkvpboTwoDimensionalItem* media = item->PrintMedia();
    const auto height = media->Height();
    const auto width = media->Width();
    // The format pads numbers to eight places and trimmed() takes the padding off again. A sheet
    // of 48 by 96, with "in" as the abbreviation, reads "Sheet Size: 48.00 in x 96.00 in".
    return (item->PrintMediaIsSheet() ? tr("Sheet Size: ") : tr("Roll Size: ")) +
        QString::asprintf("%8.2f %s x", height->GetValue(),
                          qPrintable(QLGetQLUnitAbbreviation(height->GetUnitType())))
            .trimmed() +
        QLatin1Char(' ') +
        QString::asprintf("%8.2f %s", width->GetValue(), qPrintable(QLGetQLUnitAbbreviation(width->GetUnitType())))
            .trimmed();
}

// Sets visibility, captions and pictures from the line's current state. The base class part runs
// even when the rest is skipped for want of a line or because a refresh is under way.
void TPlatenjetPlugin::RefreshControls()
{
    TBaseSubjectivesPricingPlugin::RefreshControls();
    TkvpboPlatenjetLineItem* item = FBItem();
    if (!item || fRefreshing)
        return;
    // Raised before the first widget is touched: showing, hiding and resizing below can come back
    // through eventFilter, which stays out while the flag is set.
    const QScopedValueRollback refreshing(fRefreshing, true);
    const bool inkChosen = item->InkChosen();
    slCoverage->setVisible(inkChosen);
    cbDoubleHit->setVisible(inkChosen);
    cbWhiteBase->setVisible(inkChosen);
    // Without ink the preview is given 0, not -1, because -1 would keep the fill of the last ink.
    const int coverage = inkChosen ? item->InkCoveragePercent() : 0;
    const bool mediaChosen = item->PrintMediaChosen();
    gbWaste->setVisible(mediaChosen);
    const bool custom = item->WasteMaterialMarkupMethod() == wmCustomMarkup;
    lblWasteMarkup->setVisible(custom);
    edWasteMarkup->setVisible(custom);
    PrintImage->RefreshImage(item->Units(), coverage, item->Length(), item->Width());
    // The cast drops the fraction, so 12.9 minutes is shown as 12.
    lblTrimMin->setText(tr("%1 minutes").arg(int(item->TrimmingMinutes())));
    // A print does not fit when a media is chosen but neither a sheet nor a roll layout came of
    // it. A roll layout that overflowed still counts as a layout, so this warning stays hidden and
    // the waste page speaks of tiling.
    lblWillNotFit->setVisible(mediaChosen && !item->PackedBins() && !item->PackedRoll());
    const bool sheet = mediaChosen && item->PrintMediaIsSheet();
    cbPerSheet->setVisible(sheet);
    // The count comes from the sheet layout. Sheet media without one falls back to the plain
    // caption, so no count from an earlier layout is left standing.
    if (sheet && item->PackedBins())
        cbPerSheet->setText(tr("Per Sheet (%1 sheets required)").arg(item->PackedBins()->GetBinsRequired()));
    else
        cbPerSheet->setText(tr("Per Sheet"));
    lblPrintMediaDescription->setText(MediaSizeText());
    // The groups follow the text in the media lookup, not the line's PrintMediaChosen used above.
    const bool hasMediaText = !cbMedia->Text().isEmpty();
    for (QGroupBox* group : fMediaGroups)
        group->setVisible(hasMediaText);
    // Kept last because an overflowing roll hides gbWaste, which has been shown further up for any
    // chosen media; the other way round it would reappear.
    RefreshWastePage();
}

// Shows the page that fits the line's layout: sheets if there is a sheet layout, otherwise the
// roll. It relies on a line being attached and leaves raising fRefreshing to its callers.
void TPlatenjetPlugin::RefreshWastePage()
{
    TkvpboPlatenjetLineItem* item = FBItem();
    const bool mediaChosen = item->PrintMediaChosen();
    if (!mediaChosen || (!item->PackedBins() && !item->PackedRoll())) {
        pgRollSheet->setCurrentWidget(tsNone);
        return;
    }
    TkvpboTwoDimensionalItem* media = item->PrintMedia();
    const QString mediaSize = [&] {
        const auto height = media->Height();
        const auto width = media->Width();
        return QStringLiteral("%1 %2 x %3 %4")
            .arg(QString::number(height->GetValue(), 'f', 2), QLGetQLUnitAbbreviation(height->GetUnitType()),
                 QString::number(width->GetValue(), 'f', 2), QLGetQLUnitAbbreviation(width->GetUnitType()));
    }();
    const int quantity = int(item->Quantity());
    if (item->PackedBins()) {
        const IPackedBinsPtr& bins = item->PackedBins();
        // Waste is what the packing leaves over: an efficiency of 82.5 percent is shown as 17.50%.
        // In the text, %4 is the placeholder and the percent sign after it is printed as it
        // stands.
        lblSheet->setText(tr("It appears you are printing on sheets (%1).  This job for %2 prints will require %3 "
                             "sheets.  Waste (drop) will be %4% (print margins are calculated as waste).")
                              .arg(mediaSize)
                              .arg(quantity)
                              .arg(bins->GetBinsRequired())
                              .arg(QString::number(100 - bins->GetEfficiencyPercent(), 'f', 2)));
        pgRollSheet->setCurrentWidget(tsSheet);
        // One layout, the first, is drawn however many sheets the job takes; the text above gives
        // their number. The count is tested because index 0 of an empty set would be out of range.
        if (bins->GetCount() > 0)
            SheetRenderer->RefreshImage(item->MediaHeightInUnits(), item->MediaWidthInUnits(), item->Units(),
                                        bins->GetPackedBins(0));
        return;
    }
    // Neither pointer being null was ruled out at the top and the sheet case has returned, so a
    // roll layout is certain here.
    const IPackedRollPtr& roll = item->PackedRoll();
    if (roll->DidOverflow()) {
        pgRollSheet->setCurrentWidget(tsNone);
        lblMatWaste->setText(tr("Your prints are larger than your media\nand therefore will be tiled."));
        // The charge for waste is hidden with the tiling notice. The next full refresh shows the
        // group again before this method decides anew.
        gbWaste->hide();
        return;
    }
    lblRoll->setText(tr("It appears you are printing on rolls (%1).  This job for %2 prints will result in waste "
                        "(drop) of %3% (print margins are calculated as waste).")
                         .arg(mediaSize)
                         .arg(quantity)
                         .arg(QString::number(100 - roll->EfficiencyPercent(), 'f', 2)));
    pgRollSheet->setCurrentWidget(tsRoll);
    // The roll's short side is taken as its width and converted to the line's units, which are
    // passed along with it and the layout.
    RollRenderer->RefreshImage(QLConvertDistance(media->ShortDimensionLength(), media->ShortDimensionUnits(),
                                                 item->Units()),
                               item->Units(), roll);
}

// Redraws the waste page when either picture frame changes size. It needs a line, because
// RefreshWastePage does not test for one, and it skips resizes that a running refresh has itself
// brought about.
bool TPlatenjetPlugin::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if ((aWatched == SheetRenderer || aWatched == RollRenderer) && aEvent->type() == QEvent::Resize && FBItem() &&
        !fRefreshing) {
        const QScopedValueRollback refreshing(fRefreshing, true);
        kvRunGuarded([this] { RefreshWastePage(); });
    }
    // The event still goes through the base class, so the frame gets its resize unless the base
    // filter holds it back.
    return TBaseSubjectivesPricingPlugin::eventFilter(aWatched, aEvent);
}

// Checked in order: the size of the print first, then whether it can be laid out on the media. The
// first problem is shown and keeps the window open; a line without a chosen media passes the
// second test.
bool TPlatenjetPlugin::ValidateBeforeOK()
{
    TkvpboPlatenjetLineItem* item = FBItem();
    // Recalculating first makes the size and packing results belong to the values now on the line.
    item->Recalculate();
    if (!item->SizeProblem().isEmpty()) {
        DialogService->ShowError(item->SizeProblem());
        return false;
    }
    if (item->PrintMediaChosen() && !item->PackedBins() && !item->PackedRoll()) {
        // The line's own explanation is preferred; the general sentence stands in when it has
        // none.
        DialogService->ShowError(item->PackingProblem().isEmpty()
                                     ? tr("Print size below will not fit on selected media.")
                                     : item->PackingProblem());
        return false;
    }
    return true;
}

void TPlatenjetPlugin::PrintScreen()
{
    // The printer is declared before the dialog and the painter that point to it, so it is
    // destroyed after them, and the painter ends the print job first.
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    // The grab covers the whole top-level window, not just the waste page, and is taken once the
    // dialog has been accepted.
    const QPixmap shot = window()->grab();
    const QRect page = painter.viewport();
    // Scales the picture to the page without distorting it. An 800 x 600 picture on a 4800 x 6400
    // page grows by 6, the smaller of the two ratios, to 4800 x 3600.
    const QSize size = shot.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    // With the painter's window set to the picture's own rectangle, drawing at 0,0 in picture
    // pixels fills the viewport just computed.
    painter.setWindow(shot.rect());
    painter.drawPixmap(0, 0, shot);
}
