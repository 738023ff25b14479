#include "kvServerConfig.h"

#include "kvError.h"
#include "kvSecretStore.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QRandomGenerator>

namespace {

quint16 Port(const QString& aKey, const QString& aValue)
{
    bool ok = false;
    const uint port = aValue.toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        throw EkvError(QStringLiteral("%1=%2 is not a port number").arg(aKey, aValue));
    return quint16(port);
}

} // namespace

int TkvServerConfig::Count(const QString& aKey, const QString& aValue, int aMin)
{
    bool ok = false;
    const int count = aValue.toInt(&ok);
    if (!ok || count < aMin || count > 1000000)
        throw EkvError(QStringLiteral("%1=%2 is not a whole number from %3 to 1000000").arg(aKey, aValue).arg(aMin));
    return count;
}

QString TkvServerConfig::EffectiveName() const
{
    return Name.isEmpty() ? QStringLiteral("QuillaryServer2011-") + QHostInfo::localHostName() : Name;
}

QString TkvServerConfig::FileName() const
{
    return QDir(DataFolder).filePath(QStringLiteral("quillary-server.conf"));
}

void TkvServerConfig::Load()
{
    QFile file(FileName());
    if (!file.exists())
        return;
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                              | QFileDevice::WriteOther))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EkvError(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            Name = value;
        else if (key == QLatin1String("Secret"))
            Secret = value.toUtf8();
        else if (key == QLatin1String("AdminPassword"))
            AdminPassword = value.toUtf8();
        else if (key == QLatin1String("ListenAddress"))
            ListenAddress = value;
        else if (key == QLatin1String("AllowedAddresses"))
            AllowedAddresses = value;
        else if (key == QLatin1String("CertificateFile"))
            CertificateFile = value;
        else if (key == QLatin1String("KeyFile"))
            KeyFile = value;
        else if (key == QLatin1String("DatabasePort"))
            DatabasePort = Port(key, value);
        else if (key == QLatin1String("ServicePort"))
            ServicePort = Port(key, value);
        else if (key == QLatin1String("DiscoveryAddress"))
            DiscoveryAddress = value;
        else if (key == QLatin1String("DiscoveryPort"))
            DiscoveryPort = Port(key, value);
        else if (key == QLatin1String("PostgresBin"))
            PostgresBin = value;
        else if (key == QLatin1String("PostgresUser"))
            PostgresUser = value;
        else if (key == QLatin1String("MaxArchives"))
            MaxArchives = Count(key, value, 1);
        else if (key == QLatin1String("MaxArchiveMB"))
            MaxArchiveMB = Count(key, value, 0);
    }
    if (!Secret.isEmpty() && !IsValidSecret(Secret))
        throw EkvError(QStringLiteral("The secret in %1 is not 16 to 200 printable characters without blanks")
                           .arg(file.fileName()));
}

bool TkvServerConfig::CompleteSecrets()
{
    bool made = false;
    if (Secret.isEmpty()) {
        Secret = NewSecret();
        made = true;
    }
    if (AdminPassword.isEmpty()) {
        AdminPassword = NewSecret();
        made = true;
    }
    return made;
}

void TkvServerConfig::Save() const
{
    QByteArray text = "# The settings of this multi-user server. Only its own user may read this file.\n";
    auto add = [&](const char* aKey, const QString& aValue) {
        if (!aValue.isEmpty())
            text += QByteArray(aKey) + '=' + aValue.toUtf8() + '\n';
    };
    add("Name", Name);
    add("Secret", QString::fromUtf8(Secret));
    add("AdminPassword", QString::fromUtf8(AdminPassword));
    add("ListenAddress", ListenAddress);
    add("AllowedAddresses", AllowedAddresses);
    add("CertificateFile", CertificateFile);
    add("KeyFile", KeyFile);
    add("DatabasePort", QString::number(DatabasePort));
    if (ServicePort)
        add("ServicePort", QString::number(ServicePort));
    add("DiscoveryAddress", DiscoveryAddress);
    add("DiscoveryPort", QString::number(DiscoveryPort));
    add("PostgresBin", PostgresBin);
    add("PostgresUser", PostgresUser);
    add("MaxArchives", QString::number(MaxArchives));
    add("MaxArchiveMB", QString::number(MaxArchiveMB));
    kvWritePrivateFile(FileName(), text);
}

bool TkvServerConfig::IsValidSecret(const QByteArray& aSecret)
{
    if (aSecret.size() < 16 || aSecret.size() > 200)
        return false;
    for (const char c : aSecret)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

QByteArray TkvServerConfig::NewSecret()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

void TkvServerConfig::CheckDataFolder(const QString& aPath)
{
    for (const QChar c : aPath)
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('$') || c == QLatin1Char('`')
            || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            throw EkvError(QStringLiteral("The data folder \"%1\" holds a character the server does not accept "
                                          "in a path (' \" $ ` \\ or a control character).")
                               .arg(aPath));
}

QString TkvServerConfig::EffectiveCertificateFile() const
{
    return CertificateFile.isEmpty() ? QDir(DataFolder).filePath(QStringLiteral("quillary-server.crt")) : CertificateFile;
}

QString TkvServerConfig::EffectiveKeyFile() const
{
    return KeyFile.isEmpty() ? QDir(DataFolder).filePath(QStringLiteral("quillary-server.key")) : KeyFile;
}

bool TkvServerConfig::CompleteCertificate()
{
    if (!CertificateFile.isEmpty() || !KeyFile.isEmpty()) {
        if (CertificateFile.isEmpty() || KeyFile.isEmpty())
            throw EkvError(QStringLiteral("The settings name a certificate without its key or a key without its "
                                          "certificate: give both (CertificateFile and KeyFile)."));
        return false;
    }
    if (QFile::exists(EffectiveCertificateFile()) && QFile::exists(EffectiveKeyFile()))
        return false;
    QByteArray certificate, key;
    kvMakeSelfSignedCertificate(EffectiveName(), certificate, key);
    kvWritePrivateFile(EffectiveKeyFile(), key);
    kvWritePrivateFile(EffectiveCertificateFile(), certificate);
    return true;
}

TkvTlsIdentity TkvServerConfig::TlsIdentity() const
{
    return kvReadTlsIdentity(EffectiveCertificateFile(), EffectiveKeyFile());
}

QStringList TkvServerConfig::AllowedNetworks() const
{
    QStringList networks;
    const QStringList entries = QString(AllowedAddresses).replace(QLatin1Char(','), QLatin1Char(' ')).split(
        QLatin1Char(' '), Qt::SkipEmptyParts);
    if (entries.isEmpty())
        throw EkvError(QStringLiteral("AllowedAddresses is empty: no station could reach the database."));
    for (const QString& entry : entries) {
        if (entry == QLatin1String("*")) {
            networks << QStringLiteral("0.0.0.0/0") << QStringLiteral("::/0");
            continue;
        }
        const std::pair<QHostAddress, int> subnet = QHostAddress::parseSubnet(entry);
        if (subnet.first.isNull() || subnet.second < 0)
            throw EkvError(QStringLiteral("\"%1\" in AllowedAddresses is not an address or a network").arg(entry));
        networks << QStringLiteral("%1/%2").arg(subnet.first.toString()).arg(subnet.second);
    }
    networks.removeDuplicates();
    return networks;
}
