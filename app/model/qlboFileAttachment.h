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
};

// The MD5 of aContent as 32 lower-case hexadecimal digits, "-" and aFileName.
QString qlboMungifiedFileName(const QByteArray& aContent, const QString& aFileName);
// The whole content of a file; raises EQLboError naming the file when it
// cannot be read.
QByteArray qlboReadWholeFile(const QString& aFileName);

void qlboFileAttachmentRegister();
