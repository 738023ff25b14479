/*
 * Edits a sales tax that is either a single rate or a group of rates, switching one window between
 * the two. InitializeDefaults picks the mode from the record and TypeChosen changes it at the
 * user's request; both go through GroupMode or RateMode, which set the record's type and adapt the
 * fields. In group mode LoadRateList fills the checklist and ApplyTicks rebuilds the record's
 * members from the ticks. fSwitching is raised while the code itself changes the combo box or the
 * ticks, so that their signals are not taken for the user's choices.
 */
#include "kvuiEditSalesTaxForm.h"

#include "Broker.h"
#include "ClassMetadata.h"
#include "kvLists.h"
#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "qlboSalesTax.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSqlQuery>

TEditSalesTaxForm::TEditSalesTaxForm(QWidget* aParent)
    : TBasicEditListEditor(QStringLiteral("TQLboSalesTax"), aParent)
{
    SetPageCaption(tr("Sales Tax Properties"));
    RateTypeCombo = new QComboBox(BaseInfoPage());
    RateTypeCombo->setObjectName(QStringLiteral("RateTypeCombo"));
    RateTypeCombo->addItems({tr("Sales Tax Rate"), tr("Sales Tax Group")});
    BaseInfoLayout()->insertRow(0, tr("This item is a"), RateTypeCombo);
    edPercentage = new QLineEdit(BaseInfoPage());
    edPercentage->setObjectName(QStringLiteral("edPercentage"));
    BaseInfoLayout()->insertRow(3, tr("Percentage"), edPercentage);
    Exposer()->Bind(edPercentage, QStringLiteral("Percentage"), TkvPostMode::AtOnce, QStringLiteral("0.00##"));
    lblRates = new QLabel(tr("Include the following sales tax rates:"), BaseInfoPage());
    clbRates = new QListWidget(BaseInfoPage());
    clbRates->setObjectName(QStringLiteral("clbRates"));
    clbRates->setMaximumHeight(110);
    lblRates->setBuddy(clbRates);
    BaseInfoLayout()->insertRow(4, lblRates);
    BaseInfoLayout()->insertRow(5, clbRates);
    connect(RateTypeCombo, &QComboBox::currentIndexChanged, this, kvGuarded([this] { TypeChosen(); }));
    connect(clbRates, &QListWidget::itemChanged, this, kvGuarded([this] { ApplyTicks(); }));
}

QString TEditSalesTaxForm::GetFormCaption()
{
    const auto* tax = dynamic_cast<const TQLboSalesTax*>(eObject());
    if (!tax)
        return TBasicEditListEditor::GetFormCaption();
    return tax->TaxType() == stGroup ? tr("Sales Tax Group") : tr("Sales Tax Rate");
}

QStringList TEditSalesTaxForm::RateNames() const
{
    QStringList names;
    for (int i = 0; i < clbRates->count(); ++i)
        names << clbRates->item(i)->text();
    return names;
}

void TEditSalesTaxForm::InitializeDefaults()
{
    TBasicEditListEditor::InitializeDefaults();
    auto* tax = dynamic_cast<TQLboSalesTax*>(eObject());
    if (!tax)
        return;
    {
        // Setting the index can emit currentIndexChanged, which TypeChosen ignores while the flag
        // is up. The block has to end before GroupMode runs, since ApplyTicks also returns early
        // under the flag.
        const QScopedValueRollback<bool> switching(fSwitching, true);
        RateTypeCombo->setCurrentIndex(tax->TaxType() == stGroup ? 1 : 0);
    }
    RateTypeCombo->setEnabled(tax->IsNew() && !Exposer()->ReadOnly());
    if (tax->TaxType() == stGroup)
        GroupMode();
    else
        RateMode();
    // RateMode leaves the focus in the percentage, so the name takes it back here.
    NameEdit()->setFocus();
    NameEdit()->selectAll();
}

