#include "kvGritcarvePlugin.h"

#include "Q2Slider.h"
#include "hcGritcarveLibraryController.h"
#include "kvGritcarveModel.h"
#include "kvGritcarveSettingsForm.h"
#include "kvHelpContextIDs.h"
#include "kvListLookup.h"
#include "kvNamedLookup.h"
#include "kvQuantityBox.h"
#include "kvPluginResources.h"
#include "kvSBSignsImageFrame.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiLabelledRows.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "kvPluginWidgets.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox* NewSize(const QString& aName, const QString& aCaption, QWidget* aParent)
{
    auto* spin = new QDoubleSpinBox(aParent);
    spin->setObjectName(aName);
    spin->setAccessibleName(aCaption);
    spin->setDecimals(2);
    spin->setRange(0.25, 99999);
    spin->setSingleStep(0.5);
    return spin;
}

QSpinBox* NewCoats(const QString& aName, QWidget* aParent)
{
    auto* spin = new QSpinBox(aParent);
    spin->setObjectName(aName);
    spin->setAccessibleName(TGritcarvePlugin::tr("# Coats"));
    spin->setRange(1, 99);
    return spin;
}

QComboBox* NewFixedList(const QString& aName, const QString& aCaption, QWidget* aParent)
{
    auto* combo = new QComboBox(aParent);
    combo->setObjectName(aName);
    combo->setAccessibleName(aCaption);
    return combo;
}

} // namespace

