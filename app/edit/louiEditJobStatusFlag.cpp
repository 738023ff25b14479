#include "louiEditJobStatusFlag.h"

#include "kvuiEditFormFactory.h"
#include "kvuiObjectBinding.h"

#include <QComboBox>
#include <QFormLayout>

TEditJobStatusFlagForm::TEditJobStatusFlagForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboJobStatusFlag"), aParent)
{
    SetPageCaption(tr("Job Status Flag Properties"));
    auto* type = new QComboBox(BaseInfoPage());
    type->setObjectName(QStringLiteral("cbStatusFlagType"));
    type->addItems({tr("Jobs"), tr("Estimates"), tr("Purchase Orders")});
    BaseInfoLayout()->insertRow(2, tr("Use This Status Flag For"), type);
    Exposer()->Bind(type, QStringLiteral("StatusFlagType"), TkvPostMode::AtOnce);
}

void louiEditJobStatusFlagRegister()
{
    kvRegisterEditForm<TEditJobStatusFlagForm>(QStringLiteral("TQLboJobStatusFlag"));
}
