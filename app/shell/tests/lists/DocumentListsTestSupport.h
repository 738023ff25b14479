#pragma once

// A shop's documents on both engines for the tests of the open lists, the
// follow-up list and the search: a scratch database with the live model's
// tables as the open database, the system settings, three status flags,
// two customers, a vendor and a salesperson, numbers from a counter of the
// test's own, and the logged-in user's permission level as the test sets it.

#include "EngineTestSupport.h"
#include "PersistentObject.h"
#include "kvTypes.h"
#include "qlboCustomer.h"
#include "qlboFinDoc.h"
#include "qlboJobStatusFlag.h"
#include "qlboPurchaseOrder.h"
#include "qlboSalesperson.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"
#include "qlboVendor.h"

#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

class TBroker;

class DocumentListsTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    TBroker* Broker() const { return fBroker.get(); }
    bool IsPostgres() const { return GetParam() == TTestEngine::PostgreSQL; }
    // The rows of a table that pass aWhere (bound values).
    int Count(const QString& aClassName, const QString& aWhere = QString(), const QVariantList& aParams = {});

    // A stored estimate or job of a customer.
    TObjectRef<TQLboFinDoc> Document(const QString& aClassName, TQLboCustomer* aCustomer, const QString& aDescription,
                                     bool aArchived = false, const QDateTime& aDate = QDateTime());
    TObjectRef<TQLboPurchaseOrder> Order(const QString& aDescription, bool aArchived = false);
    void SetLevel(TkvUserPermissionLevel aLevel);
    void SetCheckedOut(bool aCheckedOut);

    TObjectRef<TQLboSystemSettings> Settings;
    TObjectRef<TQLboJobStatusFlag> InProcess, Done, Waiting;
    TObjectRef<TQLboCustomer> Acme, Bright;
    TObjectRef<TQLboVendor> Supplier;
    TObjectRef<TQLboSalesperson> Sam;
    // "Now" on the database server's clock.
    QDateTime Now = QDateTime(QDate(2026, 3, 15), QTime(10, 30));

private:
    TScratchDatabase fDatabase;
    std::unique_ptr<TBroker> fBroker;
    TqlDBServices fSavedServices;
    int fNextNumber = 1000;
};
