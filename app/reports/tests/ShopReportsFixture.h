#pragma once

// A small shop on a scratch database of either engine, for the management
// reports: three customers (one named with a quote, "%", "_" and a
// backslash), two salespeople, two status flags, estimates and jobs in and
// out of March 2026, archived and not, and two vendors with their items.
//
// Documents (subtotal - discount + tax = total):
//   Estimate 1001  2026-03-02  O'Brien        Dana  -          900.00
//   Estimate 1002  2026-03-05  Acme           Lee   Proofing   200.00 - 20.00 + 10.50 = 190.50
//   Estimate 1003  2026-03-07  (none)         -     -          50.00, archived
//   Job 2001       2026-03-03  O'Brien        Dana  Completed  100.00, due 03/20, PO-7
//   Job 2002       2026-03-10  Acme           Lee   Proofing   300.00 + 24.75 = 324.75, due 03/15
//   Job 2003       2026-03-12  Acme           -     -          80.00, due 03/12
//   Job 2004       2026-02-01  O'Brien        Dana  Completed  40.00, archived
//   Job 2005       2026-03-04  O'Brien 100%_\ Dana  -          7.00, due 03/30
#include "EngineTestSupport.h"
#include "kvReportEngine.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class TBroker;
class TQLReportSettings;
class TBaseReportDM;

extern const QString cOBrien;
extern const QString cOBrienLookalike;

class ShopReports : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the shop on a created scratch database and makes its broker the
    // default one.
    static void FillShop(TScratchDatabase& aDatabase, std::unique_ptr<TBroker>& aBroker);
    // Members for the lists the shop above leaves empty: two sales taxes
    // (State Tax 7.25%; Metro Group 1.5%, a group), a discount (Repeat
    // Customer 12.5%), terms (Net 30 days, for invoices), a labour rate
    // (Design, $65.00 an hour) and a three-dimensional item (Foam letter in
    // the list "Letters", $2.25 / $4.50).
    static void FillEveryList(TBroker* aBroker);
    static QString NextPrefix();
    static void Insert(TBroker* aBroker, const QString& aTable, const QVariantMap& aValues);

    static QDateTime At(int aMonth, int aDay, int aHour = 12);
    static QDateTime MarchStart() { return At(3, 1, 0); }
    static QDateTime MarchEnd() { return QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999)); }

    // The report's lines below its title band, blanks squeezed, without
    // the page footer.
    static QStringList Body(TBaseReportDM& aReport, TQLReportSettings& aSettings);

    TScratchDatabase fDatabase;
    std::unique_ptr<TBroker> fBroker;
};
