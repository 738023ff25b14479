#pragma once

// Where this station keeps its secrets (the shop's server access secret and
// the fingerprint of the server's certificate, which it trusts as much):
// in the desktop's keyring; where no keyring answers (a server, a session
// without a desktop, the tests), in a file that only the user can read
// (mode 0600) in the folder "secrets" of the user's configuration root.
// Never in the INI settings, never in the log.

#include <QByteArray>
#include <QString>

class TkvSecretStore
{
public:
    enum class TPlace { None, Keyring, File };

    // aService names the application in the keyring.
    explicit TkvSecretStore(const QString& aService = QStringLiteral("Quillary"));

    // The secret under aKey; empty when there is none.
    QByteArray Read(const QString& aKey);
    // Keeps aSecret under aKey: in the keyring when one answers (and then no
    // file copy is left behind), else in the file.
    void Write(const QString& aKey, const QByteArray& aSecret);
    void Remove(const QString& aKey);
    // Where the last Read found or the last Write put a secret.
    TPlace LastPlace() const { return fLastPlace; }

    // Whether the keyring is asked at all: not when QUILLARY_SECRET_STORE is
    // "file" or there is no Qt application to wait for its answer.
    bool KeyringWanted() const;
    int KeyringTimeoutMS = 10000;

    // The file that holds aKey when the keyring does not.
    QString FileName(const QString& aKey) const;
    static QString FileFolder();

private:
    // Each returns false when no keyring answered.
    bool KeyringRead(const QString& aKey, QByteArray& aSecret, bool& aFound);
    bool KeyringWrite(const QString& aKey, const QByteArray& aSecret);
    bool KeyringRemove(const QString& aKey);

    QString fService;
    TPlace fLastPlace = TPlace::None;
};

// Writes aBytes to aFileName so that only the owner can read it (mode 0600
// from the moment the file exists), replacing the file only once the new
// content is complete. Raises EkvError.
void kvWritePrivateFile(const QString& aFileName, const QByteArray& aBytes);

// The shop's server access secret of this station (also the password of the
// shop's database role). A secret still found enciphered in the user's INI
// ("Connection", "ServerPassword", from earlier versions) moves to the store
// and leaves the INI.
QByteArray kvServerAccessSecret();
void kvSetServerAccessSecret(const QByteArray& aSecret);

// The SHA-256 fingerprint of the multi-user server's certificate, which this
// station pins (it comes with the access secret); empty when none is kept.
// A fingerprint that is not 32 bytes of hex raises EkvError.
QString kvServerFingerprint();
void kvSetServerFingerprint(const QString& aFingerprint);
