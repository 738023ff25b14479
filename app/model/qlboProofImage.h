#pragma once

// A proof picture shown and printed with an estimate or invoice.

#include "qlboObject.h"

#include <QByteArray>

class TQLboProofImage : public TQLboObject
{
public:
    explicit TQLboProofImage(const TClassMetadata* aClass);

    // The picture file's bytes, in the file's own format.
    QByteArray Image() const;
    void SetImage(const QByteArray& aValue);
    bool Print() const;
    void SetPrint(bool aValue);
    QString FileName() const;
    // Keeps only a plain file name (qlboPlainFileName), also at store.
    void SetFileName(const QString& aValue);

    // Loads a picture file into Image and keeps its name without the folder.
    // A file that cannot be read or is no picture Qt can read raises
    // EQLboError and leaves the image as it was.
    void LoadImageFile(const QString& aFileName);
    // The MD5 of the image's content, "-" and the file name.
    QString MungifiedFileName() const;

protected:
    void BeforeStore() override;
};

// The whole content of a picture file, checked with Qt's image readers;
// raises EQLboError for a file that cannot be read or holds no picture.
QByteArray qlboReadPictureFile(const QString& aFileName);

void qlboProofImageRegister();
