// The materials: inks, threads, garments, retail items, one- and
// two-dimensional items and the sheet materials, each tied to its vendor by
// name.
#include "kvQ1Importer.h"

#include "NewObject.h"
#include "fgTable.h"
#include "kvCurrency.h"
#include "kvLists.h"
#include "kvXMLUtils.h"
#include "qlboGarment.h"
#include "qlboGarmentImageArea.h"
#include "qlboLiquidItem.h"
#include "qlboMarkup.h"
#include "qlboMeasure.h"
#include "qlboOneDimensionalItem.h"
#include "qlboPartItem.h"
#include "qlboTwoDimensionalItem.h"

#include <QSet>

namespace {

TQLUnit UnitOf(const TFirstGenRecord& aRow, const QString& aColumn)
{
    return kvQ1UnitToQ2Unit(aRow.Text(aColumn));
}

// The vendor the column "Supplier" names; none when no vendor has that
// name.
void SetSupplier(TQLboItem& aItem, const TFirstGenRecord& aRow)
{
    // A missing registry or a missing Vendors list is passed over like an unknown name: the item
    // is imported without a vendor being set. The lookup finds what the Vendors list holds at that
    // moment, so ImportVendors has to run before the material steps for the links to come about.
    if (TkvCachedList* vendors = kvgListRegistry ? kvgListRegistry->FindList(QStringLiteral("Vendors")) : nullptr)
        if (const auto vendor = vendors->RetrieveListMemberByName(aRow.Text(QStringLiteral("Supplier"))))
            aItem.SetVendor(vendor.Get());
}

} // namespace

// Sets cost, markup and vendor from the columns many material tables share. It does not store the
// item, so callers can go on changing it and call Store afterwards. Garments do without it,
// because their cost and markup columns are numbered by size.
void TkvQ1Importer::SetMaterialCommon(TQLboListMember& aMember, const TFirstGenRecord& aRecord, bool aMarkupAsCurrency)
{
    // The cast to a reference throws std::bad_cast for a list member that is not a material item.
    auto& item = dynamic_cast<TQLboMaterialItem&>(aMember);
    item.SetCost(aRecord.Money(QStringLiteral("Cost")));
    // The flag chooses how the Markup column is read, as money or as a plain number; either way
    // the result is set as a percentage. Threads and the one- and two-dimensional items pass true.
    const double markup = aMarkupAsCurrency ? aRecord.Money(QStringLiteral("Markup")).ToDouble()
                                            : aRecord.Float(QStringLiteral("Markup"));
    item.Markup()->SetPercentage(markup);
    SetSupplier(item, aRecord);
}

void TkvQ1Importer::ImportInkjetInks()
{
    const QString listName = QStringLiteral("InkjetInks");
    RunListStep(QStringLiteral("Inkjet Inks"), QStringLiteral("einkjetink.db"), listName,
                [this, listName](const TFirstGenRecord& aRow) {
                    auto ink = NewMember<TQLboLiquidItem>("TQLboLiquidItem", listName, aRow.Text(QStringLiteral("Code")));
                    SetMaterialCommon(*ink, aRow);
                    // The container size and its unit stand in separate columns here, unlike the
                    // silk screening inks, where one text gives both.
                    ink->GetVolume()->SetMeasurement(aRow.Float(QStringLiteral("ContainerSize")),
                                                     UnitOf(aRow, QStringLiteral("ContainerUnits")));
                    ink->Store();
                    Imported(*ink);
                });
}

