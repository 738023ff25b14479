// The wrappers of the host's list members, their binding and their extras.
#include "TestSupport.h"

#include "PersistenceError.h"
#include "PersistentXML.h"
#include "kvEvents.h"

namespace {

// Gives each test a host with two quantity discounts and one vinyl. The raw pointers reach the
// host's own members, so a test can change a member behind a wrapper's back and see whether the
// wrapper follows. The tests never delete them.
class ListMemberWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The second number comes back as NumPieces (4 for QD1) and the last one as MaxDiscount
        // (50 for QD2).
        Discount = Host->AddQuantityDiscount(QStringLiteral("QD1"), 5, 4, 12);
        Host->AddQuantityDiscount(QStringLiteral("QD2"), 2, 1, 50);
        auto* vinyl = Host->AddMember<TTestTwoDimItem>(QStringLiteral("Vinyls"), QStringLiteral("V1"));
        // The sides use different units on purpose: 24 inches and 2 feet are equal, which only a
        // comparison that converts units can find out.
        vinyl->Width->SetMeasurement(24, euInches);
        vinyl->Height->SetMeasurement(2, euFeet);
        Vinyl = vinyl;
    }

    THostScope Host;
    TTestQuantityDiscount* Discount = nullptr;
    TTestTwoDimItem* Vinyl = nullptr;
};

// The typed wrappers know their host list from creation. A TkvpboCustom has none, so loading its
// member must stop with an assertion that says why, before there is any list to look in.
TEST_F(ListMemberWrapperTest, DefaultListsAndAnEmptyListName)
{
    EXPECT_EQ(NewObject<TkvpboCustomer>(QStringLiteral("TkvpboCustomer"))->ListName(), QStringLiteral("Customers"));
    EXPECT_EQ(NewObject<TkvpboVendor>(QStringLiteral("TkvpboVendor"))->ListName(), QStringLiteral("Vendors"));
    EXPECT_EQ(NewObject<TkvpboSalesTax>(QStringLiteral("TkvpboSalesTax"))->ListName(), QStringLiteral("SalesTaxes"));
    EXPECT_EQ(NewObject<TkvpboUpcharge>(QStringLiteral("TkvpboUpcharge"))->ListName(), QStringLiteral("Upcharges"));
    EXPECT_EQ(NewObject<TkvpboPrinter>(QStringLiteral("TkvpboPrinter"))->ListName(),
              QStringLiteral("WideFormatPrinters"));
    auto custom = NewObject<TkvpboCustom>(QStringLiteral("TkvpboCustom"));
    EXPECT_TRUE(custom->IsNew());
    try {
        custom->LoadListMember();
        FAIL();
    } catch (const EkvAssertionFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot retrieve a ListMember without ListName being set!"));
    }
}

// Takes one wrapper through the cases of SetListMemberID in turn: empty while new, a known ID, the
// same ID again, another ID, and empty while bound. The steps build on each other, so their order
// matters.
TEST_F(ListMemberWrapperTest, BindingByID)
{
    auto wrapper = NewObject<TkvpboQuantityDiscount>(QStringLiteral("TkvpboQuantityDiscount"));
    // An empty ID leaves a new wrapper unbound.
    wrapper->SetListMemberID(QString());
    EXPECT_TRUE(wrapper->IsNew());
    EXPECT_EQ(Host->CreatedMembers, 0);

    wrapper->SetListMemberID(QStringLiteral("QD1"));
    EXPECT_FALSE(wrapper->IsNew());
    EXPECT_EQ(wrapper->NumPieces(), 4);
    Discount->Pieces = 3; // pass-through reads the member itself
    EXPECT_EQ(wrapper->NumPieces(), 3);

    // The same ID again: no reload.
    const int lookups = Host->RetrieveItemCalls;
    // The host counts its lookups, so an equal count before and after proves that the member was
    // not fetched a second time.
    wrapper->SetListMemberID(QStringLiteral("QD1"));
    EXPECT_EQ(Host->RetrieveItemCalls, lookups);

    wrapper->SetListMemberID(QStringLiteral("QD2"));
    // After a rebind the wrapper still remembers the ID it had before, here QD1, while its values
    // come from QD2.
    EXPECT_EQ(wrapper->LastListMemberID(), QStringLiteral("QD1"));
    EXPECT_EQ(wrapper->MaxDiscount(), 50);

    // An empty ID on a bound wrapper binds it to a new, unstored member.
    wrapper->SetListMemberID(QString());
    // This is the first member the host had to create: the empty ID at the start made none. The
    // new member has an ID of its own at once, but it enters the host's list only with StoreMe.
    EXPECT_EQ(Host->CreatedMembers, 1);
    EXPECT_TRUE(wrapper->IsNew());
    EXPECT_FALSE(wrapper->ListMemberID().isEmpty());
    EXPECT_FALSE(Host->Lists[QStringLiteral("QuantityDiscounts")].contains(wrapper->ListMemberID()));
    wrapper->StoreMe();
    EXPECT_TRUE(Host->Lists[QStringLiteral("QuantityDiscounts")].contains(wrapper->ListMemberID()));
}

