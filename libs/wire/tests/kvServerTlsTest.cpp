// The server's certificate and the stations' pin of it, without a network.
#include "QuillaryTest.h"
#include "kvError.h"
#include "kvSecretStore.h"
#include "kvServerTls.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TkvTlsIdentity NewIdentity(const QString& aName)
{
    QByteArray certificate, key;
    kvMakeSelfSignedCertificate(aName, certificate, key);
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("tls"));
    QFile c(QDir(folder).filePath(QStringLiteral("c.pem"))), k(QDir(folder).filePath(QStringLiteral("k.pem")));
    c.open(QIODevice::WriteOnly);
    c.write(certificate);
    c.close();
    k.open(QIODevice::WriteOnly);
    k.write(key);
    k.close();
    return kvReadTlsIdentity(c.fileName(), k.fileName());
}

QString Refusal(const QSslCertificate& aPresented, const QString& aPinned)
{
    try {
        kvCheckPinnedCertificate(aPresented, aPinned, QStringLiteral("10.0.0.9 port 16001"));
    } catch (const EkvError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(ServerTls, FingerprintsAsTypedAreNormalized)
{
    const QString canonical = QStringLiteral("AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:"
                                             "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89");
    const QString bare = QString(canonical).remove(QLatin1Char(':'));
    for (const QString& typed : {canonical, bare.toLower(), QStringLiteral("SHA256:") + bare,
                                 QStringLiteral("sha256 Fingerprint=") + canonical.toLower(),
                                 QStringLiteral("  ") + bare.left(32) + QStringLiteral(" ") + bare.mid(32)})
        EXPECT_EQ(kvNormalizedFingerprint(typed), canonical) << typed.toStdString();
    for (const QString& bad : {QString(), bare.left(62), bare + QStringLiteral("AB"), bare.left(63) + QStringLiteral("G"),
                               bare.left(63) + QStringLiteral("\u00e9")})
        EXPECT_EQ(kvNormalizedFingerprint(bad), QString()) << bad.toStdString();
}

TEST(ServerTls, MadeCertificateIsPinnedAndAnyOtherRefusedClearly)
{
    const TkvTlsIdentity own = NewIdentity(QStringLiteral("QuillaryServer2011-Shop"));
    ASSERT_FALSE(own.IsNull());
    EXPECT_EQ(own.Certificate.subjectInfo(QSslCertificate::CommonName), QStringList{"QuillaryServer2011-Shop"});
    EXPECT_LE(own.Certificate.effectiveDate(), QDateTime::currentDateTimeUtc().addSecs(-3600))
        << "a station whose clock is a little behind still accepts it";
    const QString pin = kvCertificateFingerprint(own.Certificate);
    EXPECT_EQ(pin.size(), 95);

    EXPECT_EQ(Refusal(own.Certificate, pin), QString());
    EXPECT_EQ(Refusal(own.Certificate, pin.toLower().remove(QLatin1Char(':'))), QString());

    const TkvTlsIdentity other = NewIdentity(QStringLiteral("QuillaryServer2011-Shop"));
    const QString refused = Refusal(other.Certificate, pin);
    EXPECT_TRUE(refused.contains(QLatin1String("did not present the certificate this station trusts")))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(pin) && refused.contains(kvCertificateFingerprint(other.Certificate)))
        << "the message names both fingerprints";
    EXPECT_TRUE(Refusal(QSslCertificate(), pin).contains(QLatin1String("Presented: none")));
    EXPECT_TRUE(Refusal(own.Certificate, QString()).contains(QLatin1String("--print-secret")))
        << "without a pin no server is trusted";
}

TEST(ServerTls, DatabaseOptionsAllowOnlyThePinnedCertificateAndChannelBinding)
{
    const QString options = kvPinnedDatabaseOptions(QStringLiteral("/home/a user/secrets/server.pem"));
    for (const char* part : {"sslmode=verify-ca", "sslrootcert='/home/a user/secrets/server.pem'",
                             "channel_binding=require"})
        EXPECT_TRUE(options.split(QLatin1Char(';')).contains(QLatin1String(part))) << part;
    for (const char* bad : {"/tmp/a;sslmode=disable", "/tmp/it's", "/tmp/a\\b", "/tmp/a\nb"})
        EXPECT_THROW(kvPinnedDatabaseOptions(QString::fromLatin1(bad)), EkvError) << bad;
}

TEST(ServerTls, StationKeepsTheFingerprintBesideTheSecret)
{
    const TkvTlsIdentity own = NewIdentity(QStringLiteral("Shop"));
    const QString pin = kvCertificateFingerprint(own.Certificate);
    kvSetServerFingerprint(pin.toLower().remove(QLatin1Char(':')));
    EXPECT_EQ(kvServerFingerprint(), pin);
    EXPECT_THROW(kvSetServerFingerprint(QStringLiteral("not a fingerprint")), EkvError);
    EXPECT_EQ(kvServerFingerprint(), pin) << "a bad one replaces nothing";
    kvSetServerFingerprint(QString());
    EXPECT_EQ(kvServerFingerprint(), QString());
}