void TkvQ1Importer::ImportSilkScreeningInks()
{
    const QString listName = QStringLiteral("SilkScreeningInks");
    RunListStep(QStringLiteral("Silk Screening Inks"), QStringLiteral("scrninks.db"), listName,
                [this, listName](const TFirstGenRecord& aRow) {
                    auto ink = NewMember<TQLboLiquidItem>("TQLboLiquidItem", listName, aRow.Text(QStringLiteral("Code")));
                    // Has to come before the size is looked at: it sets the full container cost,
                    // which the four-litre case then replaces. A cost of 40.00 for a 4-Liter
                    // container ends as 10.00.
                    SetMaterialCommon(*ink, aRow);
                    const QString size = aRow.Text(QStringLiteral("Size"));
                    // A four-litre container is priced by the litre.
                    if (size.compare(QStringLiteral("4-Liter"), Qt::CaseInsensitive) == 0)
                        ink->SetCost(aRow.Money(QStringLiteral("Cost")) / 4.0);
                    // The volume is one of whatever unit the Size text converts to, so the cost
                    // set above has to be the cost of one such unit.
                    ink->GetVolume()->SetMeasurement(1, kvQ1UnitToQ2Unit(size));
                    // The Coverage column is read without a unit of its own; the importer's metric
                    // setting decides between square metres and square feet.
                    ink->Coverage()->SetMeasurement(aRow.Float(QStringLiteral("Coverage")),
                                                    UseMetricUnits() ? euSqMeters : euSqFeet);
                    ink->Store();
                    Imported(*ink);
                });
}

void TkvQ1Importer::ImportThreads()
{
    const QString listName = QStringLiteral("Threads");
    RunListStep(QStringLiteral("Threads"), QStringLiteral("threads.db"), listName,
                [this, listName](const TFirstGenRecord& aRow) {
                    auto thread = NewMember<TQLboOneDimensionalItem>("TQLboOneDimensionalItem", listName,
                                                                     aRow.Text(QStringLiteral("Code")));
                    SetMaterialCommon(*thread, aRow, true);
                    // A one-dimensional item keeps its single measure in the width, so the thread
                    // length goes there, in inches.
                    thread->GetWidth()->SetMeasurement(aRow.Float(QStringLiteral("ThreadLength")), euInches);
                    thread->Store();
                    Imported(*thread);
                });
}

// One table row can give up to ten garments, one for each size column that is filled. A row with
// code T100 and the sizes S and M gives the garments T100 - S and T100 - M, which share the row's
// image areas and supplier but have their own cost and markup.
void TkvQ1Importer::ImportGarments()
{
    const QString listName = QStringLiteral("Garments_AcctLink");
    // Upper-case names of the garments stored in this step. It lives outside the row function so
    // that duplicates are found across rows as well as within one.
    QSet<QString> met;
    RunListStep(QStringLiteral("Garments"), QStringLiteral("textiles.db"), listName,
                [this, listName, &met](const TFirstGenRecord& aRow) {
                    const QString code = aRow.Text(QStringLiteral("Code"));
                    for (int n = 1; n <= 10; ++n) {
                        const QString size = aRow.Text(QStringLiteral("Size%1Desc").arg(n));
                        // An empty size is skipped, not taken as the end, so sizes after a gap are
                        // still imported.
                        if (size.isEmpty())
                            continue;
                        const QString name = code + QStringLiteral(" - ") + size;
                        // The first garment of a name wins. A later one that differs at most in
                        // letter case is only logged; its cost, markup and areas are not carried
                        // over.
                        if (met.contains(name.toUpper())) {
                            LogLine(QStringLiteral("Merged ") + name);
                            continue;
                        }
                        auto garment = NewMember<TQLboGarment>("TQLboGarment", listName, name);
                        garment->SetSize(size);
                        // The column names are built from the slot number: for n = 3 the cost
                        // comes from Size3Cost and the markup from Size3Markup.
                        garment->SetCost(aRow.Money(QStringLiteral("Size%1Cost").arg(n)));
                        garment->Markup()->SetPercentage(aRow.Float(QStringLiteral("Size%1Markup").arg(n)));
                        for (int a = 1; a <= 8; ++a) {
                            const QString area = aRow.Text(QStringLiteral("Area%1Desc").arg(a));
                            if (area.isEmpty())
                                continue;
                            // The areas belong to the row, but a new object is made for each
                            // garment, so no two sizes share an area and changing one leaves the
                            // others alone.
                            const auto imageArea = NewObject<TQLboGarmentImageArea>("TQLboGarmentImageArea");
                            imageArea->SetDescription(area);
                            imageArea->Width()->SetMeasurement(aRow.Float(QStringLiteral("Area%1W").arg(a)), euInches);
                            imageArea->Height()->SetMeasurement(aRow.Float(QStringLiteral("Area%1H").arg(a)), euInches);
                            garment->AddImageArea(imageArea.Get());
                        }
                        SetSupplier(*garment, aRow);
                        garment->Store();
                        // Remembered once stored: a size that failed is not
                        // merged into nothing later.
                        met.insert(name.toUpper());
                        Imported(*garment);
                    }
                });
}

