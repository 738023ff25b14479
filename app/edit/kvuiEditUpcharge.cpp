#include "kvuiEditUpcharge.h"

#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "qlboUpcharge.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopedValueRollback>

TEditUpchargeForm::TEditUpchargeForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboUpcharge"), aParent)
{
    SetPageCaption(tr("Upcharge Properties"));
    NameLabel(tr("Upcharge Description"));
    HideBaseRow(DescriptionMemo());
    HideBaseRow(DescriptionHint());
    cbTask = new QComboBox(BaseInfoPage());
    cbTask->setObjectName(QStringLiteral("cbTask"));
    cbTask->addItems({tr("Design Task"), tr("Production Task"), tr("Dollar Amount")});
    cbTask->setAccessibleName(tr("Upcharge Type"));
    cbUnit = new QComboBox(BaseInfoPage());
    cbUnit->setObjectName(QStringLiteral("cbUnit"));
    cbUnit->addItems({tr("Minutes"), tr("Percent")});
    cbUnit->setAccessibleName(tr("Upcharge unit"));
    auto* type = new QHBoxLayout;
    type->addWidget(cbTask, 1);
    type->addWidget(cbUnit);
    BaseInfoLayout()->insertRow(2, tr("Upcharge Type"), type);
    edValue = new QLineEdit(BaseInfoPage());
    edValue->setObjectName(QStringLiteral("edValue"));
    edValue->setAccessibleName(tr("Value"));
    edAmount = new QLineEdit(BaseInfoPage());
    edAmount->setObjectName(QStringLiteral("edAmount"));
    edAmount->setAccessibleName(tr("Value"));
    auto* value = new QHBoxLayout;
    value->addWidget(edValue, 1);
    value->addWidget(edAmount, 1);
    BaseInfoLayout()->insertRow(3, tr("Value"), value);
    Exposer()->Bind(edValue, QStringLiteral("Value"), TkvPostMode::OnApply, QStringLiteral("0.##"));
    Exposer()->Bind(edAmount, QStringLiteral("Value"), TkvPostMode::OnApply, QStringLiteral("0.00##"));
    connect(cbTask, &QComboBox::currentIndexChanged, this, kvGuarded([this] { TypeChosen(); }));
    connect(cbUnit, &QComboBox::currentIndexChanged, this, kvGuarded([this] { TypeChosen(); }));
}

void TEditUpchargeForm::InitializeDefaults()
{
    TBasicEditListEditor::InitializeDefaults();
    ShowType();
}

void TEditUpchargeForm::ShowType()
{
    auto* upcharge = dynamic_cast<TQLboUpcharge*>(eObject());
    if (!upcharge)
        return;
    const QScopedValueRollback<bool> showing(fShowing, true);
    const TkvUpchargeType type = upcharge->GetUpchargeType();
    cbTask->setCurrentIndex(type == utDollarAmount                                  ? 2
                            : (type == utDesignMin || type == utDesignPercent) ? 0
                                                                                   : 1);
    cbUnit->setCurrentIndex(type == utDesignPercent || type == utProductionPercent ? 1 : 0);
    const bool amount = type == utDollarAmount;
    cbUnit->setVisible(!amount);
    edValue->setVisible(!amount);
    edAmount->setVisible(amount);
}

void TEditUpchargeForm::TypeChosen()
{
    auto* upcharge = dynamic_cast<TQLboUpcharge*>(eObject());
    if (fShowing || !upcharge)
        return;
    // Whatever was typed in the field shown so far counts.
    if (!ApplyEdits())
        return;
    const bool percent = cbUnit->currentIndex() == 1;
    TkvUpchargeType type = utDollarAmount;
    if (cbTask->currentIndex() == 0)
        type = percent ? utDesignPercent : utDesignMin;
    else if (cbTask->currentIndex() == 1)
        type = percent ? utProductionPercent : utProductionMin;
    upcharge->SetUpchargeType(type);
    ShowType();
}

void kvuiEditUpchargeRegister()
{
    kvRegisterEditForm<TEditUpchargeForm>(QStringLiteral("TQLboUpcharge"));
}
