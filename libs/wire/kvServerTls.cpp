/*
 * Makes and reads the server's certificate and key, and lets a station decide by SHA-256
 * fingerprint whether it is talking to the right server. Fingerprints are compared as text, so
 * kvCertificateFingerprint and kvNormalizedFingerprint must produce exactly the same form. The
 * station's TLS configuration accepts whatever certificate is presented; the decision falls
 * afterwards in kvCheckPinnedCertificate, which has to run before anything confidential is sent.
 * kvFetchDatabaseCertificate joins the two steps for the database port, and
 * kvPinnedDatabaseOptions then ties the real database connection to a file holding the
 * certificate.
 */
#include "kvServerTls.h"

#include "kvError.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QSslSocket>
#include <QtEndian>

#include <botan/auto_rng.h>
#include <botan/ec_group.h>
#include <botan/ecdsa.h>
#include <botan/pkcs8.h>
#include <botan/x509self.h>

#include <cctype>
#include <chrono>

namespace {

// aWhat is the word the error message uses for the file. An empty file is no error here;
// kvReadTlsIdentity rejects it when it finds nothing to parse in it.
QByteArray ReadFile(const QString& aFileName, const QString& aWhat)
{
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EkvError(QStringLiteral("Cannot read the %1 %2: %3").arg(aWhat, aFileName, file.errorString()));
    return file.readAll();
}

QString SocketError(const QSslSocket& aSocket)
{
    return aSocket.errorString();
}

} // namespace

// Botan reports failure by exceptions of its own; they are turned into EkvError, so callers have
// one type to catch.
void kvMakeSelfSignedCertificate(const QString& aCommonName, QByteArray& aCertificatePem, QByteArray& aKeyPem)
{
    try {
        Botan::AutoSeeded_RNG rng;
        const Botan::ECDSA_PrivateKey key(rng, Botan::EC_Group("secp256r1"));
        Botan::X509_Cert_Options options;
        options.common_name = aCommonName.toStdString();
        options.organization = "Quillary multi-user server";
        const auto now = std::chrono::system_clock::now();
        options.start = Botan::X509_Time(now - std::chrono::hours(24));
        options.end = Botan::X509_Time(now + std::chrono::hours(24 * 365 * 20));
        // An ECDSA key signs in the handshake and does not encrypt, so signing is the one key
        // usage the certificate grants.
        options.constraints = Botan::Key_Constraints(Botan::DIGITAL_SIGNATURE);
        options.add_ex_constraint("PKIX.ServerAuth");
        const Botan::X509_Certificate certificate =
            Botan::X509::create_self_signed_cert(options, key, "SHA-256", rng);
        aCertificatePem = QByteArray::fromStdString(certificate.PEM_encode());
        // No passphrase is applied, which kvReadTlsIdentity depends on, as it supplies none.
        // Whoever stores this text must therefore protect the file itself.
        aKeyPem = QByteArray::fromStdString(Botan::PKCS8::PEM_encode(key));
    } catch (const std::exception& e) {
        throw EkvError(QStringLiteral("Cannot make the server's certificate: %1").arg(QString::fromUtf8(e.what())));
    }
}

TkvTlsIdentity kvReadTlsIdentity(const QString& aCertificateFile, const QString& aKeyFile)
{
    TkvTlsIdentity identity;
    const QList<QSslCertificate> chain =
        QSslCertificate::fromData(ReadFile(aCertificateFile, QStringLiteral("certificate")), QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull())
        throw EkvError(QStringLiteral("%1 holds no certificate in PEM form").arg(aCertificateFile));
    // The first certificate in the file is the server's own; further ones are ignored.
    identity.Certificate = chain.first();
    const QByteArray key = ReadFile(aKeyFile, QStringLiteral("private key"));
    // QSslKey must be told the algorithm and stays null when the text does not fit it, so EC is
    // tried first and RSA only if that gave nothing. An encrypted key stays null both times and
    // ends in the error below.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa})
        if (identity.Key.isNull())
            identity.Key = QSslKey(key, algorithm, QSsl::Pem, QSsl::PrivateKey);
    if (identity.Key.isNull())
        throw EkvError(QStringLiteral("%1 holds no unencrypted EC or RSA private key in PEM form").arg(aKeyFile));
    return identity;
}