TGritcarvePlugin::TGritcarvePlugin(QWidget* aParent)
    : TBaseSubjectivesPricingPlugin(aParent)
{
    setObjectName(QStringLiteral("GritcarvePlugin"));
    SetHelpContext(kvHelpContextIDs::HC_SANDBLASTED_SIGNS);
    auto* columns = new QHBoxLayout(PluginPage());
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    // The sign: substrate, how many, its size, and its preview.
    auto* sign = kvNewGroupBox(PluginPage(), "gbSign", tr("Sign"));
    auto* signLayout = new QGridLayout(sign);
    QFormLayout* sizes = kvNewCaptionRows();
    cbSubstrate = NewNamedLookup(QStringLiteral("Substrates_AcctLink"), QStringLiteral("Substrate"), tr("Substrate"), sign);
    edQuantity = new TkvQuantityBox(QStringLiteral("edQuantity"), sign);
    edSides = new QSpinBox(sign);
    edSides->setObjectName(QStringLiteral("edSides"));
    edSides->setAccessibleName(tr("Sides"));
    edSides->setRange(1, 99);
    edWidth = NewSize(QStringLiteral("edWidth"), tr("Width"), sign);
    edHeight = NewSize(QStringLiteral("edHeight"), tr("Height"), sign);
    cbUnits = NewFixedList(QStringLiteral("cbUnits"), tr("Units"), sign);
    kvAddCaptionRow(sizes, tr("Quantity"), edQuantity);
    kvAddCaptionRow(sizes, tr("Sides"), edSides);
    kvAddCaptionRow(sizes, tr("Width"), edWidth);
    kvAddCaptionRow(sizes, tr("Height"), edHeight);
    kvAddCaptionRow(sizes, tr("Units"), cbUnits);
    QFormLayout* substrateRow = kvNewCaptionRows();
    kvAddCaptionRow(substrateRow, tr("Substrate"), cbSubstrate);
    signLayout->addLayout(substrateRow, 0, 0, 1, 2);
    signLayout->addLayout(sizes, 1, 0);
    SBSignsImageFrame = new TSBSignsImageFrame(sign);
    signLayout->addWidget(SBSignsImageFrame, 1, 1);
    lblProblem = kvNewProblemLabel(sign);
    signLayout->addWidget(lblProblem, 2, 0, 1, 2);
    left->addWidget(sign);

    // Masking and preparation.
    auto* masking = kvNewGroupBox(PluginPage(), "gbMasking", tr("Masking and Preparation"));
    QFormLayout* maskingLayout = kvNewCaptionRows(masking);
    cbSandblastMask = NewNamedLookup(SandblastMasksList, QStringLiteral("SandblastMask"), tr("Sandblast Mask"), masking);
    cbTransferTape = NewNamedLookup(QStringLiteral("TransferTapes"), QStringLiteral("TransferTape"), tr("Transfer Tape"),
                               masking);
    edPrepTime = NewSize(QStringLiteral("edPrepTime"), tr("Prep Time (cutting/gluing/etc)"), masking);
    cbPrepTimeUnits = NewFixedList(QStringLiteral("cbPrepTimeUnits"), tr("Prep Time Units"), masking);
    auto* hint = new QLabel(masking);
    hint->setObjectName(QStringLiteral("imgPrepTimeHint"));
    hint->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    hint->setToolTip(tr("Prep Time:Enter the amount of time you expect to spend prepping your substrate before "
                        "beginning work on the graphics."));
    auto* prepRow = new QHBoxLayout;
    prepRow->addWidget(edPrepTime);
    prepRow->addWidget(cbPrepTimeUnits, 1);
    prepRow->addWidget(hint);
    kvAddCaptionRow(maskingLayout, tr("Sandblast Mask"), cbSandblastMask);
    kvAddCaptionRow(maskingLayout, tr("Transfer Tape"), cbTransferTape);
    kvAddCaptionRow(maskingLayout, tr("Prep Time (cutting/gluing/etc)"), prepRow, edPrepTime);
    left->addWidget(masking);
    left->addStretch(1);

    // Painting.
    auto* painting = kvNewGroupBox(PluginPage(), "gbPainting", tr("Painting"));
    auto* paintingLayout = new QGridLayout(painting);
    const auto paintRow = [&](int aRow, TkvListLookup* aLookup, const QString& aCaption, QLabel*& aCoatsLabel,
                              QSpinBox* aCoats) {
        QLabel* caption = kvNewCaption(painting, aCaption, aLookup->Combo());
        aCoatsLabel = new QLabel(tr("# Coats"), painting);
        aCoatsLabel->setBuddy(aCoats);
        paintingLayout->addWidget(caption, aRow, 0);
        paintingLayout->addWidget(aLookup, aRow, 1);
        paintingLayout->addWidget(aCoatsLabel, aRow, 2);
        paintingLayout->addWidget(aCoats, aRow, 3);
    };
    cbPrimer = NewNamedLookup(QStringLiteral("Paints"), QStringLiteral("Primer"), tr("Primer"), painting);
    edPrimerCoats = NewCoats(QStringLiteral("edPrimerCoats"), painting);
    paintRow(0, cbPrimer, tr("Primer"), lblPrimerCoats, edPrimerCoats);
    cbBGPaint = NewNamedLookup(QStringLiteral("Paints"), QStringLiteral("BGPaint"), tr("Background Paint"), painting);
    edBGCoats = NewCoats(QStringLiteral("edBGCoats"), painting);
    paintRow(1, cbBGPaint, tr("Background Paint"), lblBGCoats, edBGCoats);
    cbDecorativePaint =
        NewNamedLookup(QStringLiteral("Paints"), QStringLiteral("DecorativePaint"), tr("Decorative Paint"), painting);
    edDecorativeCoats = NewCoats(QStringLiteral("edDecorativeCoats"), painting);
    paintRow(2, cbDecorativePaint, tr("Decorative Paint"), lblDecorativeCoats, edDecorativeCoats);
    cbDetailLevel = NewFixedList(QStringLiteral("cbDetailLevel"), tr("Detail Level"), painting);
    cbDetailLevel->addItems({tr("Simple"), tr("Average"), tr("Moderate"), tr("Complicated"), tr("Very Complicated")});
    lblDetailLevel = kvNewCaption(painting, tr("Detail Level"), cbDetailLevel);
    paintingLayout->addWidget(lblDetailLevel, 3, 0);
    paintingLayout->addWidget(cbDetailLevel, 3, 1);
    paintingLayout->setColumnStretch(1, 1);
    right->addWidget(painting);

    // Leafing: coverage and size once a leaf is chosen.
    auto* leafing = kvNewGroupBox(PluginPage(), "gbLeafing", tr("Leafing"));
    QFormLayout* leafingLayout = kvNewCaptionRows(leafing);
    cbLeaf = NewNamedLookup(LeafsList, QStringLiteral("Leaf"), tr("Leaf (Gold, Silver, etc)"), leafing);
    slCoverage = new TQ2Slider(leafing);
    slCoverage->setObjectName(QStringLiteral("slCoverage"));
    slCoverage->SetCaption(tr("Coverage %"));
    slCoverage->setMinimumWidth(150);
    cbSize = NewNamedLookup(QStringLiteral("Paints"), QStringLiteral("Size"), tr("Size"), leafing);
    lblSize = kvNewCaption(leafing, tr("Size"), cbSize->Combo());
    kvAddCaptionRow(leafingLayout, tr("Leaf (Gold, Silver, etc)"), cbLeaf);
    leafingLayout->addRow(slCoverage);
    leafingLayout->addRow(lblSize, cbSize);
    right->addWidget(leafing);

    auto* copy = kvNewGroupBox(PluginPage(), "gbCopyAndColors", tr("Copy && Colors"));
    auto* copyLayout = new QVBoxLayout(copy);
    memCopyAndColors = NewCopyAndColors(copy);
    memCopyAndColors->setTabChangesFocus(true);
    copyLayout->addWidget(memCopyAndColors);
    right->addWidget(copy, 1);

    connect(cbSubstrate, &TkvListLookup::KeyChanged, this, kvGuarded([this] { SubstrateChanged(); }));
    for (TkvListLookup* lookup : {cbPrimer, cbBGPaint, cbDecorativePaint, cbLeaf, cbSize})
        connect(lookup, &TkvListLookup::KeyChanged, this, kvGuarded([this] { RefreshControls(); }));
    connect(cbUnits, &QComboBox::textActivated, this, kvGuarded([this](const QString& aName) { UnitsChosen(aName); }));
    connect(cbPrepTimeUnits, &QComboBox::textActivated, this,
            kvGuarded([this](const QString& aName) { PrepTimeUnitsChosen(aName); }));
    connect(cbDetailLevel, &QComboBox::activated, this, kvGuarded([this](int aIndex) { DetailLevelChosen(aIndex); }));
    for (QDoubleSpinBox* size : {edWidth, edHeight})
        connect(size, &QDoubleSpinBox::valueChanged, this, kvGuarded([this] { RefreshPreview(); }));
    connect(slCoverage, &TQ2Slider::Changed, this,
            kvGuarded([this](int aPosition) { SBSignsImageFrame->SetLeafPercentage(aPosition); }));
    connect(edQuantity, &TkvQuantityBox::ProblemChanged, this, kvGuarded([this] { RefreshProblem(); }));

    TkvObjectBinding* exposer = Exposer();
    exposer->Bind(edQuantity, QStringLiteral("Quantity"), TkvPostMode::AtOnce);
    exposer->Bind(edSides, QStringLiteral("Sides"), TkvPostMode::AtOnce);
    exposer->Bind(edWidth, QStringLiteral("Width"), TkvPostMode::AtOnce);
    exposer->Bind(edHeight, QStringLiteral("Height"), TkvPostMode::AtOnce);
    exposer->Bind(edPrepTime, QStringLiteral("PrepTime"), TkvPostMode::AtOnce);
    exposer->Bind(edPrimerCoats, QStringLiteral("PrimerCoats"), TkvPostMode::AtOnce);
    exposer->Bind(edBGCoats, QStringLiteral("BGCoats"), TkvPostMode::AtOnce);
    exposer->Bind(edDecorativeCoats, QStringLiteral("DecorativeCoats"), TkvPostMode::AtOnce);
    // The designed size is a minimum: the window asks for what its
    // controls need at the user's font.
    FitDesignedClientSize(QSize(cDesignedWidth, cDesignedHeight));
}

