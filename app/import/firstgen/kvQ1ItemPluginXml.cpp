/*
 * Turns one line item of a first-generation document into the XML read by the plug-in for its item
 * type. BuildItemPluginXML finds the type in cItemTypes, opens its root element, lets one function
 * per type write the specific elements and then adds the common, subjective and pricing elements.
 * All of them append to the single string in TItemWriter, so the order of calls is the order of
 * the elements. The item's columns have generic names such as I1, F2 or S3, whose meaning changes
 * with the item type. Names in the item become list member Ids through TQ1ItemLookups;
 * kvQ1ListLookups supplies one that searches the registered lists, which must be filled by then
 * for names to be found.
 */
#include "kvQ1ItemPluginXml.h"

#include "fgTable.h"
#include "kvLists.h"
#include "kvUnits.h"
#include "kvXMLUtils.h"
#include "qlboListMember.h"
#include "qlboMeasure.h"
#include "qlboOneDimensionalItem.h"
#include "qlboTwoDimensionalItem.h"

// Named, so that these helpers stay apart from their neighbours' when the
// library compiles files together.
namespace kvQ1ItemXml {
namespace {

const QString cTransferTape = QStringLiteral("Default Transfer Tape");
// Written into the items as it stands, without a look-up in any list.
const QString cQuantityDiscountID = QStringLiteral("qSystem - Default QuanDisc");
const QString cEmbroideryMachineID = QStringLiteral("EmbroideryMachineFromQuillary1");
// The time unit of an assembly time: minutes.
constexpr int cMinutes = 2;
// The unit a dimensional item gets when its item is not found: square inches.
constexpr int cNoItemUnits = 16;

// Ties an item type number to its plug-in and to the root element of its XML. The strings are
// literals, so the table owns nothing.
struct TItemType
{
    int Type;
    const char* PluginName;
    const char* Root; // null: no XML
};

// The numbers have gaps, so entries are found by searching and not by index. Type 12 names a
// plug-in but has no root: ItemPluginName answers for it, while BuildItemPluginXML returns an
// empty string.
const TItemType cItemTypes[] = {
    {1, "VinylSignsPlugin", "TkvpboVinylSignsLineItem"},
    {2, "WindowGraphicsPlugin", "TkvpboWindowGraphicsLineItem"},
    {4, "RetailItemsPlugin", "TkvpboRetailLineItem"},
    {5, "FreeFormPlugin", "TkvpboFreeFormItem"},
    {7, "RTAPlugin", "TkvpboRTALineItem"},
    {8, "ThermalPrintingPlugin", "TkvpboThermalPrintingLineItem"},
    {9, "SPSignsPlugin", "TkvpboSPSignsLineItem"},
    {10, "DimensionalItemsPlugin", "TkvpboDimensionalLineItem"},
    {11, "LaborItemsPlugin", "TkvpboLaborLineItem"},
    {12, "SPGarmentsPlugin", nullptr},
    {13, "EmbroideryPlugin", "TkvpboEmbroideryLineItem"},
    {14, "WideFormatInkjetPlugin", "TkvpboWideFormatInkjetItem"},
};

const TItemType* FindType(int aItemType)
{
    // A number outside the table, such as 3, gives null, which both callers test before using the
    // result.
    for (const TItemType& t : cItemTypes)
        if (t.Type == aItemType)
            return &t;
    return nullptr;
}

// Writes one item's elements in order.
class TItemWriter
{
public:
    // The item and the look-ups are held by reference and must outlive the writer.
    TItemWriter(const TFirstGenRecord& aItem, const TQ1ItemLookups& aLookups) : fItem(aItem), fLookups(aLookups) {}

    QString XML;

    void Tag(const char* aName, const QVariant& aValue) { kvXMLAddTag(XML, QString::fromLatin1(aName), aValue); }
    // The column's own value: text, number or Boolean as the table holds it.
    void Column(const char* aName, const char* aColumn) { Tag(aName, Value(aColumn)); }
    // Nothing tracks which elements are open: each Start needs its own End with the same name, in
    // nested order.
    void Start(const char* aName) { kvXMLAddStartTag(XML, QString::fromLatin1(aName)); }
    void End(const char* aName) { kvXMLAddEndTag(XML, QString::fromLatin1(aName)); }
    // M(list, column): the Id of the list member the column names.
    void Member(const char* aName, const char* aList, const char* aColumn)
    {
        // A name that is not found still produces the element, with whatever Id the look-up
        // returns for it; kvQ1ListLookups gives an empty one when the list is missing.
        Tag(aName, MemberID(QString::fromLatin1(aList), Text(aColumn)));
    }
    void Units() { Tag("Units", fLookups.UseMetricUnits ? int(euMillimeters) : int(euInches)); }

