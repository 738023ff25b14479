#include "kvuiMembersCombo.h"

#include <QLineEdit>
#include <QSignalBlocker>

TkvMembersCombo::TkvMembersCombo(QWidget* aParent)
    : QComboBox(aParent)
{
}

void TkvMembersCombo::SetMembers(TMembers aMembers)
{
    fMembers = std::move(aMembers);
    Refill();
}

QString TkvMembersCombo::Key() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

void TkvMembersCombo::Refill()
{
    if (!fMembers)
        return;
    const QString key = Key();
    const QString shown = currentIndex() < 0 ? QString() : itemText(currentIndex());
    // What is in the editor and is not the chosen member's name was typed.
    const QString typed = isEditable() ? currentText() : QString();
    const bool typing = isEditable() && typed != shown;
    const QSignalBlocker quiet(this);
    clear();
    for (const TMember& member : fMembers())
        addItem(member.Name, member.Key);
    int chosen = key.isEmpty() ? -1 : findData(key);
    // A box the user cannot type in shows its first member, as Qt's own does.
    if (chosen < 0 && !isEditable() && count() > 0)
        chosen = 0;
    setCurrentIndex(chosen);
    if (typing)
        setEditText(typed);
}

void TkvMembersCombo::showPopup()
{
    Refill();
    QComboBox::showPopup();
}
