#include "PostgresCopy.h"

#include "Broker.h"
#include "PersistenceError.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>

#include <cmath>
#include <cstring>

#include <libpq-fe.h>

namespace {

// Bytes gathered before they go to the server.
constexpr qsizetype kSendBytes = 1 << 20;

pg_conn* Connection(TBroker* aBroker)
{
    if (!aBroker || !aBroker->IsConnected() || !aBroker->Database().driver())
        return nullptr;
    const QVariant handle = aBroker->Database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<pg_conn* const*>(handle.constData());
}

} // namespace

bool TPostgresCopyIn::Available(TBroker* aBroker)
{
    return Connection(aBroker) != nullptr;
}

TPostgresCopyIn::TPostgresCopyIn(TBroker* aBroker, const QString& aSql) : fConnection(Connection(aBroker))
{
    if (!fConnection)
        throw EPersistenceError(QStringLiteral("COPY needs an open PostgreSQL connection"));
    PGresult* r = PQexec(fConnection, aSql.toUtf8().constData());
    const bool started = r && PQresultStatus(r) == PGRES_COPY_IN;
    const QString why = started ? QString() : QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(fConnection)).trimmed();
    PQclear(r);
    if (!started)
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(why, aSql));
    fOpen = true;
    fBuffer.reserve(kSendBytes + 4096);
}

TPostgresCopyIn::~TPostgresCopyIn()
{
    if (!fOpen)
        return;
    // Ends the COPY with an error, so that nothing of it is kept.
    PQputCopyEnd(fConnection, "cancelled");
    while (PGresult* r = PQgetResult(fConnection))
        PQclear(r);
}

void TPostgresCopyIn::Separate()
{
    if (!fFirstInRow)
        fBuffer.append('\t');
    fFirstInRow = false;
}

void TPostgresCopyIn::AddNull()
{
    Separate();
    fBuffer.append("\\N", 2);
}

void TPostgresCopyIn::AddPlain(const char* aText, qsizetype aSize)
{
    Separate();
    fBuffer.append(aText, aSize);
}

void TPostgresCopyIn::AddText(const char* aUtf8, qsizetype aSize)
{
    Separate();
    const char* run = aUtf8;
    const char* end = aUtf8 + aSize;
    for (const char* p = aUtf8; p < end; ++p) {
        const char c = *p;
        const char* escape = nullptr;
        switch (c) {
        case '\\': escape = "\\\\"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        default: continue;
        }
        fBuffer.append(run, p - run);
        fBuffer.append(escape, 2);
        run = p + 1;
    }
    fBuffer.append(run, end - run);
}

void TPostgresCopyIn::AddBytes(const char* aData, qsizetype aSize)
{
    Separate();
    static const char digits[] = "0123456789abcdef";
    // BYTEA's hex input, its backslash doubled for COPY.
    fBuffer.append("\\\\x", 3);
    const qsizetype at = fBuffer.size();
    fBuffer.resize(at + 2 * aSize);
    char* out = fBuffer.data() + at;
    for (qsizetype i = 0; i < aSize; ++i) {
        const auto b = static_cast<unsigned char>(aData[i]);
        *out++ = digits[b >> 4];
        *out++ = digits[b & 15];
    }
}

void TPostgresCopyIn::AddValue(const QVariant& aValue)
{
    if (aValue.isNull()) {
        AddNull();
        return;
    }
    switch (aValue.metaType().id()) {
    case QMetaType::QString:
        AddText(static_cast<const QString*>(aValue.constData())->toUtf8());
        return;
    case QMetaType::Bool:
        AddPlain(aValue.toBool() ? "t" : "f", 1);
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const QByteArray n = QByteArray::number(aValue.toLongLong());
        AddPlain(n.constData(), n.size());
        return;
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const QByteArray n = QByteArray::number(aValue.toULongLong());
        AddPlain(n.constData(), n.size());
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = aValue.toDouble();
        QByteArray n;
        if (std::isnan(d))
            n = QByteArrayLiteral("NaN");
        else if (std::isinf(d))
            n = d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        else // the shortest text that reads back as the same double
            n = QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        AddPlain(n.constData(), n.size());
        return;
    }
    case QMetaType::QByteArray: {
        const auto& b = *static_cast<const QByteArray*>(aValue.constData());
        AddBytes(b.constData(), b.size());
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = aValue.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1();
        AddPlain(t.constData(), t.size());
        return;
    }
    default:
        AddText(aValue.toString().toUtf8());
    }
}

void TPostgresCopyIn::EndRow()
{
    fBuffer.append('\n');
    fFirstInRow = true;
    if (fBuffer.size() >= kSendBytes)
        Send();
}

void TPostgresCopyIn::Send()
{
    if (fBuffer.isEmpty())
        return;
    if (PQputCopyData(fConnection, fBuffer.constData(), int(fBuffer.size())) != 1)
        Fail(QString::fromUtf8(PQerrorMessage(fConnection)).trimmed());
    fBuffer.resize(0);
}

void TPostgresCopyIn::Fail(const QString& aWhy)
{
    throw EPersistenceError(QStringLiteral("Cannot copy the rows: %1").arg(aWhy));
}

qint64 TPostgresCopyIn::Finish()
{
    if (!fFirstInRow)
        EndRow();
    Send();
    fOpen = false;
    if (PQputCopyEnd(fConnection, nullptr) != 1)
        Fail(QString::fromUtf8(PQerrorMessage(fConnection)).trimmed());
    qint64 rows = 0;
    QString why;
    while (PGresult* r = PQgetResult(fConnection)) {
        if (PQresultStatus(r) == PGRES_COMMAND_OK)
            rows = QByteArray(PQcmdTuples(r)).toLongLong();
        else if (why.isEmpty())
            why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    if (!why.isEmpty())
        Fail(why);
    return rows;
}
