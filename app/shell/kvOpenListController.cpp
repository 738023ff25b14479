#include "kvOpenListController.h"

#include "Attribute.h"
#include "Broker.h"
#include "IsoDateTime.h"
#include "PersistentModel.h"
#include "kvNewOpenListIntfImpl.h"
#include "kvSQLTunnelNexus.h"
#include "kvSessions.h"
#include "kvuiBasicForm.h"
#include "kvuiMemTableModel.h"
#include "qlboBaseDoc.h"
#include "qlboErrors.h"
#include "qlboFinDocRules.h"
#include "qlboObject.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"

#include <QApplication>
#include <QCursor>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QVariant DateValue(const QVariant& aValue)
{
    if (aValue.isNull())
        return QVariant(QMetaType::fromType<QDateTime>());
    if (aValue.typeId() == QMetaType::QDateTime)
        return aValue.toDateTime();
    return ParseIsoDateTime(aValue.toString());
}

// The table of an open list, which reads its further pages when a view
// scrolls to its end.
class TkvOpenListTable : public TkvMemTableModel
{
public:
    explicit TkvOpenListTable(TkvOpenList* aOwner)
        : fOwner(aOwner)
    {
    }
    bool canFetchMore(const QModelIndex& aParent) const override
    {
        return !aParent.isValid() && fOwner->CanFetchMore();
    }
    void fetchMore(const QModelIndex& aParent) override
    {
        if (!aParent.isValid())
            fOwner->FetchMore();
    }

private:
    TkvOpenList* fOwner;
};

bool IsDateColumn(const QString& aName)
{
    return aName == QLatin1String("Date") || aName == QLatin1String("DueDate");
}

bool IsTextColumn(const QString& aName)
{
    return !IsDateColumn(aName) && aName != QLatin1String("Archived") && aName != QLatin1String("NumericNumber");
}

// Texts in the order both engines sort lower(text) byte by byte: ASCII
// letters without their case, everything else by its code.
int CompareFolded(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

TkvUserPermissionLevel CurrentLevel()
{
    if (TQLboUser* user = LoggedInUser())
        return user->PermissionLevel();
    return TBasicForm::LoggedInPermissionLevel().value_or(plGeneralUser);
}

} // namespace

QString kvOpenListRefusal(TkvOpenListOperation aOperation)
{
    if (aOperation != oloDelete && aOperation != oloArchive)
        return QString();
    if (SystemSettings && SystemSettings->CheckedOut())
        return aOperation == oloDelete
                   ? QStringLiteral("Documents cannot be deleted in a checked-out copy of the database.")
                   : QStringLiteral("Documents cannot be archived in a checked-out copy of the database.");
    if (aOperation == oloDelete && CurrentLevel() == plGeneralUser)
        return QStringLiteral("You do not have permission to delete documents.");
    return QString();
}

TkvOpenList::TkvOpenList()
    : FMemTable(std::make_unique<TkvOpenListTable>(this)),
      FSelection(new TNewOpenListSelection)
{
}

TkvOpenList::~TkvOpenList() = default;

