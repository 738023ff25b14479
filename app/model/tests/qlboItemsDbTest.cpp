// Items, labour and machines stored and read back on both engines.
#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "kvLists.h"
#include "qlboErrors.h"
#include "qlboGarment.h"
#include "qlboLaborItem.h"
#include "qlboLiquidItem.h"
#include "qlboMachine.h"
#include "qlboProductionSpeed.h"
#include "qlboTwoDimensionalItem.h"

namespace {

// NewMember fills in the two fields a list member must have before StoreMe accepts it. The tests
// then store the object, fetch a second copy through Reload and compare that copy, so a value that
// was merely kept in memory would not pass.
class QLboItemsDb : public ModelDbTest
{
protected:
    template <class T>
    TObjectRef<T> NewMember(const char* aClass, const char* aName)
    {
        auto o = NewObject<T>(aClass);
        o->SetUniqueListName(QString::fromLatin1(aName));
        // Some classes choose their list on creation, as a labour rate does with
        // LaborRates_AcctLink, and that choice must stand. The fallback serves the others, because
        // a blank ListID fails validation.
        if (o->ListID().isEmpty())
            o->SetListID(QStringLiteral("TestList"));
        return o;
    }
};

} // namespace

TEST_P(QLboItemsDb, MaterialsKeepTheirMeasuresAndPrices)
{
    auto sheet = NewMember<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem", "Acrylic 48x96");
    // The two sides use different units so that a mix-up of width and height would show: 48 inches
    // is 4 feet, and 4 x 8 gives the 32 square feet checked below.
    sheet->SetDimensions(48, 8, euInches, euFeet);
    sheet->Height()->SetAllowMetric(false);
    sheet->SetCost(Money("32.1234"));
    // Set after the cost, the total works back to the markup: 80.3085 / 32.1234 = 2.5, which is
    // 150 percent.
    sheet->SetTotal(Money("80.3085"));
    sheet->SetPartNumber(QStringLiteral("AC-4896"));
    sheet->AdjustInventory(3, isNone, isOnHand);
    sheet->StoreMe();

    // Settings loaded now must not replace what was stored.
    TLoadedSettings metric(euMeters);
    auto back = Reload(sheet);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetWidth()->GetUnitType(), euInches);
    EXPECT_EQ(back->GetWidth()->GetValue(), 48);
    EXPECT_EQ(back->Height()->GetUnitType(), euFeet);
    EXPECT_FALSE(back->Height()->GetAllowMetric());
    EXPECT_EQ(back->Cost(), Money("32.1234"));
    EXPECT_EQ(back->Total(), Money("80.3085"));
    EXPECT_DOUBLE_EQ(back->Markup()->GetPercentage(), 150);
    EXPECT_EQ(back->PartNumber(), QStringLiteral("AC-4896"));
    EXPECT_EQ(back->InventoryOnHand(), 3);
    EXPECT_DOUBLE_EQ(back->Area(euSqFeet), 32);
    // A loaded material follows its cost as a new one does.
    back->SetCost(Money("10"));
    // The reloaded markup of 150 percent is applied to the new cost: 10 x 2.5 = 25.
    EXPECT_EQ(back->Total(), Money("25"));

    auto paint = NewMember<TQLboLiquidItem>("TQLboLiquidItem", "Enamel");
    paint->GetVolume()->SetMeasurement(1, euLiters);
    paint->Coverage()->SetMeasurement(10, euSqMeters);
    paint->StoreMe();
    auto paintBack = Reload(paint);
    ASSERT_TRUE(paintBack);
    EXPECT_EQ(paintBack->GetVolume()->GetUnitType(), euLiters);
    EXPECT_EQ(paintBack->Coverage()->GetValue(), 10);
    EXPECT_EQ(paintBack->Coverage()->GetUnitType(), euSqMeters);
}

TEST_P(QLboItemsDb, GarmentsAreStoredWithTheirAreasOnly)
{
    auto shirt = NewMember<TQLboGarment>("TQLboGarment", "Tee");
    // FAIL leaves the test at once, so a garment that is stored without areas does not go on to
    // the checks below.
    try {
        shirt->StoreMe();
        FAIL();
    } catch (const EQLboInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot save Garment: There must be at least one image area defined"));
    }
    // The refusal must come before anything is written, so the table is still empty.
    EXPECT_EQ(RowCount(QStringLiteral("Garment")), 0);

    // The same garment that was refused is completed and stored, which shows that the failed
    // attempt left it usable.
    for (const char* name : {"Front", "Back"}) {
        auto area = NewObject<TQLboGarmentImageArea>("TQLboGarmentImageArea");
        area->SetDescription(QString::fromLatin1(name));
        area->Width()->SetMeasurement(10, euInches);
        area->Height()->SetMeasurement(12, euInches);
        shirt->AddImageArea(area.Get());
    }
    shirt->SetSize(QStringLiteral("XL"));
    shirt->StoreMe();
    auto back = Reload(shirt);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->ImageAreaCount(), 2);
    // Index 1 was added second, so this also checks that the order of the areas survives the
    // store.
    EXPECT_EQ(back->GetImageAreas(1)->Description(), QStringLiteral("Back"));
    EXPECT_EQ(back->GetImageAreas(1)->Height()->GetValue(), 12);
    EXPECT_EQ(back->Size(), QStringLiteral("XL"));
}

