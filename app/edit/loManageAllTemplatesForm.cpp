#include "loManageAllTemplatesForm.h"

#include "kvError.h"
#include "kvEvents.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogService.h"
#include "kvuiFormConventions.h"
#include "kvuiGuard.h"
#include "kvuiPluginHostForm.h"
#include "loEditLineItemGroupForm.h"
#include "loLineItemsFrame.h"
#include "loLineItemsModel.h"
#include "qlboGroupTemplate.h"
#include "qlboLineItem.h"
#include "qlboTemplateItem.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString TemplatesGroupID = QString::fromLatin1(kvGroupPseudoPluginID);

QIcon TemplateImage()
{
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

// A new group line of no document, for the group editor to fill.
TObjectRef<TQLboLineItem> NewGroup()
{
    auto object = TPersistentObject::Create(QStringLiteral("TQLboLineItem"));
    TObjectRef<TQLboLineItem> group(dynamic_cast<TQLboLineItem*>(object.Get()));
    group->SetIsGroupItem(true);
    group->SetDescription(QCoreApplication::translate("TManageAllTemplatesForm", "Line Item Group"));
    return group;
}

} // namespace

TManageAllTemplatesForm::TManageAllTemplatesForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    setObjectName(QStringLiteral("ManageAllTemplatesForm"));
    if (HydraHostDatamodule && HydraHostDatamodule->HostServices())
        fTemplateManager = HydraHostDatamodule->HostServices()->GetTemplateManager();

    auto* title = new QLabel(tr("Manage Templates"), MainPanel());
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("background-color: navy; color: white; font-weight: bold; padding: 8px;"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);

    fPluginTable = new QStandardItemModel(0, 3, this);
    fPluginTable->setHorizontalHeaderLabels({QStringLiteral("PluginID"), QString(), tr("Plugin Name")});
    fPluginGrid = new QTableView(MainPanel());
    fPluginGrid->setObjectName(QStringLiteral("PluginGrid"));
    fPluginGrid->setModel(fPluginTable);
    fPluginGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fPluginGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    fPluginGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    fPluginGrid->setColumnHidden(PluginIDColumn, true);
    fPluginGrid->verticalHeader()->hide();
    fPluginGrid->horizontalHeader()->setStretchLastSection(true);
    fPluginGrid->setColumnWidth(PluginImageIndexColumn, 28);
    auto* pluginLabel = new QLabel(tr("Select a plugin"), MainPanel());
    pluginLabel->setBuddy(fPluginGrid);

    lbTemplates = new QListWidget(MainPanel());
    lbTemplates->setObjectName(QStringLiteral("lbTemplates"));
    lbTemplates->setSortingEnabled(true);
    auto* templatesLabel = new QLabel(tr("Templates for this plugin"), MainPanel());
    templatesLabel->setBuddy(lbTemplates);

    auto* buttons = new QHBoxLayout;
    const auto command = [this, buttons](const char* aName, const QString& aText, void (TManageAllTemplatesForm::*aRun)()) {
        QAction* action = AddCommand(QLatin1String(aName), aText, [this, aRun] { (this->*aRun)(); });
        auto* button = new QPushButton(aText, MainPanel());
        button->setObjectName(QString::fromLatin1(aName).replace(0, 2, QStringLiteral("btn")));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
        return action;
    };
    acAdd = command("acAdd", tr("Add..."), &TManageAllTemplatesForm::acAddExecute);
    acEdit = command("acEdit", tr("Edit..."), &TManageAllTemplatesForm::acEditExecute);
    acCopy = command("acCopy", tr("Copy"), &TManageAllTemplatesForm::acCopyExecute);
    acDelete = command("acDelete", tr("Delete..."), &TManageAllTemplatesForm::acDeleteExecute);
    acRename = command("acRename", tr("Rename..."), &TManageAllTemplatesForm::acRenameExecute);
    buttons->addStretch();
    btnClose = new QPushButton(tr("Close"), MainPanel());
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    buttons->addWidget(btnClose);
    connect(btnClose, &QPushButton::clicked, this, kvGuarded([this] { done(mrOk); }));

    auto* left = new QWidget(MainPanel());
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(pluginLabel);
    leftLayout->addWidget(fPluginGrid, 1);
    auto* right = new QWidget(MainPanel());
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(templatesLabel);
    rightLayout->addWidget(lbTemplates, 1);
    auto* splitter = new QSplitter(Qt::Horizontal, MainPanel());
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(title);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(646, 421);

    connect(fPluginGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, kvGuarded([this] {
                if (!Initializing())
                    FillTemplates();
            }));
    UpdateStateOn(lbTemplates->selectionModel());
    UpdateStateOn(fPluginGrid->selectionModel());
    connect(lbTemplates, &QListWidget::itemDoubleClicked, this, kvGuarded([this] { acEditExecute(); }));
}

