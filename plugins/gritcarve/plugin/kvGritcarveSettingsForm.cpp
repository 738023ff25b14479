/*
 * Adds the sandblasting settings to the base settings form: blasting and leafing times, default
 * materials and a rounding choice. The constructor lays out the controls and binds the numbers and
 * the check box by attribute name through the base's exposer. The six look-ups wait for
 * SettingsShown, since filling them takes the host services and the default IDs held by the
 * settings object. SBSettings casts the base's settings object to this plug-in's class and can
 * return null.
 */
#include "kvGritcarveSettingsForm.h"

#include "hcGritcarveLibraryController.h"
#include "kvGritcarveExamples.h"
#include "kvGritcarveModel.h"
#include "kvHelpContextIDs.h"
#include "kvListLookup.h"
#include "kvNamedLookup.h"
#include "kvuiLabelledRows.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// An 8 in capital M in gold, the letter the leafing question asks about.
QPixmap CapitalM()
{
    QPixmap picture(40, 40);
    // A new pixmap's contents are undefined until it is filled, so this must come before any
    // drawing.
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(34);
    p.setFont(font);
    p.setPen(QColor(184, 142, 30));
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("M"));
    return picture;
}

} // namespace

TGritcarveSettingsForm::TGritcarveSettingsForm(QWidget* aParent)
    : TBaseVinylSettingsForm(aParent)
{
    setObjectName(QStringLiteral("GritcarveSettingsForm"));
    SetHelpContext(kvHelpContextIDs::HC_SANDBLASTED_SIGN_SETTINGS);
    VinylGroup()->setTitle(tr("Masking Production Speed"));
    VinylText()->setText(tr("Indicate the time you think it would take you or your crew to cut, weed, mask and apply "
                            "the sandblast mask on this 4x8 sign, plus blast the sign, interruptions and all."));
    edBlasting = kvNewSpinBox(VinylGroup(), "edBlasting", 1, 100);
    kvAddCaptionRow(VinylTimes(), tr("Blasting"), edBlasting);
    cbSortByCategory->setText(tr("Sort Drop-Down Lists By Category (Restart Plugin To View)"));

    QWidget* panel = MainPanel();
    QVBoxLayout* column = ColumnLayout();
    auto* leafing = kvNewGroupBox(panel, "gbLeafingSpeed", tr("Gold Leafing Production Speed"));
    auto* leafingLayout = new QHBoxLayout(leafing);
    auto* letter = new QLabel(leafing);
    letter->setObjectName(QStringLiteral("imgCapitalM"));
    letter->setPixmap(CapitalM());
    auto* question = new QLabel(tr("How long does it take you to size and leaf an 8\" letter M (not including the "
                                   "size's drying time)?"),
                                leafing);
    question->setWordWrap(true);
    edSizeAndLeaf = new QDoubleSpinBox(leafing);
    edSizeAndLeaf->setObjectName(QStringLiteral("edSizeAndLeaf"));
    edSizeAndLeaf->setAccessibleName(tr("Minutes to size and leaf an 8\" letter M"));
    edSizeAndLeaf->setDecimals(1);
    // The least value is the smallest amount one decimal can show, so zero minutes cannot be
    // entered.
    edSizeAndLeaf->setRange(0.1, 999);
    auto* text = new QVBoxLayout;
    text->addWidget(question);
    text->addLayout(kvFieldWithUnit(edSizeAndLeaf, tr("Minutes")));
    leafingLayout->addWidget(letter);
    leafingLayout->addLayout(text, 1);
    // Goes in just before the column's last item, which therefore stays last: with four items the
    // group takes index 3 and the old last item moves to 4. In an empty column the index would be
    // -1, which Qt takes as the end.
    column->insertWidget(column->count() - 1, leafing);

    QVBoxLayout* third = AddColumn();
    auto* painting = kvNewGroupBox(panel, "gbPaintingDefaults", tr("Painting Defaults"));
    QFormLayout* paintingLayout = kvNewCaptionRows(painting);
    // The name given here also goes into the object names, as in "cbDefPrimer" and
    // "btnEditDefPrimer". SettingsShown fills these look-ups later.
    cbDefPrimer = NewNamedLookup(QStringLiteral("Paints"), QStringLiteral("DefPrimer"), tr("Default Primer"), painting);
    cbDefDecorativePaint = NewNamedLookup(QStringLiteral("Paints"), QStringLiteral("DefDecorativePaint"),
                                      tr("Default Decorative Paint"), painting);
    cbDefBackgroundPaint = NewNamedLookup(QStringLiteral("Paints"), QStringLiteral("DefBackgroundPaint"),
                                      tr("Default Background Paint"), painting);
    kvAddCaptionRow(paintingLayout, tr("Default Primer:"), cbDefPrimer);
    kvAddCaptionRow(paintingLayout, tr("Default Decorative Paint:"), cbDefDecorativePaint);
    kvAddCaptionRow(paintingLayout, tr("Default Background Paint:"), cbDefBackgroundPaint);
    auto* leafDefaults = kvNewGroupBox(panel, "gbLeafingDefaults", tr("Leafing Defaults"));
    QFormLayout* leafDefaultsLayout = kvNewCaptionRows(leafDefaults);
    cbDefLeaf = NewNamedLookup(LeafsList, QStringLiteral("DefLeaf"), tr("Default Leaf"), leafDefaults);
    // Size is the liquid laid under the leaf, not a dimension, so it is chosen from the paints.
    cbDefSize = NewNamedLookup(QStringLiteral("Paints"), QStringLiteral("DefSize"), tr("Default Size"), leafDefaults);
    kvAddCaptionRow(leafDefaultsLayout, tr("Default Leaf:"), cbDefLeaf);
    kvAddCaptionRow(leafDefaultsLayout, tr("Default Size:"), cbDefSize);
    auto* mask = kvNewGroupBox(panel, "gbDefaultMask", tr("Default Sandblast Mask"));
    auto* maskLayout = new QVBoxLayout(mask);
    auto* maskText = new QLabel(tr("Select the Sandblast Mask you would like to use on jobs by default."), mask);
    maskText->setWordWrap(true);
    cbDefMask = NewNamedLookup(SandblastMasksList, QStringLiteral("DefMask"), tr("Default Sandblast Mask"), mask);
    maskLayout->addWidget(maskText);
    maskLayout->addWidget(cbDefMask);
    cbRoundTo2 = kvNewCheckBox(panel, "cbRoundTo2", tr("Always round \"each\" prices to two decimal places"));
    for (QWidget* widget : std::initializer_list<QWidget*>{painting, leafDefaults, mask, cbRoundTo2})
        third->addWidget(widget);
    third->addStretch(1);

    TkvObjectBinding* exposer = Exposer();
    // The attributes are given as strings, so a renamed one is not caught when compiling. No
    // settings object is passed here, whereas SetBinding in SettingsShown is given one.
    exposer->Bind(edBlasting, QStringLiteral("BlastingMin4x8Sign"), TkvPostMode::AtOnce);
    exposer->Bind(edSizeAndLeaf, QStringLiteral("SizeAndLeaf_8In_CapitalM_InMinutes"), TkvPostMode::AtOnce);
    exposer->Bind(cbRoundTo2, QStringLiteral("RoundTo2Places"), TkvPostMode::AtOnce);
}

