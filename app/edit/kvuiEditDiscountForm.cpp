#include "kvuiEditDiscountForm.h"

#include "kvuiEditFormFactory.h"
#include "kvuiObjectBinding.h"

#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QFormLayout>

TEditDiscountForm::TEditDiscountForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboDiscount"), aParent)
{
    SetPageCaption(tr("Discount Properties"));
    NameLabel(tr("Discount description:"));
    HideBaseRow(DescriptionMemo());
    HideBaseRow(DescriptionHint());
    auto* percent = new QLineEdit(BaseInfoPage());
    percent->setObjectName(QStringLiteral("edPercentage"));
    auto* row = new QHBoxLayout;
    row->addWidget(percent, 1);
    row->addWidget(new QLabel(tr("%"), BaseInfoPage()));
    BaseInfoLayout()->insertRow(2, tr("Percentage:"), row);
    percent->setAccessibleName(tr("Percentage"));
    Exposer()->Bind(percent, QStringLiteral("Percentage"), TkvPostMode::OnApply, QStringLiteral("##0.00"));
    LimitRange(percent, -100, 100);
}

void kvuiEditDiscountFormRegister()
{
    kvRegisterEditForm<TEditDiscountForm>(QStringLiteral("TQLboDiscount"));
}
