#include "Attribute.h"
#include "PersistentModel.h"
#include "PersistentObject.h"
#include "kvEvents.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What an observer of the dispatch table does when it is called.
enum class Act { Record, Throw, Disabled, AttachNew, DetachOther, DetachSelf, DestroyOther, DestroySelf };

struct ObserverSpec
{
    ObserverSpec(const char* aName, Act aAction = Act::Record, const char* aOther = "")
        : Name(aName), Action(aAction), Other(aOther)
    {
    }
    std::string Name;
    Act Action;
    std::string Other; // the observer DetachOther and DestroyOther remove
};

struct DispatchCase
{
    const char* Title;
    std::vector<ObserverSpec> Observers; // attached in this order
    std::string FirstEvent;              // who received the first event
    std::string SecondEvent;             // who received a second one
};

// Observers named in a case, attached to the global dispatcher, each
// appending its name to a shared log when called.
class Harness
{
public:
    explicit Harness(const std::vector<ObserverSpec>& aSpecs)
    {
        for (const ObserverSpec& spec : aSpecs) {
            auto observer = std::make_unique<TkvEventObserver>([this, spec](const TkvEvent&) { Called(spec); });
            if (spec.Action == Act::Disabled)
                observer->SetEnabled(false);
            if (fByName.count(spec.Name)) {
                // The same observer attached once more.
                kvEventDispatcher->Attach(fByName[spec.Name]);
                fRepeats.push_back(fByName[spec.Name]);
                continue;
            }
            fByName[spec.Name] = observer.get();
            fOwned.push_back(std::move(observer));
        }
    }
    ~Harness()
    {
        for (TkvEventObserver* repeat : fRepeats)
            if (kvEventDispatcher)
                kvEventDispatcher->Detach(repeat);
    }

    std::string Send()
    {
        fLog.clear();
        kvEventDispatcher->SendEvent(quint16(1002));
        return fLog;
    }

private:
    void Called(const ObserverSpec& aCalled)
    {
        // A copy: DestroySelf frees the handler that holds aCalled.
        const ObserverSpec spec = aCalled;
        if (!fLog.empty())
            fLog += ",";
        fLog += spec.Name;
        switch (spec.Action) {
        case Act::Throw:
            throw std::runtime_error("observer failed");
        case Act::AttachNew:
            if (!fAttachedLate) {
                fAttachedLate = std::make_unique<TkvEventObserver>([this](const TkvEvent&) {
                    fLog += fLog.empty() ? "late" : ",late";
                });
            }
            break;
        case Act::DetachOther:
            if (fByName.count(spec.Other))
                kvEventDispatcher->Detach(fByName[spec.Other]);
            break;
        case Act::DetachSelf:
            kvEventDispatcher->Detach(fByName[spec.Name]);
            break;
        case Act::DestroyOther:
            Destroy(spec.Other);
            break;
        case Act::DestroySelf:
            Destroy(spec.Name);
            break;
        default:
            break;
        }
    }

    void Destroy(const std::string& aName)
    {
        const auto named = fByName.find(aName);
        if (named == fByName.end())
            return;
        for (auto& owned : fOwned)
            if (owned.get() == named->second)
                owned.reset();
        fByName.erase(named);
    }

    std::map<std::string, TkvEventObserver*> fByName;
    std::vector<std::unique_ptr<TkvEventObserver>> fOwned;
    std::vector<TkvEventObserver*> fRepeats;
    std::unique_ptr<TkvEventObserver> fAttachedLate;
    std::string fLog;
};

} // namespace

