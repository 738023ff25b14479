#pragma once

// The open list of estimates and jobs: by customer, then description; new
// estimates and jobs, copies into the other kind, printing and job time.

#include "kvuiNewOpenListFrame.h"

class TFinDocOpenListFrame : public TNewOpenListFrame
{
    Q_OBJECT
public:
    explicit TFinDocOpenListFrame(QWidget* aParent = nullptr);
    void Initialize() override;
    // "Group by Customer": the rows of one customer together.
    void SetGroupByCustomer(bool aGroup);

protected:
    TkvIntfPtr<IkvOpenList> CreateOpenList() override;
    QString InitialSortColumn() const override { return QStringLiteral("Customer"); }
    void UpdateActionsForSelection() override;
    bool HandlesClass(const QString& aClassName) const override;
    void SetUpColumns() override;
    QStringList OfferedColumns() const override;

private:
    void NewDocument(const QString& aClassName);
    void Print(const QString& aReport);
    void JobTime(bool aStart);
    QMenu* miReports = nullptr;
};
