#include "kvuiEditMachineForm.h"

#include "kvuiEditFormFactory.h"
#include "kvuiListLookup.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"

#include <QFormLayout>

TEditMachineForm::TEditMachineForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboMachine"), aParent)
{
    SetPageCaption(tr("Machine Properties"));
    cbLaborRate = new TkvLookupCombo(BaseInfoPage());
    cbLaborRate->setObjectName(QStringLiteral("cbLaborRate"));
    BaseInfoLayout()->insertRow(2, tr("Production Labor Rate To Use For This Machine"), cbLaborRate);
    new TkvListLookup(this, cbLaborRate, QStringLiteral("LaborRates_AcctLink"), false);
    Exposer()->Bind(cbLaborRate, QStringLiteral("LaborRate"), TkvPostMode::AtOnce);
}

void kvuiEditMachineFormRegister()
{
    kvRegisterEditForm<TEditMachineForm>(QStringLiteral("TQLboMachine"));
}
