#include "kvuiEditMachineForm.h"

#include "kvuiEditFormFactory.h"
#include "kvuiListLookup.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "qlboLaborRate.h"

#include <QFormLayout>

TEditMachineForm::TEditMachineForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboMachine"), aParent)
{
    SetPageCaption(tr("Machine Properties"));
    cbLaborRate = new TkvLookupCombo(BaseInfoPage());
    cbLaborRate->setObjectName(QStringLiteral("cbLaborRate"));
    BaseInfoLayout()->insertRow(2, tr("Production Labor Rate To Use For This Machine"), cbLaborRate);
    auto* rates = new TkvListLookup(this, cbLaborRate, QStringLiteral("LaborRates_AcctLink"), false);
    // A machine's time is production time: design rates are not offered.
    rates->SetFilter([](const QString& aId) {
        const TObjectRef<TPersistentObject> member = TPersistentObject::Retrieve(QStringLiteral("TQLboLaborRate"), aId);
        const auto* rate = dynamic_cast<const TQLboLaborRate*>(member.Get());
        return rate && !rate->IsDesignRate();
    });
    Exposer()->Bind(cbLaborRate, QStringLiteral("LaborRate"), TkvPostMode::AtOnce);
}

void kvuiEditMachineFormRegister()
{
    kvRegisterEditForm<TEditMachineForm>(QStringLiteral("TQLboMachine"));
}
