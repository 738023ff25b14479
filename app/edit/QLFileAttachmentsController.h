#pragma once

// The file operations behind the attachment lists: writing an attachment
// out, opening it with the desktop's program for its kind, and editing or
// adding one in the attachment editor. Attachments are opened from a
// folder made for this controller alone (readable by the user only), which
// goes with the controller.

#include "kvInterface.h"

#include "PersistentObject.h"

#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;
class TQLboFileAttachment;

class IFileAttachmentsController : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{5E2516E8-7D00-4317-83C6-90C34112C2E0}")
    // Writes the attachment's bytes to that file (made or overwritten).
    virtual void SaveAttachmentToFile(TQLboFileAttachment* aAttachment, const QString& aFileName) = 0;
    // Writes the bytes into the private folder under the attachment's file
    // name and has the desktop open that file.
    virtual void OpenAttachment(TQLboFileAttachment* aAttachment) = 0;
    // The attachment editor, modal; its result.
    virtual int EditAttachment(TQLboFileAttachment* aAttachment) = 0;
    // A new attachment set up in its editor; null when the user cancelled.
    virtual TObjectRef<TQLboFileAttachment> AddAttachment() = 0;
};

class TFileAttachmentsController : public TkvInterfacedObject<IFileAttachmentsController>
{
public:
    TFileAttachmentsController();
    ~TFileAttachmentsController() override;

    void SaveAttachmentToFile(TQLboFileAttachment* aAttachment, const QString& aFileName) override;
    void OpenAttachment(TQLboFileAttachment* aAttachment) override;
    int EditAttachment(TQLboFileAttachment* aAttachment) override;
    TObjectRef<TQLboFileAttachment> AddAttachment() override;

    // The file OpenAttachment writes for that attachment.
    QString OpenedFileName(const TQLboFileAttachment* aAttachment);
    // The private folder; empty until the first attachment is opened.
    QString TemporaryFolder() const;

    // How the desktop opens a file (tests put their own in); true when it did.
    using TOpener = std::function<bool(const QString& aFileName)>;
    static void SetOpener(TOpener aOpener);

private:
    std::unique_ptr<QTemporaryDir> fFolder;
};
