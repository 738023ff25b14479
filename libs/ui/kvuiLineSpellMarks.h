#pragma once

// The misspelling underline for a one-line field: a see-through layer over
// the field that draws a red wavy line under the words the spell checker
// does not know. A line edit cannot format its text, and it does not tell
// how far it has scrolled, so the words are marked while the whole text
// fits in the field; a longer text is left unmarked rather than marked in
// the wrong place.

#include "kvSpellChecker.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLineEdit;

class TkvLineSpellMarks : public QWidget
{
    Q_OBJECT
public:
    explicit TkvLineSpellMarks(QLineEdit* aField);

    // The marks on aField, if it has them.
    static TkvLineSpellMarks* Of(const QLineEdit* aField);
    // The words underlined now.
    QList<TkvMisspelling> Marked() const;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;

private:
    void Recheck();
    // Where the text starts and its baseline; false when it does not fit.
    bool TextOrigin(QPoint& aOrigin) const;

    QPointer<QLineEdit> fField;
    QList<TkvMisspelling> fMisspellings;
};
