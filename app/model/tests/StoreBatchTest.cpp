// Many stores as one batch: one transaction, and the cached lists refreshed
// once when it is written rather than after every store; a batch let go of
// without its commit keeps nothing.
#include "ModelTestSupport.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvStoreBatch.h"
#include "qlboTerms.h"

#include <gtest/gtest.h>

namespace {

class StoreBatch : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Terms = kvgListRegistry->FindList(QStringLiteral("Terms"));
        Terms->Clear();
        Terms->Refresh(true);
        AgeRows(QStringLiteral("Terms"), 600);
    }
    void TearDown() override
    {
        kvgListRegistry->Clear();
        ModelDbTest::TearDown();
    }
    static TObjectRef<TQLboTerms> StoreTerms(const QString& aName)
    {
        auto o = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
        TObjectRef<TQLboTerms> t(dynamic_cast<TQLboTerms*>(o.Get()));
        t->SetUniqueListName(aName);
        t->StoreMe();
        return t;
    }

    TkvCachedList* Terms = nullptr;
};

} // namespace

TEST_P(StoreBatch, TheListRefreshesOnceWhenTheBatchIsWritten)
{
    const int queries = Terms->QueryCount();
    {
        TkvStoreBatch batch;
        for (const char* name : {"Net 10", "Net 20", "Net 30"})
            StoreTerms(QLatin1String(name));
        EXPECT_EQ(Terms->QueryCount(), queries) << "no refresh inside the batch";
        EXPECT_TRUE(Terms->ListMemberIDForName(QStringLiteral("Net 20")).isEmpty());
        {
            // A batch inside another joins it: its commit writes nothing yet.
            TkvStoreBatch inner;
            StoreTerms(QStringLiteral("Net 40"));
            inner.Commit();
        }
        EXPECT_EQ(Terms->QueryCount(), queries);
        EXPECT_TRUE(Broker()->InTransaction());
        batch.Commit();
    }
    EXPECT_FALSE(Broker()->InTransaction());
    EXPECT_EQ(Terms->QueryCount(), queries + 1);
    EXPECT_EQ(Terms->LastRefreshRowCount(), 4);
    EXPECT_EQ(RowCount(QStringLiteral("Terms")), 4);
    for (const char* name : {"Net 10", "Net 20", "Net 30", "Net 40"})
        EXPECT_FALSE(Terms->ListMemberIDForName(QLatin1String(name)).isEmpty()) << name;

    // Stores after the batch refresh at once again.
    StoreTerms(QStringLiteral("Net 60"));
    EXPECT_EQ(Terms->QueryCount(), queries + 2);
}

TEST_P(StoreBatch, ABatchWithoutItsCommitKeepsNothing)
{
    TObjectRef<TQLboTerms> kept = StoreTerms(QStringLiteral("COD"));
    {
        TkvStoreBatch batch;
        StoreTerms(QStringLiteral("Net 10"));
        kept->SetUniqueListName(QStringLiteral("Cash"));
        kept->StoreMe();
    }
    EXPECT_FALSE(Broker()->InTransaction());
    EXPECT_EQ(RowCount(QStringLiteral("Terms")), 1);
    EXPECT_EQ(RowCount(QStringLiteral("Terms"), QStringLiteral("UniqueListName = 'COD'")), 1);
    EXPECT_TRUE(Terms->ListMemberIDForName(QStringLiteral("Net 10")).isEmpty());
    EXPECT_EQ(Terms->ListMemberIDForName(QStringLiteral("COD")), kept->Id());
    // The member rolled back is stored again whole.
    kept->StoreMe();
    EXPECT_EQ(RowCount(QStringLiteral("Terms"), QStringLiteral("UniqueListName = 'Cash'")), 1);
}

INSTANTIATE_BOTH_ENGINES(StoreBatch);
