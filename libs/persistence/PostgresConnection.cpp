#include "PostgresConnection.h"

#include "PersistenceError.h"
#include "PostgresValues.h"

#include <QCoreApplication>

#include <vector>

#include <libpq-fe.h>

struct TPgConnection::THolds
{
    const TPgHold* Owner = nullptr;
    QString What;
};

namespace {

// Connections that fail to open, or whose server stops answering, give up
// after this long (the station fetches the server's certificate with the
// same patience).
constexpr const char* kConnectTimeoutSeconds = "30";

// The options of TPgConnectOptions::Options, "key=value" apart by ";", a
// value in single quotes when it holds a space (a backslash takes the
// character after it as it is).
std::vector<std::pair<QByteArray, QByteArray>> ParsedOptions(const QString& aOptions)
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    for (const QString& part : aOptions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString key = part.left(equals).trimmed();
        QString value = equals < 0 ? QString() : part.mid(equals + 1).trimmed();
        if (key.isEmpty() || equals < 0)
            throw EPersistenceError(
                QStringLiteral("The connection's option \"%1\" is not of the form key=value").arg(part.trimmed()));
        if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))) {
            QString plain;
            for (qsizetype i = 1; i + 1 < value.size(); ++i) {
                if (value.at(i) == QLatin1Char('\\') && i + 2 < value.size())
                    ++i;
                plain += value.at(i);
            }
            value = plain;
        }
        options.emplace_back(PgText(key, QStringLiteral("The connection's options")),
                             PgText(value, QStringLiteral("The connection's options")));
    }
    return options;
}

// Notices (a DROP ... IF EXISTS that found nothing, a RAISE NOTICE) are no
// part of any result: libpq would print them on the standard error.
void DropNotice(void*, const char*)
{
}

} // namespace

TPgConnection::TPgConnection() : fHolds(std::make_shared<THolds>())
{
}

TPgConnection::~TPgConnection()
{
    Close();
}

void TPgConnection::Open(const TPgConnectOptions& aOptions)
{
    Close();
    // libpq reads each option as a C string: a NUL would cut one short and
    // connect elsewhere, or as someone else.
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const auto add = [&](const char* aKey, const QString& aValue, const QString& aWhat) {
        if (!aValue.isEmpty())
            options.emplace_back(QByteArray(aKey), PgText(aValue, aWhat));
    };
    add("host", aOptions.Host, QStringLiteral("The server's address"));
    if (aOptions.Port > 0)
        options.emplace_back(QByteArray("port"), QByteArray::number(aOptions.Port));
    add("dbname", aOptions.Database, QStringLiteral("The database's name"));
    add("user", aOptions.User, QStringLiteral("The user's name"));
    add("password", aOptions.Password, QStringLiteral("The password"));
    options.emplace_back(QByteArray("client_encoding"), QByteArray("UTF8"));
    options.emplace_back(QByteArray("connect_timeout"), QByteArray(kConnectTimeoutSeconds));
    const QString application =
        QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("quillary");
    add("application_name", application.left(63), QStringLiteral("The application's name"));
    for (auto& option : ParsedOptions(aOptions.Options))
        options.push_back(std::move(option));

    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, value] : options) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The database's name is a name, never read as a list of options.
    pg_conn* connection = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!connection)
        throw EPersistenceError(QStringLiteral("Cannot open the database: out of memory"));
    if (PQstatus(connection) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        PQfinish(connection);
        throw EPersistenceError(QStringLiteral("Cannot open the database: %1").arg(why));
    }
    PQsetNoticeProcessor(connection, &DropNotice, nullptr);
    fConnection = connection;
}

void TPgConnection::Close()
{
    ForgetHolds();
    if (fConnection) {
        PQfinish(fConnection);
        fConnection = nullptr;
    }
}

bool TPgConnection::Lost() const
{
    return !fConnection || PQstatus(fConnection) != CONNECTION_OK;
}

pg_conn* TPgConnection::Claim(const QString& aStatement) const
{
    if (!fConnection)
        throw EPersistenceError(QStringLiteral("The database is not open"));
    if (fHolds->Owner)
        throw EConnectionBusy(fHolds->What, aStatement);
    ++fClaims;
    return fConnection;
}

QString TPgConnection::Holder() const
{
    return fHolds->Owner ? fHolds->What : QString();
}

void TPgConnection::ForgetHolds()
{
    fHolds->Owner = nullptr;
    fHolds->What.clear();
}

bool TPgHold::Take(TPgConnection& aConnection, const QString& aWhat)
{
    Release();
    if (!aConnection.fConnection || aConnection.fHolds->Owner)
        return false;
    fHeld = aConnection.fHolds;
    fHeld->Owner = this;
    fHeld->What = aWhat;
    return true;
}

bool TPgHold::Intact() const
{
    return fHeld && fHeld->Owner == this;
}

void TPgHold::Release()
{
    if (!fHeld)
        return;
    // A connection closed or let go of meanwhile forgot the hold already.
    if (fHeld->Owner == this) {
        fHeld->Owner = nullptr;
        fHeld->What.clear();
    }
    fHeld.reset();
}
