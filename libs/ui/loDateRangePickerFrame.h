#pragma once

// A frame that lets the user choose a period: a named range relative to
// today ("Current Quarter", "Current Month To Date"...) or two dates of
// their own. Report option windows and the transaction search embed it and
// read StartDate and EndDate. A holding window may relabel the frame and
// append entries of its own to the range list; those leave the dates alone.

#include <QDateTime>
#include <QFrame>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;

enum TDateRange : int {
    drCustom,
    drAllDates,
    drCurrentWeek,
    drCurrentWeekToDate,
    drCurrentMonth,
    drCurrentMonthToDate,
    drCurrentQuarter,
    drCurrentQuarterToDate,
    drCurrentYear,
    drCurrentYearToDate,
};

class TDateRangePickerFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TDateRangePickerFrame(QWidget* aParent = nullptr);
    ~TDateRangePickerFrame() override;

    // Selects "Current Month To Date".
    void Initialize();

    // The selected entry (entries a holding window appended come after
    // drCurrentYearToDate).
    int RangeIndex() const;
    TDateRange Range() const { return TDateRange(RangeIndex()); }
    // Selecting an entry applies it.
    void SetRange(int aRange);

    // The period's first moment (the start of its first day) and last (the
    // end of its last day, or now for a range "to date").
    QDateTime StartDate() const { return fStart; }
    QDateTime EndDate() const { return fEnd; }

    // Fills both dates for the range at the clock's now; nothing for
    // drCustom or an appended entry.
    void ApplyRange(int aRange);
    // The dates of a range on a given now (false for drCustom).
    static bool RangeDates(int aRange, const QDateTime& aNow, QDateTime& aStart, QDateTime& aEnd);

    // Where now comes from (the workstation's clock by default).
    void SetClock(std::function<QDateTime()> aClock) { fClock = std::move(aClock); }

    QLabel* lblDateRange;
    QComboBox* cbDateRange;
    QLabel* lblStartDate;
    QDateEdit* edStartDate;
    QLabel* lblEndDate;
    QDateEdit* edEndDate;

signals:
    void RangeChanged();

private:
    void ShowDates();
    void DateEdited(QDateEdit* aEdit);
    void CheckOrder(QDateEdit* aEdit);

    std::function<QDateTime()> fClock;
    QDateTime fStart;
    QDateTime fEnd;
    bool fShowing = false;
};
