#include "kvuiEditFileAttachmentForm.h"

#include "kvError.h"
#include "kvHelpContextIDs.h"
#include "kvHooks.h"
#include "kvIntf.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiEditFormFactory.h"
#include "kvuiGuard.h"
#include "kvuiObjectBinding.h"
#include "qlboFileAttachment.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TEditFileAttachmentForm::TEditFileAttachmentForm(QWidget* aParent)
    : TBasicEditObjectForm(aParent)
{
    setWindowTitle(tr("File Attachment"));
    SetHelpContext(kvHelpContextIDs::HC_FILE_ATTACHMENT);
    Exposer()->SetSubjectClass(QStringLiteral("TQLboFileAttachment"));
    edFileName = new QLineEdit(MainPanel());
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setReadOnly(true);
    btnChooseFile = new QToolButton(MainPanel());
    btnChooseFile->setObjectName(QStringLiteral("btnChooseFile"));
    btnChooseFile->setText(tr("..."));
    btnChooseFile->setAccessibleName(tr("Choose the file"));
    edDescription = new QLineEdit(MainPanel());
    edDescription->setObjectName(QStringLiteral("edDescription"));
    auto* file = new QHBoxLayout;
    file->addWidget(edFileName, 1);
    file->addWidget(btnChooseFile);
    auto* form = new QFormLayout;
    // A row holding a layout has no buddy of its own: Alt+F goes to the name.
    auto* fileLabel = new QLabel(tr("&File:"), MainPanel());
    fileLabel->setBuddy(edFileName);
    form->addRow(fileLabel, file);
    form->addRow(tr("&Description:"), edDescription);
    ContentLayout()->addLayout(form);
    ContentLayout()->addStretch();
    edFileName->setAccessibleName(tr("File"));
    Exposer()->Bind(edDescription, QStringLiteral("Description"));
    connect(btnChooseFile, &QToolButton::clicked, this, kvGuarded([this] { edFileAttachmentPropertiesButtonClick(); }));
    SetDesignSize(440, 0);
}

TQLboFileAttachment* TEditFileAttachmentForm::GetFileAttachment() const
{
    return dynamic_cast<TQLboFileAttachment*>(eObject());
}

void TEditFileAttachmentForm::BeforeAttachObject()
{
    FFASetting = kvgSettings ? kvgSettings->GetSettingValue(QStringLiteral("FileAttachmentManagement"),
                                                            QStringLiteral("Inside"))
                             : QStringLiteral("Inside");
}

QString TEditFileAttachmentForm::DisplayFileName() const
{
    const TQLboFileAttachment* attachment = GetFileAttachment();
    if (!attachment)
        return QString();
    if (FFASetting != QLatin1String("Outside"))
        return attachment->FileName();
    return ExtractAttachmentFileName(attachment->FileName());
}

void TEditFileAttachmentForm::InitializeDefaults()
{
    TBasicEditObjectForm::InitializeDefaults();
    FFullFilePath.clear();
    const TQLboFileAttachment* attachment = GetFileAttachment();
    const bool stored = attachment && attachment->IsPersistent();
    // A stored attachment keeps its file; only its description changes.
    btnChooseFile->setEnabled(!stored);
    edFileName->setEnabled(!stored);
    edFileName->setText(DisplayFileName());
    if (stored)
        edDescription->setFocus();
    else
        btnChooseFile->setFocus();
}

void TEditFileAttachmentForm::edFileAttachmentPropertiesButtonClick()
{
    const QString chosen = DialogService->OpenFileName(tr("Attach a File"), QString(), tr("All Files (*)"));
    if (!chosen.isEmpty())
        ChooseFile(chosen);
}

void TEditFileAttachmentForm::ChooseFile(const QString& aFileName)
{
    const QFileInfo info(aFileName);
    if (info.size() > MaxFileSize)
        throw EkvError(tr("File attachments must be smaller than 20mb in size."));
    FFullFilePath = aFileName;
    if (TQLboFileAttachment* attachment = GetFileAttachment())
        attachment->SetFileName(info.fileName());
    edFileName->setText(DisplayFileName());
}

void TEditFileAttachmentForm::OKButtonClick()
{
    TQLboFileAttachment* attachment = GetFileAttachment();
    if (attachment && !attachment->IsPersistent()) {
        if (FFullFilePath.isEmpty()) {
            DialogService->ShowError(tr("Choose the file to attach."));
            btnChooseFile->setFocus();
            return;
        }
        // Read again here: the file may have grown since it was chosen.
        const QFileInfo info(FFullFilePath);
        if (info.size() > MaxFileSize)
            throw EkvError(tr("File attachments must be smaller than 20mb in size."));
        attachment->LoadAttachment(FFullFilePath);
    }
    TBasicEditObjectForm::OKButtonClick();
}

void kvuiEditFileAttachmentFormRegister()
{
    kvRegisterEditForm<TEditFileAttachmentForm>(QStringLiteral("TQLboFileAttachment"));
}