TEST_P(QLboItemsDb, LabourAndMachines)
{
    // Without the built-in production rate a new machine charges none.
    EXPECT_EQ(NewObject<TQLboMachine>("TQLboMachine")->LaborRate(), nullptr);

    // The rate gets the built-in Id and is stored before the machine below is created, since a new
    // machine picks up its rate by that Id at creation.
    auto production = NewMember<TQLboLaborRate>("TQLboLaborRate", "Production");
    production->SetId(QString::fromLatin1(kqlProductionLaborRateID));
    production->SetRate(0.75, briMinute);
    production->StoreMe();

    // The built-in list of labour rates finds it, with its rate column.
    TkvCachedList* rates = kvgListRegistry->FindList(QStringLiteral("LaborRates_AcctLink"));
    ASSERT_TRUE(rates);
    // The list is cached, so it is refreshed before it is asked for a rate stored a moment ago.
    rates->Refresh(true);
    EXPECT_EQ(rates->ErrorLoadingList(), leNone);
    EXPECT_EQ(rates->ListMemberIDForName(QStringLiteral("Production")), production->Id());

    auto machine = NewMember<TQLboMachine>("TQLboMachine", "Router");
    ASSERT_TRUE(machine->LaborRate());
    EXPECT_EQ(machine->LaborRate()->Id(), QString::fromLatin1(kqlProductionLaborRateID));
    auto machineIntf = qlQueryBo<IkvMachine>(machine.Get());
    // 0.75 a minute x 60 = 45 an hour.
    EXPECT_EQ(machineIntf->_GetLaborRate()->GetRatePerHour(), Money("45"));
    machine->StoreMe();
    auto machineBack = Reload(machine);
    ASSERT_TRUE(machineBack && machineBack->LaborRate());
    EXPECT_EQ(machineBack->LaborRate()->BaseRate(), Money("0.75"));
    // The built-in Id also protects the rate from being made inactive.
    EXPECT_THROW(production->SetActive(false), EQLboError);

    auto item = NewMember<TQLboLaborItem>("TQLboLaborItem", "Weeding");
    // 16.6666 x 60 = 999.996 seconds, cut to the 999 expected after the reload.
    item->SetMinutes(16.6666);
    item->GetCustomLaborRate()->SetRate(30, briHour);
    item->StoreMe();
    auto itemBack = Reload(item);
    ASSERT_TRUE(itemBack);
    EXPECT_EQ(itemBack->Seconds(), 999);
    EXPECT_TRUE(itemBack->UseCustomRate());
    // The item's own rate was stored with it: 30 an hour / 60 = 0.5 a minute.
    EXPECT_EQ(itemBack->LaborRate()->RatePerMinute(), Money("0.5"));
    // Moves a loaded item from its own rate to a listed one; the second store and reload check
    // that the reference is kept.
    itemBack->SetLaborRate(production.Get());
    itemBack->StoreMe();
    itemBack = Reload(itemBack);
    ASSERT_TRUE(itemBack && itemBack->LaborRate());
    EXPECT_EQ(itemBack->LaborRate()->Id(), production->Id());

    // A production speed keeps its Id as its unique list name.
    auto speed = NewObject<TQLboProductionSpeed>("TQLboProductionSpeed");
    // The speed is built without NewMember, so its list has to be set here by hand.
    speed->SetListID(QStringLiteral("ProductionSpeeds"));
    speed->SetName(QStringLiteral("Draft"));
    speed->SetTime(1.5);
    speed->SetTimeUnit(euMinutes);
    speed->SetUnitOfMeasure(euSqFeet);
    speed->StoreMe();
    EXPECT_EQ(RowCount(QStringLiteral("ProductionSpeeds"), QStringLiteral("UniqueListName=?"), {speed->Id()}), 1);
    auto speedBack = Reload(speed);
    ASSERT_TRUE(speedBack);
    EXPECT_EQ(speedBack->Name(), QStringLiteral("Draft"));
    EXPECT_EQ(speedBack->GetTimeUnit(), euMinutes);
    EXPECT_EQ(speedBack->GetUnitOfMeasure(), euSqFeet);
    EXPECT_EQ(speedBack->GetTime(), 1.5);
}

// TEST_P only defines the tests; this line makes them run, once for each engine.
INSTANTIATE_BOTH_ENGINES(QLboItemsDb);
