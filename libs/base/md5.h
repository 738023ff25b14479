#pragma once

// The MD5 message digest (RFC 1321) with the checksum rules the stored data
// depends on.

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <array>

using MD5Digest = std::array<quint8, 16>;

// A running digest: MD5Init, any number of MD5Update, MD5Final.
struct MD5Context
{
    QCryptographicHash Hash{QCryptographicHash::Md5};
};

void MD5Init(MD5Context& aContext);
void MD5Update(MD5Context& aContext, const void* aInput, quint32 aLength);
// Pads, gives the digest and resets the context, so that nothing of the
// hashed input stays behind in it.
void MD5Final(MD5Context& aContext, MD5Digest& aDigest);

// The digest of the first S.size() BYTES of the text's UTF-16LE storage:
// the character count is used as the byte count, so "abc" hashes the bytes
// 61 00 62. Stored attachment names and the model fingerprint depend on it.
MD5Digest MD5String(const QString& S);
// The digest of the whole file; a file that cannot be opened or read gives
// the digest of no input.
MD5Digest MD5File(const QString& aFileName);
// 32 lower-case hexadecimal digits.
QString MD5Print(const MD5Digest& aDigest);
bool MD5Match(const MD5Digest& D1, const MD5Digest& D2);
