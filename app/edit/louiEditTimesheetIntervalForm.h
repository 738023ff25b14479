#pragma once

// One timed interval of work on a job: when it started and ended, who
// worked, and a description, which is required.

#include "kvuiBasicEditObjectForm.h"

class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;

class TEditTimesheetIntervalForm : public TBasicEditObjectForm
{
    Q_OBJECT
public:
    explicit TEditTimesheetIntervalForm(QWidget* aParent = nullptr);
    void OKButtonClick() override;

protected:
    QString GetFormCaption() override { return tr("Timesheet Interval"); }
    void InitializeDefaults() override;

private:
    void UpdateOKButton();
    void ShowElapsed();

    QDateTimeEdit* edStart;
    QDateTimeEdit* edEnd;
    QLabel* lblElapsed;
    QLabel* lblUser;
    QPlainTextEdit* memoDescription;
};

void louiEditTimesheetIntervalFormRegister();
