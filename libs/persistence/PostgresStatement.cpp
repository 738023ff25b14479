#include "PostgresStatement.h"

#include "PersistenceError.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QLocale>

#include <cmath>

#include <libpq-fe.h>

namespace {

// "?" to "$1", "$2"...
QByteArray NumberedParameters(const QString& aSql, int& aCount)
{
    QByteArray sql;
    sql.reserve(aSql.size() + aSql.size() / 2);
    aCount = 0;
    const QByteArray utf8 = aSql.toUtf8();
    for (const char c : utf8) {
        if (c == '?')
            sql += '$' + QByteArray::number(++aCount);
        else
            sql += c;
    }
    return sql;
}

QString ResultError(PGconn* aConnection, const PGresult* aResult)
{
    const char* message = aResult ? PQresultErrorMessage(aResult) : PQerrorMessage(aConnection);
    return QString::fromUtf8(message).trimmed();
}

} // namespace

TPostgresStatement::TPostgresStatement(pg_conn* aConnection, const QString& aSql) : fConnection(aConnection)
{
    static QAtomicInt counter;
    fName = "quillary_w" + QByteArray::number(counter.fetchAndAddRelaxed(1));
    int count = 0;
    const QByteArray sql = NumberedParameters(aSql, count);
    PGresult* r = PQprepare(fConnection, fName.constData(), sql.constData(), count, nullptr);
    const bool prepared = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString why = prepared ? QString() : ResultError(fConnection, r);
    PQclear(r);
    if (!prepared)
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(why, aSql));
    fValues.resize(size_t(count));
    fNull.assign(size_t(count), 1);
    fFormats.assign(size_t(count), 0);
}

void TPostgresStatement::Bind(int aIndex, const QVariant& aValue)
{
    const size_t i = size_t(aIndex);
    if (i >= fValues.size())
        return;
    fFormats[i] = 0;
    fNull[i] = aValue.isNull();
    if (fNull[i]) {
        fValues[i].clear();
        return;
    }
    switch (aValue.metaType().id()) {
    case QMetaType::QString:
        fValues[i] = static_cast<const QString*>(aValue.constData())->toUtf8();
        break;
    case QMetaType::Bool:
        fValues[i] = aValue.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
        fValues[i] = QByteArray::number(aValue.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        fValues[i] = QByteArray::number(aValue.toULongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = aValue.toDouble();
        if (std::isnan(d))
            fValues[i] = QByteArrayLiteral("NaN");
        else if (std::isinf(d))
            fValues[i] = d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        else // the shortest text that reads back as the same double
            fValues[i] = QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        break;
    }
    case QMetaType::QByteArray:
        fValues[i] = aValue.toByteArray();
        fFormats[i] = 1;
        break;
    case QMetaType::QDateTime:
        fValues[i] = aValue.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1();
        break;
    default:
        fValues[i] = aValue.toString().toUtf8();
    }
}

bool TPostgresStatement::Execute()
{
    const int n = int(fValues.size());
    std::vector<const char*> values(fValues.size());
    std::vector<int> lengths(fValues.size());
    for (size_t i = 0; i < fValues.size(); ++i) {
        values[i] = fNull[i] ? nullptr : fValues[i].constData();
        lengths[i] = int(fValues[i].size());
    }
    PGresult* r = PQexecPrepared(fConnection, fName.constData(), n, values.data(), lengths.data(), fFormats.data(), 0);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    fRowsAffected = ok ? QByteArray(PQcmdTuples(r)).toInt() : 0;
    fError = ok ? QString() : ResultError(fConnection, r);
    PQclear(r);
    return ok;
}
