#pragma once

// A file kept inside the database with a customer, vendor or document: its
// name, its bytes, its size, the icon the desktop shows for its kind and the
// user's description.

#include "qlboObject.h"

#include <QByteArray>

class TQLboFileAttachment : public TQLboObject
{
public:
    explicit TQLboFileAttachment(const TClassMetadata* aClass);

    QString FileName() const;
    // Keeps only a plain file name (qlboPlainFileName), also at store.
    void SetFileName(const QString& aValue);
    QByteArray Attachment() const;
    void SetAttachment(const QByteArray& aValue);
    // A PNG picture; empty when the desktop has no icon for the file's kind.
    QByteArray Icon() const;
    void SetIcon(const QByteArray& aValue);
    QString Description() const;
    void SetDescription(const QString& aValue);
    qint32 FileSize() const;
    void SetFileSize(qint32 aValue);

    // Reads the whole file: its name without the folder, its bytes, its size
    // and its icon. A file that cannot be read (or is too large to keep)
    // raises EQLboError and leaves the attachment as it was.
    void LoadAttachment(const QString& aFileName);
    // The name under which the attachment is written out: the MD5 of its
    // whole content, "-" and the file name, so that two files of one name
    // but different content never meet.
    QString MungifiedFileName() const;

protected:
    void BeforeStore() override;
};

// The plain file name of aFileName, safe to write into a folder: the part
// after the last "/" or "\", without control characters; "." and ".."
// (or nothing left of a name) become "attachment".
QString qlboPlainFileName(const QString& aFileName);

// The MD5 of aContent as 32 lower-case hexadecimal digits, "-" and the plain
// file name of aFileName.
QString qlboMungifiedFileName(const QByteArray& aContent, const QString& aFileName);
// The whole content of a file; raises EQLboError naming the file when it
// cannot be read or is no regular file (a pipe, a device, a folder).
QByteArray qlboReadWholeFile(const QString& aFileName);

void qlboFileAttachmentRegister();