    QVariant Value(const QString& aColumn) const { return fItem.Value(aColumn); }
    QVariant Value(const char* aColumn) const { return Value(QString::fromLatin1(aColumn)); }
    QString Text(const char* aColumn) const { return fItem.Text(QString::fromLatin1(aColumn)); }
    QString Text(const QString& aColumn) const { return fItem.Text(aColumn); }
    int Int(const QString& aColumn) const { return fItem.Int(aColumn); }
    int Int(const char* aColumn) const { return Int(QString::fromLatin1(aColumn)); }
    double Float(const char* aColumn) const { return fItem.Float(QString::fromLatin1(aColumn)); }
    int Truncated(const char* aColumn) const { return fItem.Truncated(QString::fromLatin1(aColumn)); }
    bool Bool(const char* aColumn) const { return fItem.Bool(QString::fromLatin1(aColumn)); }
    QString MemberID(const QString& aList, const QString& aName) const
    {
        // The look-up function may be unset, in which case every member element is written with an
        // empty Id.
        return fLookups.MemberID ? fLookups.MemberID(aList, aName) : QString();
    }

    // The vinyl slots 1 to 5: the named vinyls, then empty slots with
    // aEmptyColors colours.
    struct TVinyl
    {
        // The name of the item's column that holds the vinyl's name, not the vinyl's name itself.
        const char* Name;
        QVariant Colors;
        QVariant Coverage;
    };
    void Vinyls(const QVector<TVinyl>& aVinyls, int aEmptyColors)
    {
        // All five slots are always written. VinylSign passes three vinyls and 1 for the empty
        // colours, so slots 4 and 5 get an empty Id, 1 colour and coverage 0; WindowGraphics
        // passes 0 and gets 0 colours there.
        for (int slot = 1; slot <= 5; ++slot) {
            const QString prefix = QStringLiteral("Vinyl%1").arg(slot);
            const bool named = slot <= aVinyls.size();
            const TVinyl* v = named ? &aVinyls[slot - 1] : nullptr;
            kvXMLAddTag(XML, prefix + QStringLiteral("ID"),
                        named ? MemberID(QStringLiteral("Vinyls"), Text(v->Name)) : QString());
            kvXMLAddTag(XML, prefix + QStringLiteral("Overlaps"), false);
            kvXMLAddTag(XML, prefix + QStringLiteral("Colors"), named ? v->Colors : QVariant(aEmptyColors));
            kvXMLAddTag(XML, prefix + QStringLiteral("Coverage"), named ? v->Coverage : QVariant(0));
        }
    }

    // These columns mean the same for every item type, unlike the numbered ones, so
    // BuildItemPluginXML writes them in one place after the type's own elements.
    void Common()
    {
        Column("AutoDescription", "AutoCalcDescription");
        Column("Description", "Description");
        Column("CopyAndColors", "CopyAndColors");
        Column("Overridden", "Override");
        Column("Quantity", "Quantity");
        Column("Taxable", "Taxed");
        Column("Total", "Subtotal");
    }

    void Subjectives(const QVariantList& aValues)
    {
        // The names pair with aValues by position, and the loop reads five entries without
        // checking the size, so a caller must pass exactly these five in this order.
        static const char* const names[] = {"ArtworkComplexity", "GeneralDifficultyLevel", "ShopWorkload",
                                            "MarketLevel", "Margin"};
        Start("Subjectives");
        Start("TkvpboSubjectives");
        for (int i = 0; i < 5; ++i)
            Tag(names[i], aValues[i]);
        End("TkvpboSubjectives");
        End("Subjectives");
    }
    // For the types whose rows are not read for these values: complexity and difficulty 0,
    // workload and market level 50, margin 100.
    void DefaultSubjectives() { Subjectives({0, 0, 50, 50, 100}); }
    void RowSubjectives()
    {
        Subjectives({Value("SArt"), Value("SDifficulty"), Value("SWorkload"), Value("SMarket"), Value("SMargin")});
    }

