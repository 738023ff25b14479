/*
 * Keeps a picture file's bytes and its plain name, and checks a file by decoding it before taking
 * it in. LoadImageFile reads and checks through qlboReadPictureFile, then sets image and name
 * together. BeforeStore cleans the name once more.
 */
#include "qlboProofImage.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "qlboErrors.h"
#include "qlboFileAttachment.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace {
const QString kImage = QStringLiteral("Image");
const QString kProofFileName = QStringLiteral("FileName");
} // namespace

TQLboProofImage::TQLboProofImage(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

QByteArray TQLboProofImage::Image() const { return Attribute(kImage)->AsBlob(); }
void TQLboProofImage::SetImage(const QByteArray& aValue) { Attribute(kImage)->SetAsBlob(aValue); }
bool TQLboProofImage::Print() const { return BoolValue(QStringLiteral("Print")); }
void TQLboProofImage::SetPrint(bool aValue) { SetBoolValue(QStringLiteral("Print"), aValue); }
QString TQLboProofImage::FileName() const { return StringValue(kProofFileName); }
void TQLboProofImage::SetFileName(const QString& aValue) { SetStringValue(kProofFileName, qlboPlainFileName(aValue)); }

QByteArray qlboReadPictureFile(const QString& aFileName)
{
    QByteArray content = qlboReadWholeFile(aFileName);
    // The buffer reads from content itself, so content must stay alive and unchanged while the
    // reader works.
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    // The readers recognise the format by the content; the extension only
    // breaks ties.
    QImageReader reader(&buffer, QFileInfo(aFileName).suffix().toLatin1());
    reader.setDecideFormatFromContent(true);
    // Decodes the picture instead of only looking at its header. The decoded image is dropped, and
    // the file's own bytes are returned.
    if (reader.read().isNull())
        throw EQLboError(QStringLiteral("The file \"%1\" is not a picture that can be read: %2")
                             .arg(aFileName, reader.errorString()));
    return content;
}

void TQLboProofImage::LoadImageFile(const QString& aFileName)
{
    // This call may throw, so it comes before both setters: a failed load leaves the old image
    // with its old name.
    const QByteArray content = qlboReadPictureFile(aFileName);
    SetImage(content);
    SetFileName(aFileName);
}

QString TQLboProofImage::MungifiedFileName() const
{
    return qlboMungifiedFileName(Image(), FileName());
}

void TQLboProofImage::BeforeStore()
{
    // Catches a name that reached the attribute without SetFileName. A name that is already plain
    // is not written again.
    if (const QString name = FileName(); name != qlboPlainFileName(name))
        SetFileName(name);
    TQLboObject::BeforeStore();
}

void qlboProofImageRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboProofImage"), MakeObjectFactory<TQLboProofImage>());
}