QString kvCertificateFingerprint(const QSslCertificate& aCertificate)
{
    // An empty text marks "no certificate"; kvCheckPinnedCertificate shows it as "none".
    if (aCertificate.isNull())
        return QString();
    // 32 bytes become 64 digits and 31 colons, 95 characters in all.
    return QString::fromLatin1(aCertificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

// Strips a label, then collects hex digits and formats them anew. "sha256 Fingerprint=ab:cd:..."
// loses everything up to the equals sign and, given 64 digits, comes out as "AB:CD:...". Bad input
// gives an empty text, not an error, so callers must test for that.
QString kvNormalizedFingerprint(const QString& aText)
{
    QString text = aText.trimmed();
    // "SHA256 Fingerprint=..." as the usual tools print it.
    if (text.contains(QLatin1Char('=')))
        text = text.mid(text.lastIndexOf(QLatin1Char('=')) + 1);
    // A bare fingerprint cannot start like this, since S is no hex digit. The label has to go as a
    // whole, as its digits 256 would otherwise count as part of the fingerprint. From "SHA-256:
    // ab..." this leaves ": ab...", whose colon and blank the loop skips.
    if (text.startsWith(QLatin1String("SHA256"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("SHA-256"), Qt::CaseInsensitive))
        text = text.mid(text.indexOf(QLatin1String("256")) + 3);
    QByteArray hex;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char(':') || c == QLatin1Char('=') || c == QLatin1Char('-'))
            continue;
        // isxdigit is defined only for unsigned char values and EOF, so any character beyond ASCII
        // is replaced by x, which is no hex digit and leads to the empty result.
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'x'))
            return QString();
        hex += c.toLatin1();
    }
    // The exact length keeps out truncated input and other digests: a SHA-1 fingerprint has 40
    // digits. It also means fromHex gets whole pairs.
    if (hex.size() != 64)
        return QString();
    return QString::fromLatin1(QByteArray::fromHex(hex).toHex(':').toUpper());
}

QSslConfiguration kvServerTlsConfiguration(const TkvTlsIdentity& aIdentity)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setLocalCertificate(aIdentity.Certificate);
    config.setPrivateKey(aIdentity.Key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

// With full verification a self-signed certificate would break off the handshake before its
// fingerprint could be compared. A connection made with this configuration proves nothing about
// the server until kvCheckPinnedCertificate has passed.
QSslConfiguration kvStationTlsConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    // The pin decides, not a certificate authority: the handshake only
    // fetches the certificate.
    config.setPeerVerifyMode(QSslSocket::QueryPeer);
    return config;
}

void kvCheckPinnedCertificate(const QSslCertificate& aPresented, const QString& aPinned, const QString& aWhere)
{
    const QString pinned = kvNormalizedFingerprint(aPinned);
    // This test must come before the comparison: a missing certificate has an empty fingerprint
    // too, and empty against empty would count as a match. A malformed pin also ends here, as it
    // normalizes to empty.
    if (pinned.isEmpty())
        throw EkvError(QStringLiteral("This station does not know the certificate fingerprint of the multi-user "
                                      "server, so it cannot tell the server from an impostor.  Ask the server's "
                                      "administrator for the access secret and the fingerprint "
                                      "(quillary-server --print-secret)."));
    const QString presented = kvCertificateFingerprint(aPresented);
    if (presented != pinned)
        throw EkvError(QStringLiteral("The server at %1 did not present the certificate this station trusts, so "
                                      "the station refused it and sent it nothing.  Another machine may be "
                                      "answering in the server's place, or the server has a new certificate: "
                                      "ask its administrator.\r\rExpected SHA-256 fingerprint: %2\rPresented: %3")
                           .arg(aWhere, pinned, presented.isEmpty() ? QStringLiteral("none") : presented));
}