void TEditSalesTaxForm::LoadRateList()
{
    // Changing the flags or check state of an item already in the list emits itemChanged. Without
    // the flag, ApplyTicks would clear the record's members before GroupMode has read them.
    const QScopedValueRollback<bool> switching(fSwitching, true);
    clbRates->clear();
    const auto* tax = dynamic_cast<const TQLboSalesTax*>(eObject());
    TBroker* broker = TBroker::Default();
    if (!tax || !broker)
        return;
    const QString table = tax->ClassMetadata()->TableName();
    // The query returns groups as well; the loop keeps plain rates other than this tax itself, so
    // a group cannot be put inside a group.
    QSqlQuery query = broker->Execute(QStringLiteral("select uniquelistname,taxtype from ") + table);
    while (query.next())
        if (query.value(1).toInt() == stRate && query.value(0).toString() != tax->UniqueListName()) {
            // Passing the list as parent inserts the item at once and makes the list its owner.
            auto* item = new QListWidgetItem(query.value(0).toString(), clbRates);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    if (clbRates->count() > 0)
        clbRates->setCurrentRow(0);
}

// The checklist is filled first, then ticked from the record's present members, then the type is
// set. ApplyTicks comes last because it adds members only to a record that is already a group.
void TEditSalesTaxForm::GroupMode()
{
    auto* tax = dynamic_cast<TQLboSalesTax*>(eObject());
    if (!tax)
        return;
    LoadRateList();
    {
        const QScopedValueRollback<bool> switching(fSwitching, true);
        // Members are matched by name. One whose name is not in the checklist gets no tick, and so
        // drops out of the group when ApplyTicks rebuilds it.
        QStringList members;
        for (int i = 0; i < tax->SalesTaxCount(); ++i)
            if (const TQLboSalesTax* member = tax->GetSalesTaxes(i))
                members << member->UniqueListName();
        for (int i = 0; i < clbRates->count(); ++i)
            clbRates->item(i)->setCheckState(members.contains(clbRates->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
    tax->SetTaxType(stGroup);
    if (auto* label = qobject_cast<QLabel*>(BaseInfoLayout()->labelForField(NameEdit())))
        label->setText(tr("Sales Tax Group Name"));
    setWindowTitle(tr("Sales Tax Group"));
    edPercentage->setEnabled(false);
    BaseInfoLayout()->setRowVisible(lblRates, true);
    BaseInfoLayout()->setRowVisible(clbRates, true);
    ApplyTicks();
}

void TEditSalesTaxForm::RateMode()
{
    auto* tax = dynamic_cast<TQLboSalesTax*>(eObject());
    if (!tax)
        return;
    setWindowTitle(tr("Sales Tax Rate"));
    // Read while the record is still a group and written back after the type has changed, so the
    // sum carries over: with rates of 5 and 2.5 ticked, the new rate starts at 7.5.
    const double percentage = tax->Percentage();
    tax->SetTaxType(stRate);
    if (auto* label = qobject_cast<QLabel*>(BaseInfoLayout()->labelForField(NameEdit())))
        label->setText(tr("Sales Tax Rate Name"));
    tax->SetPercentage(percentage);
    edPercentage->setEnabled(!Exposer()->ReadOnly());
    BaseInfoLayout()->setRowVisible(lblRates, false);
    BaseInfoLayout()->setRowVisible(clbRates, false);
    edPercentage->setFocus();
    edPercentage->selectAll();
}

void TEditSalesTaxForm::TypeChosen()
{
    const auto* tax = dynamic_cast<const TQLboSalesTax*>(eObject());
    if (fSwitching || !tax)
        return;
    const bool group = RateTypeCombo->currentIndex() == 1;
    if (group == (tax->TaxType() == stGroup))
        return;
    if (group)
        GroupMode();
    else
        RateMode();
    NameEdit()->setFocus();
    NameEdit()->selectAll();
}

// Clears and refills the members instead of adding or removing the one rate that changed, so they
// follow the ticks and the order of the checklist.
void TEditSalesTaxForm::ApplyTicks()
{
    auto* tax = dynamic_cast<TQLboSalesTax*>(eObject());
    if (fSwitching || !tax)
        return;
    tax->ClearSalesTaxes();
    if (tax->TaxType() == stGroup) {
        TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindList(QStringLiteral("SalesTaxes")) : nullptr;
        // The checklist came from a query but the members come from this cached list, so it is
        // refreshed before the names are looked up in it.
        if (list)
            list->Refresh(false, 45);
        for (int i = 0; list && i < clbRates->count(); ++i)
            if (clbRates->item(i)->checkState() == Qt::Checked)
                if (auto member = list->RetrieveListMemberByName(clbRates->item(i)->text()))
                    tax->AddSalesTax(dynamic_cast<TQLboSalesTax*>(member.Get()));
    }
    tax->Percentage(); // the group's sum, shown at once
}

void kvuiEditSalesTaxFormRegister()
{
    kvRegisterEditForm<TEditSalesTaxForm>(QStringLiteral("TQLboSalesTax"));
}
