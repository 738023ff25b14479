/*
 * Runs a modal check list over the direct lines of one root line item and turns the checked ones
 * into a new group line. GoModal fills the list so that row i stands for line i, and
 * GroupSelectedItems relies on that match when it reads the check marks back. UpdateButton allows
 * the grouping only while at least one row is checked. The root is kept as a plain pointer, so it
 * must outlive the modal run.
 */
#include "loSelectItemsToGroupForm.h"

#include "PersistentObject.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "qlboLineItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectItemsToGroupForm::TSelectItemsToGroupForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setObjectName(QStringLiteral("SelectItemsToGroupForm"));
    auto* label = new QLabel(tr("Check the items to put into the new line item group:"), MainPanel());
    CheckListBox1 = new QListWidget(MainPanel());
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    label->setBuddy(CheckListBox1);
    btnGroupSelectedItems = new QPushButton(tr("Group Selected Items"), MainPanel());
    btnGroupSelectedItems->setObjectName(QStringLiteral("btnGroupSelectedItems"));
    btnGroupSelectedItems->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), MainPanel());
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGroupSelectedItems);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(label);
    layout->addWidget(CheckListBox1, 1);
    layout->addLayout(buttons);
    resize(420, 360);

    connect(CheckListBox1, &QListWidget::itemChanged, this, kvGuarded([this] { UpdateButton(); }));
    connect(btnGroupSelectedItems, &QPushButton::clicked, this, kvGuarded([this] { GroupSelectedItems(); }));
    connect(btnCancel, &QPushButton::clicked, this, kvGuarded([this] { done(mrCancel); }));
}

TSelectItemsToGroupForm::~TSelectItemsToGroupForm() = default;

QString TSelectItemsToGroupForm::GetFormCaption()
{
    return tr("Create Line Item Group");
}

int TSelectItemsToGroupForm::GoModal(TQLboLineItem* aLineItem)
{
    fLineItem = aLineItem;
    CheckListBox1->clear();
    // A null root simply gives an empty list. Only the first line of a description is shown:
    // "Door", line feed, "white" appears as "Door".
    for (int i = 0; aLineItem && i < aLineItem->LineItemCount(); ++i) {
        const QString description = aLineItem->GetLineItems(i)->Description();
        auto* item = new QListWidgetItem(description.section(QLatin1Char('\n'), 0, 0).trimmed(), CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (CheckListBox1->count() > 0)
        CheckListBox1->setCurrentRow(0);
    // Needed for an empty list: without rows no itemChanged signal arrives, and the button would
    // keep its former state.
    UpdateButton();
    return TBasicChildForm::GoModal(poScreenCenter, false);
}

void TSelectItemsToGroupForm::UpdateButton()
{
    bool any = false;
    for (int i = 0; i < CheckListBox1->count() && !any; ++i)
        any = CheckListBox1->item(i)->checkState() == Qt::Checked;
    btnGroupSelectedItems->setEnabled(any);
}

void TSelectItemsToGroupForm::GroupSelectedItems()
{
    if (!fLineItem)
        return;
    // The lines are gathered before any is removed, because row i matches line i only while the
    // root is unchanged. Walking the rows from the top also keeps the lines' order inside the
    // group.
    std::vector<TObjectRef<TQLboLineItem>> chosen;
    for (int i = 0; i < CheckListBox1->count() && i < fLineItem->LineItemCount(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            chosen.emplace_back(fLineItem->GetLineItems(i));
    if (chosen.empty())
        return;
    if (DialogService->MessageDlg(
            tr("This action will create a line item group out of the %1 items you have selected.  Proceed?")
                .arg(chosen.size()),
            mtConfirmation, mbYes | mbNo)
        != mrYes) {
        // Any answer but Yes closes the whole window with mrCancel, not just the question, and
        // leaves the root untouched.
        done(mrCancel);
        return;
    }
    QString description = tr("New Line Item Group");
    // Cancelling this prompt does not cancel the grouping: the group is still made, with the
    // default description put back.
    if (!DialogService->InputQuery(tr("New line item group description"),
                                   tr("Enter a description for the new line item group"), description))
        description = tr("New Line Item Group");

    auto object = TPersistentObject::Create(QStringLiteral("TQLboLineItem"));
    TObjectRef<TQLboLineItem> group(dynamic_cast<TQLboLineItem*>(object.Get()));
    group->SetIsGroupItem(true);
    group->SetDescription(description);
    {
        // The block ends the batch once the group is filled and attached to the root, before the
        // window closes.
        TQLboRecalculationBatch batch;
        for (const TObjectRef<TQLboLineItem>& line : chosen) {
            // A copy goes into the group; the line leaves the document in
            // memory only, and its row goes when the document is saved.
            const TPersistentObjectRef copy = line->Clone();
            group->AddLineItem(static_cast<TQLboLineItem*>(copy.Get()));
            fLineItem->RemoveLineItem(line.Get());
        }
        fLineItem->AddLineItem(group.Get());
    }
    done(mrOk);
}
