#pragma once

// The settings of one multi-user server: its data folder, name, ports and
// addresses, and its secrets (the shop's server access secret, which is also
// the password of the shop's database role, and the password of the
// cluster's administrator). They live in "quillary-server.conf" in the data
// folder, a file only the server's user can read (mode 0600); options on the
// command line override them for one run.
//
// The server's TLS certificate and key are the files the settings name, or
// else "quillary-server.crt" and "quillary-server.key" in the data folder,
// made at the first start.

#include "kvServerTls.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TkvServerConfig
{
    QString DataFolder;
    QString Name;
    QByteArray Secret;
    QByteArray AdminPassword;
    // Where PostgreSQL and the service listen ("*": every address).
    QString ListenAddress = QStringLiteral("*");
    // Where the shop's stations may reach the database from: addresses or
    // networks ("192.168.1.0/24"), separated by commas; "*": anywhere.
    QString AllowedAddresses = QStringLiteral("*");
    // A certificate and key of the shop's choosing (PEM); empty: the
    // server's own.
    QString CertificateFile;
    QString KeyFile;
    quint16 DatabasePort = 16000;
    // 0: the port after the database's.
    quint16 ServicePort = 0;
    QString DiscoveryAddress = QStringLiteral("0.0.0.0");
    quint16 DiscoveryPort = 16000;
    QString PostgresBin = QStringLiteral("/usr/lib/postgresql/15/bin");
    // The system user that owns and runs the cluster when the server runs
    // as root.
    QString PostgresUser = QStringLiteral("quillary");
    QString RoleName = QStringLiteral("quillary");
    QString DatabaseName = QStringLiteral("quillary");
    // The archives the server keeps of the shop's database at most, and the
    // largest a station may upload (0: four times the database and 64 MiB).
    int MaxArchives = 10;
    int MaxArchiveMB = 0;
    // A station's session counts as live this long after its last stamp,
    // and the service drops a signed-in station it has not heard from for
    // StationSilenceMS. Options of one run only, never kept in the file
    // (tests shorten them).
    int SessionLifeSecs = 180;
    int StationSilenceMS = 60000;

    quint16 EffectiveServicePort() const { return ServicePort ? ServicePort : quint16(DatabasePort + 1); }
    QString EffectiveName() const;
    QString FileName() const;

    // Reads the file when it exists; unknown keys are kept out. Raises
    // EkvError for a file that cannot be read or a bad value.
    void Load();
    // Creates the secrets that are missing; true when it made one.
    bool CompleteSecrets();
    // Writes the file (mode 0600).
    void Save() const;

    QString EffectiveCertificateFile() const;
    QString EffectiveKeyFile() const;
    // Makes the server's own certificate when it has none yet (not when the
    // settings name one); true when it made one.
    bool CompleteCertificate();
    // The certificate and key; raises EkvError.
    TkvTlsIdentity TlsIdentity() const;
    // The networks of AllowedAddresses as "address/prefix"; raises EkvError
    // for an entry that is not an address or a network.
    QStringList AllowedNetworks() const;

    // A secret the shop may choose: 16 to 200 printable ASCII characters
    // without blanks.
    static bool IsValidSecret(const QByteArray& aSecret);
    static QByteArray NewSecret();
    // Refuses a data folder whose path the tools of the cluster cannot take
    // safely (quotes, "$", "`", "\" or control characters).
    static void CheckDataFolder(const QString& aPath);
    // A count setting from aMin to a million; raises EkvError naming aKey.
    static int Count(const QString& aKey, const QString& aValue, int aMin);
};
