#include "loFileAttachmentsFrame.h"

#include "QLFileAttachmentsController.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiFitToText.h"
#include "kvuiGuard.h"
#include "kvuiPartsTableModel.h"
#include "qlboFileAttachment.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The size column in words ("1.50 KB").
class TSizeInWords : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& aIndex, int aRole) const override
    {
        if (aRole == Qt::DisplayRole && aIndex.column() == 2) {
            const auto* model = static_cast<const TkvPartsTableModel*>(sourceModel());
            if (const auto* file = dynamic_cast<const TQLboFileAttachment*>(model->Item(aIndex.row())))
                return kvFileSizeToString(file->FileSize());
        }
        return QIdentityProxyModel::data(aIndex, aRole);
    }
};

} // namespace

TFileAttachmentsFrame::TFileAttachmentsFrame(QWidget* aParent)
    : QWidget(aParent)
    , FController(new TFileAttachmentsController)
{
    setObjectName(QStringLiteral("FileAttachmentsFrame"));
    fModel = new TkvPartsTableModel(this);
    fModel->SetReadOnly(true);
    fModel->SetColumns({{QStringLiteral("FileName"), tr("Filename"), QString(), false},
                        {QStringLiteral("Description"), tr("Description"), QString(), false},
                        {QStringLiteral("FileSize"), tr("Size"), QString(), false}});
    auto* sizes = new TSizeInWords(this);
    sizes->setSourceModel(fModel);
    FileGrid = new QTableView(this);
    FileGrid->setObjectName(QStringLiteral("FileGrid"));
    FileGrid->setAccessibleName(tr("File attachments"));
    FileGrid->setModel(sizes);
    FileGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FileGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileGrid->verticalHeader()->hide();
    FileGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    fModel->AttachView(FileGrid);
    kvFitColumnsToCaptions(FileGrid->horizontalHeader());

    auto* buttons = new QHBoxLayout;
    const auto command = [&](QAction*& aAction, const char* aName, const QString& aText, void (TFileAttachmentsFrame::*aHandler)()) {
        aAction = new QAction(aText, this);
        aAction->setObjectName(QString::fromLatin1(aName));
        auto* button = new QPushButton(aText, this);
        button->setObjectName(QString::fromLatin1(aName).replace(QStringLiteral("act"), QStringLiteral("btn")));
        connect(button, &QPushButton::clicked, aAction, &QAction::trigger);
        QAction* action = aAction;
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        connect(action, &QAction::triggered, this, kvGuarded([this, aHandler] { (this->*aHandler)(); }));
        buttons->addWidget(button);
        FileGrid->addAction(action);
    };
    command(actAdd, "actAddAttachment", tr("Add..."), &TFileAttachmentsFrame::AddAttachment);
    command(actOpen, "actOpenAttachment", tr("Open"), &TFileAttachmentsFrame::OpenAttachment);
    command(actDelete, "actDeleteAttachment", tr("Delete"), &TFileAttachmentsFrame::DeleteAttachment);
    command(actExport, "actExportAttachment", tr("Export..."), &TFileAttachmentsFrame::ExportAttachment);
    command(actEdit, "actEditAttachment", tr("Edit..."), &TFileAttachmentsFrame::EditAttachment);
    buttons->addStretch();
    FileGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(FileGrid, &QTableView::doubleClicked, this, kvGuarded([this] { EditAttachment(); }));
    connect(fModel, &TkvPartsTableModel::CurrentRowChanged, this, kvGuarded([this] { UpdateActions(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FileGrid, 1);
    layout->addLayout(buttons);
    UpdateActions();
}

TFileAttachmentsFrame::~TFileAttachmentsFrame() = default;

void TFileAttachmentsFrame::SetOwner(TPersistentObject* aOwner)
{
    fModel->SetContainer(aOwner, QStringLiteral("FileAttachments"));
    if (fModel->rowCount() > 0)
        fModel->SetCurrentRow(0);
    UpdateActions();
}

int TFileAttachmentsFrame::AttachmentCount() const
{
    return fModel->rowCount();
}

TQLboFileAttachment* TFileAttachmentsFrame::SelectedAttachment() const
{
    return dynamic_cast<TQLboFileAttachment*>(fModel->Item(fModel->CurrentRow()));
}

void TFileAttachmentsFrame::UpdateActions()
{
    const bool selected = SelectedAttachment() != nullptr;
    actAdd->setEnabled(fModel->Owner() != nullptr);
    for (QAction* action : {actOpen, actDelete, actExport, actEdit})
        action->setEnabled(selected);
}

void TFileAttachmentsFrame::AddAttachment()
{
    if (!fModel->Owner())
        return;
    TObjectRef<TQLboFileAttachment> attachment = FController->AddAttachment();
    if (!attachment)
        return;
    fModel->Add(attachment.Get());
    UpdateActions();
    emit AttachmentsChanged();
}

void TFileAttachmentsFrame::OpenAttachment()
{
    TQLboFileAttachment* attachment = SelectedAttachment();
    if (!attachment)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    FController->OpenAttachment(attachment);
}

void TFileAttachmentsFrame::DeleteAttachment()
{
    TQLboFileAttachment* attachment = SelectedAttachment();
    if (!attachment)
        return;
    if (DialogService->MessageDlg(tr("Are you sure you want to delete the selected attachment?"), mtConfirmation,
                                  mbOK | mbCancel)
        != mrOk)
        return;
    fModel->Remove(fModel->RowOf(attachment));
    UpdateActions();
    emit AttachmentsChanged();
}

QString TFileAttachmentsFrame::ExportFilter(const QString& aFileName)
{
    const QString suffix = QFileInfo(aFileName).suffix();
    if (suffix.isEmpty())
        return tr("All Files (*)");
    return suffix.toUpper() + tr(" Files") + QStringLiteral(" (*.") + suffix.toLower() + QLatin1Char(')');
}

void TFileAttachmentsFrame::ExportAttachment()
{
    TQLboFileAttachment* attachment = SelectedAttachment();
    if (!attachment)
        return;
    const QString target = DialogService->SaveFileName(tr("Export Attachment"), attachment->FileName(),
                                                       ExportFilter(attachment->FileName()));
    if (target.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    FController->SaveAttachmentToFile(attachment, target);
}

void TFileAttachmentsFrame::EditAttachment()
{
    TQLboFileAttachment* attachment = SelectedAttachment();
    if (!attachment)
        return;
    FController->EditAttachment(attachment);
    fModel->RefreshRow(fModel->RowOf(attachment));
    emit AttachmentsChanged();
}
