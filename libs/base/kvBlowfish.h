#pragma once

// Blowfish with the chaining of the string cipher: cipher-block chaining
// whose initial vector is the enciphered all-zero block, and a tail
// shorter than a block combined with the enciphered chaining value (no
// padding: the output is as long as the input). Key material is wiped when
// the object goes.

#include <QByteArray>

#include <memory>

class TkvBlowfish
{
public:
    static constexpr int BlockSize = 8;

    // aKey: 1 to 56 bytes, used as they are.
    explicit TkvBlowfish(const QByteArray& aKey);
    ~TkvBlowfish();
    TkvBlowfish(const TkvBlowfish&) = delete;
    TkvBlowfish& operator=(const TkvBlowfish&) = delete;

    // The key is the SHA-1 digest (20 bytes) of the pass phrase.
    static std::unique_ptr<TkvBlowfish> FromPassPhrase(const QByteArray& aPassPhrase);

    // One block, no chaining.
    void EncryptECB(const quint8* aIn, quint8* aOut) const;
    void DecryptECB(const quint8* aIn, quint8* aOut) const;

    // Restarts the chain from the enciphered all-zero block.
    void Reset();
    QByteArray EncryptCBC(const QByteArray& aData);
    QByteArray DecryptCBC(const QByteArray& aData);

private:
    void EncryptTail(quint8* aTail, int aLength);

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    quint8 FCV[BlockSize] = {};
};
