#pragma once

// A date field that may be empty: the date is typed in the locale's short
// form with a four-digit year ("4/1/2024"), or with two digits for the
// year; emptying the field clears the date. Up and Down step a day, Page Up
// and Page Down a month (from today when the field is empty); what cannot
// become a date is refused while typing. The binding shows and writes it as
// a line edit, so a null date is an empty field both ways.

#include <QDate>
#include <QLineEdit>

class TkvDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TkvDateEdit(QWidget* aParent = nullptr);

    // The date typed, invalid when the field is empty or holds no date.
    QDate Date() const;
    // Shows a date; an invalid one empties the field.
    void SetDate(const QDate& aDate);

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    // Replaces the text as typing would, so that listeners hear an edit.
    void TypeDate(const QDate& aDate);
};