// An ID that the list does not hold raises no error. The wrapper gets a new member with a
// different ID, still belonging to the wrapper's list, so a caller has to look at IsNew or the ID
// to notice the replacement.
TEST_F(ListMemberWrapperTest, AnUnknownIDIsReplacedByANewMember)
{
    auto wrapper = NewObject<TkvpboQuantityDiscount>(QStringLiteral("TkvpboQuantityDiscount"));
    wrapper->SetListMemberID(QStringLiteral("gone"));
    EXPECT_TRUE(wrapper->IsNew());
    EXPECT_NE(wrapper->ListMemberID(), QStringLiteral("gone"));
    EXPECT_EQ(wrapper->ListMember()->GetListID(), QStringLiteral("QuantityDiscounts"));
}

// An ID means something only within its list, so writing the list name drops the ID. Code that
// sets both must therefore write the name first and the ID second.
TEST_F(ListMemberWrapperTest, WritingTheListNameEmptiesTheID)
{
    auto wrapper = NewObject<TkvpboQuantityDiscount>(QStringLiteral("TkvpboQuantityDiscount"));
    wrapper->SetListMemberID(QStringLiteral("QD1"));
    wrapper->SetListName(QStringLiteral("OtherDiscounts"));
    EXPECT_TRUE(wrapper->ListMemberID().isEmpty());
}

// The list can hold a member that is no quantity discount. What all members share, such as the
// description, is still written through to it, while the typed accessor gives null and the
// discount's own values throw an assertion.
TEST_F(ListMemberWrapperTest, PassThroughAndMembersOfAnotherKind)
{
    Host->AddMember<TTestCustomMember>(QStringLiteral("QuantityDiscounts"), QStringLiteral("plain"));
    auto wrapper = NewObject<TkvpboQuantityDiscount>(QStringLiteral("TkvpboQuantityDiscount"));
    wrapper->SetListMemberID(QStringLiteral("plain"));
    wrapper->SetDescription(QStringLiteral("Volume"));
    EXPECT_EQ(Host->Lists[QStringLiteral("QuantityDiscounts")][QStringLiteral("plain")]->GetDescription(),
              QStringLiteral("Volume"));
    EXPECT_FALSE(wrapper->QuantityDiscount());
    EXPECT_THROW(wrapper->NumPieces(), EkvAssertionFailed);
}

// The extras (colors, coverage, overlaps and finish) are kept in the member as the XML of the
// wrapper that edited them. A wrapper bound later must find the same values, whichever way it was
// bound.
TEST_F(ListMemberWrapperTest, ExtrasSurviveARoundTripThroughThePluginData)
{
    // A list-member editor takes the host member, the user edits the extras,
    // and the host stores the wrapper's XML in the member.
    auto editor = NewObject<TTestVinyl>(QStringLiteral("TTestVinyl"));
    editor->SetListMember(Vinyl);
    EXPECT_EQ(editor->ListName(), QStringLiteral("Vinyls"));
    EXPECT_EQ(editor->ListMemberID(), QStringLiteral("V1"));
    editor->SetColors(3);
    editor->SetCoveragePercent(40);
    editor->SetOverlaps(true);
    // The ampersand and the quotes have to be escaped in XML, so the comparisons below also show
    // that they are read back unchanged.
    editor->SetFinish(QStringLiteral("Matte & \"soft\""));
    Vinyl->SetPluginDataObject(TPersistentXML::ObjectToXML(editor.Get()));

    // Later wrappers bound by ID or by member get the extras back.
    auto byID = NewObject<TTestVinyl>(QStringLiteral("TTestVinyl"));
    // No list name is set first: the wrapper finds V1 through its default list, Vinyls.
    byID->SetListMemberID(QStringLiteral("V1"));
    EXPECT_EQ(byID->Colors(), 3);
    EXPECT_EQ(byID->CoveragePercent(), 40);
    EXPECT_TRUE(byID->Overlaps());
    EXPECT_EQ(byID->Finish(), QStringLiteral("Matte & \"soft\""));
    EXPECT_EQ(byID->ListName(), QStringLiteral("Vinyls"));
    EXPECT_EQ(byID->ListMemberID(), QStringLiteral("V1"));

    auto byMember = NewObject<TTestVinyl>(QStringLiteral("TTestVinyl"));
    byMember->SetListMember(Vinyl);
    EXPECT_EQ(byMember->Finish(), QStringLiteral("Matte & \"soft\""));
    EXPECT_EQ(byMember->ListMemberID(), QStringLiteral("V1"));
}

