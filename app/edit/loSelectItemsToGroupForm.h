#pragma once

// Makes a group out of lines the user picks: the root's lines in a check
// list; "Group Selected Items" asks once, asks for the group's description
// and moves copies of the checked lines, in their order, into a new group
// at the end of the root. The lines taken out are only taken out of the
// document in memory: the document's store removes their stored rows, and
// a document closed without saving keeps them.

#include "kvuiBasicChildForm.h"

class QListWidget;
class QPushButton;
class TQLboLineItem;

class TSelectItemsToGroupForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TSelectItemsToGroupForm(QWidget* aParent = nullptr);
    ~TSelectItemsToGroupForm() override;

    // Shows the window modally on the root's lines; mrOk when a group was
    // made.
    int GoModal(TQLboLineItem* aLineItem);

    QListWidget* CheckList() const { return CheckListBox1; }
    void GroupSelectedItems();

protected:
    QString GetFormCaption() override;

private:
    void UpdateButton();

    TQLboLineItem* fLineItem = nullptr;
    QListWidget* CheckListBox1;
    QPushButton* btnGroupSelectedItems;
    QPushButton* btnCancel;
};
