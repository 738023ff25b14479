#include "kvBlowfish.h"

#include "kvAssert.h"

#include <botan/block_cipher.h>
#include <botan/hash.h>

#include <algorithm>

struct TkvBlowfish::TImpl
{
    std::unique_ptr<Botan::BlockCipher> Cipher;
};

namespace {

void XorBlock(quint8* aData, const quint8* aWith, int aLength)
{
    for (int i = 0; i < aLength; ++i)
        aData[i] ^= aWith[i];
}

} // namespace

TkvBlowfish::TkvBlowfish(const QByteArray& aKey)
    : FImpl(std::make_unique<TImpl>())
{
    kvAssert(aKey.size() >= 1 && aKey.size() <= 56, "A Blowfish key has 1 to 56 bytes.");
    FImpl->Cipher = Botan::BlockCipher::create_or_throw("Blowfish");
    FImpl->Cipher->set_key(reinterpret_cast<const uint8_t*>(aKey.constData()), static_cast<size_t>(aKey.size()));
    Reset();
}

TkvBlowfish::~TkvBlowfish()
{
    FImpl->Cipher->clear();
    std::fill(std::begin(FCV), std::end(FCV), 0);
}

std::unique_ptr<TkvBlowfish> TkvBlowfish::FromPassPhrase(const QByteArray& aPassPhrase)
{
    std::unique_ptr<Botan::HashFunction> sha1 = Botan::HashFunction::create_or_throw("SHA-1");
    Botan::secure_vector<uint8_t> digest =
        sha1->process(reinterpret_cast<const uint8_t*>(aPassPhrase.constData()), static_cast<size_t>(aPassPhrase.size()));
    QByteArray key(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(digest.size()));
    auto cipher = std::make_unique<TkvBlowfish>(key);
    key.fill('\0');
    return cipher;
}

void TkvBlowfish::EncryptECB(const quint8* aIn, quint8* aOut) const
{
    FImpl->Cipher->encrypt_n(aIn, aOut, 1);
}

void TkvBlowfish::DecryptECB(const quint8* aIn, quint8* aOut) const
{
    FImpl->Cipher->decrypt_n(aIn, aOut, 1);
}

void TkvBlowfish::Reset()
{
    std::fill(std::begin(FCV), std::end(FCV), 0);
    EncryptECB(FCV, FCV);
}

void TkvBlowfish::EncryptTail(quint8* aTail, int aLength)
{
    if (aLength == 0)
        return;
    EncryptECB(FCV, FCV);
    XorBlock(aTail, FCV, aLength);
}

QByteArray TkvBlowfish::EncryptCBC(const QByteArray& aData)
{
    QByteArray out = aData;
    auto* data = reinterpret_cast<quint8*>(out.data());
    const int size = static_cast<int>(out.size());
    const int blocks = size / BlockSize;
    for (int b = 0; b < blocks; ++b) {
        quint8* p = data + b * BlockSize;
        XorBlock(p, FCV, BlockSize);
        EncryptECB(p, p);
        std::copy(p, p + BlockSize, FCV);
    }
    EncryptTail(data + blocks * BlockSize, size % BlockSize);
    return out;
}

QByteArray TkvBlowfish::DecryptCBC(const QByteArray& aData)
{
    QByteArray out = aData;
    auto* data = reinterpret_cast<quint8*>(out.data());
    const int size = static_cast<int>(out.size());
    const int blocks = size / BlockSize;
    for (int b = 0; b < blocks; ++b) {
        quint8* p = data + b * BlockSize;
        quint8 cipherBlock[BlockSize];
        std::copy(p, p + BlockSize, cipherBlock);
        DecryptECB(p, p);
        XorBlock(p, FCV, BlockSize);
        std::copy(cipherBlock, cipherBlock + BlockSize, FCV);
    }
    EncryptTail(data + blocks * BlockSize, size % BlockSize);
    return out;
}
