#include "md5.h"

#include <QFile>

#include <cstring>

void MD5Init(MD5Context& aContext)
{
    aContext.Hash.reset();
}

void MD5Update(MD5Context& aContext, const void* aInput, quint32 aLength)
{
    aContext.Hash.addData(QByteArrayView(static_cast<const char*>(aInput), static_cast<qsizetype>(aLength)));
}

void MD5Final(MD5Context& aContext, MD5Digest& aDigest)
{
    const QByteArray result = aContext.Hash.result();
    std::memcpy(aDigest.data(), result.constData(), aDigest.size());
    aContext.Hash.reset();
}

MD5Digest MD5String(const QString& S)
{
    // Length(S) bytes of the UTF-16 storage: half the characters' bytes.
    // The storage is little-endian on every platform we build for.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the checksum reads UTF-16LE storage");
    MD5Context context;
    MD5Update(context, S.utf16(), static_cast<quint32>(S.size()));
    MD5Digest digest{};
    MD5Final(context, digest);
    return digest;
}

MD5Digest MD5File(const QString& aFileName)
{
    MD5Context context;
    QFile file(aFileName);
    if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
        if (uchar* data = file.map(0, file.size())) {
            context.Hash.addData(QByteArrayView(reinterpret_cast<const char*>(data), file.size()));
            file.unmap(data);
        } else {
            // Not mappable (a pipe, a special file): read it as a stream.
            if (!context.Hash.addData(&file))
                context.Hash.reset();
        }
    }
    MD5Digest digest{};
    MD5Final(context, digest);
    return digest;
}

QString MD5Print(const MD5Digest& aDigest)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(aDigest.data()), static_cast<qsizetype>(aDigest.size())).toHex());
}

bool MD5Match(const MD5Digest& D1, const MD5Digest& D2)
{
    return D1 == D2;
}