TBroker* TkvOpenList::Broker() const
{
    TBroker* broker = fBroker ? fBroker : qlBroker();
    if (!broker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    return broker;
}

QString TkvOpenList::Ident(const QString& aName) const
{
    return Broker()->Identifier(aName);
}

QString TkvOpenList::TableOf(const QString& aClassName) const
{
    return Ident(TPersistentModel::Live()->TableName(aClassName));
}

QString TkvOpenList::ArchiveCondition(const QString& aColumn, QVariantMap& aParams)
{
    if (fOpenListFilter == olfAll)
        return QString();
    aParams.insert(QStringLiteral(":Archived"), Broker()->BindBoolean(fOpenListFilter == olfArchivedOnly));
    return QStringLiteral("%1 = :Archived").arg(aColumn);
}

QString TkvOpenList::FilterConditions(const QString& aAlias, QVariantMap& aParams)
{
    QStringList conditions;
    const QString archived = ArchiveCondition(aAlias + QLatin1Char('.') + Ident(QStringLiteral("Archived")), aParams);
    if (!archived.isEmpty())
        conditions << archived;
    if (fOwnerFiltered) {
        if (fOwnerID.isEmpty()) {
            conditions << QStringLiteral("1 = 0");
        } else {
            conditions << QStringLiteral("%1.%2 = :OwnerId").arg(aAlias, Ident(OwnerColumn()));
            aParams.insert(QStringLiteral(":OwnerId"), fOwnerID);
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

QAbstractItemModel* TkvOpenList::GetFilteredModel()
{
    return FMemTable.get();
}

qint32 TkvOpenList::GetItemCount()
{
    if (!fLoaded)
        return 0;
    if (fAllFetched)
        return FMemTable->rowCount();
    if (fTotal < 0) {
        TkvOpenListSql count = fFilterColumn.isEmpty() ? GetCountSQL() : TkvOpenListSql();
        if (count.Sql.isEmpty()) {
            count = Wrapped(GetListSQL(), false, false);
            count.Sql = QStringLiteral("SELECT COUNT(*) FROM (") + count.Sql + QStringLiteral(") n");
        }
        QSqlQuery query = kvgSqlTunnel->kvCreateQuery(count.Sql, count.Params, Broker());
        fTotal = query.next() ? query.value(0).toInt() : 0;
    }
    return fTotal;
}

TkvOpenListSql TkvOpenList::Wrapped(TkvOpenListSql aSql, bool aOrdered, bool aAfterLastRead) const
{
    aSql.Sql = QStringLiteral("SELECT * FROM (") + aSql.Sql + QStringLiteral(") q");
    QStringList conditions;
    if (!fFilterColumn.isEmpty()) {
        conditions << QStringLiteral("q.%1 = :FilterValue").arg(Ident(fFilterColumn));
        aSql.Params.insert(QStringLiteral(":FilterValue"), fFilterValue);
    }
    if (aAfterLastRead)
        conditions << AfterLastRead(aSql.Params);
    if (!conditions.isEmpty())
        aSql.Sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (aOrdered)
        aSql.Sql += OrderBy();
    return aSql;
}

QList<QPair<QString, Qt::SortOrder>> TkvOpenList::SortKeys() const
{
    QList<QPair<QString, Qt::SortOrder>> keys;
    if (!fSortColumn.isEmpty())
        keys.append({fSortColumn, fSortOrder});
    if (fSortColumn != QLatin1String("Description"))
        keys.append({QStringLiteral("Description"), Qt::AscendingOrder});
    keys.append({QStringLiteral("Id"), Qt::AscendingOrder});
    return keys;
}

// What a column sorts by (aColumn a column of q, or a bound value of it):
// texts without their case, byte by byte on both engines.
QString TkvOpenList::SortValue(const QString& aColumn, const QString& aValue) const
{
    const bool postgres = Broker()->EngineName() == QLatin1String("PostgreSQL");
    if (IsTextColumn(aColumn) && aColumn != QLatin1String("Id"))
        return postgres ? QStringLiteral("lower(CAST(%1 AS TEXT) COLLATE \"C\")").arg(aValue)
                        : QStringLiteral("lower(%1)").arg(aValue);
    if (postgres && IsTextColumn(aColumn))
        return QStringLiteral("CAST(%1 AS TEXT) COLLATE \"C\"").arg(aValue);
    return aValue;
}

QString TkvOpenList::OrderBy() const
{
    QStringList keys;
    for (const auto& [name, order] : SortKeys()) {
        const QString column = QStringLiteral("q.") + Ident(name);
        const QString direction = order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        // Empty values first, on both engines.
        keys << QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END%2, %3%2")
                    .arg(column, direction, SortValue(name, column));
    }
    return QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
}

// The rows after the last row read in the list's order: the next page
// starts there whatever another station stored or deleted meanwhile, and
// the database finds it as fast as the first page. An empty value sorts
// before every other one (after, in a descending column).
QString TkvOpenList::AfterLastRead(QVariantMap& aParams) const
{
    QStringList alternatives;
    QStringList equalSoFar;
    int n = 0;
    for (const auto& [name, order] : SortKeys()) {
        const QString column = QStringLiteral("q.") + Ident(name);
        const int index = FMemTable->ColumnIndex(name);
        const QVariant last = index < 0 ? QVariant() : fLastRead.value(index);
        const bool ascending = order == Qt::AscendingOrder;
        QString after;
        QString equal;
        if (last.isNull()) {
            after = ascending ? QStringLiteral("%1 IS NOT NULL").arg(column) : QStringLiteral("1 = 0");
            equal = QStringLiteral("%1 IS NULL").arg(column);
        } else {
            const QString param = QStringLiteral(":After%1").arg(n++);
            if (IsDateColumn(name))
                aParams.insert(param, Broker()->BindDateTime(last.toDateTime()));
            else if (name == QLatin1String("Archived"))
                aParams.insert(param, Broker()->BindBoolean(last.toBool()));
            else
                aParams.insert(param, last);
            const QString value = SortValue(name, column);
            const QString bound = SortValue(name, param);
            after = ascending ? QStringLiteral("%1 > %2").arg(value, bound)
                              : QStringLiteral("(%1 IS NULL OR %2 < %3)").arg(column, value, bound);
            equal = QStringLiteral("%1 = %2").arg(value, bound);
        }
        alternatives << (equalSoFar + QStringList{after}).join(QStringLiteral(" AND "));
        equalSoFar << equal;
    }
    return QStringLiteral("(") + alternatives.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

int TkvOpenList::CompareValues(const QString& aColumn, const QVariant& a, const QVariant& b) const
{
    if (a.isNull() != b.isNull())
        return a.isNull() ? -1 : 1;
    if (a.isNull())
        return 0;
    if (IsDateColumn(aColumn)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    if (!IsTextColumn(aColumn)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    if (aColumn == QLatin1String("Id"))
        return a.toString().compare(b.toString());
    return CompareFolded(a.toString(), b.toString());
}

int TkvOpenList::CompareRows(const QVariantList& a, const QVariantList& b) const
{
    const auto compare = [&](const QString& aColumn) {
        const int c = FMemTable->ColumnIndex(aColumn);
        return c < 0 ? 0 : CompareValues(aColumn, a.value(c), b.value(c));
    };
    if (!fSortColumn.isEmpty()) {
        const int c = compare(fSortColumn);
        if (c != 0)
            return fSortOrder == Qt::AscendingOrder ? c : -c;
    }
    if (const int c = compare(QStringLiteral("Description")))
        return c;
    return compare(QStringLiteral("Id"));
}

int TkvOpenList::LowerBound(const QVariantList& aValues, int aSkip) const
{
    const MemTable& table = FMemTable->Table();
    const int columns = table.ColumnCount();
    const auto rowAt = [&](int i) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << table.Value(i, c);
        return row;
    };
    // Positions count the rows without aSkip.
    int low = 0;
    int high = FMemTable->rowCount() - (aSkip >= 0 ? 1 : 0);
    while (low < high) {
        const int mid = (low + high) / 2;
        const int row = aSkip >= 0 && mid >= aSkip ? mid + 1 : mid;
        if (CompareRows(rowAt(row), aValues) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void TkvOpenList::PlaceRow(const QVariantList& aValues)
{
    const QString id = aValues.value(FMemTable->KeyColumn()).toString();
    const int row = FMemTable->KeyRow(id);
    // After the last row read: a later page brings it where it belongs.
    if (!fAllFetched && !fLastRead.isEmpty() && CompareRows(aValues, fLastRead) > 0) {
        if (row >= 0)
            FMemTable->RemoveKey(id);
        else
            fTotal = -1; // it may or may not have been counted
        return;
    }
    const int at = LowerBound(aValues, row);
    if (row < 0) {
        FMemTable->InsertRowAt(at, aValues);
        if (fAllFetched)
            ++fTotal;
        else
            fTotal = -1;
        return;
    }
    FMemTable->StoreRow(aValues);
    FMemTable->MoveRow(row, at);
}

void TkvOpenList::RemoveRow(const QString& aID)
{
    if (FMemTable->RemoveKey(aID)) {
        if (fTotal > 0)
            --fTotal;
    } else if (!fAllFetched) {
        fTotal = -1;
    }
}

QVariantList TkvOpenList::ReadRow(const QSqlQuery& aQuery) const
{
    const QStringList columns = Columns();
    QVariantList row;
    row.reserve(columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        const QVariant value = aQuery.value(c);
        const QString& name = columns.at(c);
        if (name == QLatin1String("Date") || name == QLatin1String("DueDate"))
            row.append(DateValue(value));
        else if (name == QLatin1String("Archived"))
            row.append(value.isNull() ? false : value.toBool());
        else if (name == QLatin1String("NumericNumber"))
            row.append(value.isNull() ? QVariant() : QVariant(value.toInt()));
        else
            row.append(value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toString()));
    }
    return row;
}

void TkvOpenList::RefreshList()
{
    TkvOpenListSql page = Wrapped(GetListSQL(), true, false);
    page.Sql += QStringLiteral(" LIMIT :Limit");
    page.Params.insert(QStringLiteral(":Limit"), fPageSize);
    QSqlQuery query = kvgSqlTunnel->kvCreateQuery(page.Sql, page.Params, Broker());
    MemTable table;
    for (const QString& column : Columns())
        table.AddColumn(column);
    fLastRead.clear();
    while (query.next()) {
        fLastRead = ReadRow(query);
        table.AppendRow(fLastRead);
    }
    fLoaded = true;
    fAllFetched = table.RowCount() < fPageSize;
    fTotal = fAllFetched ? table.RowCount() : -1;
    FMemTable->SetTable(std::move(table), QStringLiteral("Id"));
}

void TkvOpenList::FetchMore()
{
    if (!CanFetchMore())
        return;
    TkvOpenListSql page = Wrapped(GetListSQL(), true, !fLastRead.isEmpty());
    page.Sql += QStringLiteral(" LIMIT :Limit");
    page.Params.insert(QStringLiteral(":Limit"), fPageSize);
    QSqlQuery query = kvgSqlTunnel->kvCreateQuery(page.Sql, page.Params, Broker());
    QList<QVariantList> rows;
    while (query.next()) {
        rows << ReadRow(query);
        // A row read before that another station has since moved after
        // the last row read: it is shown once, where it is now.
        FMemTable->RemoveKey(rows.constLast().value(FMemTable->KeyColumn()).toString());
    }
    if (!rows.isEmpty())
        fLastRead = rows.constLast();
    fAllFetched = rows.size() < fPageSize;
    FMemTable->AppendRows(rows);
    if (fAllFetched)
        fTotal = FMemTable->rowCount();
}

void TkvOpenList::SetFilter(TkvOpenListFilter aValue)
{
    fOpenListFilter = aValue;
    RefreshList();
}

void TkvOpenList::SetFilterString(const QString& aValue)
{
    fFilterString = aValue;
    const qsizetype at = aValue.indexOf(QLatin1Char('='));
    const QString column = at > 0 ? aValue.left(at).trimmed() : QString();
    // Only a column of the list: the name goes into the statement.
    if (!aValue.isEmpty() && Columns().contains(column)) {
        fFilterColumn = column;
        fFilterValue = aValue.mid(at + 1);
    } else {
        fFilterColumn.clear();
        fFilterValue.clear();
    }
    if (fLoaded)
        RefreshList();
}

void TkvOpenList::SetOwnerFilter(const QString& aOwnerID)
{
    if (fOwnerFiltered && fOwnerID == aOwnerID)
        return;
    fOwnerFiltered = true;
    fOwnerID = aOwnerID;
    if (fLoaded)
        RefreshList();
}

void TkvOpenList::ClearOwnerFilter()
{
    if (!fOwnerFiltered)
        return;
    fOwnerFiltered = false;
    fOwnerID.clear();
    if (fLoaded)
        RefreshList();
}

void TkvOpenList::SetSort(const QString& aColumn, Qt::SortOrder aOrder)
{
    const QString column = Columns().contains(aColumn) ? aColumn : QString();
    if (column == fSortColumn && aOrder == fSortOrder)
        return;
    fSortColumn = column;
    fSortOrder = aOrder;
    if (fLoaded)
        RefreshList();
}

void TkvOpenList::SelectItemByID(const QString& aClassName, const QString& aID)
{
    FSelection->Clear();
    FSelection->AddSelectionItem(aID, aClassName);
}

void TkvOpenList::UpdateSelection(TkvOpenListOperation aOperation, const TClassMetadata* aDestClassForCopy)
{
    const QString refusal = kvOpenListRefusal(aOperation);
    if (!refusal.isEmpty())
        throw EQLboInvalidOperation(refusal);
    // Storing and disposing send events whose handlers would otherwise
    // rebuild the selection while it is walked.
    FSelection->SetFrozen(true);
    const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([&] {
        if (cursor)
            QApplication::restoreOverrideCursor();
        FSelection->SetFrozen(false);
    });
    for (qint32 i = 0; i < FSelection->GetCount(); ++i) {
        const auto ref = FSelection->GetItemRefs(i);
        UpdateSingleItem(ref->GetInstantClassName(), ref->GetID(), aOperation, aDestClassForCopy);
    }
}

QSqlQuery TkvOpenList::RowQuery(const QString& aID)
{
    const TkvOpenListSql row = Wrapped(GetRowSQL(aID), false, false);
    return kvgSqlTunnel->kvCreateQuery(row.Sql, row.Params, Broker());
}

void TkvOpenList::UpdateSingleItem(const QString& aClassName, const QString& aID, TkvOpenListOperation aOperation,
                                   const TClassMetadata* aDestClassForCopy)
{
    switch (aOperation) {
    case oloDelete:
        DeleteByID(aClassName, aID);
        break;
    case oloUpdate:
        if (FMemTable->KeyRow(aID) >= 0) {
            QSqlQuery query = RowQuery(aID);
            if (query.next())
                PlaceRow(ReadRow(query));
            else // deleted, or no longer passing the filters
                RemoveRow(aID);
        } else {
            UpdateSingleItem(aClassName, aID, oloAdd, nullptr);
        }
        break;
    case oloArchive:
        ArchiveByID(aClassName, aID);
        break;
    case oloCopy:
        CopyByID(aClassName, aID, aDestClassForCopy);
        break;
    case oloAdd: {
        QSqlQuery query = RowQuery(aID);
        if (query.next())
            PlaceRow(ReadRow(query));
        else if (!fAllFetched)
            fTotal = -1; // it may have left the rows not read yet
        break;
    }
    }
}

void TkvOpenList::DeleteByID(const QString& aClassName, const QString& aID)
{
    if (auto document = kvRetrieveDocument(aClassName, aID))
        DeleteDocument(document.Get());
}

void TkvOpenList::ArchiveByID(const QString& aClassName, const QString& aID)
{
    if (auto document = kvRetrieveDocument(aClassName, aID))
        ArchiveDocument(document.Get());
}

void TkvOpenList::CopyByID(const QString& aClassName, const QString& aID, const TClassMetadata* aDestClass)
{
    if (auto document = kvRetrieveDocument(aClassName, aID))
        CopyDocument(document.Get(), aDestClass);
}

void TkvOpenList::DeleteDocument(TPersistentObject* aDocument)
{
    const QString id = aDocument->Id();
    aDocument->Dispose();
    RemoveRow(id);
}

void TkvOpenList::ArchiveDocument(TPersistentObject* aDocument)
{
    auto* document = dynamic_cast<TQLboBaseDoc*>(aDocument);
    if (!document)
        throw EQLboInvalidOperation(QStringLiteral("Only documents can be archived"));
    document->SetArchived(true);
    document->StoreMe();
    // The row follows when the frame hears the commit.
}

void TkvOpenList::CopyDocument(TPersistentObject* aDocument, const TClassMetadata* aDestClass)
{
    const QString className = aDestClass ? aDestClass->Name() : aDocument->ClassName();
    TObjectRef<TPersistentObject> copy = TPersistentObject::Create(className);
    copy->SetBroker(aDocument->Broker());
    {
        auto* object = dynamic_cast<TQLboObject*>(copy.Get());
        if (object)
            object->RecalculateOff();
        const auto on = qScopeGuard([object] {
            if (object)
                object->RecalculateOn();
        });
        qlCopySharedValues(copy.Get(), *aDocument);
    }
    PrepareCopy(copy.Get());
    if (auto* object = dynamic_cast<TQLboObject*>(copy.Get()))
        object->StoreMe();
    else
        copy->Store();
    UpdateSingleItem(copy->ClassName(), copy->Id(), oloAdd, nullptr);
}
