// The wrappers through which plug-ins work with the host's list members,
// served by the real host services over the list registry: a vinyl wrapper
// on a stored sheet reads and writes the member, and what it keeps in the
// member's plug-in data comes back from the database.
#include "kvIntfImpl.h"

#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "PersistentXML.h"
#include "kvLists.h"
#include "kvPluginListMembers.h"
#include "kvPluginObject.h"
#include "qlboTwoDimensionalItem.h"

namespace {

const QString Vinyls = QStringLiteral("Vinyls");

class HostServicesWrappers : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        kvgListRegistry->MarkAllListsForRefreshment();
        fServices = TkvIntfPtr<TIQLHostServices>(new TIQLHostServices);
        HostServices = static_cast<IQLHostServices*>(fServices.Get());
        // The list a vinyl plug-in registers when its library loads.
        HostServices->GetListManager()->RegisterList(Vinyls, QStringLiteral("Vinyl"), QStringLiteral("Vinyls"),
                                                     ltTwoDimensionalItem, QString(), QString(), QImage(), true,
                                                     QString(), 0);
    }
    void TearDown() override
    {
        HostServices = nullptr;
        fServices = {};
        ModelDbTest::TearDown();
    }

    TObjectRef<TkvpboVinyl> Vinyl(const QString& aID)
    {
        auto w = NewObject<TkvpboVinyl>("TkvpboVinyl");
        w->SetListName(Vinyls);
        w->SetListMemberID(aID);
        return w;
    }

private:
    TkvIntfPtr<TIQLHostServices> fServices;
};

} // namespace

TEST_P(HostServicesWrappers, AVinylOnARealSheet)
{
    auto sheet = NewObject<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem");
    sheet->SetListID(Vinyls);
    sheet->SetUniqueListName(QStringLiteral("Gloss white"));
    sheet->SetDimensions(24, 10, euInches, euYards);
    sheet->SetCost(Money("30"));
    sheet->StoreMe();
    const QString id = sheet->Id();

    auto vinyl = Vinyl(id);
    ASSERT_FALSE(vinyl->IsNew());
    EXPECT_EQ(vinyl->UniqueListName(), QStringLiteral("Gloss white"));
    EXPECT_DOUBLE_EQ(vinyl->Area(euSqFeet), 60);
    EXPECT_EQ(vinyl->ShortDimensionLength(), 24);
    EXPECT_EQ(vinyl->ShortDimensionUnits(), euInches);
    EXPECT_EQ(vinyl->LongDimensionLength(), 10);
    EXPECT_EQ(vinyl->LongDimensionUnits(), euYards);
    EXPECT_DOUBLE_EQ(vinyl->CostPer(euSqFeet), 0.5);
    EXPECT_DOUBLE_EQ(vinyl->TotalPer(euSqFeet), 1);
    EXPECT_EQ(vinyl->MarkupPercentage(), 100);

    // A cost written through the wrapper recalculates the real material.
    vinyl->SetCost(Money("45"));
    EXPECT_EQ(sheet->Total(), Money("90"));
    vinyl->SetColors(3);
    vinyl->SetPluginDataObject(TPersistentXML::ObjectToXML(vinyl.Get()));
    vinyl->StoreMe();

    // Read back from the database, the member brings the extras along.
    vinyl = {};
    sheet = {};
    auto stored = TPersistentObject::Retrieve(QStringLiteral("TQLboTwoDimensionalItem"), id);
    auto* back = dynamic_cast<TQLboTwoDimensionalItem*>(stored.Get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Cost(), Money("45"));
    EXPECT_EQ(back->Total(), Money("90"));
    stored = {};
    auto again = Vinyl(id);
    EXPECT_EQ(again->Colors(), 3);
    EXPECT_EQ(again->Total(), Money("90"));

    // An id that is not in the list gives a new, unstored member.
    auto missing = Vinyl(QStringLiteral("no such id"));
    EXPECT_TRUE(missing->IsNew());
    EXPECT_EQ(missing->UniqueListName(), QString());
}

INSTANTIATE_BOTH_ENGINES(HostServicesWrappers);
