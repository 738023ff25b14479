#pragma once

// The attachments of a customer, vendor or document: a list of the files
// (name, description, size) and the commands to add, open, delete, export
// and edit them. Attachments are parts of their owner and are stored with
// it.

#include <QWidget>

#include "PersistentObject.h"
#include "kvInterface.h"

class QAction;
class QTableView;
class IFileAttachmentsController;
class TkvPartsTableModel;
class TQLboFileAttachment;

class TFileAttachmentsFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TFileAttachmentsFrame(QWidget* aParent = nullptr);
    ~TFileAttachmentsFrame() override;

    // The object whose attachments are shown.
    void SetOwner(TPersistentObject* aOwner);
    int AttachmentCount() const;
    TQLboFileAttachment* SelectedAttachment() const;
    IFileAttachmentsController* Controller() const { return FController.Get(); }
    void UpdateActions();

    void AddAttachment();
    void OpenAttachment();
    void DeleteAttachment();
    void ExportAttachment();
    void EditAttachment();

    // What "Export..." proposes for a file name: the default extension and
    // the filter ("PDF Files (*.pdf)" for report.PDF).
    static QString ExportFilter(const QString& aFileName);

signals:
    void AttachmentsChanged();

private:
    TkvPartsTableModel* fModel;
    QTableView* FileGrid;
    TkvIntfPtr<IFileAttachmentsController> FController;
    QAction* actAdd;
    QAction* actOpen;
    QAction* actDelete;
    QAction* actExport;
    QAction* actEdit;
};