TEST(TkvEventDispatcher, DeliversByTheRulesOfAttachOrderAndPosition)
{
    const DispatchCase cases[] = {
        {"attach order", {{"A"}, {"B"}, {"C"}}, "A,B,C", "A,B,C"},
        {"attached twice, called twice", {{"A"}, {"B"}, {"A"}}, "A,B,A", "A,B,A"},
        {"a disabled observer is skipped", {{"A", Act::Disabled}, {"B"}}, "B", "B"},
        {"a throwing observer stops nobody", {{"A", Act::Throw}, {"B"}}, "A,B", "A,B"},
        {"attached during dispatch: not called for that event",
         {{"A", Act::AttachNew}, {"B"}}, "A,B", "A,B,late"},
        {"detached during dispatch before its turn: not called",
         {{"A", Act::DetachOther, "B"}, {"B"}, {"C"}}, "A,C", "A,C"},
        {"destroyed during dispatch before its turn: not called",
         {{"A", Act::DestroyOther, "B"}, {"B"}, {"C"}}, "A,C", "A,C"},
        {"detaching an observer already called skips nobody",
         {{"A"}, {"B", Act::DetachOther, "A"}, {"C"}}, "A,B,C", "B,C"},
        {"an observer detaching itself skips nobody",
         {{"A", Act::DetachSelf}, {"B"}, {"C"}}, "A,B,C", "B,C"},
        {"an observer destroying itself skips nobody",
         {{"A", Act::DestroySelf}, {"B"}, {"C"}}, "A,B,C", "B,C"},
        {"a place left empty is not filled by an observer attached meanwhile",
         {{"A", Act::DestroySelf}, {"B", Act::AttachNew}, {"C"}}, "A,B,C", "B,C,late"},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Harness harness(c.Observers);
        EXPECT_EQ(harness.Send(), c.FirstEvent);
        EXPECT_EQ(harness.Send(), c.SecondEvent);
    }
    EXPECT_EQ(kvEventDispatcher->ObserverCount(), 0);
}

TEST(TkvEventDispatcher, KeepsNoHistoryWhileNobodyListensAndTheLastThousandOtherwise)
{
    ASSERT_EQ(kvEventDispatcher->ObserverCount(), 0);
    const size_t before = kvEventDispatcher->Events().size();
    kvEventDispatcher->SendEvent(quint16(4006));
    EXPECT_EQ(kvEventDispatcher->Events().size(), before);

    int calls = 0;
    TkvEventObserver observer([&](const TkvEvent&) { ++calls; });
    for (int i = 0; i <= TkvEventDispatcher::MaxEvents; ++i)
        kvEventDispatcher->SendEvent(quint16(4014), i);
    EXPECT_EQ(calls, 1001);
    const auto& history = kvEventDispatcher->Events();
    ASSERT_EQ(history.size(), 1000u);
    EXPECT_EQ(history.front()->IntegerData(), 1);
    EXPECT_EQ(history.back()->IntegerData(), 1000);
}

namespace {
// An event that tells when it is freed.
class WatchedEvent : public TkvEvent
{
public:
    WatchedEvent(bool* aFreed) : TkvEvent(quint16(1010), QStringLiteral("outer")), fFreed(aFreed) {}
    ~WatchedEvent() override { *fFreed = true; }

private:
    bool* fFreed;
};
} // namespace

TEST(TkvEventDispatcher, ObserversOfSomeCodesGetOnlyThoseAndAnEventNobodyTakesIsDropped)
{
    ASSERT_EQ(kvEventDispatcher->ObserverCount(), 0);
    QList<int> first, second, all;
    TkvEventObserver a([&](const TkvEvent& e) { first << e.Code(); });
    TkvEventObserver b([&](const TkvEvent& e) { second << e.Code(); });
    a.ObserveOnly({4006, 4007});
    b.ObserveOnly({4007});
    // Whether the event was recorded (the history may be full).
    const auto send = [](quint16 aCode) {
        const auto& history = kvEventDispatcher->Events();
        const TkvEvent* last = history.empty() ? nullptr : history.back().get();
        kvEventDispatcher->SendEvent(aCode, static_cast<const TPersistentObject*>(nullptr));
        return !history.empty() && history.back().get() != last;
    };
    EXPECT_TRUE(send(4006));
    EXPECT_TRUE(send(4007));
    EXPECT_FALSE(kvEventDispatcher->IsObserved(5001));
    EXPECT_FALSE(send(5001)) << "no observer takes it: not even recorded";
    EXPECT_EQ(first, QList<int>({4006, 4007}));
    EXPECT_EQ(second, QList<int>({4007}));
    {
        TkvEventObserver c([&](const TkvEvent& e) { all << e.Code(); });
        EXPECT_TRUE(kvEventDispatcher->IsObserved(5001));
        EXPECT_TRUE(send(5001));
    }
    EXPECT_FALSE(send(5001)) << "its only observer has gone";
    b.ObserveOnly({});
    EXPECT_TRUE(send(5001)) << "an empty list takes every event again";
    EXPECT_EQ(all, QList<int>({5001}));
    EXPECT_EQ(first, QList<int>({4006, 4007}));
    EXPECT_EQ(second, QList<int>({4007, 5001}));
}

