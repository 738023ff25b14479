#include "kvuiListObjectNotInListDialog.h"

#include "ClassMetadata.h"
#include "PersistentModel.h"
#include "kvHelpContextIDs.h"
#include "kvLists.h"
#include "kvuiGuard.h"
#include "kvuiEditFormFactory.h"
#include "qlboItem.h"
#include "qlboListMember.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TListObjectNotInListDialog::TListObjectNotInListDialog(QWidget* aParent)
    : TBasicDialog(aParent)
{
    setWindowTitle(tr("Item Not In List"));
    SetHelpContext(kvHelpContextIDs::HC_GENERAL);
    lblNotInList = new QLabel(MainPanel());
    lblNotInList->setObjectName(QStringLiteral("lblNotInList"));
    lblNotInList->setWordWrap(true);
    lblNotInList->setMinimumWidth(300);
    QuickAddButton = NewButton(QStringLiteral("QuickAddButton"), tr("&Quick Add"), MainPanel());
    SetUpButton = NewButton(QStringLiteral("SetUpButton"), tr("&Set Up"), MainPanel());
    CancelButton = NewButton(QStringLiteral("CancelButton"), tr("Cancel"), MainPanel());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(QuickAddButton);
    buttons->addWidget(SetUpButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(lblNotInList);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    connect(QuickAddButton, &QPushButton::clicked, this, kvGuarded([this] { QuickAddButtonClick(); }));
    connect(SetUpButton, &QPushButton::clicked, this, kvGuarded([this] { SetUpButtonClick(); }));
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TListObjectNotInListDialog::~TListObjectNotInListDialog() = default;

QString TListObjectNotInListDialog::Message() const
{
    QString caption = TQLboObject::SingularNameOf(fListObjectClass);
    if (const auto* item = dynamic_cast<const TQLboItem*>(fTemplateObject.Get()); item && kvgListRegistry)
        if (const TkvCachedList* list = kvgListRegistry->FindList(item->ListID()))
            caption = list->DisplayNameSingular();
    return fUniqueListName + tr(" is not in the ") + caption + tr(" list.");
}

int TListObjectNotInListDialog::GoModal(const QString& aUniqueListName, const TClassMetadata* AListObjectClass,
                                        bool aQuickAddOK)
{
    fUniqueListName = aUniqueListName;
    fListObjectClass = AListObjectClass ? AListObjectClass->Name() : QString();
    fTemplateObject = nullptr;
    return Run(aQuickAddOK);
}

int TListObjectNotInListDialog::GoModal(TQLboListMember* aTemplateObject, bool aQuickAddOK)
{
    fTemplateObject = aTemplateObject;
    fUniqueListName = aTemplateObject ? aTemplateObject->UniqueListName() : QString();
    fListObjectClass = aTemplateObject ? aTemplateObject->ClassName() : QString();
    return Run(aQuickAddOK);
}

int TListObjectNotInListDialog::GoModal(const QString& aUniqueListName, const QString& AListID, bool aQuickAddOK)
{
    const TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindList(AListID) : nullptr;
    const QString className = list ? list->InstantObjectClassName() : QString();
    if (className.isEmpty())
        return GoModal(aUniqueListName, static_cast<const TClassMetadata*>(nullptr), aQuickAddOK);
    auto object = TPersistentObject::Create(className);
    TObjectRef<TQLboListMember> member(dynamic_cast<TQLboListMember*>(object.Get()));
    if (member) {
        member->SetUniqueListName(aUniqueListName);
        member->SetListID(AListID);
    }
    return GoModal(member.Get(), aQuickAddOK);
}

int TListObjectNotInListDialog::Run(bool aQuickAddOK)
{
    lblNotInList->setText(Message());
    QuickAddButton->setVisible(aQuickAddOK);
    QuickAddButton->setDefault(aQuickAddOK);
    SetUpButton->setDefault(!aQuickAddOK);
    return TBasicDialog::GoModal(poScreenCenter, false);
}

TObjectRef<TQLboListMember> TListObjectNotInListDialog::Member()
{
    if (fTemplateObject)
        return fTemplateObject;
    if (fListObjectClass.isEmpty())
        return {};
    auto object = TPersistentObject::Create(fListObjectClass);
    TObjectRef<TQLboListMember> member(dynamic_cast<TQLboListMember*>(object.Get()));
    if (member)
        member->SetUniqueListName(fUniqueListName);
    return member;
}

void TListObjectNotInListDialog::QuickAddButtonClick()
{
    TObjectRef<TQLboListMember> member = Member();
    if (!member) {
        done(mrCancel);
        return;
    }
    member->Store(TConflictAction::Ignore);
    done(mrOk);
}

void TListObjectNotInListDialog::SetUpButtonClick()
{
    TObjectRef<TQLboListMember> member = Member();
    if (!member || !EditFormFactory) {
        done(mrCancel);
        return;
    }
    const int result = EditFormFactory->EditItem(member.Get(), false);
    done(result == mrOk ? mrOk : mrCancel);
}