TManageAllTemplatesForm::~TManageAllTemplatesForm() = default;

QString TManageAllTemplatesForm::GetFormCaption()
{
    return tr("Manage All Templates");
}

void TManageAllTemplatesForm::InitializeDefaults()
{
    TBasicChildForm::InitializeDefaults();
    struct TRow
    {
        QString ID;
        int Image;
        QString Name;
    };
    std::vector<TRow> rows;
    if (HydraHostDatamodule)
        for (const TkvVisualPluginDescriptor* d : HydraHostDatamodule->VisualPluginDescriptorsByRootMenu(kvrmQuickQuote))
            rows.push_back({d->ID(), d->ImageIndex() < 0 ? -1 : d->ImageIndex() + 2, kvWithoutMnemonics(d->Caption())});
    rows.push_back({TemplatesGroupID, 0, tr("Line Item Groups")});
    // In name order without regard to case.
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    fPluginTable->setRowCount(0);
    for (const TRow& row : rows) {
        auto* image = new QStandardItem;
        image->setData(row.Image, Qt::EditRole);
        image->setData(TLineItemsModel::ImageOf(row.Image), Qt::DecorationRole);
        image->setData(QString(), Qt::DisplayRole);
        fPluginTable->appendRow({new QStandardItem(row.ID), image, new QStandardItem(row.Name)});
    }
    if (fPluginTable->rowCount() > 0)
        fPluginGrid->setCurrentIndex(fPluginTable->index(0, PluginNameColumn));
    FillTemplates();
}

QString TManageAllTemplatesForm::FocusedPluginID() const
{
    const int row = fPluginGrid->currentIndex().row();
    return row < 0 ? QString() : fPluginTable->item(row, PluginIDColumn)->text();
}

QString TManageAllTemplatesForm::FocusedPluginName() const
{
    const QString id = FocusedPluginID();
    const TkvVisualPluginDescriptor* d = HydraHostDatamodule ? HydraHostDatamodule->GetDescriptorById(id) : nullptr;
    return d ? d->PluginName() : QString();
}

void TManageAllTemplatesForm::FocusPlugin(const QString& aPluginID)
{
    for (int row = 0; row < fPluginTable->rowCount(); ++row)
        if (fPluginTable->item(row, PluginIDColumn)->text() == aPluginID)
            fPluginGrid->setCurrentIndex(fPluginTable->index(row, PluginNameColumn));
}

QString TManageAllTemplatesForm::SelectedTemplate() const
{
    const QList<QListWidgetItem*> selected = lbTemplates->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}

void TManageAllTemplatesForm::FillTemplates(const QString& aChosen)
{
    lbTemplates->clear();
    const QString id = FocusedPluginID();
    QListWidgetItem* current = nullptr;
    if (!id.isEmpty() && fTemplateManager) {
        QStringList names;
        fTemplateManager->GetTemplateNames(id, names);
        for (const QString& name : std::as_const(names)) {
            QListWidgetItem* item = NewTemplateItem(name);
            if (name == aChosen)
                current = item;
        }
    }
    if (current)
        lbTemplates->setCurrentItem(current);
    else if (lbTemplates->count() > 0)
        lbTemplates->setCurrentRow(0);
    UpdateFormState();
}

void TManageAllTemplatesForm::ObserveEvent(const TkvEvent& aEvent)
{
    TBasicChildForm::ObserveEvent(aEvent);
    // Read once the change is done: the window's own commands show theirs
    // meanwhile.
    if (qlIsTemplateChange(aEvent))
        QMetaObject::invokeMethod(this, kvGuarded([this] { FillTemplates(SelectedTemplate()); }),
                                  Qt::QueuedConnection);
}

QListWidgetItem* TManageAllTemplatesForm::NewTemplateItem(const QString& aName)
{
    // The entry carries its template's name: what acts on it reads that.
    auto* item = new QListWidgetItem(TemplateImage(), aName, lbTemplates);
    item->setData(Qt::UserRole, aName);
    return item;
}

