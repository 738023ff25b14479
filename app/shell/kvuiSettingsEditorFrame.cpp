#include "kvuiSettingsEditorFrame.h"

#include "Broker.h"
#include "kvSettingsController.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "qlboErrors.h"
#include "qlboServices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

enum { colSetting, colValue };

// A setting's name is an object's Id: no longer than the storage keeps.
class TSettingNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& aOption,
                          const QModelIndex& aIndex) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(aParent, aOption, aIndex);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(TBroker::IdLength);
        return editor;
    }
};

// A grid whose open cell editor the navigator can close, keeping or
// dropping what it holds.
class TSettingsGrid : public QTableView
{
public:
    using QTableView::QTableView;
    void CloseCellEditor(bool aKeep)
    {
        QWidget* editor = indexWidget(currentIndex());
        if (!editor)
            return;
        if (aKeep)
            commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
};

// The value as stored, kept on the row's name for Cancel.
constexpr int StoredValueRole = Qt::UserRole + 1;

QPushButton* NewButton(const QString& aName, const QString& aText, QWidget* aParent)
{
    auto* button = new QPushButton(aText, aParent);
    button->setObjectName(aName);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TkvSettingsEditorFrame::TkvSettingsEditorFrame(QWidget* aParent) : QWidget(aParent)
{
    setObjectName(QStringLiteral("tsSettings"));
    setWindowTitle(tr("Settings Editor"));
    fModel = new QStandardItemModel(0, 2, this);
    fModel->setHorizontalHeaderLabels({tr("Setting"), tr("Value")});
    grdSettings = new TSettingsGrid(this);
    grdSettings->setObjectName(QStringLiteral("grdSettings"));
    grdSettings->setMinimumHeight(48);
    grdSettings->setModel(fModel);
    grdSettings->setItemDelegateForColumn(colSetting, new TSettingNameDelegate(grdSettings));
    grdSettings->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSettings->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSettings->horizontalHeader()->setStretchLastSection(true);
    grdSettings->verticalHeader()->setVisible(false);

    btnInsert = NewButton(QStringLiteral("btnInsertSetting"), tr("Insert"), this);
    btnDelete = NewButton(QStringLiteral("btnDeleteSetting"), tr("Delete"), this);
    btnPost = NewButton(QStringLiteral("btnPostSetting"), tr("Post"), this);
    btnCancel = NewButton(QStringLiteral("btnCancelSetting"), tr("Cancel"), this);
    btnRefresh = NewButton(QStringLiteral("btnRefreshSettings"), tr("Refresh"), this);
    auto* navigator = new QHBoxLayout;
    for (QPushButton* button : {btnInsert, btnDelete, btnPost, btnCancel, btnRefresh})
        navigator->addWidget(button);
    navigator->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdSettings, 1);
    layout->addLayout(navigator);

    connect(btnInsert, &QPushButton::clicked, this, kvGuarded([this] { Insert(); }));
    connect(btnDelete, &QPushButton::clicked, this, kvGuarded([this] { Delete(); }));
    connect(btnPost, &QPushButton::clicked, this, kvGuarded([this] { Post(); }));
    connect(btnCancel, &QPushButton::clicked, this, kvGuarded([this] { Cancel(); }));
    connect(btnRefresh, &QPushButton::clicked, this, kvGuarded([this] { Refresh(); }));
    connect(fModel, &QStandardItemModel::itemChanged, this,
            kvGuarded([this](QStandardItem* aItem) { ItemChanged(aItem); }));
    connect(grdSettings->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            kvGuarded([this](const QModelIndex& aCurrent, const QModelIndex& aPrevious) {
                CurrentRowChanged(aCurrent.row(), aPrevious.row());
            }));
    UpdateButtons();
}

QString TkvSettingsEditorFrame::DeleteQuestion()
{
    return tr("Delete record?");
}

void TkvSettingsEditorFrame::AppendRow(const QString& aName, const QString& aValue, bool aNew)
{
    auto* name = new QStandardItem(aName);
    // A stored setting keeps its name.
    name->setEditable(aNew);
    name->setData(aValue, StoredValueRole);
    fModel->appendRow({name, new QStandardItem(aValue)});
}

void TkvSettingsEditorFrame::Refresh()
{
    if (fState != dsBrowse)
        throw EQLboError(tr("Post or cancel the setting being edited first"));
    QSqlQuery q = qlCreateQuery(QStringLiteral("SELECT Id, Value FROM Settings ORDER BY Id"));
    const QScopedValueRollback filling(fFilling, true);
    fModel->removeRows(0, fModel->rowCount());
    while (q.next())
        AppendRow(q.value(0).toString(), q.value(1).toString(), false);
    UpdateButtons();
}

void TkvSettingsEditorFrame::Insert()
{
    if (fState != dsBrowse)
        Post();
    {
        const QScopedValueRollback filling(fFilling, true);
        AppendRow(QString(), QString(), true);
    }
    const int row = fModel->rowCount() - 1;
    SetState(dsInsert, row);
    const QModelIndex name = fModel->index(row, colSetting);
    grdSettings->setCurrentIndex(name);
    grdSettings->edit(name);
}

void TkvSettingsEditorFrame::Delete()
{
    if (fState != dsBrowse)
        return;
    const int row = grdSettings->currentIndex().row();
    if (row < 0)
        return;
    if (DialogService->MessageDlg(DeleteQuestion(), mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    kvDeleteSetting(fModel->item(row, colSetting)->text());
    fModel->removeRow(row);
    UpdateButtons();
}

void TkvSettingsEditorFrame::Post()
{
    // What is still in an open editor belongs to the row (and a change
    // there starts the row's edit).
    static_cast<TSettingsGrid*>(grdSettings)->CloseCellEditor(true);
    if (fState == dsBrowse)
        return;
    const QString name = fModel->item(fRow, colSetting)->text();
    const QString value = fModel->item(fRow, colValue)->text();
    if (fState == dsInsert)
        kvInsertSetting(name, value);
    else if (kvgSettingsStore)
        kvgSettingsStore->UpdateSetting(name, value);
    fModel->item(fRow, colSetting)->setEditable(false);
    fModel->item(fRow, colSetting)->setData(value, StoredValueRole);
    SetState(dsBrowse, -1);
}

void TkvSettingsEditorFrame::Cancel()
{
    if (fState == dsBrowse)
        return;
    const int row = fRow;
    const TState state = fState;
    const QScopedValueRollback filling(fFilling, true);
    static_cast<TSettingsGrid*>(grdSettings)->CloseCellEditor(false);
    SetState(dsBrowse, -1);
    if (state == dsInsert)
        fModel->removeRow(row);
    else
        fModel->item(row, colValue)->setText(fModel->item(row, colSetting)->data(StoredValueRole).toString());
}

void TkvSettingsEditorFrame::ItemChanged(QStandardItem* aItem)
{
    // The first change of a stored row starts its edit.
    if (!fFilling && fState == dsBrowse)
        SetState(dsEdit, aItem->row());
}

void TkvSettingsEditorFrame::CurrentRowChanged(int aRow, int aPrevious)
{
    if (fState == dsBrowse || aRow == fRow || aPrevious != fRow)
        return;
    try {
        Post();
    } catch (...) {
        // The row stays current, as typed, until it is posted or cancelled.
        grdSettings->setCurrentIndex(fModel->index(fRow, colSetting));
        throw;
    }
}

void TkvSettingsEditorFrame::SetState(TState aState, int aRow)
{
    fState = aState;
    fRow = aRow;
    UpdateButtons();
}

void TkvSettingsEditorFrame::UpdateButtons()
{
    const bool browsing = fState == dsBrowse;
    btnInsert->setEnabled(true);
    btnDelete->setEnabled(browsing && fModel->rowCount() > 0);
    btnPost->setEnabled(!browsing);
    btnCancel->setEnabled(!browsing);
    btnRefresh->setEnabled(browsing);
}
