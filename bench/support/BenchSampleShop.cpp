#include "BenchSampleShop.h"

#include "Broker.h"

#include <QDateTime>
#include <QSqlQuery>

QString SampleId(QChar aPrefix, int aNumber)
{
    return aPrefix + QStringLiteral("%1").arg(aNumber, 31, 10, QLatin1Char('0'));
}

QString SampleCustomerName(int aNumber)
{
    return QStringLiteral("Customer %1").arg(aNumber, 5, 10, QLatin1Char('0'));
}

void AddSampleCustomers(TBroker* b, int aCount)
{
    const QVariant modified = b->BindDateTime(QDateTime::currentDateTime().addSecs(-3600));
    b->BeginTransaction();
    for (int i = 0; i < aCount; ++i)
        b->Execute(QStringLiteral("INSERT INTO Customers (Class, Id, UpdateCount, ListID, UniqueListName, CompanyName, "
                                  "ContactName, Phone1, BAddress1, BCity, BState, BZip, Category, AcctLinkID, Active, "
                                  "ModifiedDateTime) VALUES ('TQLboCustomer', ?, 1, 'Customers', ?, ?, ?, ?, ?, "
                                  "'Springfield', 'IL', '62701', '', ?, ?, ?)"),
                   {SampleId(QLatin1Char('C'), i), SampleCustomerName(i), QStringLiteral("Customer %1 Signs").arg(i),
                    QStringLiteral("Contact %1").arg(i), QStringLiteral("555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                    QStringLiteral("%1 Main Street").arg(i), QStringLiteral("QB%1").arg(i), b->BindBoolean(true),
                    modified});
    b->CommitTransaction();
}

void AddSampleDocuments(TBroker* b, int aCount, int aCustomers, int aSalespeople)
{
    const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));
    b->BeginTransaction();
    for (int i = 0; i < aSalespeople; ++i)
        b->Execute(QStringLiteral("INSERT INTO Salespeople (Class, Id, UpdateCount, UniqueListName, Active) "
                                  "VALUES ('TQLboSalesperson', ?, 1, ?, ?)"),
                   {SampleId(QLatin1Char('S'), i), QStringLiteral("Salesperson %1").arg(i), b->BindBoolean(true)});
    const QString documents =
        QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, Number, NumericNumber, %1, Description, "
                       "CustomerClass, CustomerId, CustomerPO, SalespersonId, StatusId, Archived, Subtotal, "
                       "DiscountAmt, SalesTaxAmount, Total) "
                       "VALUES (?, ?, 1, ?, ?, ?, ?, 'TQLboCustomer', ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(b->Identifier(QStringLiteral("Date")));
    for (int i = 0; i < aCount; ++i) {
        const bool job = i % 3 == 0;
        const QString id = SampleId(QLatin1Char('D'), i);
        const qint64 amount = qint64(i % 5000) * 10000;
        b->Execute(documents,
                   {job ? QStringLiteral("TQLboJob") : QStringLiteral("TQLboEstimate"), id, QString::number(1000 + i),
                    1000 + i, b->BindDateTime(base.addSecs(qint64(i) * 1800)),
                    QStringLiteral("Sign number %1 for the new store").arg(i), SampleId(QLatin1Char('C'), i % aCustomers),
                    QStringLiteral("PO%1").arg(i), aSalespeople ? QVariant(SampleId(QLatin1Char('S'), i % aSalespeople)) : QVariant(),
                    i % 7 == 0 ? QStringLiteral("qSystem - CompletedFlag") : QString(), b->BindBoolean(i % 4 == 0),
                    b->BindCurrency(amount), b->BindCurrency(0), b->BindCurrency(0), b->BindCurrency(amount)});
        if (job)
            b->Execute(QStringLiteral("INSERT INTO Jobs (Class, Id, UpdateCount, DueDate) VALUES ('TQLboJob', ?, 1, ?)"),
                       {id, b->BindDateTime(base.addDays(i % 700))});
        else
            b->Execute(QStringLiteral("INSERT INTO Estimates (Class, Id, UpdateCount) VALUES ('TQLboEstimate', ?, 1)"),
                       {id});
    }
    b->CommitTransaction();
}