TEST_F(ListMemberWrapperTest, ExtrasWithoutAListNameKeepTheMembersList)
{
    // Extras written without a list name (older data, another program):
    // the wrapper stays in the member's list, by member and by ID.
    auto written = NewObject<TTestVinyl>(QStringLiteral("TTestVinyl"));
    written->SetListMember(Vinyl);
    written->SetColors(2);
    QString xml = TPersistentXML::ObjectToXML(written.Get());
    xml.replace(QStringLiteral("<ListName>Vinyls</ListName>"), QStringLiteral("<ListName></ListName>"));
    // Guards the replacement above. If the name were written in some other form, the text would
    // stay as it was and the checks below would pass without testing the empty name.
    ASSERT_TRUE(xml.contains(QStringLiteral("<ListName></ListName>")) || xml.contains(QStringLiteral("<ListName/>")))
        << xml.toStdString();
    Vinyl->SetPluginDataObject(xml);

    auto byMember = NewObject<TTestVinyl>(QStringLiteral("TTestVinyl"));
    byMember->SetListMember(Vinyl);
    EXPECT_EQ(byMember->ListName(), QStringLiteral("Vinyls"));
    EXPECT_EQ(byMember->Colors(), 2);
    // The unique list name has to agree with the member's own as well, not just the plain name.
    EXPECT_EQ(byMember->UniqueListName(), Vinyl->GetUniqueListName());

    auto byID = NewObject<TTestVinyl>(QStringLiteral("TTestVinyl"));
    byID->SetListMemberID(QStringLiteral("V1"));
    EXPECT_EQ(byID->ListName(), QStringLiteral("Vinyls"));
    EXPECT_EQ(byID->Colors(), 2);
    EXPECT_EQ(byID->ListMemberID(), QStringLiteral("V1"));

    // A member of another list than the wrapper's own: its list it is.
    auto* sign = Host->AddMember<TTestTwoDimItem>(QStringLiteral("SignVinyls"), QStringLiteral("S1"));
    // The same XML, written by a wrapper bound to V1, now sits in S1. Both the list and the ID
    // must come from the member handed over, not from the text or from the wrapper's default list.
    sign->SetPluginDataObject(xml);
    auto other = NewObject<TTestVinyl>(QStringLiteral("TTestVinyl"));
    other->SetListMember(sign);
    EXPECT_EQ(other->ListName(), QStringLiteral("SignVinyls"));
    EXPECT_EQ(other->ListMemberID(), QStringLiteral("S1"));
}

// Covers two kinds of wrong plug-in data: a class the model does not know, and a known class that
// is not a vinyl. Both must end in a persistence error instead of an object of the wrong type.
TEST_F(ListMemberWrapperTest, PluginDataOfAnUnknownOrUnrelatedClassIsAClearError)
{
    Vinyl->SetPluginDataObject(QStringLiteral("<TNoSuchClass><Id>1</Id></TNoSuchClass>"));
    auto wrapper = NewObject<TkvpboVinyl>(QStringLiteral("TkvpboVinyl"));
    // Binding reads the plug-in data, so the error appears in this call and not at some later read
    // of an extra.
    EXPECT_THROW(wrapper->SetListMemberID(QStringLiteral("V1")), EPersistenceError);

    auto speed = NewObject<TkvpboPrintSpeed>(QStringLiteral("TkvpboPrintSpeed"));
    // This text is valid and its class is in the model, so only a check of the class against the
    // wrapper's own can refuse it.
    Vinyl->SetPluginDataObject(TPersistentXML::ObjectToXML(speed.Get()));
    try {
        NewObject<TkvpboVinyl>(QStringLiteral("TkvpboVinyl"))->SetListMember(Vinyl);
        FAIL() << "a print speed was taken for a vinyl";
    } catch (const EPersistenceError& e) {
        // The message has to name the class that was expected.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TkvpboVinyl"))) << e.Message().toStdString();
    }
}