    void Pricing()
    {
        Column("ApplyQuantityDiscount", "B1");
        Tag("QDiscID", cQuantityDiscountID);
        Tag("CommonTasks", QString());
        // A quantity of 0 counts as 1, as a line item stores it.
        double quantity = Float("Quantity");
        if (quantity == 0)
            quantity = 1;
        // The price of one piece is derived from the line total: a subtotal of 50 for 4 pieces
        // gives 12.5. With a quantity of 0 the division uses 1 and gives 50, although the Quantity
        // element written by Common keeps the row's own 0.
        Tag("Each", Float("Subtotal") / quantity);
    }

private:
    const TFirstGenRecord& fItem;
    const TQ1ItemLookups& fLookups;
};

void VinylSign(TItemWriter& w)
{
    w.Column("Sides", "I1");
    w.Column("Height", "F1");
    w.Column("Width", "F2");
    w.Units();
    w.Member("SubstrateID", "Substrates_AcctLink", "S1");
    w.Tag("BackgroundPaintID", QStringLiteral("Default BG Paint"));
    // The number of coats counts only when B1 is set: with I10 at 2 and B1 false, 0 is written.
    w.Tag("BackgroundCoats", w.Bool("B1") ? w.Int("I10") : 0);
    // Each of the three vinyls counts as one colour, even when its name column is empty; only the
    // coverage comes from the row.
    w.Vinyls({{"S2", 1, w.Value("I3")}, {"S3", 1, w.Value("I4")}, {"S4", 1, w.Value("I5")}}, 1);
    w.Tag("TransferTapeID", cTransferTape);
    w.Column("BackgroundShapingDifficulty", "I2");
}

int TravelChargeMethod(const QString& aText)
{
    // The texts are compared exactly, including case. Anything else, an empty text included,
    // becomes 0.
    if (aText == QLatin1String("By Mile"))
        return 1;
    if (aText == QLatin1String("By Hour"))
        return 2;
    if (aText == QLatin1String("By Job"))
        return 3;
    return 0;
}

void WindowGraphics(TItemWriter& w)
{
    w.Column("Height", "F5");
    w.Column("Width", "F4");
    w.Units();
    w.Tag("TravelChargeMethod", TravelChargeMethod(w.Text("S4")));
    // The charges are read as floating-point numbers instead of being passed on as the table holds
    // them, which Column would do.
    w.Tag("CleaningCharge", w.Float("C4"));
    w.Tag("TravelCharge", w.Float("C8"));
    w.Column("TravelChargeQuan", "F6");
    w.Column("ChargeForCleaning", "B2");
    // A slot counts one colour only when its column names a vinyl. With S3 empty, slot 3 is
    // written with 0 colours, in line with the unused slots 4 and 5.
    auto colors = [&](const char* aColumn) { return w.Text(aColumn).isEmpty() ? 0 : 1; };
    w.Vinyls({{"S1", colors("S1"), w.Value("I1")}, {"S2", colors("S2"), w.Value("I2")},
              {"S3", colors("S3"), w.Value("I3")}},
             0);
    w.Tag("TransferTapeID", cTransferTape);
}

void FreeForm(TItemWriter& w)
{
    w.Tag("CostEach", w.Float("C2"));
    // B1 is tested first, so it wins when both flags are set: B1 gives 0, B2 alone gives 1, and
    // neither gives 2.
    w.Tag("FFItemType", w.Bool("B1") ? 0 : w.Bool("B2") ? 1 : 2);
}

void Rta(TItemWriter& w)
{
    w.Column("CapHeight", "F1");
    w.Units();
    w.Column("CustomerText", "S1");
    w.Column("AssembleGraphicInShop", "B2");
    w.Column("AssemblyTime", "I2");
    // The row has no unit column that is read here; the number in I2 is always labelled as
    // minutes.
    w.Tag("AssemblyTimeUnits", cMinutes);
    w.Column("ApplyAssemblyTimeToEach", "B4");
    w.Column("LogoWidth", "F2");
    w.Column("LogoHeight", "F3");
    w.Column("LogoColors", "I1");
    w.Column("IsPrespacedItem", "B1");
    w.Column("Sets", "I1");
    w.Column("LettersPerSet", "I4");
    w.Tag("TransferTapeID", cTransferTape);
    w.Member("VinylID", "Vinyls", "S2");
}

void ThermalPrinting(TItemWriter& w)
{
    w.Column("Height", "F1");
    w.Column("Width", "F2");
    w.Column("ApplyPrintsInHouse", "B2");
    w.Column("TrimmingDifficulty", "I2");
    w.Tag("MountBothSides", false);
    w.Column("DPIName", "S9");
    w.Units();
    w.Member("PrinterID", "ThermalPrinters", "S8");
    w.Member("PrintMediaID", "ThermalSubstrates_AcctLink", "S1");
    w.Member("Foil1ID", "ThermalFoils", "S2");
    w.Member("Foil2ID", "ThermalFoils", "S3");
    w.Member("Foil3ID", "ThermalFoils", "S4");
    // Only three foils are read from the row. The fourth slot is still written, with an empty Id
    // here and 0 passes below.
    w.Tag("Foil4ID", QString());
    w.Tag("MountingSubstrateID", QString());
    w.Tag("TransferTapeID", cTransferTape);
    w.Column("Foil1Passes", "I3");
    w.Column("Foil2Passes", "I4");
    w.Column("Foil3Passes", "I5");
    w.Tag("Foil4Passes", 0);
}

void SilkScreenedSign(TItemWriter& w)
{
    w.Column("Sides", "I1");
    w.Column("Width", "F2");
    w.Column("Height", "F1");
    w.Units();
    w.Column("Colors", "I2");
    w.Column("Setups", "I10");
    w.Tag("SetupCharges", w.Float("C5"));
    w.Tag("PressID", QString());
    w.Member("Ink1ID", "SilkScreeningInks", "S2");
    w.Member("Ink2ID", "SilkScreeningInks", "S3");
    w.Member("Ink3ID", "SilkScreeningInks", "S4");
    // As with the foils of a thermal print, the row supplies three inks, and the fourth slot is
    // filled with an empty Id and a coverage of 0.
    w.Tag("Ink4ID", QString());
    // F8 is a floating-point column while the element takes a whole number, hence the conversion.
    w.Tag("NumUpPerPull", w.Truncated("F8"));
    w.Column("NumUpOnlyAffectsProdTime", "B2");
    w.Column("MinPerPull", "F7");
    w.Member("SubstrateID", "Substrates_AcctLink", "S1");
    w.Column("Ink1Coverage", "I3");
    w.Column("Ink2Coverage", "I4");
    w.Column("Ink3Coverage", "I5");
    w.Tag("Ink4Coverage", 0);
}

void WideFormatInkjet(TItemWriter& w)
{
    w.Column("Width", "F1");
    w.Column("Length", "F2");
    w.Units();
    w.Column("DoubleSidedPrint", "B3");
    w.Column("DoubleSidedMount", "B2");
    w.Column("PrintSpeedName", "S7");
    // The same fixed value for every item; no column of the row is consulted.
    w.Tag("LaminatorSqFtPerMin", 25);
    w.Column("TrimDifficulty", "I3");
    w.Member("TopLaminateID", "Laminates", "S3");
    w.Member("BottomLaminateID", "Laminates", "S5");
    w.Member("MountingSubstrateID", "MountingSubstrates", "S2");
    w.Member("PrintMediaID", "WideFormatPrintMedia_AcctLink", "S1");
    w.Member("InkID", "InkjetInks", "S4");
    w.Member("PrinterID", "WideFormatPrinters", "S6");
    w.Tag("TransferTape", cTransferTape);
}

void Dimensional(TItemWriter& w, const TQ1ItemLookups& aLookups)
{
    TQ1DimensionalItem item;
    // Three outcomes follow. A one-dimensional item takes its length from F3 and has width 0; a
    // two-dimensional one takes F1 and F2; an item that is not found is written like a
    // two-dimensional one, but with cNoItemUnits and both item Ids empty.
    const bool found = aLookups.DimensionalItem && aLookups.DimensionalItem(w.Text("S1"), item);
    const bool one = found && item.OneDimensional;
    if (one) {
        w.Column("Length", "F3");
        w.Tag("Width", 0);
    } else {
        w.Column("Length", "F1");
        w.Column("Width", "F2");
    }
    w.Tag("Depth", 0);
    w.Tag("DimItemType", one ? 0 : 1);
    // The unit is that of the list member, not the document-wide unit that Units would write.
    w.Tag("Units", found ? item.Units : cNoItemUnits);
    w.Tag("OneDimDescription", QString());
    w.Tag("TwoDimDescription", QString());
    w.Tag("ThreeDimDescription", QString());
    w.Tag("OneDimItemID", one ? item.ID : QString());
    // At most one of the two Ids is filled, matching DimItemType above: 0 goes with the
    // one-dimensional Id, 1 with the two-dimensional.
    w.Tag("TwoDimItemID", found && !one ? item.ID : QString());
    w.Tag("ThreeDimItemID", QString());
}

// False when the garment code is not in the garment table: the line then
// has no XML at all.
bool Embroidery(TItemWriter& w, const TQ1ItemLookups& aLookups)
{
    w.Member("Thread1ID", "Threads", "S2");
    w.Member("Thread2ID", "Threads", "S3");
    const int percent = w.Int("I27");
    w.Tag("Thread1Percent", percent);
    // The second thread gets the remainder: 60 in I27 gives 60 and 40.
    w.Tag("Thread2Percent", 100 - percent);
    w.Tag("MachineID", cEmbroideryMachineID);
    w.Column("GarmentsProvidedByCustomer", "B1");
    w.Column("ChargeForDigitizing", "B4");
    // This element is still open if the garment look-up below fails. The caller then returns an
    // empty string and drops the writer, so the unfinished XML goes nowhere.
    w.Start("EmbroideredGarments");

    const QString code = w.Text("S1");
    TFirstGenRecord garment;
    if (!aLookups.Garments || !aLookups.Garments->Lookup(QStringLiteral("Code"), code, garment))
        return false;
    for (int n = 1; n <= 10; ++n) {
        // I1 to I10 hold the quantities of the garment's ten sizes, so I3 belongs to Size3Desc.
        // Sizes with no pieces are left out.
        const int quantity = w.Int(QStringLiteral("I%1").arg(n));
        if (quantity <= 0)
            continue;
        // The list knows a garment by code and size together: code "T100" with size "Large" is
        // looked up as "T100 - Large". The text must match the member's name in the garment list.
        const QString name = code + QStringLiteral(" - ") + garment.Text(QStringLiteral("Size%1Desc").arg(n));
        const QString id = w.MemberID(QStringLiteral("Garments_AcctLink"), name);
        // Other members may be written with an empty Id, but a garment that was ordered may not:
        // the item fails with an error naming it.
        if (id.isEmpty())
            throw EQ1ItemError(QStringLiteral("The garment \"%1\" is not in the garment list").arg(name));
        w.Start("TkvpboEmbroideredGarment");
        w.Tag("GarmentID", id);
        w.Tag("GarmentDesc", name);
        w.Tag("Quantity", quantity);
        w.Start("AreaDefs");
        // The areas belong to the whole line item, so each size repeats the same set.
        for (int a = 1; a <= 8; ++a) {
            // Stitch counts sit in I11 to I18 and colours in I19 to I26. Area 2 therefore reads
            // I12 and I20, together with the garment's Area2 columns; an area without stitches is
            // left out.
            const int stitches = w.Int(QStringLiteral("I%1").arg(10 + a));
            if (stitches <= 0)
                continue;
            const QString area = QStringLiteral("Area%1").arg(a);
            w.Start("TkvpboEmbAreaDef");
            w.Tag("ImageAreaDesc", garment.Value(area + QStringLiteral("Desc")));
            w.Tag("ImageAreaW", garment.Value(area + QStringLiteral("W")));
            w.Tag("ImageAreaH", garment.Value(area + QStringLiteral("H")));
            // The image areas are labelled in inches even when the document's lengths are in
            // millimetres.
            w.Tag("ImageAreaUnits", int(euInches));
            w.Tag("StitchCount", stitches);
            w.Tag("Colors", w.Value(QStringLiteral("I%1").arg(18 + a)));
            w.End("TkvpboEmbAreaDef");
        }
        w.End("AreaDefs");
        w.End("TkvpboEmbroideredGarment");
    }
    w.End("EmbroideredGarments");
    return true;
}

} // namespace
} // namespace kvQ1ItemXml