void TkvQ1Importer::ImportRetailItems()
{
    const QString listName = QStringLiteral("RetailItems_AcctLink");
    RunListStep(
        QStringLiteral("Retail Items"), QStringLiteral("recur.db"), listName,
        [this, listName](const TFirstGenRecord& aRow) {
            // The list name comes from the column Description, while the item's own description is
            // filled from Longdesc below.
            auto item = NewMember<TQLboPartItem>("TQLboPartItem", listName, aRow.Text(QStringLiteral("Description")));
            SetMaterialCommon(*item, aRow);
            item->SetPartNumber(aRow.Text(QStringLiteral("Partnum")));
            item->SetDescription(aRow.Text(QStringLiteral("Longdesc")));
            item->SetDefaultQuantity(aRow.Int(QStringLiteral("DefQuantity")));
            item->Store();
            Imported(*item);
        },
        true);
}

// One table holds both kinds of item, so the two steps each read it whole and keep the rows whose
// SoldBy text equals aSoldBy. That text also chooses the class: Linear gives one-dimensional
// items, anything else two-dimensional ones.
void TkvQ1Importer::ImportDimensionalItems(const QString& aCaption, const QString& aListName, const QString& aSoldBy)
{
    const bool linear = aSoldBy == QStringLiteral("Linear");
    RunListStep(aCaption, QStringLiteral("linesquare.db"), aListName,
                [this, aListName, aSoldBy, linear](const TFirstGenRecord& aRow) {
                    // The comparison is exact, letter case included. Rows of the other kind are
                    // left without a log line, since they are no failure.
                    if (aRow.Text(QStringLiteral("SoldBy")) != aSoldBy)
                        return;
                    const QString name = aRow.Text(QStringLiteral("Description"));
                    const TQLUnit unit = UnitOf(aRow, QStringLiteral("SoldByUnits"));
                    if (linear) {
                        auto item = NewMember<TQLboOneDimensionalItem>("TQLboOneDimensionalItem", aListName, name);
                        SetMaterialCommon(*item, aRow, true);
                        // The width is one selling unit, so the cost and markup of the row apply
                        // to that unit: an item sold by the foot gets a width of 1 foot.
                        item->GetWidth()->SetMeasurement(1, unit);
                        item->Store();
                        Imported(*item);
                    } else {
                        auto item = NewMember<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem", aListName, name);
                        SetMaterialCommon(*item, aRow, true);
                        // The same idea in two directions: one unit by one unit, so the cost is
                        // that of one square unit.
                        item->SetDimensions(1, 1, unit, unit);
                        item->Store();
                        Imported(*item);
                    }
                });
}

void TkvQ1Importer::ImportOneDimensionalItems()
{
    ImportDimensionalItems(QStringLiteral("One Dimensional Items"), QStringLiteral("OneDimensionalItems_AcctLink"),
                           QStringLiteral("Linear"));
}

void TkvQ1Importer::ImportTwoDimensionalItems()
{
    ImportDimensionalItems(QStringLiteral("Two Dimensional Items"), QStringLiteral("TwoDimensionalItems_AcctLink"),
                           QStringLiteral("Square"));
}