// The list name written here is the one the wrapper has already, yet it still clears the ID.
// Without an ID the coverage reads as 0, although 60 was set just before.
TEST_F(ListMemberWrapperTest, AVinylWhoseIDIsClearedHasNoCoverage)
{
    auto wrapper = NewObject<TkvpboVinyl>(QStringLiteral("TkvpboVinyl"));
    wrapper->SetListMemberID(QStringLiteral("V1"));
    wrapper->SetCoveragePercent(60);
    wrapper->SetListName(QStringLiteral("Vinyls"));
    EXPECT_EQ(wrapper->CoveragePercent(), 0);
}

TEST_F(ListMemberWrapperTest, TwoDimensionalSides)
{
    auto wrapper = NewObject<TkvpboTwoDimensionalItem>(QStringLiteral("TkvpboTwoDimensionalItem"));
    // The name goes before the ID, because writing the name would empty an ID set earlier.
    wrapper->SetListName(QStringLiteral("Vinyls"));
    wrapper->SetListMemberID(QStringLiteral("V1"));
    // 24 in by 2 ft is square: the width is both sides.
    EXPECT_EQ(wrapper->ShortDimensionLength(), 24);
    EXPECT_EQ(wrapper->ShortDimensionUnits(), euInches);
    EXPECT_EQ(wrapper->LongDimensionLength(), 24);
    EXPECT_EQ(wrapper->LongDimensionUnits(), euInches);
    // Two feet by two feet, after the 24 inches are converted, makes 4 square feet.
    EXPECT_DOUBLE_EQ(wrapper->Area(euSqFeet), 4);

    // One metre is about 39.4 inches, so the height becomes the long side, although 1 is the
    // smaller number. Each side is reported in its own units, and the wrapper sees the change
    // without being bound again.
    Vinyl->Height->SetMeasurement(1, euMeters);
    EXPECT_EQ(wrapper->LongDimensionLength(), 1);
    EXPECT_EQ(wrapper->LongDimensionUnits(), euMeters);
    EXPECT_EQ(wrapper->ShortDimensionUnits(), euInches);
}

// Follows the printer's list of speeds through adding, inserting, finding, removing and replacing.
// Two speeds share the description "Fine" so that the search has to choose between them.
TEST_F(ListMemberWrapperTest, PrinterPrintSpeeds)
{
    auto printer = NewObject<TkvpboPrinter>(QStringLiteral("TkvpboPrinter"));
    auto draft = NewObject<TkvpboPrintSpeed>(QStringLiteral("TkvpboPrintSpeed"));
    auto fine = NewObject<TkvpboPrintSpeed>(QStringLiteral("TkvpboPrintSpeed"));
    auto fine2 = NewObject<TkvpboPrintSpeed>(QStringLiteral("TkvpboPrintSpeed"));
    EXPECT_EQ(draft->Description(), QStringLiteral("New print speed"));
    // A new speed comes with its resolution part already in place and filled with defaults.
    EXPECT_EQ(draft->Resolution()->VertDPI(), 1200);
    draft->SetDescription(QStringLiteral("Draft"));
    fine->SetDescription(QStringLiteral("Fine"));
    fine2->SetDescription(QStringLiteral("Fine"));
    EXPECT_EQ(printer->AddPrintSpeed(draft.Get()), 0);
    EXPECT_EQ(printer->AddPrintSpeed(fine.Get()), 1);
    // Inserting at 0 moves the others up: the order is now fine2, draft, fine.
    printer->InsertPrintSpeed(0, fine2.Get());
    EXPECT_EQ(printer->PrintSpeedCount(), 3);
    // The search returns the first match from the start of the list, fine2. It respects case, and
    // an empty description finds nothing.
    EXPECT_EQ(printer->FindPrintSpeedByDescription(QStringLiteral("Fine")), fine2.Get());
    EXPECT_EQ(printer->FindPrintSpeedByDescription(QStringLiteral("fine")), nullptr);
    EXPECT_EQ(printer->FindPrintSpeedByDescription(QString()), nullptr);
    // Removing returns the index the speed had. The rest close the gap, which leaves draft at 0
    // and fine at 1.
    EXPECT_EQ(printer->RemovePrintSpeed(fine2.Get()), 0);
    EXPECT_EQ(printer->IndexOfPrintSpeed(fine.Get()), 1);
    // Writing a speed back into its own place keeps it; one that belongs to
    // the printer already cannot take another place.
    printer->SetPrintSpeeds(1, fine.Get());
    EXPECT_EQ(printer->PrintSpeeds(1), fine.Get());
    EXPECT_THROW(printer->SetPrintSpeeds(0, fine.Get()), EPersistenceError);
    // The refused write must leave the list as it was, with draft still at 0 and two speeds in
    // all.
    EXPECT_EQ(printer->PrintSpeeds(0), draft.Get());
    EXPECT_EQ(printer->PrintSpeedCount(), 2);

    // The speeds travel with the printer's XML.
    auto copy = kvObjectAs<TkvpboPrinter>(TPersistentXML::ObjectFromXML(TPersistentXML::ObjectToXML(printer.Get())),
                                          "TkvpboPrinter");
    ASSERT_EQ(copy->PrintSpeedCount(), 2);
    EXPECT_EQ(copy->PrintSpeeds(1)->Description(), QStringLiteral("Fine"));
    printer->ClearPrintSpeeds();
    EXPECT_EQ(printer->PrintSpeedCount(), 0);
}

