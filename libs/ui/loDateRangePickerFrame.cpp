#include "loDateRangePickerFrame.h"

#include "kvUtils.h"
#include "kvuiDisplayFormats.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QScopedValueRollback>

namespace {

const QTime cEndOfDay(23, 59, 59, 999);

QDateTime StartOf(const QDate& aDate)
{
    return QDateTime(aDate, QTime(0, 0));
}

QDateTime EndOf(const QDate& aDate)
{
    return QDateTime(aDate, cEndOfDay);
}

QLabel* Labelled(const QString& aName, const QString& aText, QWidget* aControl, QWidget* aParent)
{
    auto* label = new QLabel(aText, aParent);
    label->setObjectName(aName);
    label->setBuddy(aControl);
    aControl->setAccessibleName(QString(aText).remove(QLatin1Char(':')));
    return label;
}

} // namespace

TDateRangePickerFrame::TDateRangePickerFrame(QWidget* aParent)
    : QFrame(aParent)
    , fClock([] { return QDateTime::currentDateTime(); })
    , fStart(StartOf(QDate::currentDate()))
    , fEnd(EndOf(QDate::currentDate()))
{
    setObjectName(QStringLiteral("DateRangePickerFrame"));
    cbDateRange = new QComboBox(this);
    cbDateRange->setObjectName(QStringLiteral("cbDateRange"));
    cbDateRange->addItems({tr("Custom Dates..."), tr("All Dates"), tr("Current Week"), tr("Current Week To Date"),
                           tr("Current Month"), tr("Current Month To Date"), tr("Current Quarter"),
                           tr("Current Quarter To Date"), tr("Current Year"), tr("Current Year To Date")});
    edStartDate = new QDateEdit(this);
    edStartDate->setObjectName(QStringLiteral("edStartDate"));
    edEndDate = new QDateEdit(this);
    edEndDate->setObjectName(QStringLiteral("edEndDate"));
    for (QDateEdit* edit : {edStartDate, edEndDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(kvDateFormat());
        edit->setMinimumDate(QDate(1753, 1, 1));
    }
    lblDateRange = Labelled(QStringLiteral("lblDateRange"), tr("Select Date Range:"), cbDateRange, this);
    lblStartDate = Labelled(QStringLiteral("lblStartDate"), tr("Start Date:"), edStartDate, this);
    lblEndDate = Labelled(QStringLiteral("lblEndDate"), tr("End Date:"), edEndDate, this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblDateRange, 0, 0);
    layout->addWidget(cbDateRange, 0, 1, 1, 3);
    layout->addWidget(lblStartDate, 1, 0);
    layout->addWidget(edStartDate, 1, 1);
    layout->addWidget(lblEndDate, 1, 2);
    layout->addWidget(edEndDate, 1, 3);

    connect(cbDateRange, &QComboBox::currentIndexChanged, this, kvGuarded([this](int aIndex) {
        if (!fShowing)
            ApplyRange(aIndex);
    }));
    for (QDateEdit* edit : {edStartDate, edEndDate}) {
        connect(edit, &QDateEdit::dateChanged, this, kvGuarded([this, edit] { DateEdited(edit); }));
        connect(edit, &QDateEdit::editingFinished, this, kvGuarded([this, edit] { CheckOrder(edit); }));
        connect(edit->calendarWidget(), &QCalendarWidget::clicked, this, kvGuarded([this, edit] { CheckOrder(edit); }));
    }
    ShowDates();
}

TDateRangePickerFrame::~TDateRangePickerFrame()
{
    // A frame destroyed while shown loses its window's focus on the way
    // down: a date edit would then finish editing into a frame that is no
    // longer one.
    for (QDateEdit* edit : {edStartDate, edEndDate}) {
        edit->disconnect(this);
        edit->calendarWidget()->disconnect(this);
    }
    cbDateRange->disconnect(this);
}

void TDateRangePickerFrame::Initialize()
{
    SetRange(drCurrentMonthToDate);
}

int TDateRangePickerFrame::RangeIndex() const
{
    return cbDateRange->currentIndex();
}

void TDateRangePickerFrame::SetRange(int aRange)
{
    if (cbDateRange->currentIndex() == aRange)
        ApplyRange(aRange);
    else
        cbDateRange->setCurrentIndex(aRange);
}

bool TDateRangePickerFrame::RangeDates(int aRange, const QDateTime& aNow, QDateTime& aStart, QDateTime& aEnd)
{
    const QDate today = aNow.date();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const QDate firstOfQuarter(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    const QDate firstOfYear(today.year(), 1, 1);
    switch (aRange) {
    case drAllDates:
        aStart = StartOf(QDate(1980, 1, 1));
        aEnd = aNow;
        return true;
    case drCurrentWeek:
    case drCurrentWeekToDate:
        aStart = StartOf(monday);
        aEnd = aRange == drCurrentWeek ? EndOf(monday.addDays(6)) : aNow;
        return true;
    case drCurrentMonth:
    case drCurrentMonthToDate:
        aStart = StartOf(firstOfMonth);
        aEnd = aRange == drCurrentMonth ? EndOf(firstOfMonth.addMonths(1).addDays(-1)) : aNow;
        return true;
    case drCurrentQuarter:
    case drCurrentQuarterToDate:
        aStart = StartOf(firstOfQuarter);
        aEnd = aRange == drCurrentQuarter ? EndOf(firstOfQuarter.addMonths(3).addDays(-1)) : aNow;
        return true;
    case drCurrentYear:
    case drCurrentYearToDate:
        aStart = StartOf(firstOfYear);
        aEnd = aRange == drCurrentYear ? EndOf(QDate(today.year(), 12, 31)) : aNow;
        return true;
    default:
        return false;
    }
}

void TDateRangePickerFrame::ApplyRange(int aRange)
{
    if (!RangeDates(aRange, fClock(), fStart, fEnd))
        return;
    ShowDates();
    emit RangeChanged();
}

void TDateRangePickerFrame::ShowDates()
{
    const QScopedValueRollback<bool> showing(fShowing, true);
    edStartDate->setDate(fStart.date());
    edEndDate->setDate(fEnd.date());
}

void TDateRangePickerFrame::DateEdited(QDateEdit* aEdit)
{
    if (fShowing)
        return;
    // A named range never shows dates changed by hand.
    {
        const QScopedValueRollback<bool> showing(fShowing, true);
        cbDateRange->setCurrentIndex(drCustom);
    }
    // A date the user chose covers the whole of that day.
    if (aEdit == edStartDate)
        fStart = StartOf(edStartDate->date());
    else
        fEnd = EndOf(edEndDate->date());
    emit RangeChanged();
}

void TDateRangePickerFrame::CheckOrder(QDateEdit* aEdit)
{
    if (RangeIndex() != drCustom || edStartDate->date() <= edEndDate->date())
        return;
    // The date just changed takes the other one.
    if (aEdit == edStartDate)
        fStart = StartOf(edEndDate->date());
    else
        fEnd = EndOf(edStartDate->date());
    ShowDates();
    emit RangeChanged();
    DialogService->MessageDlg(tr("Start Date cannot be greater than End Date."), mtError, mbOK);
}
