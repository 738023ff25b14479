#include "kvuiEditTermsForm.h"

#include "kvuiEditFormFactory.h"
#include "kvuiObjectBinding.h"

#include <QComboBox>
#include <QFormLayout>

TEditTermsForm::TEditTermsForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboTerms"), aParent)
{
    SetPageCaption(tr("Terms Properties"));
    DescriptionLabel(tr("Terms:"));
    auto* type = new QComboBox(BaseInfoPage());
    type->setObjectName(QStringLiteral("cbTermsType"));
    type->addItems({tr("Estimate Terms"), tr("Invoice Terms")});
    BaseInfoLayout()->insertRow(2, tr("Terms Type:"), type);
    Exposer()->Bind(type, QStringLiteral("TermsType"));
}

void kvuiEditTermsFormRegister()
{
    kvRegisterEditForm<TEditTermsForm>(QStringLiteral("TQLboTerms"));
}