// A change inside the wrapper part must reach the line that holds it, with no call to Recalculate
// here. The line has no materials or upcharges of its own, so at the default margin of 100 its
// total is just the cost of the media: 2 for V1, then 5 for V2.
TEST_F(ListMemberWrapperTest, RebindingAWrapperPartRepricesItsLine)
{
    Vinyl->CostValue = C("2");
    Host->AddMember<TTestTwoDimItem>(QStringLiteral("Vinyls"), QStringLiteral("V2"))->CostValue = C("5");
    auto line = NewObject<TTestMediaLine>(QStringLiteral("TTestMediaLine"));
    line->Media()->SetListName(QStringLiteral("Vinyls"));
    line->Media()->SetListMemberID(QStringLiteral("V1"));
    EXPECT_EQ(line->Total(), C("2"));
    line->Media()->SetListMemberID(QStringLiteral("V2"));
    EXPECT_EQ(line->Total(), C("5"));
    EXPECT_TRUE(line->Media()->IsChanged());
}

// A copy of a member carries the original's plug-in data, and with it the
// original's ID; the member the caller chose must still be the one used.
class CopiedMemberTest : public ListMemberWrapperTest
{
protected:
    // The base SetUp has to run first, since it creates the vinyl that is copied here. The costs
    // differ, 2 for the original and 5 for the copy, so any price shows which of the two members
    // was used.
    void SetUp() override
    {
        ListMemberWrapperTest::SetUp();
        Vinyl->CostValue = C("2");
        auto editor = NewObject<TTestVinyl>(QStringLiteral("TTestVinyl"));
        editor->SetListMember(Vinyl);
        editor->SetFinish(QStringLiteral("Gloss"));
        Vinyl->SetPluginDataObject(TPersistentXML::ObjectToXML(editor.Get()));
        Copy = Host->AddMember<TTestTwoDimItem>(QStringLiteral("Vinyls"), QStringLiteral("V1-COPY"));
        Copy->CostValue = C("5");
        // From here on the copy's plug-in data is word for word that of V1, including the finish.
        Copy->SetPluginDataObject(Vinyl->GetPluginDataObject());
    }

    TTestTwoDimItem* Copy = nullptr;
};

// The member chosen by the caller decides the ID and the cost, and the plug-in data supplies only
// the extras. Binding by ID and binding by member must agree on this.
TEST_F(CopiedMemberTest, TheChosenMemberWinsOverTheIDInItsPluginData)
{
    auto byID = NewObject<TTestVinyl>(QStringLiteral("TTestVinyl"));
    byID->SetListMemberID(QStringLiteral("V1-COPY"));
    auto byMember = NewObject<TTestVinyl>(QStringLiteral("TTestVinyl"));
    byMember->SetListMember(Copy);
    for (TTestVinyl* wrapper : {byID.Get(), byMember.Get()}) {
        EXPECT_EQ(wrapper->Cost(), C("5"));
        EXPECT_EQ(wrapper->ListMemberID(), QStringLiteral("V1-COPY"));
        EXPECT_EQ(wrapper->Finish(), QStringLiteral("Gloss")); // the extras still come along
        // Read back from its own XML, the wrapper names the copy still.
        auto reread = kvObjectAs<TTestVinyl>(TPersistentXML::ObjectFromXML(TPersistentXML::ObjectToXML(wrapper)),
                                             "TTestVinyl");
        EXPECT_EQ(reread->ListMemberID(), QStringLiteral("V1-COPY"));
        EXPECT_EQ(reread->Cost(), C("5"));
    }
}