void TManageAllTemplatesForm::ShowTemplateName(const QString& aName)
{
    QListWidgetItem* item = nullptr;
    for (int row = 0; row < lbTemplates->count() && !item; ++row)
        if (lbTemplates->item(row)->data(Qt::UserRole).toString() == aName)
            item = lbTemplates->item(row);
    if (!item)
        item = NewTemplateItem(aName);
    lbTemplates->setCurrentItem(item);
    UpdateFormState();
}

void TManageAllTemplatesForm::UpdateFormState()
{
    const bool plugin = !FocusedPluginID().isEmpty() && fTemplateManager;
    const bool selected = plugin && !SelectedTemplate().isEmpty();
    acAdd->setEnabled(plugin);
    for (QAction* action : {acEdit, acCopy, acDelete, acRename})
        action->setEnabled(selected);
}

void TManageAllTemplatesForm::acAddExecute()
{
    const QString id = FocusedPluginID();
    if (id.isEmpty() || !fTemplateManager)
        return;
    QString name;
    if (id == TemplatesGroupID) {
        const TObjectRef<TQLboLineItem> group = NewGroup();
        {
            TEditLineItemGroupForm editor(this);
            if (editor.GoModal(group.Get(), QString()) != mrOk)
                return;
        }
        if (!DialogService->InputQuery(tr("Template Name"), tr("Enter a name for the new template"), name)
            || name.trimmed().isEmpty())
            return;
        if (fTemplateManager->SaveTemplate(id, name.trimmed(), qlGroupTemplateData(group.Get()), false))
            ShowTemplateName(name.trimmed());
        return;
    }
    const TObjectRef<TQLboLineItem> line = (new TPricingPluginHostForm)->GoNew(FocusedPluginName(), QString(), QString());
    if (!line)
        return;
    if (!DialogService->InputQuery(tr("Plugin Name"), tr("Enter a name for the new template"), name)
        || name.trimmed().isEmpty())
        return;
    if (fTemplateManager->SaveTemplate(id, name.trimmed(), line->PluginDataObject(), false))
        ShowTemplateName(name.trimmed());
}

void TManageAllTemplatesForm::acEditExecute()
{
    const QString id = FocusedPluginID();
    const QString name = SelectedTemplate();
    if (id.isEmpty() || name.isEmpty() || !fTemplateManager)
        return;
    if (id == TemplatesGroupID) {
        const TObjectRef<TQLboLineItem> group = NewGroup();
        {
            TEditLineItemGroupForm editor(this);
            if (editor.GoModal(group.Get(), name) != mrOk)
                return;
        }
        fTemplateManager->SaveTemplate(id, name, qlGroupTemplateData(group.Get()), true);
        return;
    }
    const TObjectRef<TQLboLineItem> line = (new TPricingPluginHostForm)->GoNew(FocusedPluginName(), QString(), name);
    if (line)
        fTemplateManager->SaveTemplate(id, name, line->PluginDataObject(), true);
}

void TManageAllTemplatesForm::acCopyExecute()
{
    const QString id = FocusedPluginID();
    const QString name = SelectedTemplate();
    if (id.isEmpty() || name.isEmpty() || !fTemplateManager)
        return;
    QString data;
    fTemplateManager->LoadTemplate(id, name, data);
    const QString copy = QStringLiteral("[Copy] ") + name;
    if (fTemplateManager->SaveTemplate(id, copy, data, false))
        ShowTemplateName(copy);
}

void TManageAllTemplatesForm::acDeleteExecute()
{
    const QString id = FocusedPluginID();
    const QString name = SelectedTemplate();
    if (id.isEmpty() || name.isEmpty() || !fTemplateManager)
        return;
    if (DialogService->MessageDlg(tr("Delete the selected template?"), mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    fTemplateManager->DeleteTemplate(id, name);
    delete lbTemplates->takeItem(lbTemplates->row(lbTemplates->selectedItems().first()));
    UpdateFormState();
}

void TManageAllTemplatesForm::acRenameExecute()
{
    const QString id = FocusedPluginID();
    const QString old = SelectedTemplate();
    if (id.isEmpty() || old.isEmpty() || !fTemplateManager)
        return;
    QString name = old;
    if (!DialogService->InputQuery(tr("Rename Template"), tr("Enter the new name for your template"), name))
        return;
    name = name.trimmed();
    if (name.isEmpty() || name == old)
        return;
    fTemplateManager->RenameTemplate(id, old, name);
    QListWidgetItem* item = lbTemplates->selectedItems().first();
    item->setText(name);
    item->setData(Qt::UserRole, name);
    item->setIcon(TemplateImage());
    lbTemplates->sortItems();
}