TkvpboGritcarveSettings* TGritcarveSettingsForm::SBSettings() const
{
    // Null when there is no settings object or it is of another class, so callers must test the
    // result.
    return dynamic_cast<TkvpboGritcarveSettings*>(SettingsObject());
}

void TGritcarveSettingsForm::PrepareExampleItems(TkvpboPluginLineItem* aItem1, TkvpboPluginLineItem* aItem2)
{
    // These captions are fixed text, not read from the items, so a change to either example job
    // has to be made here too.
    lblExample1->setText(tr("Example: 4'x4' Redwood sign, 2\" thick, double sided, primed twice, with one coat of "
                            "background paint and one coat of enamel for the copy."));
    lblExample2->setText(
        tr("Example: 4'x5' SignFoam vertical sign, single sided, primed twice and coated out twice with gold leaf "
           "copy and border."));
    if (auto* first = dynamic_cast<TkvpboGritcarveLineItem*>(aItem1))
        PrepareGritcarveExample1(*first);
    if (auto* second = dynamic_cast<TkvpboGritcarveLineItem*>(aItem2))
        PrepareGritcarveExample2(*second);
}

void TGritcarveSettingsForm::SettingsShown()
{
    TBaseVinylSettingsForm::SettingsShown();
    // Without settings of this class the look-ups are neither filled nor bound; the base's part
    // has already run.
    TkvpboGritcarveSettings* settings = SBSettings();
    if (!settings)
        return;
    IQLHostServices* services = HostServices();
    // With a primer and a size set and the others empty, this holds two IDs. All four paint boxes
    // get the same list, so each also receives the IDs chosen in the others.
    QStringList paints;
    for (const QString& id : {settings->DefPrimerID(), settings->DefBackgroundPaintID(), settings->DefSizeID(),
                              settings->DefDecorativePaintID()})
        if (!id.isEmpty())
            paints << id;
    for (TkvListLookup* paint : {cbDefPrimer, cbDefDecorativePaint, cbDefBackgroundPaint, cbDefSize})
        paint->Fill(services, paints);
    // An unset default gives an empty list, not a list holding one empty ID.
    const auto keep = [](const QString& aID) { return aID.isEmpty() ? QStringList() : QStringList{aID}; };
    cbDefLeaf->Fill(services, keep(settings->DefLeafID()));
    cbDefMask->Fill(services, keep(settings->DefMaskID()));
    const std::pair<TkvListLookup*, const char*> bindings[] = {
        {cbDefPrimer, "DefPrimerID"}, {cbDefDecorativePaint, "DefDecorativePaintID"},
        {cbDefBackgroundPaint, "DefBackgroundPaintID"}, {cbDefLeaf, "DefLeafID"},
        {cbDefSize, "DefSizeID"},     {cbDefMask, "DefMaskID"},
    };
    // Binding comes after filling, so each look-up has been given its entries before it is tied to
    // the stored ID.
    for (const auto& [lookup, attribute] : bindings)
        lookup->SetBinding(settings, QLatin1String(attribute));
}
