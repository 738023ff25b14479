/*
 * Builds the settings page of the flatbed plug-in on top of the shared vinyl settings form and
 * ties its controls to the settings object. The constructor lays out the groups and binds the
 * plain fields by attribute name. SettingsShown later fills the lookup lists from the host and
 * binds them, once there is a settings object to read. The waste method is the exception: it is
 * loaded and written back by hand, and RefreshSettingsControls shows or hides the markup row to
 * match it. PrepareExampleItems sets up the two sample prints whose descriptions stand on the
 * page.
 */
#include "kvPlatenjetSettingsForm.h"

#include "Q2Slider.h"
#include "kvHelpContextIDs.h"
#include "kvListLookup.h"
#include "kvPrintModes.h"
#include "kvuiLabelledRows.h"
#include "kvuiLookupCombo.h"
#include "kvPlatenjetModel.h"
#include "kvSalesTaxFrame.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>

TPlatenjetSettingsForm::TPlatenjetSettingsForm(QWidget* aParent)
    : TBaseVinylSettingsForm(aParent)
{
    setObjectName(QStringLiteral("PlatenjetSettingsForm"));
    SetHelpContext(kvHelpContextIDs::HC_FLATBED_SETTINGS);
    ShowInkjetPrintMounting(tr("Indicate the time you think it would take you or your crew to apply a 4'x8' digital "
                               "print to a prepared surface as in the example below."));
    cbSortByCategory->setText(tr("Sort Drop-Down Lists By Category (Restart Plugin To View)"));

    QVBoxLayout* column = ColumnLayout();
    QWidget* panel = MainPanel();
    auto* rip = kvNewGroupBox(panel, "gbDefRipTime", tr("Default RIP Time"));
    edDefRipTime = kvNewSpinBox(rip, "edDefRipTime", 0, 9999);
    edDefRipTime->setAccessibleName(tr("Default RIP Time"));
    rip->setLayout(kvFieldWithUnit(edDefRipTime, tr("Minutes")));
    auto* trim = kvNewGroupBox(panel, "gbDefTrimming", tr("Default Trimming Difficulty %"));
    auto* trimLayout = new QVBoxLayout(trim);
    slDefTrimDifficulty = new TQ2Slider(trim);
    slDefTrimDifficulty->setObjectName(QStringLiteral("slDefTrimDifficulty"));
    slDefTrimDifficulty->SetCaption(tr("Trimming / Cutting Difficulty %"));
    trimLayout->addWidget(slDefTrimDifficulty);
    auto* laminator = kvNewGroupBox(panel, "gbDefLaminator", tr("Default Laminator Speed"));
    edLaminatorSpeed = kvNewLineEdit(laminator, "edLaminatorSpeed");
    edLaminatorSpeed->setAccessibleName(tr("Default Laminator Speed"));
    laminator->setLayout(kvFieldWithUnit(edLaminatorSpeed, tr("Sq Ft Per Minute")));
    auto* setup = kvNewGroupBox(panel, "gbDefSetup", tr("Default Media Setup"));
    edDefSetup = kvNewSpinBox(setup, "edDefSetup", 0, 9999);
    edDefSetup->setAccessibleName(tr("Default Media Setup"));
    setup->setLayout(kvFieldWithUnit(edDefSetup, tr("Minutes")));
    // Inserting at count() - 1 puts a group just before the column's last item, which stays last.
    // With three items there, rip goes to index 2 and trim, with the count now 4, to index 3, so
    // the two keep their order.
    for (QGroupBox* group : {rip, trim})
        column->insertWidget(column->count() - 1, group);
    // The laminator and the media setup go under the tax, where the first
    // column has room: the window stays within a small laptop's screen.
    QVBoxLayout* left = LeftColumnLayout();
    // The check box's index is looked up again on each pass, because an insertion moves it down by
    // one. That puts the laminator above the media setup and both directly above the check box.
    for (QGroupBox* group : {laminator, setup})
        left->insertWidget(left->indexOf(cbSortByCategory), group);

    QVBoxLayout* third = AddColumn();
    auto* prep = kvNewGroupBox(panel, "gbDefPreProduction", tr("Default Pre-Production Settings"));
    QFormLayout* prepLayout = kvNewCaptionRows(prep);
    cbDefPrepSolution = new TkvListLookup(QStringLiteral("PrepSolutions"), prep);
    cbDefAdhesionPromoter = new TkvListLookup(QStringLiteral("LiquidAdhesives"), prep);
    kvAddCaptionRow(prepLayout, tr("Default Cleaning Solution"), cbDefPrepSolution);
    kvAddCaptionRow(prepLayout, tr("Default Adhesion Promoter"), cbDefAdhesionPromoter);
    auto* printer = kvNewGroupBox(panel, "gbDefPrinter", tr("Default Printer And Speed"));
    QFormLayout* printerLayout = kvNewCaptionRows(printer);
    cbDefPrinter = new TkvListLookup(QStringLiteral("FlatbedPrinters"), printer);
    cbDefSpeed = new QComboBox(printer);
    cbDefSpeed->setObjectName(QStringLiteral("cbDefSpeed"));
    kvAddCaptionRow(printerLayout, tr("Default Printer"), cbDefPrinter);
    kvAddCaptionRow(printerLayout, tr("Default Speed"), cbDefSpeed);
    auto* inkMedia = kvNewGroupBox(panel, "gbDefInkMedia", tr("Default Ink and Media"));
    QFormLayout* inkMediaLayout = kvNewCaptionRows(inkMedia);
    cbDefInk = new TkvListLookup(QStringLiteral("FlatbedInks"), inkMedia);
    cbDefMedia = new TkvListLookup(QStringLiteral("FlatbedMedia"), inkMedia);
    kvAddCaptionRow(inkMediaLayout, tr("Default Ink"), cbDefInk);
    kvAddCaptionRow(inkMediaLayout, tr("Default Media"), cbDefMedia);
    auto* waste = kvNewGroupBox(panel, "gbDefWaste", tr("How To Charge For Waste Media And Laminate (Drop)"));
    auto* wasteLayout = new QVBoxLayout(waste);
    cbDefWasteMethod = new QComboBox(waste);
    cbDefWasteMethod->setObjectName(QStringLiteral("cbDefWasteMethod"));
    cbDefWasteMethod->setAccessibleName(tr("How To Charge For Waste Media And Laminate (Drop)"));
    // The position of an entry is its stored value: the index is cast to TkvWasteMarkupMethod when
    // the user picks one, and SettingsShown selects by that same number. The entries must
    // therefore stay in the order of the enum.
    cbDefWasteMethod->addItems({tr("Charge The Same Markup For Scrap As For Printed Material"),
                                tr("Charge A Different Markup For Scrap Than For Printed Material"),
                                tr("Do Not Charge Customer For Scrap")});
    auto* markupRow = new QHBoxLayout;
    edDefWasteMarkup = kvNewSpinBox(waste, "edDefWasteMarkup", 0, 9999);
    lblDefWasteMarkup = kvNewCaption(waste, tr("Markup %"), edDefWasteMarkup);
    markupRow->addWidget(lblDefWasteMarkup);
    markupRow->addWidget(edDefWasteMarkup);
    markupRow->addStretch(1);
    wasteLayout->addWidget(cbDefWasteMethod);
    wasteLayout->addLayout(markupRow);
    cbRoundTo2 = kvNewCheckBox(panel, "cbRoundTo2", tr("Always round \"each\" prices to two decimal places"));
    // The list's type is spelled out because the elements are pointers to different widget
    // classes, from which a bare braced list could not deduce one type. The order here is the
    // order from top to bottom.
    for (QWidget* widget : std::initializer_list<QWidget*>{prep, printer, inkMedia, waste, cbRoundTo2})
        third->addWidget(widget);
    third->addStretch(1);

    connect(cbDefPrinter, &TkvListLookup::KeyChanged, this, kvGuarded([this] { DefaultPrinterChanged(); }));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // loading the stored method in SettingsShown does not write it back. The refresh afterwards
    // makes the markup row appear or vanish at once.
    connect(cbDefWasteMethod, &QComboBox::activated, this, kvGuarded([this](int aIndex) {
        FBSettings()->SetDefWasteMaterialMarkupMethod(TkvWasteMarkupMethod(aIndex));
        RefreshSettingsControls();
    }));
    // The attributes are named by strings, so a renamed attribute is not noticed by the compiler
    // and has to be changed here too. The lookups and the slider are bound in SettingsShown
    // instead.
    TkvObjectBinding* exposer = Exposer();
    exposer->Bind(edDefRipTime, QStringLiteral("DefRipTimeInMinutes"), TkvPostMode::AtOnce);
    exposer->Bind(edLaminatorSpeed, QStringLiteral("LaminatorSqFtPerMin"), TkvPostMode::AtOnce);
    exposer->Bind(edDefSetup, QStringLiteral("DefSetupMinPerPiece"), TkvPostMode::AtOnce);
    exposer->Bind(edDefWasteMarkup, QStringLiteral("DefWasteMaterialMarkupPercentage"), TkvPostMode::AtOnce);
    exposer->Bind(cbDefSpeed, QStringLiteral("DefPrintSpeedName"), TkvPostMode::AtOnce);
    exposer->Bind(cbRoundTo2, QStringLiteral("RoundTo2Places"), TkvPostMode::AtOnce);
    setMinimumSize(579, 600);
}