TEST(TkvEventDispatcher, NestedSendsThatTrimTheHistoryLeaveTheOuterEventValid)
{
    bool freed = false;
    std::vector<std::string> seen;
    TkvEventObserver sender([&](const TkvEvent& e) {
        if (e.Code() != 1010)
            return;
        // Enough nested events to push the outer one out of the history.
        for (int i = 0; i < TkvEventDispatcher::MaxEvents + 5; ++i)
            kvEventDispatcher->SendEvent(quint16(5001), i);
        seen.push_back("sender done");
    });
    TkvEventObserver later([&](const TkvEvent& e) {
        if (e.Code() == 1010)
            seen.push_back(freed ? "freed" : e.StringData().toStdString());
    });

    (new WatchedEvent(&freed))->Send();

    EXPECT_EQ(seen, (std::vector<std::string>{"sender done", "outer"}));
    EXPECT_TRUE(freed); // trimmed and released once delivery was over
    EXPECT_EQ(kvEventDispatcher->Events().size(), 1000u);
    EXPECT_EQ(kvEventDispatcher->Events().back()->Code(), 5001);
}

TEST(TkvEventDispatcher, ObserverExceptionsNeverReachTheSender)
{
    std::vector<int> order;
    TkvEventObserver failing([&](const TkvEvent&) {
        order.push_back(1);
        throw 42; // not even a std::exception
    });
    TkvEventObserver healthy([&](const TkvEvent& e) { order.push_back(e.IntegerData()); });
    EXPECT_NO_THROW(kvEventDispatcher->SendEvent(quint16(4016), 35000));
    EXPECT_EQ(order, (std::vector<int>{1, 35000}));
}

TEST(TkvEvent, ConstructorsFillTheDocumentedFields)
{
    const TkvEvent plain(quint16(4003));
    EXPECT_EQ(plain.IntegerData(), -1);
    EXPECT_TRUE(plain.StringData().isEmpty());
    EXPECT_EQ(plain.InstantObjectInfo().InstantUpdateCount, -1);
    EXPECT_EQ(plain.InstantObjectInfo().InstantObject, nullptr);

    QWidget form;
    const TkvEvent fromQObject(quint16(1002), static_cast<const QObject*>(&form));
    EXPECT_EQ(fromQObject.InstantObjectInfo().InstantClassName, QStringLiteral("QWidget"));
    EXPECT_TRUE(fromQObject.InstantObjectInfo().InstantID.isEmpty());
    EXPECT_TRUE(fromQObject.InstantObjectInfo().OwnerClassName.isEmpty());

    const TkvFormEvent formEvent(quint16(kvecFormShown), &form);
    EXPECT_EQ(formEvent.IntegerData(), 0);
    EXPECT_EQ(formEvent.FormHandle(), kvFormHandle(&form));
    EXPECT_EQ(formEvent.FormClassName(), QStringLiteral("QWidget"));

    const TkvEvent relayed(QByteArrayLiteral("S-7"), quint16(1007), QStringLiteral("s"), 3, 9,
                           QStringLiteral("TQLboCustomer"), QStringLiteral("ID1"));
    EXPECT_EQ(relayed.SenderID(), QByteArrayLiteral("S-7"));
    EXPECT_EQ(relayed.InstantObjectInfo().InstantUpdateCount, 9);
    EXPECT_EQ(relayed.InstantObjectInfo().InstantClassName, QStringLiteral("TQLboCustomer"));
    EXPECT_EQ(relayed.InstantObjectInfo().InstantObject, nullptr);

    // The combined send: data from the arguments, over the object's.
    std::unique_ptr<TkvEvent> last;
    TkvEventObserver observer([&](const TkvEvent& e) {
        last = std::make_unique<TkvEvent>(e.Code(), e.StringData());
        EXPECT_EQ(e.IntegerData(), 7);
        EXPECT_EQ(e.InstantObjectInfo().InstantClassName, QStringLiteral("QWidget"));
    });
    kvEventDispatcher->SendEvent(quint16(1004), QStringLiteral("text"), 7, static_cast<const QObject*>(&form));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->StringData(), QStringLiteral("text"));
}


