/*
 * Keeps the date only as the text of a line edit: reading parses that text, showing formats a date
 * into it, and the arrow and page keys read, shift and rewrite it.
 */
#include "kvuiDateEdit.h"

#include "kvUtils.h"
#include "kvuiDisplayFormats.h"
#include "kvuiValidators.h"

#include <QKeyEvent>

TkvDateEdit::TkvDateEdit(QWidget* aParent)
    : QLineEdit(aParent)
{
    setValidator(new TkvDateValidator(this));
    setPlaceholderText(kvDateFormat());
    setClearButtonEnabled(true);
}

QDate TkvDateEdit::Date() const
{
    return kvParseDate(text());
}

void TkvDateEdit::SetDate(const QDate& aDate)
{
    setText(kvFormatDate(aDate));
}

void TkvDateEdit::TypeDate(const QDate& aDate)
{
    // insert replaces the selection and emits textEdited, which setText in SetDate does not.
    selectAll();
    insert(kvFormatDate(aDate));
}

void TkvDateEdit::keyPressEvent(QKeyEvent* aEvent)
{
    if (isReadOnly() || aEvent->modifiers() & ~Qt::KeypadModifier) {
        QLineEdit::keyPressEvent(aEvent);
        return;
    }
    const QDate shown = Date();
    // With no readable date there is nothing to step from, so the key puts in today unshifted.
    const QDate from = shown.isValid() ? shown : QDate::currentDate();
    switch (aEvent->key()) {
    case Qt::Key_Up: TypeDate(shown.isValid() ? from.addDays(1) : from); break;
    case Qt::Key_Down: TypeDate(shown.isValid() ? from.addDays(-1) : from); break;
    // addMonths stops at the month's last day: January 31 goes to the end of February.
    case Qt::Key_PageUp: TypeDate(shown.isValid() ? from.addMonths(1) : from); break;
    case Qt::Key_PageDown: TypeDate(shown.isValid() ? from.addMonths(-1) : from); break;
    default: QLineEdit::keyPressEvent(aEvent); return;
    }
    aEvent->accept();
}