TkvpboPlatenjetSettings* TPlatenjetSettingsForm::FBSettings() const
{
    // Gives null when the form has no settings object or one of another class, so callers that may
    // run before the settings arrive test the result.
    return dynamic_cast<TkvpboPlatenjetSettings*>(SettingsObject());
}

void TPlatenjetSettingsForm::PrepareExampleItems(TkvpboPluginLineItem* aItem1, TkvpboPluginLineItem* aItem2)
{
    lblExample1->setText(tr("Example: Price for 20 36\"x48\" prints, single sided on 10 mil. Coroplast.  Assume 10 "
                            "Minutes per 4'x8' sheet loading the printer, and 30 minutes RIP time."));
    lblExample2->setText(tr("Example: Price for 500 8\"x10\" prints, on .020 Styrene.  Assume 10 Minutes per 4'x8' "
                            "sheet loading the printer, and 10 minutes RIP time."));
    TkvpboPlatenjetSettings* settings = FBSettings();
    // One row per example. The figures repeat those in the two label texts, such as 20 prints of
    // 36 x 48 with 30 minutes of RIP time, so a change to either has to be made in both places.
    struct TExample
    {
        TkvpboPluginLineItem* Item;
        double Quantity, Width, Length;
        int Rip;
    };
    for (const TExample& example : {TExample{aItem1, 20, 36, 48, 30}, TExample{aItem2, 500, 10, 8, 10}}) {
        auto* item = dynamic_cast<TkvpboPlatenjetLineItem*>(example.Item);
        // A null item, or one of another plug-in's class, is passed over and the other example is
        // still prepared.
        if (!item)
            continue;
        // The shop's own default printer, speed, ink and media stand for
        // the example's.
        item->SetUnits(euInches);
        item->SetQuantity(example.Quantity);
        item->SetWidth(example.Width);
        item->SetLength(example.Length);
        item->SetRipTimeInMinutes(example.Rip);
        item->SetTrimDifficultyPercent(5);
        item->SetMaterialSetupChargeForEachSheet(true);
        // Together with the charge for each sheet, this is the "10 Minutes per 4'x8' sheet" that
        // both texts mention.
        item->SetSetupMinPerPiece(10);
        item->SetTransferTapeID(QString());
        item->SetQDiscID(QString());
        // Without settings the item keeps whatever printer, speed, ink and media it came with.
        if (settings) {
            item->SetPrinterID(settings->DefPrinterID());
            item->SetPrintSpeedName(settings->DefPrintSpeedName());
            item->SetInkID(settings->DefInkID());
            item->SetPrintMediaID(settings->DefPrintMediaID());
        }
    }
}

