#pragma once

// "File Attachment": the file and description of one attachment. A new
// attachment takes its file from a file dialog (at most 20 MB; the bytes
// are read on OK); a stored one keeps its file and only its description
// changes. The attachment goes to the database with its owner.

#include "kvuiBasicEditObjectForm.h"

class QLineEdit;
class QToolButton;
class TQLboFileAttachment;

class TEditFileAttachmentForm : public TBasicEditObjectForm
{
    Q_OBJECT
public:
    // The largest file that may be attached.
    static constexpr qint64 MaxFileSize = 20971520;

    explicit TEditFileAttachmentForm(QWidget* aParent = nullptr);

    TQLboFileAttachment* GetFileAttachment() const;
    QString FullFilePath() const { return FFullFilePath; }
    // Takes a chosen file: refused (with the message) when it is too large.
    void ChooseFile(const QString& aFileName);
    // The name shown for an attachment: the stored name, or for attachments
    // kept outside the plain name inside it.
    QString DisplayFileName() const;

    void OKButtonClick() override;

protected:
    QString GetFormCaption() override { return tr("File Attachment"); }
    void BeforeAttachObject() override;
    void InitializeDefaults() override;
    bool StoresOnPost() const override { return false; }

private:
    void edFileAttachmentPropertiesButtonClick();

    QLineEdit* edFileName;
    QToolButton* btnChooseFile;
    QLineEdit* edDescription;
    QString FFullFilePath;
    QString FFASetting;
};

void kvuiEditFileAttachmentFormRegister();
