#include "kvPurchaseOrderOpenListController.h"

#include "qlboPurchaseOrder.h"

#include <QDateTime>

QStringList TkvPurchaseOrderOpenList::Columns() const
{
    return {QStringLiteral("Id"),     QStringLiteral("Class"),       QStringLiteral("Number"),
            QStringLiteral("Date"),   QStringLiteral("Vendor"),      QStringLiteral("Description"),
            QStringLiteral("Archived"), QStringLiteral("Status")};
}

QString TkvPurchaseOrderOpenList::SelectSQL()
{
    const auto col = [this](const char* aAlias, const char* aName) {
        return QString::fromLatin1(aAlias) + QLatin1Char('.') + Ident(QString::fromLatin1(aName));
    };
    return QStringLiteral("SELECT %1, %2, %3, %4, %5 AS %12, %6, %7, %8 AS %13 FROM %9 p "
                          "LEFT JOIN %10 v ON p.VendorId = v.Id "
                          "LEFT JOIN %11 js ON p.StatusId = js.Id")
        .arg(col("p", "Id"), col("p", "Class"), col("p", "Number"), col("p", "Date"), col("v", "UniqueListName"),
             col("p", "Description"), col("p", "Archived"), col("js", "UniqueListName"),
             TableOf(QStringLiteral("TQLboPurchaseOrder")))
        .arg(TableOf(QStringLiteral("TQLboVendor")), TableOf(QStringLiteral("TQLboJobStatusFlag")),
             Ident(QStringLiteral("Vendor")), Ident(QStringLiteral("Status")));
}

TkvOpenListSql TkvPurchaseOrderOpenList::GetListSQL()
{
    TkvOpenListSql sql;
    sql.Sql = SelectSQL();
    const QString conditions = FilterConditions(QStringLiteral("p"), sql.Params);
    if (!conditions.isEmpty())
        sql.Sql += QStringLiteral(" WHERE ") + conditions;
    return sql;
}

TkvOpenListSql TkvPurchaseOrderOpenList::GetCountSQL()
{
    TkvOpenListSql sql;
    sql.Sql = QStringLiteral("SELECT COUNT(*) FROM %1 p").arg(TableOf(QStringLiteral("TQLboPurchaseOrder")));
    const QString conditions = FilterConditions(QStringLiteral("p"), sql.Params);
    if (!conditions.isEmpty())
        sql.Sql += QStringLiteral(" WHERE ") + conditions;
    return sql;
}

TkvOpenListSql TkvPurchaseOrderOpenList::GetRowSQL(const QString& aID)
{
    TkvOpenListSql sql;
    sql.Sql = SelectSQL() + QStringLiteral(" WHERE p.Id = :Id");
    sql.Params.insert(QStringLiteral(":Id"), aID);
    const QString conditions = FilterConditions(QStringLiteral("p"), sql.Params);
    if (!conditions.isEmpty())
        sql.Sql += QStringLiteral(" AND ") + conditions;
    return sql;
}

void TkvPurchaseOrderOpenList::PrepareCopy(TPersistentObject* aDocument)
{
    auto* order = dynamic_cast<TQLboPurchaseOrder*>(aDocument);
    if (!order || !order->Archived())
        return;
    order->SetArchived(false);
    order->SetDate(QDateTime::currentDateTime());
}
