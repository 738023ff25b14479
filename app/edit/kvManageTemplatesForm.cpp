#include "kvManageTemplatesForm.h"

#include "kvEvents.h"
#include "kvHelpContextIDs.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "qlboTemplateItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TManageTemplatesForm::TManageTemplatesForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setObjectName(QStringLiteral("ManageTemplatesForm"));
    SetHelpContext(kvHelpContextIDs::HC_TEMPLATES);
    fListBox = new QListWidget(MainPanel());
    fListBox->setObjectName(QStringLiteral("ListBox"));
    fListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fListBox->setAccessibleName(tr("Templates"));
    DeleteTemplateBtn = new QPushButton(tr("Delete Selected"), MainPanel());
    DeleteTemplateBtn->setObjectName(QStringLiteral("DeleteTemplateBtn"));
    DeleteTemplateBtn->setAutoDefault(false);
    RenameBtn = new QPushButton(tr("Rename Template"), MainPanel());
    RenameBtn->setObjectName(QStringLiteral("RenameBtn"));
    RenameBtn->setAutoDefault(false);
    CloseBtn = new QPushButton(tr("Close"), MainPanel());
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(DeleteTemplateBtn);
    buttons->addWidget(RenameBtn);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    auto* layout = new QHBoxLayout(MainPanel());
    layout->addWidget(fListBox, 1);
    layout->addLayout(buttons);
    resize(426, 290);

    UpdateStateOn(fListBox->selectionModel());
    connect(DeleteTemplateBtn, &QPushButton::clicked, this, kvGuarded([this] { DeleteTemplateBtnClick(); }));
    connect(RenameBtn, &QPushButton::clicked, this, kvGuarded([this] { RenameBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, kvGuarded([this] { done(mrOk); }));
}

TManageTemplatesForm::~TManageTemplatesForm() = default;

QString TManageTemplatesForm::GetFormCaption()
{
    return tr("Manage Templates");
}

int TManageTemplatesForm::ShowModal(const QString& aPluginID, IkvTemplateManager* aTemplateManager)
{
    fPluginID = aPluginID;
    fTemplateManager = aTemplateManager;
    FillList();
    return GoModal(poScreenCenter, false);
}

void TManageTemplatesForm::FillList()
{
    if (!fTemplateManager)
        return;
    QStringList selected;
    for (const QListWidgetItem* item : fListBox->selectedItems())
        selected << item->data(Qt::UserRole).toString();
    QStringList names;
    fTemplateManager->GetTemplateNames(fPluginID, names);
    fListBox->clear();
    // Each entry carries its template's name: what acts on it reads that.
    for (const QString& name : std::as_const(names)) {
        auto* item = new QListWidgetItem(name, fListBox);
        item->setData(Qt::UserRole, name);
        item->setSelected(selected.contains(name));
    }
    UpdateFormState();
}

void TManageTemplatesForm::ObserveEvent(const TkvEvent& aEvent)
{
    TBasicChildForm::ObserveEvent(aEvent);
    // Read once the change is done: the window's own commands change the
    // list themselves meanwhile.
    if (qlIsTemplateChange(aEvent))
        QMetaObject::invokeMethod(this, kvGuarded([this] { FillList(); }), Qt::QueuedConnection);
}

void TManageTemplatesForm::UpdateFormState()
{
    const qsizetype selected = fListBox->selectedItems().size();
    DeleteTemplateBtn->setEnabled(selected >= 1);
    RenameBtn->setEnabled(selected == 1);
}

void TManageTemplatesForm::DeleteTemplateBtnClick()
{
    if (fListBox->selectedItems().isEmpty())
        return;
    if (DialogService->MessageDlg(tr("Are you sure you want to delete the selected template(s)?"), mtConfirmation,
                                  mbOK | mbCancel)
        != mrOk)
        return;
    for (int row = fListBox->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = fListBox->item(row);
        if (!item->isSelected())
            continue;
        fTemplateManager->DeleteTemplate(fPluginID, item->data(Qt::UserRole).toString());
        delete fListBox->takeItem(row);
    }
    UpdateFormState();
}

void TManageTemplatesForm::RenameBtnClick()
{
    const QList<QListWidgetItem*> selected = fListBox->selectedItems();
    if (selected.size() != 1)
        return;
    QListWidgetItem* item = selected.first();
    const QString old = item->data(Qt::UserRole).toString();
    QString name = old;
    if (!DialogService->InputQuery(tr("Rename Template"), tr("Enter new template name"), name))
        return;
    name = name.trimmed();
    if (name.isEmpty() || name == old)
        return;
    fTemplateManager->RenameTemplate(fPluginID, old, name);
    item->setText(name);
    item->setData(Qt::UserRole, name);
}
