#pragma once

// The multi-user server's TLS identity and the stations' pinning of it.
//
// The server makes its own certificate at its first start (or takes one it
// is given); PostgreSQL and the remote service both present it. A station
// knows the certificate's SHA-256 fingerprint (it travels with the shop's
// access secret) and refuses any server that presents another certificate,
// before it sends anything that proves the secret. No certificate authority
// is asked: the pin alone decides.

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

// A certificate with its private key.
struct TkvTlsIdentity
{
    QSslCertificate Certificate;
    QSslKey Key;
    bool IsNull() const { return Certificate.isNull() || Key.isNull(); }
};

// A new self-signed certificate for aCommonName (ECDSA P-256, signed with
// SHA-256, valid from a day ago, so that a station whose clock is behind
// accepts it, for twenty years), as PEM texts.
void kvMakeSelfSignedCertificate(const QString& aCommonName, QByteArray& aCertificatePem, QByteArray& aKeyPem);
// Reads a certificate and its private key from PEM files. Raises EkvError
// naming the file that cannot be read or does not hold what it should.
TkvTlsIdentity kvReadTlsIdentity(const QString& aCertificateFile, const QString& aKeyFile);

// The SHA-256 of the certificate's DER form as upper-case hex pairs joined
// by colons ("AB:CD:...").
QString kvCertificateFingerprint(const QSslCertificate& aCertificate);
// A fingerprint as a person typed or pasted it (any case, with or without
// colons, blanks or a "SHA256" label) in the form above; empty when it is
// not 32 bytes of hex.
QString kvNormalizedFingerprint(const QString& aText);

// The server's side: TLS 1.2 or later with its own certificate; stations
// present none.
QSslConfiguration kvServerTlsConfiguration(const TkvTlsIdentity& aIdentity);
// The station's side: TLS 1.2 or later; the server's certificate is fetched
// without a CA check, for kvCheckPinnedCertificate to decide on.
QSslConfiguration kvStationTlsConfiguration();
// Raises EkvError with a message that says what happened when aPresented is
// not the certificate aPinned names (aWhere: which server, for the message).
// An empty pin is refused too: a station never trusts a server it cannot
// check.
void kvCheckPinnedCertificate(const QSslCertificate& aPresented, const QString& aPinned, const QString& aWhere);

// Asks the server's database port for its certificate (PostgreSQL's request
// for encryption, then the TLS handshake) and checks it against the pin; the
// certificate. Sends nothing but those two; raises EkvError when the server
// cannot be reached, offers no encryption or presents another certificate.
QSslCertificate kvFetchDatabaseCertificate(const QString& aHost, quint16 aPort, const QString& aPinned,
                                           int aTimeoutMS = 30000);
// The same without the check: the certificate the database port presents.
QSslCertificate kvPresentedDatabaseCertificate(const QString& aHost, quint16 aPort, int aTimeoutMS = 30000);
// The connection options (in the form the QPSQL driver takes) that make a
// database connection encrypted, check the server's certificate against
// aRootCertificateFile (the pinned certificate, checked before) and allow
// no authentication but SCRAM with channel binding. Raises EkvError for a
// file name the options cannot carry.
QString kvPinnedDatabaseOptions(const QString& aRootCertificateFile);