// Shared course of the sheet steps, which differ in table, list, height columns and two flags.
// Width is read from the columns Width and W_Units for all of them. The row function copies the
// parameters, so it does not depend on the caller's strings.
void TkvQ1Importer::ImportSheetMaterial(const QString& aCaption, const QString& aTableName, const QString& aListName,
                                        const QString& aHeightColumn, const QString& aHeightUnitColumn,
                                        bool aAutoEnterSize, bool aFoil)
{
    RunListStep(aCaption, aTableName, aListName, [=, this](const TFirstGenRecord& aRow) {
        auto item = NewMember<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem", aListName,
                                                       aRow.Text(QStringLiteral("Code")));
        SetMaterialCommon(*item, aRow);
        item->Height()->SetMeasurement(aRow.Float(aHeightColumn), UnitOf(aRow, aHeightUnitColumn));
        item->GetWidth()->SetMeasurement(aRow.Float(QStringLiteral("Width")), UnitOf(aRow, QStringLiteral("W_Units")));
        // The column AutoEnterWH is asked for only when the caller sets the flag, which the two
        // steps that read material.db do.
        if (aAutoEnterSize)
            item->SetAutoEnterSize(aRow.Bool(QStringLiteral("AutoEnterWH")));
        // Stored before the foil data is built, because that data names the item by its Id; the
        // second Store below then saves the data, in the same order as StoreMachine uses for
        // machines.
        item->Store();
        if (aFoil) {
            // The columns change names on the way: MinInches becomes MinSqIn and NumPanels becomes
            // UsualPasses. The generated Id belongs to the foil data itself, while ListMemberID
            // points back to the item.
            item->SetPluginDataObject(
                QStringLiteral("<TkvpboFoil>") +
                kvXMLMakeTag(QStringLiteral("MinSqIn"), kvXMLValueText(aRow.Value(QStringLiteral("MinInches")))) +
                kvXMLMakeTag(QStringLiteral("UsualPasses"), kvXMLValueText(aRow.Value(QStringLiteral("NumPanels")))) +
                kvXMLMakeTag(QStringLiteral("Id"), TPersistentObject::GenerateId()) +
                kvXMLMakeTag(QStringLiteral("ListName"), aListName) +
                kvXMLMakeTag(QStringLiteral("ListMemberID"), item->Id()) + QStringLiteral("</TkvpboFoil>"));
            item->Store();
        }
        Imported(*item);
    });
}

void TkvQ1Importer::ImportThermalSubstrates()
{
    ImportSheetMaterial(QStringLiteral("Thermal Substrates"), QStringLiteral("thermsub.db"),
                        QStringLiteral("ThermalSubstrates_AcctLink"), QStringLiteral("Height"),
                        QStringLiteral("H_Units"), false, false);
}

// Reads the same table as ImportThermalSubstrates. ImportSheetMaterial filters no rows, so a
// material goes into both lists, as two separate items.
void TkvQ1Importer::ImportPrintMedia()
{
    ImportSheetMaterial(QStringLiteral("Print Media"), QStringLiteral("thermsub.db"),
                        QStringLiteral("WideFormatPrintMedia_AcctLink"), QStringLiteral("Height"),
                        QStringLiteral("H_Units"), false, false);
}

void TkvQ1Importer::ImportVinyls()
{
    ImportSheetMaterial(QStringLiteral("Vinyls"), QStringLiteral("vinyl.db"), QStringLiteral("Vinyls"),
                        QStringLiteral("Height"), QStringLiteral("H_Units"), false, false);
}

void TkvQ1Importer::ImportSubstrates()
{
    ImportSheetMaterial(QStringLiteral("Substrates"), QStringLiteral("material.db"),
                        QStringLiteral("Substrates_AcctLink"), QStringLiteral("Height"), QStringLiteral("H_Units"),
                        true, false);
}

// This table calls the second dimension Length, with its unit in L_Units; it is stored as the
// item's height like that of the other sheets.
void TkvQ1Importer::ImportLaminates()
{
    ImportSheetMaterial(QStringLiteral("Laminates"), QStringLiteral("elaminate.db"), QStringLiteral("Laminates"),
                        QStringLiteral("Length"), QStringLiteral("L_Units"), false, false);
}

// Shares material.db with ImportSubstrates, so the same rows also become mounting substrates, in a
// list of their own.
void TkvQ1Importer::ImportMountingSubstrates()
{
    ImportSheetMaterial(QStringLiteral("Mounting Substrates"), QStringLiteral("material.db"),
                        QStringLiteral("MountingSubstrates"), QStringLiteral("Height"), QStringLiteral("H_Units"),
                        true, false);
}

// The only sheet step that sets aFoil, so its items are stored twice and carry plug-in data.
void TkvQ1Importer::ImportFoils()
{
    ImportSheetMaterial(QStringLiteral("Foils"), QStringLiteral("foils.db"), QStringLiteral("ThermalFoils"),
                        QStringLiteral("Height"), QStringLiteral("H_Units"), false, true);
}