void TPlatenjetSettingsForm::SettingsShown()
{
    TBaseVinylSettingsForm::SettingsShown();
    TkvpboPlatenjetSettings* settings = FBSettings();
    if (!settings)
        return;
    // Wraps the stored ID for Fill. An attribute that is not set gives an empty list rather than a
    // list holding one empty ID.
    const auto keep = [](const QString& aID) { return aID.isEmpty() ? QStringList() : QStringList{aID}; };
    IQLHostServices* services = HostServices();
    const std::pair<TkvListLookup*, QString> lookups[] = {
        {cbDefPrepSolution, QStringLiteral("DefPrepSolutionID")},
        {cbDefAdhesionPromoter, QStringLiteral("DefAdhesionPromoterID")},
        {cbDefPrinter, QStringLiteral("DefPrinterID")},
        {cbDefInk, QStringLiteral("DefInkID")},
        {cbDefMedia, QStringLiteral("DefPrintMediaID")},
    };
    for (const auto& [lookup, attribute] : lookups) {
        // The list is filled first and bound second, so its entries are in place when the binding
        // starts to work with the stored ID.
        lookup->Fill(services, keep(settings->Attribute(attribute)->AsString()));
        lookup->SetBinding(settings, attribute);
    }
    slDefTrimDifficulty->SetBinding(settings, QStringLiteral("DefTrimDifficultyPercent"));
    // No binding covers this combo box; the handler connected in the constructor does the writing.
    cbDefWasteMethod->setCurrentIndex(settings->DefWasteMaterialMarkupMethod());
    // Comes after the lookups, since the speeds on offer belong to the default printer.
    FillSpeeds();
}

void TPlatenjetSettingsForm::FillSpeeds()
{
    kvFillDefaultPrintModes(cbDefSpeed, FBSettings());
}

// Runs when the printer lookup reports a new key. The last argument tells the helper whether the
// form is still being set up, which lets it tell loading from a choice by the user.
void TPlatenjetSettingsForm::DefaultPrinterChanged()
{
    kvDefaultPrinterChosen(cbDefSpeed, FBSettings(), FormInitializing());
}

void TPlatenjetSettingsForm::RefreshSettingsControls()
{
    TkvpboPlatenjetSettings* settings = FBSettings();
    // The markup percentage applies to the custom method alone. With no settings object the row is
    // hidden as well. Hiding leaves the stored percentage untouched, so it is back when the custom
    // method is chosen again.
    const bool custom = settings && settings->DefWasteMaterialMarkupMethod() == wmCustomMarkup;
    lblDefWasteMarkup->setVisible(custom);
    edDefWasteMarkup->setVisible(custom);
}