QString ItemPluginName(int aItemType)
{
    // An unknown type gives an empty name.
    const kvQ1ItemXml::TItemType* type = kvQ1ItemXml::FindType(aItemType);
    return type ? QString::fromLatin1(type->PluginName) : QString();
}

QString BuildItemPluginXML(int aItemType, const TFirstGenRecord& aItem, const TQ1ItemLookups& aLookups)
{
    using namespace kvQ1ItemXml;
    const TItemType* type = FindType(aItemType);
    // An empty result stands for no XML: the type is unknown, it has no root, or, further down,
    // the embroidered garment's code is not in the garment table. A garment missing from the list
    // raises EQ1ItemError instead.
    if (!type || !type->Root)
        return QString();
    TItemWriter w(aItem, aLookups);
    w.Start(type->Root);
    bool rowSubjectives = true;
    // A type given a root in cItemTypes also needs a case here, or its XML holds only the shared
    // elements. A case must also clear rowSubjectives if its rows are not to supply the five
    // subjective values.
    switch (aItemType) {
    case 1: VinylSign(w); break;
    case 2: WindowGraphics(w); break;
    case 4:
        w.Member("RetailItemID", "RetailItems_AcctLink", "S1");
        rowSubjectives = false;
        break;
    case 5:
        FreeForm(w);
        rowSubjectives = false;
        break;
    case 7:
        Rta(w);
        rowSubjectives = false;
        break;
    case 8: ThermalPrinting(w); break;
    case 9: SilkScreenedSign(w); break;
    case 10:
        Dimensional(w, aLookups);
        rowSubjectives = false;
        break;
    case 11:
        w.Member("LaborRateID", "LaborRates_AcctLink", "S1");
        rowSubjectives = false;
        break;
    case 13:
        if (!Embroidery(w, aLookups))
            return QString();
        break;
    case 14: WideFormatInkjet(w); break;
    default: break;
    }
    w.Common();
    if (rowSubjectives)
        w.RowSubjectives();
    else
        w.DefaultSubjectives();
    w.Pricing();
    w.End(type->Root);
    return w.XML;
}