TGritcarvePlugin::~TGritcarvePlugin() = default;

QList<TkvListLookup*> TGritcarvePlugin::Lookups() const
{
    return {cbSubstrate, cbSandblastMask, cbTransferTape, cbPrimer, cbBGPaint, cbDecorativePaint, cbLeaf, cbSize};
}

QString TGritcarvePlugin::GetPluginID()
{
    return GritcarvePluginID;
}

QString TGritcarvePlugin::GetCaption()
{
    return tr("Sandblasted Signs");
}

TkvpboPluginLineItemClass TGritcarvePlugin::PluginLineItemClass()
{
    return QStringLiteral("TkvpboGritcarveLineItem");
}

TBasePluginSettingsForm* TGritcarvePlugin::CreateSettingsForm()
{
    return new TGritcarveSettingsForm(nullptr);
}

bool TGritcarvePlugin::HasDefaultData()
{
    // Offered on first use, as the other pricing plug-ins offer theirs: a
    // new shop starts with leafs, paints, a mask and the leaf vendor.
    return true;
}

QString TGritcarvePlugin::GetDefaultData()
{
    return kvPluginResourceText(QStringLiteral(":/gritcarve/resources/GritcarveDefaultData.xml"));
}

TkvpboGritcarveLineItem* TGritcarvePlugin::SBItem() const
{
    return dynamic_cast<TkvpboGritcarveLineItem*>(PluginItem());
}