QSslCertificate kvFetchDatabaseCertificate(const QString& aHost, quint16 aPort, const QString& aPinned, int aTimeoutMS)
{
    // The check raises on a mismatch, so a certificate that fails it never reaches the caller.
    const QSslCertificate certificate = kvPresentedDatabaseCertificate(aHost, aPort, aTimeoutMS);
    kvCheckPinnedCertificate(certificate, aPinned, QStringLiteral("%1 port %2").arg(aHost).arg(aPort));
    return certificate;
}

QSslCertificate kvPresentedDatabaseCertificate(const QString& aHost, quint16 aPort, int aTimeoutMS)
{
    const QString where = QStringLiteral("%1 port %2").arg(aHost).arg(aPort);
    // One deadline covers all the steps: if connecting takes 12000 of 30000 ms, the answer and the
    // handshake share the remaining 18000.
    QDeadlineTimer deadline(aTimeoutMS);
    // The floor of 1 keeps the argument positive, since the waitFor calls take -1 as no limit.
    auto remaining = [&deadline] { return int(qMax<qint64>(1, deadline.remainingTime())); };
    QSslSocket socket;
    socket.setSslConfiguration(kvStationTlsConfiguration());
    socket.connectToHost(aHost, aPort);
    if (!socket.waitForConnected(remaining()))
        throw EkvError(QStringLiteral("Could not connect to the multi-user server's database at %1: %2")
                           .arg(where, SocketError(socket)));
    // PostgreSQL's request for encryption: length 8, code 1234.5679.
    QByteArray request(8, Qt::Uninitialized);
    qToBigEndian<quint32>(8, request.data());
    // 1234 * 65536 + 5679 = 80877103. With the length before it, the bytes sent are 00 00 00 08 04
    // D2 16 2F, in network order whatever the machine's own.
    qToBigEndian<quint32>(80877103, request.data() + 4);
    socket.write(request);
    // Ends at the first byte, a lost connection or the deadline. In the last two cases the read
    // below may return nothing, which is refused just like the server's "N".
    while (socket.bytesAvailable() < 1 && socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(remaining());
    const QByteArray answer = socket.read(1);
    // Anything after the answer would be read as if it came encrypted.
    if (answer != "S" || socket.bytesAvailable() > 0)
        throw EkvError(QStringLiteral("The database at %1 does not offer an encrypted connection, so this station "
                                      "refused it and sent it nothing.")
                           .arg(where));
    // The one-byte answer belongs to the plain-text exchange and has to be read off before TLS
    // takes over the socket.
    socket.startClientEncryption();
    if (!socket.waitForEncrypted(remaining()))
        throw EkvError(QStringLiteral("No encrypted connection with the database at %1: %2").arg(where, SocketError(socket)));
    // Taken before abort() drops the connection, which has served its purpose without any login
    // being sent.
    const QSslCertificate certificate = socket.peerCertificate();
    socket.abort();
    return certificate;
}

// GSS encryption is switched off because libpq would otherwise prefer it where available, and a
// connection encrypted that way never checks the server's certificate.
QString kvPinnedDatabaseOptions(const QString& aRootCertificateFile)
{
    // The name is placed between single quotes: blanks are fine there, but a quote would end the
    // value early, a backslash would escape the next character and a semicolon would split the
    // options. Refusing such names keeps a path from adding options of its own.
    for (const QChar c : aRootCertificateFile)
        if (c == QLatin1Char(';') || c == QLatin1Char('\'') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            throw EkvError(QStringLiteral("The certificate file name %1 holds a character the database connection "
                                          "cannot take (; ' \\ or a control character).")
                               .arg(aRootCertificateFile));
    // verify-ca against the pinned certificate alone: no other certificate
    // passes, and the address the station used need not be in it.
    return QStringLiteral("sslmode=verify-ca;sslrootcert='%1';channel_binding=require;gssencmode=disable")
        .arg(aRootCertificateFile);
}
