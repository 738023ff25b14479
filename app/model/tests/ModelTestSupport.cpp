/*
 * Gives each database test its own scratch database with the model's tables, makes its broker the
 * default, and takes both down afterwards.
 */
#include "ModelTestSupport.h"

#include "DatabaseBuilder.h"
#include "PersistentModel.h"

#include <QSqlQuery>

void ModelDbTest::SetUp()
{
    CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, GetParam(), QStringLiteral("qlmodel"));
    fBroker = fDatabase.NewBroker();
    TBroker::SetDefault(fBroker.get());
    TDatabaseBuilder builder(fBroker.get(), TPersistentModel::Live());
    ASSERT_EQ(builder.Build(), 0);
}

void ModelDbTest::TearDown()
{
    // The broker is still null when SetUp skipped the test.
    if (fBroker) {
        fBroker->Disconnect();
        if (TBroker::Default() == fBroker.get())
            TBroker::SetDefault(nullptr);
        // The connection is closed and the broker released before the database is dropped.
        fBroker.reset();
    }
    fDatabase.Drop();
}

int ModelDbTest::RowCount(const QString& aTable, const QString& aWhere, const QVariantList& aParams)
{
    QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                                       .arg(aTable, aWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + aWhere),
                                   aParams);
    // Gives -1 when the query returns no row, which differs from an empty table's 0.
    return q.next() ? q.value(0).toInt() : -1;
}

void ModelDbTest::AgeRows(const QString& aTable, int aSeconds)
{
    fBroker->Execute(QStringLiteral("UPDATE %1 SET ModifiedDateTime=?").arg(aTable),
                     {fBroker->BindDateTime(QDateTime::currentDateTime().addSecs(-aSeconds))});
}
