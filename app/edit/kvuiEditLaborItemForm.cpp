#include "kvuiEditLaborItemForm.h"

#include "kvuiDisplayFormats.h"
#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"
#include "qlboLaborItem.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QDoubleValidator>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TEditLaborItemForm::TEditLaborItemForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboLaborItem"), aParent)
{
    SetPageCaption(tr("Labor Item Properties"));
    edTime = new QLineEdit(BaseInfoPage());
    edTime->setObjectName(QStringLiteral("edTime"));
    edTime->setAccessibleName(tr("This item usually takes"));
    edTime->setValidator(new QDoubleValidator(0, 1e6, 4, edTime));
    cbTimeUnit = new QComboBox(BaseInfoPage());
    cbTimeUnit->setObjectName(QStringLiteral("cbTimeUnit"));
    cbTimeUnit->addItems({tr("Hour(s)"), tr("Minute(s)")});
    cbTimeUnit->setAccessibleName(tr("Time unit"));
    auto* time = new QHBoxLayout;
    time->addWidget(edTime, 1);
    time->addWidget(cbTimeUnit);
    BaseInfoLayout()->insertRow(2, tr("This item usually takes:"), time);

    auto* source = new QGroupBox(tr("Base This Labor Item On:"), BaseInfoPage());
    rbExistingRate = new QRadioButton(tr("An Existing Hourly Rate"), source);
    rbExistingRate->setObjectName(QStringLiteral("rbExistingRate"));
    cbLaborRate = new TkvLookupCombo(source);
    cbLaborRate->setObjectName(QStringLiteral("cbLaborRate"));
    cbLaborRate->setAccessibleName(tr("Existing hourly rate"));
    rbCustomRate = new QRadioButton(tr("A Custom Hourly Rate"), source);
    rbCustomRate->setObjectName(QStringLiteral("rbCustomRate"));
    edCustomRate = new QLineEdit(source);
    edCustomRate->setObjectName(QStringLiteral("edCustomRate"));
    edCustomRate->setAccessibleName(tr("Custom rate"));
    cbCustomPer = new QComboBox(source);
    cbCustomPer->setObjectName(QStringLiteral("cbCustomPer"));
    cbCustomPer->addItems({tr("Hour"), tr("Minute")});
    cbCustomPer->setAccessibleName(tr("per"));
    auto* custom = new QHBoxLayout;
    custom->addWidget(edCustomRate, 1);
    custom->addWidget(new QLabel(tr("per"), source));
    custom->addWidget(cbCustomPer);
    auto* layout = new QVBoxLayout(source);
    layout->addWidget(rbExistingRate);
    layout->addWidget(cbLaborRate);
    layout->addWidget(rbCustomRate);
    layout->addLayout(custom);
    BaseInfoLayout()->insertRow(3, source);

    new TkvListLookup(this, cbLaborRate, QStringLiteral("LaborRates_AcctLink"), false);
    Exposer()->Bind(cbLaborRate, QStringLiteral("ReferencedLaborRate"), TkvPostMode::AtOnce);
    Exposer()->Bind(edCustomRate, QStringLiteral("CustomLaborRate.BaseRate"), TkvPostMode::OnApply,
                    QStringLiteral("0.00##"));
    const auto choose = [this](bool aCustom) {
        return kvGuarded([this, aCustom](bool aChecked) {
            auto* item = dynamic_cast<TQLboLaborItem*>(eObject());
            if (!aChecked || fFilling || !item)
                return;
            item->SetUseCustomRate(aCustom);
            UpdateRateControls();
        });
    };
    connect(rbExistingRate, &QRadioButton::toggled, this, choose(false));
    connect(rbCustomRate, &QRadioButton::toggled, this, choose(true));
    connect(cbTimeUnit, &QComboBox::currentIndexChanged, this, kvGuarded([this] {
                if (!fFilling)
                    ApplyIntervals();
            }));
    connect(cbCustomPer, &QComboBox::currentIndexChanged, this, kvGuarded([this] {
                if (!fFilling)
                    ApplyIntervals();
            }));
    connect(edTime, &QLineEdit::editingFinished, this, kvGuarded([this] { ApplyIntervals(); }));
}

void TEditLaborItemForm::InitializeDefaults()
{
    const QScopedValueRollback<bool> filling(fFilling, true);
    TBasicEditListEditor::InitializeDefaults();
    auto* item = dynamic_cast<TQLboLaborItem*>(eObject());
    if (!item)
        return;
    fShowsMinutes = item->GetBaseRateInterval() == briMinute;
    cbTimeUnit->setCurrentIndex(fShowsMinutes ? 1 : 0);
    if (TQLboLaborRate* custom = item->GetCustomLaborRate())
        cbCustomPer->setCurrentIndex(custom->BaseRateInterval() == briMinute ? 1 : 0);
    (item->UseCustomRate() ? rbCustomRate : rbExistingRate)->setChecked(true);
    ShowTime();
    UpdateRateControls();
}

void TEditLaborItemForm::ShowTime()
{
    auto* item = dynamic_cast<TQLboLaborItem*>(eObject());
    if (!item)
        return;
    const double time = fShowsMinutes ? item->GetMinutes() : item->GetHours();
    edTime->setText(QLocale().toString(time, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$"))));
}

void TEditLaborItemForm::ApplyTypedTime()
{
    auto* item = dynamic_cast<TQLboLaborItem*>(eObject());
    bool ok = false;
    const double time = QLocale().toDouble(edTime->text(), &ok);
    if (!item || !ok)
        return;
    if (fShowsMinutes)
        item->SetMinutes(time);
    else
        item->SetHours(time);
}

void TEditLaborItemForm::UpdateRateControls()
{
    const bool custom = rbCustomRate->isChecked();
    cbLaborRate->setEnabled(!custom);
    edCustomRate->setEnabled(custom);
    cbCustomPer->setEnabled(custom);
}

void TEditLaborItemForm::ApplyIntervals()
{
    auto* item = dynamic_cast<TQLboLaborItem*>(eObject());
    if (!item)
        return;
    // What is typed is in the unit shown so far; the field then shows the
    // time in the unit chosen.
    ApplyTypedTime();
    const bool minutes = cbTimeUnit->currentIndex() == 1;
    item->SetBaseRateInterval(minutes ? briMinute : briHour);
    if (minutes != fShowsMinutes) {
        fShowsMinutes = minutes;
        ShowTime();
    }
    if (item->UseCustomRate())
        if (TQLboLaborRate* custom = item->GetCustomLaborRate())
            custom->SetBaseRateInterval(cbCustomPer->currentIndex() == 1 ? briMinute : briHour);
}

void TEditLaborItemForm::OKButtonClick()
{
    ApplyIntervals();
    TBasicEditListEditor::OKButtonClick();
}

void kvuiEditLaborItemFormRegister()
{
    kvRegisterEditForm<TEditLaborItemForm>(QStringLiteral("TQLboLaborItem"));
}
