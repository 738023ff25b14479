#pragma once

// The quantity box of a pricing window: whole pieces from 1. The line item
// stores a quantity of 0 as 1, so a box showing 0 would price what it does
// not show: a quantity below 1 typed into the box is never taken (the box
// goes back to the line's quantity when it is left), and Problem says why
// while it stands there.

#include <QDoubleSpinBox>

class QLabel;

class TkvQuantityBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    TkvQuantityBox(const QString& aName, QWidget* aParent);

    // Why the typed quantity prices nothing; empty when it is a quantity.
    const QString& Problem() const { return fProblem; }

signals:
    void ProblemChanged(const QString& aProblem);

private:
    void SetProblem(const QString& aProblem);

    QString fProblem;
};

// The red line of a pricing window that says why the line cannot be priced
// as it stands ("lblProblem", word-wrapped, hidden until there is a text).
QLabel* kvNewProblemLabel(QWidget* aParent);
// Shows aProblem in the label, hidden when it is empty.
void kvShowProblem(QLabel* aLabel, const QString& aProblem);
