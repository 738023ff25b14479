// The contract headers together in one translation unit, and the interface
// machinery: identity, queries along parent chains, the three lifetime kinds.
#include "kvIntf.h"
#include "kvQ1MachinesIntf.h"
#include "PersistentModel.h"
#include "PersistentObject.h"

#include <gtest/gtest.h>

#include <QHash>

#include <vector>

namespace {

#define KV_IID(I) std::pair<const char*, QUuid>{#I, I::IID}

TEST(kvIntf, EveryInterfaceHasItsOwnGuid)
{
    const std::vector<std::pair<const char*, QUuid>> all = {
        KV_IID(IInterface), KV_IID(IHYPlugin), KV_IID(IHYVisualPlugin), KV_IID(IHYNonVisualPlugin),
        KV_IID(IHYPluginFactory), KV_IID(IHYModuleController),
        KV_IID(IkvObject), KV_IID(IkvListMember), KV_IID(IkvCustom), KV_IID(IkvJobStatusFlag),
        KV_IID(IkvListItem), KV_IID(IkvTerms), KV_IID(IkvDiscount), KV_IID(IkvSalesTax),
        KV_IID(IkvQuantityDiscount), KV_IID(IkvUpcharge), KV_IID(IkvCommission), KV_IID(IkvContact),
        KV_IID(IkvCompany), KV_IID(IkvCustomer), KV_IID(IkvVendor), KV_IID(IkvSalesperson),
        KV_IID(IkvTransaction), KV_IID(IkvDeposit), KV_IID(IkvFinDoc), KV_IID(IkvEstimate), KV_IID(IkvJob),
        KV_IID(IkvLineItem), KV_IID(IkvSystemSettings), KV_IID(IkvHardNumbers), KV_IID(IkvHardNumbers2),
        KV_IID(IkvHardNumbers2Item), KV_IID(IkvHardNumbers2LaborItem), KV_IID(IkvHardNumbers2MaterialItem),
        KV_IID(IkvMeasure), KV_IID(IkvMaterialItem), KV_IID(IkvDimensionalItem), KV_IID(IkvOneDimensionalItem),
        KV_IID(IkvTwoDimensionalItem), KV_IID(IkvThreeDimensionalItem), KV_IID(IkvLiquidItem),
        KV_IID(IkvPartItem), KV_IID(IkvGarment), KV_IID(IkvGarmentImageArea), KV_IID(IkvLaborRate),
        KV_IID(IkvLaborItem), KV_IID(IkvMachine), KV_IID(IkvProductionSpeed),
        KV_IID(IQLHostServices), KV_IID(IQLListManager), KV_IID(IQLSettings), KV_IID(IkvTemplateManager),
        KV_IID(IkvBasicEditForm), KV_IID(IkvVisualPlugin), KV_IID(IkvPricingPlugin),
        KV_IID(IkvListMemberEditorPlugin), KV_IID(IQLPlugin), KV_IID(IQLDebugPlugin),
        KV_IID(IqQ1ImportFactory), KV_IID(IqTPMachines), KV_IID(IqTPMachine), KV_IID(IqTPMachineDPI),
        KV_IID(IqInkjetMachines), KV_IID(IqInkjetMachine), KV_IID(IqInkjetPrintMode),
        KV_IID(IqProductionDefaults), KV_IID(IqPluginConfiguration), KV_IID(IqFFPluginConfiguration),
        KV_IID(IqOneTaxPluginConfiguration), KV_IID(IqLSPluginConfiguration), KV_IID(IqRIPluginConfiguration),
        KV_IID(IqRLPluginConfiguration), KV_IID(IqSubjectivesPluginConfiguration),
        KV_IID(IqVinylPluginConfiguration), KV_IID(IqRTAPluginConfiguration), KV_IID(IqVSPluginConfiguration),
        KV_IID(IqWGPluginConfiguration), KV_IID(IqTPPluginConfiguration), KV_IID(IqInkjetPluginConfiguration),
        KV_IID(IqSSPluginConfiguration), KV_IID(IqSPGPluginConfiguration), KV_IID(IqEMBPluginConfiguration),
    };
    QHash<QUuid, const char*> seen;
    for (const auto& [name, iid] : all) {
        EXPECT_FALSE(iid.isNull()) << name;
        const auto it = seen.constFind(iid);
        EXPECT_TRUE(it == seen.constEnd()) << name << " shares its GUID with " << (it == seen.constEnd() ? "" : *it);
        seen.insert(iid, name);
    }
}

TEST(kvIntf, GuidLiteralsReadAsWritten)
{
    EXPECT_EQ(IQLHostServices::IID, QUuid::fromString(QStringLiteral("{51672FAE-8D53-47C0-A60F-C90C7466AA1F}")));
    EXPECT_EQ(IkvHardNumbers::IID, QUuid::fromString(QStringLiteral("{006f4bf8-9d27-421b-89bf-adb67e7eabbe}")));
    EXPECT_EQ(IqEMBPluginConfiguration::IID,
              QUuid::fromString(QStringLiteral("{AD544A95-28BE-4B35-A47C-FA8C77930BB4}")));
}

// ---------------------------------------------------------------------------
// A configuration five interfaces deep that also answers the thermal-printer
// list, counting its destructions.

int gDestroyed = 0;

class TTestConfiguration : public TkvInterfacedObject<IqSPGPluginConfiguration, IqTPMachines>
{
public:
    ~TTestConfiguration() override { ++gDestroyed; }
    bool GetDontAskAboutConfiguration() override { return false; }
    bool GetInitialConfigurationComplete() override { return true; }
    QString GetPluginName() override { return QStringLiteral("Screen Printed Garments"); }
    bool GetChargeSalesTax() override { return true; }
    double GetBaseProductionMinutes() override { return 12.5; }
    qint32 GetDefaultArtComplexity() override { return 2; }
    qint32 GetMarketLevel() override { return 3; }
    double GetDefaultMinPerPull() override { return 0.5; }
    double GetScreenSetupCharge() override { return 25; }
    qint32 GetDefaultFlashCureSeconds() override { return FFlash; }
    void SetDefaultFlashCureSeconds(qint32 aValue) override { FFlash = aValue; }
    qint32 GetMachineCount() override { return 0; }
    TkvIntfPtr<IqTPMachine> GetMachines(qint32) override { return {}; }

private:
    qint32 FFlash = 8;
};

class kvIntfLifetime : public ::testing::Test
{
protected:
    void SetUp() override { gDestroyed = 0; }
};

TEST_F(kvIntfLifetime, QueryWalksUpAndDownTheParentChain)
{
    TkvIntfPtr<IqPluginConfiguration> root;
    {
        TkvIntfPtr<IqSPGPluginConfiguration> spg(new TTestConfiguration);
        // up: every parent answers and sees the same object
        auto ss = kvQuery<IqSSPluginConfiguration>(spg);
        auto subjectives = kvQuery<IqSubjectivesPluginConfiguration>(spg);
        auto oneTax = kvQuery<IqOneTaxPluginConfiguration>(spg);
        root = kvQuery<IqPluginConfiguration>(spg);
        ASSERT_TRUE(ss && subjectives && oneTax && root);
        EXPECT_EQ(ss.Get(), static_cast<IqSSPluginConfiguration*>(spg.Get()));
        EXPECT_EQ(root->GetPluginName(), QStringLiteral("Screen Printed Garments"));
        EXPECT_DOUBLE_EQ(subjectives->GetBaseProductionMinutes(), 12.5);
        // interfaces off the chain do not answer
        EXPECT_FALSE(kvQuery<IqVinylPluginConfiguration>(spg));
        EXPECT_FALSE(kvQuery<IqEMBPluginConfiguration>(root));
        EXPECT_FALSE(kvQuery<IqFFPluginConfiguration>(oneTax));
    }
    // down again from the root, and across to the other interface
    auto spg = kvQuery<IqSPGPluginConfiguration>(root);
    ASSERT_TRUE(spg);
    spg->SetDefaultFlashCureSeconds(11);
    EXPECT_EQ(kvQuery<IqSPGPluginConfiguration>(root)->GetDefaultFlashCureSeconds(), 11);
    auto machines = kvQuery<IqTPMachines>(root);
    ASSERT_TRUE(machines);
    EXPECT_EQ(kvQuery<IqSPGPluginConfiguration>(machines), spg);
    // one identity whichever way it is reached
    EXPECT_EQ(kvQuery<IInterface>(machines), kvQuery<IInterface>(spg));
    EXPECT_EQ(gDestroyed, 0);
}

TEST_F(kvIntfLifetime, TheThermalAndInkjetListsNoLongerAnswerForEachOther)
{
    TkvIntfPtr<IqTPMachines> thermal(new TTestConfiguration);
    EXPECT_FALSE(kvQuery<IqInkjetMachines>(thermal));
    EXPECT_FALSE(kvSupports(thermal.Get(), IqInkjetMachines::IID));
    EXPECT_TRUE(kvSupports(thermal.Get(), IqTPMachines::IID));
}

TEST_F(kvIntfLifetime, ACountedObjectIsFreedOnceByItsLastRelease)
{
    auto* object = new TTestConfiguration;
    EXPECT_EQ(object->RefCount(), 0);
    TkvIntfPtr<IqTPMachines> a(object);
    TkvIntfPtr<IqTPMachines> b = a;
    auto c = kvQuery<IqPluginConfiguration>(a);
    EXPECT_EQ(object->RefCount(), 3);
    a.Reset();
    b = nullptr;
    EXPECT_EQ(gDestroyed, 0);
    TkvIntfPtr<IqPluginConfiguration> moved = std::move(c);
    EXPECT_FALSE(c);
    EXPECT_EQ(object->RefCount(), 1);
    moved.Reset();
    EXPECT_EQ(gDestroyed, 1);
    moved.Reset(); // a second reset of an empty pointer frees nothing
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(kvIntfLifetime, QueriesThatFailLeaveNothingBehind)
{
    TkvIntfPtr<IqTPMachines> machines(new TTestConfiguration);
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_FALSE(machines->QueryInterface(IqInkjetMachines::IID, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(machines->QueryInterface(IqTPMachines::IID, nullptr));
    EXPECT_FALSE(kvQuery<IqTPMachines>(static_cast<IInterface*>(nullptr)));
    EXPECT_EQ(static_cast<TTestConfiguration*>(machines.Get())->RefCount(), 1);
}

// An owner-held object: references do not count; its owner frees it.
class TOwnedDefaults : public TkvOwnedInterfaces<IqProductionDefaults>
{
public:
    ~TOwnedDefaults() override { ++gDestroyed; }
    qint32 GetCutWeedMaskPercent() override { return 15; }
    QString GetProductionSpeedString() override { return QStringLiteral("Medium"); }
};

TEST_F(kvIntfLifetime, AnOwnedObjectOutlivesItsReferencesUntilTheOwnerFreesIt)
{
    auto owner = std::make_unique<TOwnedDefaults>();
    {
        TkvIntfPtr<IqProductionDefaults> a(owner.get());
        auto b = kvQuery<IqProductionDefaults>(a);
        EXPECT_EQ(b->GetCutWeedMaskPercent(), 15);
    }
    EXPECT_EQ(gDestroyed, 0);
    owner.reset();
    EXPECT_EQ(gDestroyed, 1);
}

// A business object: the interfaces share the count of its persistent object.
class TTestBusinessObject : public TkvCountedBy<TPersistentObject, IkvObject>
{
public:
    using TkvCountedBy::TkvCountedBy;
    ~TTestBusinessObject() override { ++gDestroyed; }
    QString GetID() override { return Id(); }
    void SetID(const QString& aValue) override { SetId(aValue); }
    void StoreMe() override {}
    QString InstantClassName() override { return ClassName(); }
};

TEST_F(kvIntfLifetime, ABusinessObjectSharesOneCountWithItsPersistentObject)
{
    TPersistentModel model;
    auto* object = new TTestBusinessObject(model.AddClass(QStringLiteral("TTestBusinessObject")));
    {
        TkvIntfPtr<IkvObject> intf(object);
        EXPECT_EQ(object->RefCount(), 2);
        object->Release(); // the creator lets go: the interface keeps it alive
        EXPECT_EQ(gDestroyed, 0);
        intf->SetID(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        EXPECT_EQ(object->Id(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        EXPECT_EQ(intf->InstantClassName(), QStringLiteral("TTestBusinessObject"));
    }
    EXPECT_EQ(gDestroyed, 1);
}

// Delegation: an object hands a query it does not answer itself to another.
class TDelegatingHost : public TkvInterfacedObject<IqPluginConfiguration>
{
public:
    explicit TDelegatingHost(IInterface* aDelegate) : FDelegate(aDelegate) {}
    bool GetDontAskAboutConfiguration() override { return true; }
    bool GetInitialConfigurationComplete() override { return true; }
    QString GetPluginName() override { return QStringLiteral("Host"); }

protected:
    bool QueryDelegated(const QUuid& aIID, void** aObj) override
    {
        return FDelegate && FDelegate->QueryInterface(aIID, aObj);
    }

private:
    TkvIntfPtr<IInterface> FDelegate;
};

TEST_F(kvIntfLifetime, DelegationAnswersWithTheDelegatesInterface)
{
    auto* delegate = new TTestConfiguration;
    TkvIntfPtr<IqPluginConfiguration> host(new TDelegatingHost(delegate->AsInterface()));
    auto machines = kvQuery<IqTPMachines>(host);
    ASSERT_TRUE(machines);
    EXPECT_EQ(machines.Get(), static_cast<IqTPMachines*>(delegate));
    // the host's own interfaces still come from the host
    EXPECT_EQ(kvQuery<IqPluginConfiguration>(host)->GetPluginName(), QStringLiteral("Host"));
    EXPECT_FALSE(kvQuery<IqInkjetMachines>(host));
    machines.Reset();
    host.Reset();
    EXPECT_EQ(gDestroyed, 1);
}

} // namespace