TkvpboGritcarveSettings* TGritcarvePlugin::SBSettings() const
{
    return dynamic_cast<TkvpboGritcarveSettings*>(Settings());
}

void TGritcarvePlugin::ApplySettings()
{
    TBaseSubjectivesPricingPlugin::ApplySettings();
    TkvpboGritcarveLineItem* item = SBItem();
    TkvpboGritcarveSettings* settings = SBSettings();
    if (!item || !settings)
        return;
    item->SetTransferTapeID(settings->DefTransferTapeID());
    item->SetSandblastMaskID(settings->DefMaskID());
    item->SetPrimerID(settings->DefPrimerID());
    item->SetBGPaintID(settings->DefBackgroundPaintID());
    item->SetDecorativePaintID(settings->DefDecorativePaintID());
    item->SetLeafID(settings->DefLeafID());
    item->SetSizeID(settings->DefSizeID());
}

void TGritcarvePlugin::FillUnitCombos()
{
    IQLHostServices* services = GetHostServices();
    kvFillDistanceUnits(cbUnits, services);
    QStringList timeUnits;
    if (services)
        services->GetValidTimeUnitNames(timeUnits);
    if (timeUnits.isEmpty())
        for (TkvTimeUnit unit : {euHours, euMinutes, euSeconds})
            timeUnits << kvGetTimeUnitName(unit);
    cbPrepTimeUnits->clear();
    cbPrepTimeUnits->addItems(timeUnits);
}

void TGritcarvePlugin::InitializePlugin()
{
    TBaseSubjectivesPricingPlugin::InitializePlugin();
    FillUnitCombos();
    TkvpboGritcarveLineItem* item = SBItem();
    if (!item)
        return;
    IQLHostServices* services = GetHostServices();
    const auto keep = &TkvListLookup::KeepIDs;
    SetupLookupsWhenSortedByCategory({cbSubstrate, cbPrimer, cbSandblastMask, cbBGPaint, cbDecorativePaint, cbLeaf});
    const QStringList paints = keep({item->BGPaintID(), item->PrimerID(), item->DecorativePaintID(), item->SizeID()});
    cbSubstrate->Fill(services, keep({item->SubstrateID()}));
    for (TkvListLookup* paint : {cbPrimer, cbBGPaint, cbDecorativePaint, cbSize})
        paint->Fill(services, paints);
    cbTransferTape->Fill(services, keep({item->TransferTapeID()}));
    cbSandblastMask->Fill(services, keep({item->SandblastMaskID()}));
    cbLeaf->Fill(services, keep({item->LeafID()}));
}

void TGritcarvePlugin::RefreshFromItem()
{
    TBaseSubjectivesPricingPlugin::RefreshFromItem();
    if (TkvpboGritcarveLineItem* item = SBItem()) {
        cbUnits->setCurrentText(QLGetQLUnitName(item->Units()));
        cbPrepTimeUnits->setCurrentText(kvGetTimeUnitName(item->PrepTimeUnits()));
        cbDetailLevel->setCurrentIndex(item->DetailLevel());
    }
    RefreshControls();
}

