// The recalculation protocol, the change event and the package's model.
#include "TestSupport.h"

#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PersistentXML.h"
#include "kvEvents.h"

namespace {

// Calculations goes up on each run of Calc_Materials, so 0 shows that applying the defaults priced
// nothing. The flags must also be down again once the object is handed out.
TEST(PluginObjectTest, NewObjectsDoNotRecalculateWhileTheirDefaultsAreApplied)
{
    THostScope host;
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    EXPECT_EQ(line->Calculations, 0);
    EXPECT_FALSE(line->Initializing());
    EXPECT_FALSE(line->Recalculating());
    EXPECT_EQ(line->Subjectives()->Margin(), 100);
    EXPECT_EQ(line->Quantity(), 1);
    EXPECT_TRUE(line->Taxable());
}

// The switch does not count its calls. Changes made while it is off are kept but not priced, and
// turning it on does not catch up, so the caller has to recalculate.
TEST(PluginObjectTest, RecalculateOffSuspendsUntilOnAndARecalculate)
{
    THostScope host;
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    line->RecalculateOff();
    line->RecalculateOff();
    line->SetMatTotal(C("10"));
    EXPECT_EQ(line->Total(), Currency());
    line->RecalculateOn(); // one On ends both Offs, and does not recalculate
    EXPECT_FALSE(line->Recalculating());
    EXPECT_EQ(line->Total(), Currency());
    line->Recalculate();
    EXPECT_EQ(line->Total(), C("10"));
    // A count of 1 shows that neither RecalculateOn nor reading the total ran a calculation.
    EXPECT_EQ(line->Calculations, 1);
}

// Calc_Materials sets the description here, and that is a change to the very line being
// calculated. A nested run would raise the count above 1.
TEST(PluginObjectTest, AChangeDuringTheCalculationDoesNotReenterIt)
{
    THostScope host;
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    line->DescriptionDuringCalc = QStringLiteral("changed inside");
    line->Recalculate();
    EXPECT_EQ(line->Calculations, 1);
    EXPECT_FALSE(line->Recalculating());
}

// Margin and upcharges live in parts of the line, yet changing them reprices it at once. A margin
// of 50 doubles the amounts: 100 becomes 200, an upcharge of 5 adds 10, and a quantity of 2 makes
// that 20.
TEST(PluginObjectTest, AChangedPartRecalculatesItsLine)
{
    THostScope host;
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    line->SetMatTotal(C("100"));
    line->Subjectives()->SetMargin(50);
    EXPECT_EQ(line->Total(), C("200"));
    auto upcharge = NewUpcharge(utDollarAmount, 5, 1);
    line->AddUpcharge(upcharge.Get());
    EXPECT_EQ(line->Total(), C("210"));
    upcharge->SetQuantity(2);
    EXPECT_EQ(line->Total(), C("220"));
    // Removing returns the index the upcharge had, and the total falls back to 200 without it.
    EXPECT_EQ(line->RemoveUpcharge(upcharge.Get()), 0);
    EXPECT_EQ(line->Total(), C("200"));
}

// Writing back the object already in place is the delicate case: a write that let go of the old
// entry first could free the very object it is about to store. The totals are plain sums at the
// default margin: 100 + 5 + 7 = 112, later 100 + 5 + 9 = 114.
TEST(PluginObjectTest, WritingAnUpchargeByIndexReplacesItSafely)
{
    THostScope host;
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    line->SetMatTotal(C("100"));
    line->AddUpcharge(NewUpcharge(utDollarAmount, 5, 1, QStringLiteral("Rush")).Get());
    line->AddUpcharge(NewUpcharge(utDollarAmount, 7, 1, QStringLiteral("Install")).Get());
    EXPECT_EQ(line->Total(), C("112"));

    // Writing back the upcharge that is already there keeps it.
    line->SetUpcharges(0, line->Upcharges(0));
    ASSERT_EQ(line->UpchargeCount(), 2);
    EXPECT_EQ(line->Upcharges(0)->Description(), QStringLiteral("Rush"));

    // A new one takes the place of the old one and reprices the line.
    line->SetUpcharges(1, NewUpcharge(utDollarAmount, 9, 1, QStringLiteral("Night")).Get());
    ASSERT_EQ(line->UpchargeCount(), 2);
    EXPECT_EQ(line->Upcharges(1)->Description(), QStringLiteral("Night"));
    EXPECT_EQ(line->Total(), C("114"));

    // One that cannot go there (it belongs to the line already, or the
    // index is out of range) leaves the list as it was.
    EXPECT_THROW(line->SetUpcharges(1, line->Upcharges(0)), EPersistenceError);
    // With two upcharges the last index is 1, so 2 is already out of range; writing by index does
    // not append.
    EXPECT_THROW(line->SetUpcharges(2, NewUpcharge(utDollarAmount, 1, 1).Get()), EPersistenceError);
    ASSERT_EQ(line->UpchargeCount(), 2);
    EXPECT_EQ(line->Upcharges(0)->Description(), QStringLiteral("Rush"));
    EXPECT_EQ(line->Upcharges(1)->Description(), QStringLiteral("Night"));
    EXPECT_EQ(line->Total(), C("114"));
}

// The observer is there before the object is created, so the single event also shows that applying
// the defaults sends none.
TEST(PluginObjectTest, EachChangeSendsOnePluginObjectChangedEvent)
{
    std::vector<std::pair<quint16, const TPersistentObject*>> events;
    TkvEventObserver observer([&](const TkvEvent& e) { events.emplace_back(e.Code(), e.InstantObjectInfo().InstantObject); });
    auto resolution = NewObject<TkvpboResolution>(QStringLiteral("TkvpboResolution"));
    EXPECT_EQ(resolution->HorzDPI(), 1200);
    resolution->SetHorzDPI(600);
    // An assert, because the lines below index into the list.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, kvecPluginObjectChanged);
    EXPECT_EQ(events[0].second, resolution.Get());
}

// The correction runs when the calculation reads the quantity, so the exception comes from the
// middle of it. If the flag stayed up, the line would go on looking as if it were being
// calculated.
TEST(PluginObjectTest, AnExceptionOfTheCalculationClearsTheFlagAndReachesTheCaller)
{
    THostScope host;
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    line->QuantityCorrection = [](double&) { throw std::runtime_error("bad quantity"); };
    EXPECT_THROW(line->Recalculate(), std::runtime_error);
    EXPECT_FALSE(line->Recalculating());
}

// Checks the loaded model against the registered C++ classes, by name. Only names in this list are
// covered, so a class added to the model has to be added here too.
TEST(PluginModelTest, TheModelHoldsEveryClassEmbedded)
{
    const char* classes[] = {
        "TkvpboCompany", "TkvpboContact", "TkvpboCustom", "TkvpboCustomer", "TkvpboDimensionalItem",
        "TkvpboGarment", "TkvpboHardNumbers", "TkvpboHarnessedUpcharge", "TkvpboLaborRate",
        "TkvpboLineItemCalculator", "TkvpboLiquidItem", "TkvpboListItem", "TkvpboListMember",
        "TkvpboListMemberReference", "TkvpboMachine", "TkvpboMaterialItem", "TkvpboOneDimensionalItem",
        "TkvpboPluginLineItem", "TkvpboPluginObject", "TkvpboPluginSettings", "TkvpboPrinter", "TkvpboPrintSpeed",
        "TkvpboQuantityDiscount", "TkvpboResolution", "TkvpboSalesTax", "TkvpboSubjectives",
        "TkvpboThreeDimensionalItem", "TkvpboTwoDimensionalItem", "TkvpboUpcharge", "TkvpboVendor", "TkvpboVinyl",
        "TkvpboVinylPluginSettings",
    };
    for (const char* name : classes) {
        const TClassMetadata* c = TPersistentModel::Live()->FindClass(QLatin1String(name));
        // The pointer is used on the next line, so a missing class must end the test here.
        ASSERT_TRUE(c) << name;
        EXPECT_FALSE(c->IsStorable()) << name;
        // Every class makes objects of its own C++ class.
        auto object = TPersistentObject::Create(QLatin1String(name));
        EXPECT_EQ(object->ClassName(), QLatin1String(name));
        // The calculator is the one class in the list that is no plug-in object, in C++ as well as
        // in the model, which the last check asks directly.
        if (QLatin1String(name) != QLatin1String("TkvpboLineItemCalculator")) {
            EXPECT_TRUE(dynamic_cast<TkvpboPluginObject*>(object.Get())) << name;
        }
    }
    EXPECT_FALSE(TPersistentModel::Live()->IsA(QStringLiteral("TkvpboLineItemCalculator"),
                                               QStringLiteral("TkvpboPluginObject")));
}

TEST(PluginModelTest, ALineSurvivesItsXmlRoundTrip)
{
    THostScope host;
    host->AddLaborRates(C("1"), C("1"));
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    // Kept off while the fields are filled, so that one Recalculate prices the finished line.
    line->RecalculateOff();
    line->SetMatCost(C("3.25"));
    line->SetMatTotal(C("7.5"));
    line->SetQuantity(4);
    // These characters have to be escaped in the XML and come back as they were.
    line->SetCopyAndColors(QStringLiteral("Red & <blue>"));
    line->Subjectives()->SetMarketLevel(70);
    line->AddUpcharge(NewUpcharge(utDesignMin, 15, 1, QStringLiteral("Rush")).Get());
    line->AddUpcharge(NewUpcharge(utDollarAmount, 2.5, 2, QStringLiteral("Install")).Get());
    line->RecalculateOn();
    line->Recalculate();

    const QString xml = TPersistentXML::ObjectToXML(line.Get());
    auto copy = kvObjectAs<TTestLineItem>(TPersistentXML::ObjectFromXML(xml), "TTestLineItem");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->MatTotal(), C("7.5"));
    EXPECT_EQ(copy->Quantity(), 4);
    EXPECT_EQ(copy->CopyAndColors(), QStringLiteral("Red & <blue>"));
    EXPECT_EQ(copy->Subjectives()->MarketLevel(), 70);
    ASSERT_EQ(copy->UpchargeCount(), 2);
    EXPECT_EQ(copy->Upcharges(1)->Description(), QStringLiteral("Install"));
    // The copy has not been calculated yet, so these prices can only come from the XML.
    EXPECT_EQ(copy->Total(), line->Total());
    EXPECT_EQ(copy->Each(), line->Each());
    // Reading the text computes nothing; a recalculation gives the same price.
    EXPECT_EQ(copy->Calculations, 0);
    copy->Recalculate();
    EXPECT_EQ(copy->Total(), line->Total());
}

// The message must name the class that was not found. An empty text is no error and gives an empty
// result.
TEST(PluginModelTest, ATextNamingAnUnknownClassIsAClearError)
{
    try {
        TkvpboListMember::XMLToInstantObject(QStringLiteral("<TNoSuchClass><Id>1</Id></TNoSuchClass>"));
        FAIL() << "an unknown class was read";
    } catch (const EPersistenceError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TNoSuchClass"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(TkvpboListMember::XMLToInstantObject(QString()));
}

} // namespace
