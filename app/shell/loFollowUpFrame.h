#pragma once

// The navigator over the open estimates to follow up (DMOpenEstimates):
// "Older Than" n "Days", the count ("1/5 Estimates", the newest being
// number 1), the four moves "|<" (newest), "<<" (next newer), ">>" (next
// older) and ">|" (oldest), and the estimate's number, customer, date,
// contact, e-mail address (a click mails) and phone, with a button that
// opens the estimate. The customer dashboard shows it under its customers
// and the follow-up window above its list; all of them move through the one
// list of the program run, each keeping its own place in it.

#include <QWidget>

class QLabel;
class QSpinBox;
class QToolButton;
class TDMOpenEstimates;

class TFollowUpFrame : public QWidget
{
    Q_OBJECT
public:
    // Over aList (null: DMOpenEstimates).
    explicit TFollowUpFrame(QWidget* aParent = nullptr, TDMOpenEstimates* aList = nullptr);

    // The shown row of the list the navigator is at, -1 when none.
    int CurrentRow() const { return fCurrent; }
    void SetCurrentRow(int aRow);
    void First(); // the newest
    void Prior(); // the next newer
    void Next();  // the next older
    void Last();  // the oldest
    void SetOlderThanDays(int aDays);
    // Opens the estimate of the current row in its editor (modeless).
    void OpenCurrentEstimate();

    QSpinBox* DaysEdit() const { return edFUDays; }
    QWidget* Panel() const { return FUPanel; }

signals:
    void CurrentRowChanged(int aRow);

private:
    void ShowFollowUp();
    QString Cell(const QString& aColumn) const;

    TDMOpenEstimates* fList;
    int fCurrent = -1;
    QSpinBox* edFUDays;
    QWidget* FUPanel;
    QLabel* lblFUCount;
    QToolButton* btnFUFirst;
    QToolButton* btnFUPrior;
    QToolButton* btnFUNext;
    QToolButton* btnFULast;
    QLabel* lblFUNumber;
    QLabel* lblFUCustomer;
    QLabel* lblFUDate;
    QLabel* lblFUContact;
    QLabel* lblFUEmail;
    QLabel* lblFUPhone;
    QToolButton* btnFUOpen;
};
