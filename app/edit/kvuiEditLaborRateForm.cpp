#include "kvuiEditLaborRateForm.h"

#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "qlboLaborRate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString cBuiltInRates[] = {QStringLiteral("qSystem - Design Labor Rate"),
                                 QStringLiteral("qSystem - Production Labor Rate")};
}

TEditLaborRateForm::TEditLaborRateForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboLaborRate"), aParent)
{
    SetPageCaption(tr("Labor Rate Properties"));
    edBaseRate = new QLineEdit(BaseInfoPage());
    edBaseRate->setObjectName(QStringLiteral("edBaseRate"));
    edBaseRate->setAccessibleName(tr("Rate"));
    cbPer = new QComboBox(BaseInfoPage());
    cbPer->setObjectName(QStringLiteral("cbPer"));
    cbPer->addItems({tr("Hour"), tr("Minute")});
    cbPer->setAccessibleName(tr("per"));
    auto* row = new QHBoxLayout;
    row->addWidget(edBaseRate, 1);
    row->addWidget(new QLabel(tr("per"), BaseInfoPage()));
    row->addWidget(cbPer);
    BaseInfoLayout()->insertRow(2, tr("Rate"), row);
    cbIsDesignRate = new QCheckBox(tr("Is a design rate"), BaseInfoPage());
    cbIsDesignRate->setObjectName(QStringLiteral("cbIsDesignRate"));
    BaseInfoLayout()->insertRow(3, QString(), cbIsDesignRate);
    Exposer()->Bind(edBaseRate, QStringLiteral("BaseRate"), TkvPostMode::OnApply, QStringLiteral("0.00##"));
    Exposer()->Bind(cbPer, QStringLiteral("BaseRateInterval"), TkvPostMode::AtOnce);
    Exposer()->Bind(cbIsDesignRate, QStringLiteral("IsDesignRate"));
}

void TEditLaborRateForm::InitializeDefaults()
{
    TBasicEditListEditor::InitializeDefaults();
    const auto* rate = dynamic_cast<const TQLboLaborRate*>(eObject());
    const bool builtIn = rate && (rate->Id() == cBuiltInRates[0] || rate->Id() == cBuiltInRates[1]);
    cbIsDesignRate->setEnabled(!builtIn && !Exposer()->ReadOnly());
}

void TEditLaborRateForm::OKButtonClick()
{
    OKButton()->setFocus(Qt::OtherFocusReason);
    auto* rate = dynamic_cast<TQLboLaborRate*>(eObject());
    if (!rate || !ApplyEdits())
        return;
    const Currency amount = rate->BaseRate();
    const QString shown = kvCurrencyString(amount);
    const QString updated = tr("The rate has been updated for you.");
    // A rate just switched is not questioned the other way round.
    if (rate->BaseRateInterval() == briHour && amount < Currency::FromUnits(20)
        && DialogService->MessageDlg(tr("%1 is a fairly low hourly rate. "
                                        "Did you intend for this to be a per-minute rate instead?")
                                         .arg(shown),
                                     mtConfirmation, mbYes | mbNo)
               == mrYes) {
        cbPer->setCurrentIndex(briMinute);
        DialogService->ShowMessage(updated);
    } else if (rate->BaseRateInterval() == briMinute && amount > Currency::FromUnits(10)
        && DialogService->MessageDlg(tr("%1 is a fairly high per-minute rate. "
                                        "Did you intend for this to be an hourly rate instead?")
                                         .arg(shown),
                                     mtConfirmation, mbYes | mbNo)
               == mrYes) {
        cbPer->setCurrentIndex(briHour);
        DialogService->ShowMessage(updated);
    }
    TBasicEditListEditor::OKButtonClick();
}

void kvuiEditLaborRateFormRegister()
{
    kvRegisterEditForm<TEditLaborRateForm>(QStringLiteral("TQLboLaborRate"));
}
