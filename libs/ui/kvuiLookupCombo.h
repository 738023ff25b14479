#pragma once

// An editable combo box over a list (a column of an item model, each row
// with a key such as the member's Id): typing shows, in a pop-up, the names
// of the list that contain the typed text in any letter case (Enter takes
// the highlighted one, or the first), and a name that is in the list
// selects that member however it was typed. Lists of tens of thousands of
// names open their pop-ups without measuring every row. When the user leaves the box with a
// non-empty text that is no name in the list, NotInList reports it (the
// window then offers to add the member, or puts the box back with Revert).

#include <QComboBox>
#include <QPersistentModelIndex>

#include <functional>

class TkvLookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit TkvLookupCombo(QWidget* aParent = nullptr);

    // The list: the column shown and the columns of the key and, where the
    // key alone does not tell, of the member's class (-1: none).
    void SetList(QAbstractItemModel* aModel, int aDisplayColumn, int aKeyColumn = -1, int aClassColumn = -1);

    // The chosen member's key; empty when none is chosen.
    QString Key() const;
    QString KeyClass() const;
    // Chooses the member with that key (an empty key chooses none); false
    // when the list has no such member, which leaves nothing chosen.
    bool SetKey(const QString& aKey);
    // The row whose name equals aText in any letter case, -1 when none.
    int FindName(const QString& aText) const;
    // Back to the member chosen last (and its name).
    void Revert();

    // Settles the typed text: a name in the list chooses that member, an
    // empty text chooses none, any other text is reported as not in the
    // list. The box does this itself when the user leaves it.
    void Commit();

    // Runs each time the drop-down is about to open, before it shows the
    // list: a window whose list does not follow the store itself reads it
    // again there. The member chosen and the text typed stay.
    void SetBeforePopup(std::function<void()> aReadList);
    void showPopup() override;

    // Fitted to its names (AdjustToContents), a box answers Qt with a lower
    // height than its minimum, and a layout gives it that: it never asks
    // for less than it needs.
    QSize sizeHint() const override;

signals:
    void KeyChanged(const QString& aKey);
    void NotInList(const QString& aText);

protected:
    void focusOutEvent(QFocusEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QString KeyAt(int aRow) const;
    void Choose(int aRow);
    // Shows the chosen member again after the list changed under the box,
    // or what the user is typing there and has not settled yet.
    void ShowChosen();
    void ShowTyped();

    std::function<void()> fBeforePopup;
    int fKeyColumn = -1;
    int fClassColumn = -1;
    QString fChosenKey;
    // The text reported last, not reported again until it is edited (the
    // window that hears of it may take the focus away and back).
    QString fReported;
    bool fCommitting = false;
    // What the user typed last and has not settled (Commit, a name picked).
    bool fTyping = false;
    QString fTyped;
    int fTypedCursor = 0;
};
