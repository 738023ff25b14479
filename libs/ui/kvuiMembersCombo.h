#pragma once

// A combo box of the names of stored members (the custom messages, the
// sales taxes...) that reads them again each time its drop-down opens, so it
// offers what is stored then: members saved, renamed or removed while its
// window is open, here or at another station. The member chosen stays
// chosen while it is still stored, also renamed (it is known by its key);
// for one no longer stored, an editable box shows nothing chosen, and one
// the user cannot type in its first member. An editable box keeps the text
// the user typed.

#include <QComboBox>

#include <functional>

class TkvMembersCombo : public QComboBox
{
    Q_OBJECT
public:
    struct TMember
    {
        QString Name;
        QString Key;
    };
    using TMembers = std::function<QList<TMember>()>;

    explicit TkvMembersCombo(QWidget* aParent = nullptr);

    // Where the members come from; the box fills from it now.
    void SetMembers(TMembers aMembers);
    // Fills the box again from what is stored now.
    void Refill();
    // The chosen member's key; empty when none is chosen.
    QString Key() const;

    void showPopup() override;

private:
    TMembers fMembers;
};