void TGritcarvePlugin::ItemAttached()
{
    TBaseSubjectivesPricingPlugin::ItemAttached();
    TkvpboGritcarveLineItem* item = SBItem();
    const std::pair<TkvListLookup*, const char*> bindings[] = {
        {cbSubstrate, "SubstrateID"}, {cbSandblastMask, "SandblastMaskID"}, {cbTransferTape, "TransferTapeID"},
        {cbPrimer, "PrimerID"},       {cbBGPaint, "BGPaintID"},             {cbDecorativePaint, "DecorativePaintID"},
        {cbLeaf, "LeafID"},           {cbSize, "SizeID"},
    };
    for (const auto& [lookup, attribute] : bindings)
        lookup->SetBinding(item, QLatin1String(attribute));
    slCoverage->SetBinding(item, QStringLiteral("LeafCoverage"));
    RefreshControls();
}

void TGritcarvePlugin::DetachItem()
{
    for (TkvListLookup* lookup : Lookups())
        lookup->SetBinding(nullptr, QString());
    slCoverage->SetBinding(nullptr, QString());
    TBaseSubjectivesPricingPlugin::DetachItem();
}

void TGritcarvePlugin::SubstrateChanged()
{
    TkvpboGritcarveLineItem* item = SBItem();
    // A line being loaded or a template keeps its own size.
    if (!item || Initializing() || CurrentlyLoadingTemplate() || !item->SubstrateChosen())
        return;
    TkvpboTwoDimensionalItem* substrate = item->Substrate();
    if (!substrate->AutoEnterSize())
        return;
    const auto width = substrate->Width();
    const auto height = substrate->Height();
    item->SetWidth(QLConvertDistance(width->GetValue(), width->GetUnitType(), item->Units()));
    item->SetHeight(QLConvertDistance(height->GetValue(), height->GetUnitType(), item->Units()));
}

void TGritcarvePlugin::UnitsChosen(const QString& aName)
{
    if (TkvpboGritcarveLineItem* item = SBItem())
        item->SetUnits(QLGetQLUnitFromName(aName));
    RefreshPreview();
}

void TGritcarvePlugin::PrepTimeUnitsChosen(const QString& aName)
{
    if (TkvpboGritcarveLineItem* item = SBItem())
        item->SetPrepTimeUnits(kvGetTimeUnitFromName(aName));
}

void TGritcarvePlugin::DetailLevelChosen(int aIndex)
{
    if (TkvpboGritcarveLineItem* item = SBItem())
        item->SetDetailLevel(TkvSandblastPaintDetailLevel(aIndex));
}

void TGritcarvePlugin::RefreshControls()
{
    TBaseSubjectivesPricingPlugin::RefreshControls();
    if (!SBItem())
        return;
    const bool leaf = !cbLeaf->Text().isEmpty();
    slCoverage->setVisible(leaf);
    lblSize->setVisible(leaf);
    cbSize->setVisible(leaf);
    const bool primer = !cbPrimer->Text().isEmpty();
    lblPrimerCoats->setVisible(primer);
    edPrimerCoats->setVisible(primer);
    const bool background = !cbBGPaint->Text().isEmpty();
    lblBGCoats->setVisible(background);
    edBGCoats->setVisible(background);
    const bool decorative = !cbDecorativePaint->Text().isEmpty();
    for (QWidget* widget : std::initializer_list<QWidget*>{lblDecorativeCoats, edDecorativeCoats, lblDetailLevel,
                                                           cbDetailLevel})
        widget->setVisible(decorative);
    RefreshPreview();
    RefreshProblem();
}

void TGritcarvePlugin::RefreshPreview()
{
    TkvpboGritcarveLineItem* item = SBItem();
    if (!item)
        return;
    SBSignsImageFrame->RefreshImage(item->Units(), -1, item->Width(), item->Height());
    // No leaf chosen: nothing of the face is leafed.
    SBSignsImageFrame->SetLeafPercentage(cbLeaf->Text().isEmpty() ? 0 : slCoverage->Position());
}

QString TGritcarvePlugin::PriceProblem() const
{
    if (!edQuantity->Problem().isEmpty())
        return edQuantity->Problem();
    TkvpboGritcarveLineItem* item = SBItem();
    return item ? item->SizeProblem() : QString();
}

void TGritcarvePlugin::RefreshProblem()
{
    kvShowProblem(lblProblem, PriceProblem());
}

bool TGritcarvePlugin::ValidateBeforeOK()
{
    const QString problem = PriceProblem();
    if (problem.isEmpty())
        return true;
    DialogService->ShowError(problem);
    return false;
}
