#include "fgCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

QByteArray IconvName(int aCodePage)
{
    switch (aCodePage) {
    case 437: case 850: case 852: case 860: case 863: case 865: case 866:
    case 1250: case 1251: case 1252: case 1253: case 1254:
        return "CP" + QByteArray::number(aCodePage);
    default:
        return "CP1252";
    }
}

// Runs iconv over the whole input; a sequence it cannot convert is replaced
// by aReplacement and skipped (one input byte).
QByteArray Convert(const QByteArray& aFrom, const QByteArray& aTo, const QByteArray& aInput,
                   const QByteArray& aReplacement)
{
    iconv_t cd = iconv_open(aTo.constData(), aFrom.constData());
    if (cd == iconv_t(-1))
        return aInput;
    QByteArray out;
    out.reserve(aInput.size() * 3);
    char* in = const_cast<char*>(aInput.constData());
    size_t inLeft = size_t(aInput.size());
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, qsizetype(sizeof(buffer) - outLeft));
        if (rc == size_t(-1) && errno != E2BIG) {
            out.append(aReplacement);
            // Skip the whole character: one byte, or a UTF-8 sequence.
            size_t skip = 1;
            if (aFrom == "UTF-8") {
                const auto lead = static_cast<unsigned char>(*in);
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            }
            skip = std::min(skip, inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QString fgDecodeText(const QByteArray& aBytes, int aCodePage)
{
    bool ascii = true;
    for (char c : aBytes)
        ascii = ascii && (static_cast<unsigned char>(c) < 0x80);
    if (ascii)
        return QString::fromLatin1(aBytes);
    return QString::fromUtf8(Convert(IconvName(aCodePage), "UTF-8", aBytes, "\xEF\xBF\xBD"));
}

QByteArray fgEncodeText(const QString& aText, int aCodePage)
{
    return Convert("UTF-8", IconvName(aCodePage), aText.toUtf8(), "?");
}