TQ1ItemLookups kvQ1ListLookups(bool aUseMetricUnits, const TFirstGenTable* aGarments)
{
    TQ1ItemLookups lookups;
    lookups.UseMetricUnits = aUseMetricUnits;
    // The garment table is borrowed, not copied: it must stay alive as long as the look-ups are
    // used. Null is allowed and makes embroidery items yield no XML.
    lookups.Garments = aGarments;
    lookups.MemberID = [](const QString& aListName, const QString& aName) {
        // The registry is searched at every call, so a list registered or filled after the
        // look-ups were made is still found.
        const TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindList(aListName) : nullptr;
        return list ? list->ListMemberIDForName(aName) : QString();
    };
    lookups.DimensionalItem = [](const QString& aName, TQ1DimensionalItem& aItem) {
        // The one-dimensional list is searched first, so a name present in both lists resolves to
        // the one-dimensional item.
        for (const char* listName : {"OneDimensionalItems_AcctLink", "TwoDimensionalItems_AcctLink"}) {
            const TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindList(QString::fromLatin1(listName)) : nullptr;
            if (!list)
                continue;
            const TObjectRef<TQLboListMember> member = list->RetrieveListMemberByName(aName);
            if (!member)
                continue;
            aItem.ID = member->Id();
            // The member's class decides the kind, not the list it was found in. A member of
            // neither class leaves OneDimensional and Units as the caller passed them, though its
            // Id is set and the item counts as found.
            if (auto* one = dynamic_cast<TQLboOneDimensionalItem*>(member.Get())) {
                aItem.OneDimensional = true;
                // An item found without a length measure reports unit 0. That differs from an item
                // not found at all, for which Dimensional writes cNoItemUnits.
                aItem.Units = one->Length() ? int(one->Length()->GetUnitType()) : 0;
            } else if (auto* two = dynamic_cast<TQLboTwoDimensionalItem*>(member.Get())) {
                aItem.OneDimensional = false;
                aItem.Units = two->Height() ? int(two->Height()->GetUnitType()) : 0;
            }
            return true;
        }
        return false;
    };
    return lookups;
}
