#pragma once

// Spelling checked as the user types, in every window of the form bases:
// the free-text fields (notes and descriptions, and one-line fields that
// are not passwords, numbers, dates, codes or look-ups) underline the words
// the spell checker does not know, and a right-click on such a word
// offers the dictionary's suggestions, "Add to Dictionary" and "Ignore All"
// above the usual editing commands. A field, or a whole window, is left
// alone when its "spellCheck" property is false. Without a dictionary
// nothing is underlined.

#include <QObject>

class QMenu;
class QPoint;
class QWidget;

// Set to false on a field or a window to keep spelling out of it.
inline constexpr char kvSpellCheckProperty[] = "spellCheck";

// Whether aField should be checked: a free-text field, editable, and
// neither it nor a parent switched off by kvSpellCheckProperty.
bool kvWantsLiveSpelling(const QWidget* aField);
// Checks spelling in every field of aWindow that wants it; fields already
// checked are left as they are.
void kvAttachLiveSpelling(QWidget* aWindow);
// The context menu of aField for the point aPos (in its viewport, for a
// text box) with
// the spelling commands on top when a misspelt word is there; nullptr when
// there is none. The caller owns the menu.
QMenu* kvSpellingMenu(QWidget* aField, const QPoint& aPos);

// Watches the checked fields for the context menu and tells every
// highlighter when a word became known.
class TkvLiveSpelling : public QObject
{
    Q_OBJECT
public:
    static TkvLiveSpelling& Instance();

    void Watch(QWidget* aField);

signals:
    void WordsChanged();

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    TkvLiveSpelling() = default;
};
