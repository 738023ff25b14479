#include "qlboFileAttachment.h"

#include "PersistentModel.h"
#include "qlboErrors.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>

#include <limits>

namespace {

const QString kFileName = QStringLiteral("FileName");
const QString kAttachment = QStringLiteral("Attachment");
const QString kIcon = QStringLiteral("Icon");
const QString kDescription = QStringLiteral("Description");
const QString kFileSize = QStringLiteral("FileSize");

constexpr int kIconSize = 32;

// The icon of the desktop's icon theme for the file's kind (its own, else
// the generic one of its family) as PNG; empty without a theme icon or
// without a GUI.
QByteArray DesktopIconFor(const QString& aFileName)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(aFileName);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!icon.pixmap(kIconSize, kIconSize).toImage().save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace

TQLboFileAttachment::TQLboFileAttachment(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

QString TQLboFileAttachment::FileName() const { return StringValue(kFileName); }
void TQLboFileAttachment::SetFileName(const QString& aValue) { SetStringValue(kFileName, qlboPlainFileName(aValue)); }
QByteArray TQLboFileAttachment::Attachment() const { return Attribute(kAttachment)->AsBlob(); }
void TQLboFileAttachment::SetAttachment(const QByteArray& aValue) { Attribute(kAttachment)->SetAsBlob(aValue); }
QByteArray TQLboFileAttachment::Icon() const { return Attribute(kIcon)->AsBlob(); }
void TQLboFileAttachment::SetIcon(const QByteArray& aValue) { Attribute(kIcon)->SetAsBlob(aValue); }
QString TQLboFileAttachment::Description() const { return StringValue(kDescription); }
void TQLboFileAttachment::SetDescription(const QString& aValue) { SetStringValue(kDescription, aValue); }
qint32 TQLboFileAttachment::FileSize() const { return IntValue(kFileSize); }
void TQLboFileAttachment::SetFileSize(qint32 aValue) { SetIntValue(kFileSize, aValue); }

QString qlboPlainFileName(const QString& aFileName)
{
    // The last part of a path, with either separator.
    QString name = aFileName.mid(qMax(aFileName.lastIndexOf(QLatin1Char('/')), aFileName.lastIndexOf(QLatin1Char('\\'))) + 1);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (name == QLatin1String(".") || name == QLatin1String("..") || (name.isEmpty() && !aFileName.isEmpty()))
        return QStringLiteral("attachment");
    return name;
}

QByteArray qlboReadWholeFile(const QString& aFileName)
{
    // A pipe or a device would be read without end (or block the open
    // itself): only a regular file, or a link to one, is read.
    if (!QFileInfo(aFileName).isFile() && QFileInfo::exists(aFileName))
        throw EQLboError(QStringLiteral("The file \"%1\" is not a regular file and cannot be read.").arg(aFileName));
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EQLboError(QStringLiteral("Cannot open the file \"%1\": %2").arg(aFileName, file.errorString()));
    // It may have been replaced between the look and the open.
    if (file.isSequential())
        throw EQLboError(QStringLiteral("The file \"%1\" is not a regular file and cannot be read.").arg(aFileName));
    if (file.size() > std::numeric_limits<qint32>::max())
        throw EQLboError(QStringLiteral("The file \"%1\" is too large to attach.").arg(aFileName));
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError || content.size() != file.size())
        throw EQLboError(QStringLiteral("Cannot read the file \"%1\": %2").arg(aFileName, file.errorString()));
    return content;
}

void TQLboFileAttachment::LoadAttachment(const QString& aFileName)
{
    const QByteArray content = qlboReadWholeFile(aFileName);
    const QByteArray icon = DesktopIconFor(aFileName);
    SetFileName(aFileName);
    SetAttachment(content);
    SetIcon(icon);
    SetFileSize(qint32(content.size()));
}

QString qlboMungifiedFileName(const QByteArray& aContent, const QString& aFileName)
{
    return QString::fromLatin1(QCryptographicHash::hash(aContent, QCryptographicHash::Md5).toHex())
         + QLatin1Char('-') + qlboPlainFileName(aFileName);
}

void TQLboFileAttachment::BeforeStore()
{
    // A name written to the attribute directly, or stored before names
    // were kept plain.
    if (const QString name = FileName(); name != qlboPlainFileName(name))
        SetFileName(name);
    TQLboObject::BeforeStore();
}

QString TQLboFileAttachment::MungifiedFileName() const
{
    return qlboMungifiedFileName(Attachment(), FileName());
}

void qlboFileAttachmentRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboFileAttachment"),
                                      MakeObjectFactory<TQLboFileAttachment>());
}
