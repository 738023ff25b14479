/*
 * Writes attachment bytes to disk, either to a file the caller chose or into a temporary folder
 * from which the desktop opens them, and hands attachments to the edit form factory. Opening runs
 * through OpenedFileName, which makes the folder on first use, then WriteFile, then the opener.
 * File, folder and opener failures surface as EkvError, while saving or opening a null attachment
 * does nothing and editing one counts as a cancel.
 */
#include "QLFileAttachmentsController.h"

#include "QLEditFormFactoryIntf.h"
#include "kvError.h"
#include "kvuiModalResult.h"
#include "qlboFileAttachment.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Shared by every controller in the process; while it is empty, OpenAttachment falls back to
// QDesktopServices.
TFileAttachmentsController::TOpener gOpener;

QString Tr(const char* aText)
{
    return QCoreApplication::translate("QLFileAttachmentsController", aText);
}

void WriteFile(const QString& aFileName, const QByteArray& aBytes)
{
    // QSaveFile replaces the target only in commit(), so a write that fails part way leaves an
    // existing file as it was.
    QSaveFile file(aFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size() || !file.commit())
        throw EkvError(Tr("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(aFileName), file.errorString()));
}

} // namespace

TFileAttachmentsController::TFileAttachmentsController() = default;

// Defined here because the header only forward-declares QTemporaryDir and unique_ptr needs the
// full type to delete it. Destroying the QTemporaryDir removes the folder and the files in it.
TFileAttachmentsController::~TFileAttachmentsController() = default;

void TFileAttachmentsController::SetOpener(TOpener aOpener)
{
    gOpener = std::move(aOpener);
}

void TFileAttachmentsController::SaveAttachmentToFile(TQLboFileAttachment* aAttachment, const QString& aFileName)
{
    if (aAttachment)
        WriteFile(aFileName, aAttachment->Attachment());
}

QString TFileAttachmentsController::TemporaryFolder() const
{
    return fFolder ? fFolder->path() : QString();
}

QString TFileAttachmentsController::OpenedFileName(const TQLboFileAttachment* aAttachment)
{
    if (!fFolder) {
        // Made with a name nobody can guess and for the user alone.
        fFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillary-attachments-XXXXXX"));
        if (!fFolder->isValid())
            throw EkvError(Tr("Cannot make a folder for the attachment: %1").arg(fFolder->errorString()));
        QFile::setPermissions(fFolder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return fFolder->filePath(qlboPlainFileName(aAttachment->FileName()));
}

void TFileAttachmentsController::OpenAttachment(TQLboFileAttachment* aAttachment)
{
    if (!aAttachment)
        return;
    const QString fileName = OpenedFileName(aAttachment);
    WriteFile(fileName, aAttachment->Attachment());
    const bool opened = gOpener ? gOpener(fileName) : QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    if (!opened)
        throw EkvError(Tr("No program is set up to open %1.").arg(QDir::toNativeSeparators(fileName)));
}

int TFileAttachmentsController::EditAttachment(TQLboFileAttachment* aAttachment)
{
    // Both the factory and the attachment are needed; without either the result is mrCancel, which
    // AddAttachment turns into a null reference.
    return EditFormFactory && aAttachment ? EditFormFactory->EditItem(aAttachment, false) : mrCancel;
}

TObjectRef<TQLboFileAttachment> TFileAttachmentsController::AddAttachment()
{
    auto object = TPersistentObject::Create(QStringLiteral("TQLboFileAttachment"));
    TObjectRef<TQLboFileAttachment> attachment(dynamic_cast<TQLboFileAttachment*>(object.Get()));
    if (EditAttachment(attachment.Get()) != mrOk)
        return {};
    return attachment;
}
