#include "kvuiEditCustomMessageForm.h"

#include "kvuiEditFormFactory.h"
#include "kvuiObjectBinding.h"

#include "qlboObject.h"

TEditCustomMessageForm::TEditCustomMessageForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboCustomMessage"), aParent)
{
    SetPageCaption(tr("Custom Message Properties"));
    DescriptionLabel(tr("Custom message:"));
}

QString TEditCustomMessageForm::GetFormCaption()
{
    return TQLboObject::PluralNameOf(ObjectClass().isEmpty() ? QStringLiteral("TQLboCustomMessage") : ObjectClass());
}

void kvuiEditCustomMessageFormRegister()
{
    kvRegisterEditForm<TEditCustomMessageForm>(QStringLiteral("TQLboCustomMessage"));
}