TEST(TkvEvent, BuiltFromAPersistentPartCarriesItsOwner)
{
    TPersistentModel model;
    model.AddClass(QStringLiteral("TQLboAddress"));
    TClassMetadata* customer =
        model.AddClass(QStringLiteral("TQLboCustomer"), QString(), TClassStorage::Stored, QStringLiteral("Customer"));
    customer->AddAttribute(QStringLiteral("BillingAddress"), TAttributeKind::Part)
        ->SetTargetClassName(QStringLiteral("TQLboAddress"));

    const TPersistentObjectRef owner = TPersistentObject::Create(QStringLiteral("TQLboCustomer"), &model);
    const TPersistentObject* part = owner->Attribute(QStringLiteral("BillingAddress"))->ValueObject();
    ASSERT_NE(part, nullptr);

    const TkvEvent ofPart(quint16(kvecObjectStored), part);
    const TkvInstantObjectInfo& info = ofPart.InstantObjectInfo();
    EXPECT_EQ(info.InstantObject, part);
    EXPECT_EQ(info.InstantClassName, QStringLiteral("TQLboAddress"));
    EXPECT_EQ(info.InstantID, part->Id());
    EXPECT_EQ(info.InstantUpdateCount, part->UpdateCount());
    EXPECT_EQ(info.OwnerClassName, QStringLiteral("TQLboCustomer"));
    EXPECT_EQ(info.OwnerID, owner->Id());
    EXPECT_EQ(info.OwnerAttributeName, QStringLiteral("BillingAddress"));
    EXPECT_EQ(ofPart.IntegerData(), -1);

    // An object of its own has no owner; the combined send keeps the object.
    QString ownerClass = QStringLiteral("unset");
    TkvEventObserver observer([&](const TkvEvent& e) {
        EXPECT_EQ(e.InstantObjectInfo().InstantObject, owner.Get());
        EXPECT_EQ(e.InstantObjectInfo().InstantID, owner->Id());
        EXPECT_EQ(e.StringData(), QStringLiteral("note"));
        EXPECT_EQ(e.IntegerData(), 5);
        ownerClass = e.InstantObjectInfo().OwnerClassName;
    });
    kvEventDispatcher->SendEvent(quint16(kvecTransactionCommitted), QStringLiteral("note"), 5, owner.Get());
    EXPECT_TRUE(ownerClass.isEmpty());

    // Once delivered, the history keeps the class name and Id, not the
    // object, which may be gone by the time anyone reads it.
    const TkvInstantObjectInfo& kept = kvEventDispatcher->Events().back()->InstantObjectInfo();
    EXPECT_EQ(kept.InstantObject, nullptr);
    EXPECT_EQ(kept.InstantClassName, QStringLiteral("TQLboCustomer"));
    EXPECT_EQ(kept.InstantID, owner->Id());
}