// Checks the same choice one level up, where the wrapper is a part of a line and is saved and read
// as part of the line's XML.
TEST_F(CopiedMemberTest, ALinePricesFromTheCopyAlsoAfterItsXMLRoundTrip)
{
    auto line = NewObject<TTestMediaLine>(QStringLiteral("TTestMediaLine"));
    line->Media()->SetListName(QStringLiteral("Vinyls"));
    line->Media()->SetListMemberID(QStringLiteral("V1-COPY"));
    EXPECT_EQ(line->Total(), C("5"));
    EXPECT_EQ(line->Media()->ListMemberID(), QStringLiteral("V1-COPY"));

    auto copy = kvObjectAs<TTestMediaLine>(TPersistentXML::ObjectFromXML(TPersistentXML::ObjectToXML(line.Get())),
                                           "TTestMediaLine");
    EXPECT_EQ(copy->Media()->ListMemberID(), QStringLiteral("V1-COPY"));
    // Reading XML does not price the line, so without this call the total would only be the stored
    // one and would not show which member the part now uses.
    copy->Recalculate();
    EXPECT_EQ(copy->Total(), C("5"));
}

// Reading from the part needs the host's member, which must not count as a change. Otherwise just
// looking at a loaded line would mark it as changed, send events and reprice it.
TEST_F(CopiedMemberTest, ReadingAWrapperPartOfAFreshlyLoadedLineChangesNothing)
{
    auto line = NewObject<TTestMediaLine>(QStringLiteral("TTestMediaLine"));
    line->Media()->SetListName(QStringLiteral("Vinyls"));
    line->Media()->SetListMemberID(QStringLiteral("V1"));
    // Taken before anything is read from the loaded line, to compare with its XML at the end.
    const QString xml = TPersistentXML::ObjectToXML(line.Get());

    auto loaded = kvObjectAs<TTestMediaLine>(TPersistentXML::ObjectFromXML(xml), "TTestMediaLine");
    ASSERT_FALSE(loaded->IsChanged());
    int events = 0;
    // Events about the line or its part (the extras are read through a
    // throwaway object, whose defaults are its own business).
    TkvEventObserver observer([&](const TkvEvent& e) {
        const TPersistentObject* o = e.InstantObjectInfo().InstantObject;
        events += e.Code() == kvecPluginObjectChanged && (o == loaded.Get() || o == loaded->Media());
    });
    EXPECT_EQ(loaded->Media()->Cost(), C("2"));
    EXPECT_EQ(loaded->Media()->Description(), QString());
    EXPECT_EQ(loaded->Media()->ShortDimensionLength(), 24);
    EXPECT_FALSE(loaded->IsChanged());
    EXPECT_FALSE(loaded->Media()->IsChanged());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(loaded->Calculations, 0);
    // Equal text shows that the reads left nothing behind in what would be saved.
    EXPECT_EQ(TPersistentXML::ObjectToXML(loaded.Get()), xml);
}

// The line keeps the IDs of its discount and tax, while the values come from wrappers that have to
// be bound to those IDs.
TEST_F(ListMemberWrapperTest, ALineBindsItsQuantityDiscountAndSalesTaxByID)
{
    Host->AddMember<TTestSalesTax>(QStringLiteral("SalesTaxes"), QStringLiteral("ST"))->Percent = 8;
    auto line = NewObject<TTestLineItem>(QStringLiteral("TTestLineItem"));
    line->RecalculateOff();
    line->SetQDiscID(QStringLiteral("QD1"));
    line->SetSalesTaxID(QStringLiteral("ST"));
    // With recalculation off, the test itself makes this call before it reads the two wrappers.
    line->UpdateHarnessedItems();
    EXPECT_EQ(line->QuantityDiscount()->NumPieces(), 4);
    // The first SalesTax is the line's wrapper and the second is the host's member behind it.
    EXPECT_EQ(line->SalesTax()->SalesTax()->GetPercentage(), 8);
}

} // namespace
