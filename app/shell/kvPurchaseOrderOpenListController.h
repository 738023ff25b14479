#pragma once

// The open list of purchase orders: one row per order with its vendor and
// status. A copy of an archived order is active again and dated now.

#include "kvOpenListController.h"

class TkvPurchaseOrderOpenList : public TkvOpenList
{
public:
    QStringList Columns() const override;

protected:
    void PrepareCopy(TPersistentObject* aDocument) override;
    TkvOpenListSql GetListSQL() override;
    TkvOpenListSql GetRowSQL(const QString& aID) override;
    TkvOpenListSql GetCountSQL() override;
    QString OwnerColumn() const override { return QStringLiteral("VendorId"); }

private:
    QString SelectSQL();
};
