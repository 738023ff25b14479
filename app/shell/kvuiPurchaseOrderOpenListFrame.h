#pragma once

// The open list of purchase orders: by vendor; new orders (not for a
// general user) and printing.

#include "kvuiNewOpenListFrame.h"

class TQLboPurchaseOrder;

class TPurchaseOrderOpenListFrame : public TNewOpenListFrame
{
    Q_OBJECT
public:
    explicit TPurchaseOrderOpenListFrame(QWidget* aParent = nullptr);
    // The selected order when exactly one is selected.
    TObjectRef<TPersistentObject> SingleSelectedPurchaseOrder();
    // Refused to a general user.
    void NewPurchaseOrder();

protected:
    TkvIntfPtr<IkvOpenList> CreateOpenList() override;
    QString InitialSortColumn() const override { return QStringLiteral("Vendor"); }
    void ApplyRestrictions() override;
    void UpdateActionsForSelection() override;
    bool HandlesClass(const QString& aClassName) const override;
    void SetUpColumns() override;
};
