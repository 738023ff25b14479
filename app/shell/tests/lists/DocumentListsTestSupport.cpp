/*
 * Gives each list test a fresh database with a small set of stored objects, and undoes it
 * afterwards. SetUp makes the scratch database, opens a broker on it as the default, builds the
 * tables, swaps in its own clock and number services, then stores the flags, parties and settings.
 * Document and Order add to that set, while Count asks the database directly, so a test can
 * compare a list with what is really stored. TearDown has to release the objects before the
 * broker, and the broker before the database.
 */
#include "DocumentListsTestSupport.h"

#include "Broker.h"
#include "DatabaseBuilder.h"
#include "NewObject.h"
#include "PersistentModel.h"
#include "kvLists.h"
#include "kvuiBasicForm.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboJobStatusFlag.h"
#include "qlboPurchaseOrder.h"
#include "qlboSalesperson.h"
#include "qlboSystemSettings.h"
#include "qlboVendor.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

void DocumentListsTest::SetUp()
{
    CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, GetParam(), QStringLiteral("qlshelllists"));
    fBroker = fDatabase.NewBroker();
    TBroker::SetDefault(fBroker.get());
    TDatabaseBuilder builder(fBroker.get(), TPersistentModel::Live());
    ASSERT_EQ(builder.Build(), 0);
    fSavedServices = qlDBServices();
    qlDBServices().ServerNow = [this] { return Now; };
    // Hands out a number and moves on, so the first document gets 1000 and the next 1001; the
    // placeholder below shows the coming number without using it up.
    qlDBServices().ReliableNumber = [this](const QString&) { return QString::number(fNextNumber++); };
    qlDBServices().PlaceholderNumber = [this](const QString&) { return QString::number(fNextNumber); };

    InProcess = NewObject<TQLboJobStatusFlag>("TQLboJobStatusFlag");
    // The fixed id lets tests recognise this flag by the constant; the other two flags are found
    // by their own ids.
    InProcess->SetId(kvDefaultJobStatusFlagID);
    InProcess->SetUniqueListName(QStringLiteral("In Process"));
    InProcess->StoreMe();
    Done = NewObject<TQLboJobStatusFlag>("TQLboJobStatusFlag");
    Done->SetUniqueListName(QStringLiteral("Done"));
    Done->StoreMe();
    Waiting = NewObject<TQLboJobStatusFlag>("TQLboJobStatusFlag");
    Waiting->SetUniqueListName(QStringLiteral("Waiting"));
    Waiting->StoreMe();

    Settings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
    Settings->SetDefaultProductionDays(5);
    // Waiting differs from In Process on purpose of comparison: a copy's status tells which of the
    // two rules chose it.
    Settings->SetDefaultJobStatusFlag(Waiting.Get());
    SetSystemSettings(Settings.Get());

    Sam = NewObject<TQLboSalesperson>("TQLboSalesperson");
    Sam->SetUniqueListName(QStringLiteral("Sam"));
    Sam->StoreMe();
    Acme = NewObject<TQLboCustomer>("TQLboCustomer");
    Acme->SetCompanyName(QStringLiteral("Acme"));
    Acme->StoreMe();
    Bright = NewObject<TQLboCustomer>("TQLboCustomer");
    Bright->SetCompanyName(QStringLiteral("Bright Signs"));
    Bright->StoreMe();
    Supplier = NewObject<TQLboVendor>("TQLboVendor");
    Supplier->SetCompanyName(QStringLiteral("Vinyl Supply Co"));
    Supplier->StoreMe();
    if (TkvCachedList* flags = kvgListRegistry->FindList(QStringLiteral("JobStatusFlags")))
        flags->Refresh(true, 0);
    SetLevel(plAdmin);
}

void DocumentListsTest::TearDown()
{
    TBasicForm::SetPermissionLevelSource({});
    SetSystemSettings(nullptr);
    Settings = {};
    InProcess = Done = Waiting = {};
    Acme = Bright = {};
    Supplier = {};
    Sam = {};
    // Without a broker, as after a skipped SetUp, there are no services to restore and nothing to
    // disconnect.
    if (fBroker) {
        qlDBServices() = fSavedServices;
        if (TkvCachedList* flags = kvgListRegistry->FindList(QStringLiteral("JobStatusFlags")))
            flags->Clear();
        fBroker->Disconnect();
        if (TBroker::Default() == fBroker.get())
            TBroker::SetDefault(nullptr);
        fBroker.reset();
    }
    fDatabase.Drop();
}

int DocumentListsTest::Count(const QString& aClassName, const QString& aWhere, const QVariantList& aParams)
{
    const QString table = fBroker->Identifier(TPersistentModel::Live()->TableName(aClassName));
    QSqlQuery q = fBroker->Execute(
        QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(table, aWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + aWhere),
        aParams);
    // A query that yields no row gives -1, which cannot be mistaken for an empty table's 0.
    return q.next() ? q.value(0).toInt() : -1;
}

TObjectRef<TQLboFinDoc> DocumentListsTest::Document(const QString& aClassName, TQLboCustomer* aCustomer,
                                                    const QString& aDescription, bool aArchived, const QDateTime& aDate)
{
    auto object = TPersistentObject::Create(aClassName);
    TObjectRef<TQLboFinDoc> doc(dynamic_cast<TQLboFinDoc*>(object.Get()));
    doc->SetCustomer(aCustomer);
    doc->SetSalesperson(Sam.Get());
    doc->SetDescription(aDescription);
    doc->SetArchived(aArchived);
    // Without a valid date the document is dated a day before Now, 14 March 10:30.
    doc->SetDate(aDate.isValid() ? aDate : Now.addDays(-1));
    doc->StoreMe();
    return doc;
}

TObjectRef<TQLboPurchaseOrder> DocumentListsTest::Order(const QString& aDescription, bool aArchived)
{
    TObjectRef<TQLboPurchaseOrder> order = TQLboPurchaseOrder::Create(nullptr);
    order->SetVendor(Supplier.Get());
    order->SetDescription(aDescription);
    order->SetArchived(aArchived);
    order->SetDate(Now.addDays(-2));
    order->StoreMe();
    return order;
}

void DocumentListsTest::SetLevel(TkvUserPermissionLevel aLevel)
{
    // The level is captured by value, because the source is called long after this method has
    // returned.
    TBasicForm::SetPermissionLevelSource([aLevel] { return std::optional<TkvUserPermissionLevel>(aLevel); });
}

void DocumentListsTest::SetCheckedOut(bool aCheckedOut)
{
    Settings->SetCheckedOut(aCheckedOut);
}
