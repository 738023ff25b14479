#include "SqliteStatement.h"

#include "PersistenceError.h"

#include <QDateTime>

#include <sqlite3.h>

TSqliteStatement::TSqliteStatement(sqlite3* aDatabase, const QString& aSql) : fDatabase(aDatabase)
{
    const int rc = sqlite3_prepare16_v2(aDatabase, aSql.utf16(), int(aSql.size() * sizeof(char16_t)), &fStatement,
                                        nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(aDatabase));
        sqlite3_finalize(fStatement);
        fStatement = nullptr;
        throw EPersistenceError(QStringLiteral("%1\n%2").arg(why, aSql));
    }
    fTexts.resize(size_t(sqlite3_bind_parameter_count(fStatement)));
}

TSqliteStatement::~TSqliteStatement()
{
    sqlite3_finalize(fStatement);
}

void TSqliteStatement::Bind(int aIndex, const QVariant& aValue)
{
    if (!fDone) {
        sqlite3_reset(fStatement);
        fDone = true;
    }
    const int i = aIndex + 1;
    if (aValue.isNull()) {
        sqlite3_bind_null(fStatement, i);
        return;
    }
    switch (aValue.metaType().id()) {
    case QMetaType::QString:
        BindText(i, *static_cast<const QString*>(aValue.constData()));
        break;
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        sqlite3_bind_int(fStatement, i, aValue.toInt());
        break;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        sqlite3_bind_int64(fStatement, i, aValue.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(fStatement, i, aValue.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = aValue.toByteArray();
        sqlite3_bind_blob(fStatement, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime:
        BindText(i, aValue.toDateTime().toString(Qt::ISODateWithMs));
        break;
    default:
        BindText(i, aValue.toString());
    }
}

// The database's text is UTF-8: converted here, where it is fast, and kept
// until the value is bound again, so that SQLite neither translates nor
// copies it.
void TSqliteStatement::BindText(int aIndex, const QString& aText)
{
    QByteArray utf8 = aText.toUtf8();
    const size_t slot = size_t(aIndex - 1);
    if (slot >= fTexts.size())
        return; // no such parameter: SQLite would refuse it too
    sqlite3_bind_text(fStatement, aIndex, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    fTexts[slot] = std::move(utf8);
}

void TSqliteStatement::Fail(int aCode)
{
    fError = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(fDatabase))).arg(aCode);
}

bool TSqliteStatement::Execute()
{
    if (!fDone)
        sqlite3_reset(fStatement);
    fDone = false;
    fPendingRow = false;
    fRowsAffected = 0;
    fError.clear();
    const int rc = sqlite3_step(fStatement);
    if (rc == SQLITE_ROW) {
        fPendingRow = true;
        return true;
    }
    if (rc == SQLITE_DONE) {
        fRowsAffected = sqlite3_changes(fDatabase);
        sqlite3_reset(fStatement);
        fDone = true;
        return true;
    }
    Fail(rc);
    sqlite3_reset(fStatement);
    fDone = true;
    return false;
}

bool TSqliteStatement::Next()
{
    if (fPendingRow) {
        fPendingRow = false;
        return true;
    }
    if (fDone)
        return false;
    const int rc = sqlite3_step(fStatement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        Fail(rc);
    sqlite3_reset(fStatement);
    fDone = true;
    // The rows read so far are not all there are.
    if (rc != SQLITE_DONE)
        throw EPersistenceError(QStringLiteral("Cannot read the rows: %1").arg(fError));
    return false;
}

QVariant TSqliteStatement::Value(int aColumn) const
{
    switch (sqlite3_column_type(fStatement, aColumn)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(fStatement, aColumn)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(fStatement, aColumn));
    case SQLITE_TEXT: {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(fStatement, aColumn));
        const int bytes = sqlite3_column_bytes16(fStatement, aColumn);
        return QVariant(QString::fromUtf16(text, bytes / int(sizeof(char16_t))));
    }
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(fStatement, aColumn);
        const int bytes = sqlite3_column_bytes(fStatement, aColumn);
        return QVariant(QByteArray(static_cast<const char*>(data), bytes));
    }
    default:
        return QVariant();
    }
}

void TSqliteStatement::Finish()
{
    fPendingRow = false;
    if (!fDone) {
        sqlite3_reset(fStatement);
        fDone = true;
    }
}
