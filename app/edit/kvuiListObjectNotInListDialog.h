#pragma once

// "Item Not In List": the answer of every look-up to a typed name that no
// member of its list has. The user adds a member of that name at once
// ("Quick Add", offered only for members that need nothing but a name),
// sets one up in its editor ("Set Up"), or cancels. The modal result is OK
// when a member was added or set up, Cancel otherwise.

#include "kvuiBasicDialog.h"

#include "PersistentObject.h"

class QLabel;
class TClassMetadata;
class QPushButton;
class TQLboListMember;

class TListObjectNotInListDialog : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TListObjectNotInListDialog(QWidget* aParent = nullptr);
    ~TListObjectNotInListDialog() override;

    // A name and the member class.
    int GoModal(const QString& aUniqueListName, const TClassMetadata* AListObjectClass, bool aQuickAddOK);
    // A prepared member: its name and class are taken from it.
    int GoModal(TQLboListMember* aTemplateObject, bool aQuickAddOK);
    // A name and a list name: a new member of the list's class, in the list.
    int GoModal(const QString& aUniqueListName, const QString& AListID, bool aQuickAddOK);

    QString UniqueListName() const { return fUniqueListName; }
    QString ListObjectClass() const { return fListObjectClass; }
    TQLboListMember* TemplateObject() const { return fTemplateObject.Get(); }
    QString Message() const;

    void QuickAddButtonClick();
    void SetUpButtonClick();

private:
    int Run(bool aQuickAddOK);
    TObjectRef<TQLboListMember> Member();

    QLabel* lblNotInList;
    QPushButton* QuickAddButton;
    QPushButton* SetUpButton;
    QPushButton* CancelButton;
    QString fUniqueListName;
    QString fListObjectClass;
    TObjectRef<TQLboListMember> fTemplateObject;
};
