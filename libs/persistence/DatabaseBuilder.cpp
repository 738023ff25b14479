/*
 * Compares the tables, columns and indexes a model needs with those the database has, and runs the
 * SQL that adds what is missing. Collect gathers the wanted schema, BuildCommands turns the
 * difference into commands, and Execute runs them with a savepoint around each. Build first looks
 * without a lock, and only when something is missing locks the schema and looks again. A counted
 * failure undoes the whole run. Tables that exist are only added to: no column is dropped or
 * changed in type.
 */
#include "DatabaseBuilder.h"

#include "Broker.h"
#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"

#include <QHash>
#include <QScopeGuard>
#include <QSqlQuery>

#include <algorithm>

namespace {

// PostgreSQL keeps 63 characters of a name; index names are per database in
// both engines, so each carries its table's name.
QString IndexName(const QString& aPrefix, const QString& aTable, const QString& aName)
{
    // IX_, Orders and CustomerId give IX_Orders_CustomerId. Long names that agree in their first
    // 63 characters become one name, which Collect then merges or refuses.
    return (aPrefix + aTable + QLatin1Char('_') + aName).left(63);
}

QString IndexName(const QString& aTable, const QString& aColumn)
{
    return IndexName(QStringLiteral("IX_"), aTable, aColumn);
}

const QString kSavepoint = QStringLiteral("quillary_build_step");

} // namespace

QString TBuildCommand::Description() const
{
    switch (Kind) {
    case TBuildCommandKind::CreateTable:
        return QStringLiteral("Create table %1").arg(TableName);
    case TBuildCommandKind::AddColumn:
        return QStringLiteral("Add column %1.%2").arg(TableName, ObjectName);
    case TBuildCommandKind::CreateIndex:
        return QStringLiteral("Create index %1 on %2").arg(ObjectName, TableName);
    }
    return QString();
}

// Without a model of its own the builder takes the broker's, so aBroker must not be null.
TDatabaseBuilder::TDatabaseBuilder(TBroker* aBroker, const TPersistentModel* aModel)
    : fBroker(aBroker), fModel(aModel ? aModel : aBroker->Model())
{
}

// Only queues the index. Its name is used as given, with no prefix, and a clash with another index
// shows when Collect runs.
void TDatabaseBuilder::AddIndex(const QString& aTable, const QString& aIndexName, const QStringList& aColumns,
                                bool aUnique)
{
    fExtraIndexes.push_back({aTable, aIndexName, aColumns, aUnique});
}

void TDatabaseBuilder::Collect(std::deque<TTable>& aTables, std::vector<TIndex>& aIndexes) const
{
    // The class loop adds link tables while it still holds a reference to the class's own table,
    // so aTables must not move its elements when it grows.
    auto tableNamed = [&](const QString& aName) -> TTable& {
        for (TTable& t : aTables)
            if (t.Name.compare(aName, Qt::CaseInsensitive) == 0)
                return t;
        aTables.push_back({aName, {}});
        return aTables.back();
    };
    auto addColumn = [](TTable& t, const QString& aName, const QString& aType) {
        for (const TColumn& c : t.Columns)
            if (c.Name.compare(aName, Qt::CaseInsensitive) == 0)
                return;
        t.Columns.push_back({aName, aType});
    };
    QHash<QString, size_t> indexNames;
    auto addIndex = [&](const TIndex& aIndex) {
        const auto known = indexNames.constFind(aIndex.Name.toLower());
        if (known == indexNames.constEnd()) {
            indexNames.insert(aIndex.Name.toLower(), aIndexes.size());
            aIndexes.push_back(aIndex);
            return;
        }
        // Classes of one hierarchy share tables, so the same index turns up repeatedly and is
        // dropped here. A different index under a known name has to be refused: IF NOT EXISTS
        // would skip the second one silently.
        const TIndex& other = aIndexes[known.value()];
        if (other.Table.compare(aIndex.Table, Qt::CaseInsensitive) != 0 || other.Columns != aIndex.Columns
            || other.Unique != aIndex.Unique)
            throw EPersistenceError(QStringLiteral("Two different indexes are named %1").arg(aIndex.Name));
    };
    fModel->Validate();
    const QString idType = fBroker->IdType(), classType = fBroker->ClassType();

    for (const TClassMetadata* c : fModel->Classes()) {
        const auto& layout = c->Layout();
        if (layout.empty())
            continue;
        const auto& attributes = c->AllAttributes();
        for (const TTableLayout& tl : layout) {
            TTable& table = tableNamed(tl.TableName);
            // An empty column list marks a table met for the first time, so the system columns go
            // in once and come first.
            if (table.Columns.empty()) {
                table.Columns.push_back({QStringLiteral("Class"), classType + QStringLiteral(" NOT NULL")});
                table.Columns.push_back({QStringLiteral("Id"), idType + QStringLiteral(" NOT NULL")});
                table.Columns.push_back({QStringLiteral("UpdateCount"), QStringLiteral("INTEGER NOT NULL")});
            }
            for (int i : tl.Attributes) {
                const TAttributeMetadata& a = *attributes[size_t(i)];
                const auto defs = fBroker->ColumnDefinitions(a);
                for (const auto& [name, type] : defs)
                    addColumn(table, name, type);
                if (a.Indexed() && !defs.empty()) {
                    const QString column = defs.back().first; // the Id column of a pair
                    addIndex({tl.TableName, IndexName(tl.TableName, column), {column}, false});
                }
                // Each class below the attribute's owner can meet the same link table again; its
                // columns and index are set up on the first meeting.
                if (a.UsesLinkTable()) {
                    const QString link = c->LinkTableName(i);
                    TTable& lt = tableNamed(link);
                    if (lt.Columns.empty()) {
                        lt.Columns = {{QStringLiteral("Id"), idType + QStringLiteral(" NOT NULL")},
                                      {QStringLiteral("ParentClass"), classType},
                                      {QStringLiteral("ParentID"), idType},
                                      {QStringLiteral("ChildClass"), classType},
                                      {QStringLiteral("ChildID"), idType},
                                      {QStringLiteral("SequenceNo"), QStringLiteral("INTEGER")}};
                        addIndex({link, IndexName(link, QStringLiteral("ParentID")), {QStringLiteral("ParentID")}, false});
                    }
                }
            }
        }
        // The indexes the class and its ancestors declare.
        for (const TClassMetadata* k = c; k; k = k->Parent())
            for (const TIndexMetadata& i : k->OwnIndexes()) {
                // Placed on c, not on k. If an embedded ancestor declares the index Name and the
                // stored classes A and B lie below it, this gives IX_A_Name and IX_B_Name. An
                // index of a stored ancestor comes out the same for each class and is merged.
                const TIndexPlacement placement = c->PlaceIndex(i);
                addIndex({placement.Table,
                          IndexName(i.Unique ? QStringLiteral("UQ_") : QStringLiteral("IX_"), placement.Table, i.Name),
                          placement.Columns, i.Unique});
            }
    }
    for (const TIndex& i : fExtraIndexes)
        addIndex(i);
}

TBuildCommand TDatabaseBuilder::CreateTable(const TTable& aTable) const
{
    QStringList columns;
    for (const TColumn& c : aTable.Columns)
        columns << fBroker->Identifier(c.Name) + QLatin1Char(' ') + c.Type;
    columns << QStringLiteral("PRIMARY KEY (%1)").arg(fBroker->Identifier(QStringLiteral("Id")));
    return {TBuildCommandKind::CreateTable, aTable.Name, QString(),
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(fBroker->Identifier(aTable.Name), columns.join(QStringLiteral(", ")))};
}

// Columns and Unique travel in the command besides the SQL, because RowsBreak needs them if the
// command fails.
TBuildCommand TDatabaseBuilder::CreateIndex(const TIndex& aIndex) const
{
    QStringList columns;
    for (const QString& c : aIndex.Columns)
        columns << fBroker->Identifier(c);
    return {TBuildCommandKind::CreateIndex, aIndex.Table, aIndex.Name,
            QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                .arg(aIndex.Unique ? QStringLiteral("UNIQUE ") : QString(), fBroker->Identifier(aIndex.Name),
                     fBroker->Identifier(aIndex.Table), columns.join(QStringLiteral(", "))),
            aIndex.Columns, aIndex.Unique};
}

// Tells whether present rows rule out a unique index. For columns A and B it groups the rows where
// both are set and looks for a group of two or more; one result row is enough. aColumns must not
// be empty, as the conditions are built from it.
bool TDatabaseBuilder::RowsRepeat(TBroker* aBroker, const QString& aTable, const QStringList& aColumns)
{
    // A unique index lets NULLs repeat in both engines.
    QStringList columns, present;
    for (const QString& c : aColumns) {
        columns << aBroker->Identifier(c);
        present << columns.last() + QStringLiteral(" IS NOT NULL");
    }
    QSqlQuery q = aBroker->Execute(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 GROUP BY %3 HAVING COUNT(*) > 1")
                                       .arg(aBroker->Identifier(aTable), present.join(QStringLiteral(" AND ")),
                                            columns.join(QStringLiteral(", "))));
    return q.next();
}

// Call it only while the step's savepoint exists, as the catch below rolls back to it. False
// covers both another cause and a check that failed itself.
bool TDatabaseBuilder::RowsBreak(const TBuildCommand& aCommand) const
{
    if (aCommand.Kind != TBuildCommandKind::CreateIndex || !aCommand.Unique || aCommand.Columns.isEmpty())
        return false;
    try {
        return RowsRepeat(fBroker, aCommand.TableName, aCommand.Columns);
    } catch (const EPersistenceError&) {
        // Whatever kept the index from being built keeps this from being
        // read: a failure like any other (PostgreSQL's transaction is
        // usable again from the step's savepoint).
        fBroker->Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        return false;
    }
}

std::vector<TBuildCommand> TDatabaseBuilder::BuildCommands() const
{
    std::deque<TTable> tables; // references stay valid as tables are added
    std::vector<TIndex> indexes;
    Collect(tables, indexes);
    std::sort(tables.begin(), tables.end(), [](const TTable& a, const TTable& b) { return a.Name < b.Name; });
    const QStringList existing = fBroker->TableNames();
    std::vector<TBuildCommand> commands;
    for (const TTable& t : tables) {
        if (!existing.contains(t.Name, Qt::CaseInsensitive)) {
            commands.push_back(CreateTable(t));
            continue;
        }
        // Columns are matched by name alone, so one that exists with another type is left as it
        // is.
        const QStringList columns = fBroker->ColumnNames(t.Name);
        for (const TColumn& c : t.Columns)
            if (!columns.contains(c.Name, Qt::CaseInsensitive)) {
                // A column added to rows that exist cannot be NOT NULL.
                QString type = c.Type;
                type.remove(QStringLiteral(" NOT NULL"));
                commands.push_back({TBuildCommandKind::AddColumn, t.Name, c.Name,
                                    QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                        .arg(fBroker->Identifier(t.Name), fBroker->Identifier(c.Name), type)});
            }
    }
    // Index names are read once per table. A table still to be created gets an empty list without
    // a query, so all its indexes are made. These commands come after the table commands because
    // they need those tables and columns.
    QHash<QString, QStringList> indexesOf;
    for (const TIndex& i : indexes) {
        const QString key = i.Table.toLower();
        if (!indexesOf.contains(key))
            indexesOf.insert(key, existing.contains(i.Table, Qt::CaseInsensitive) ? fBroker->IndexNames(i.Table)
                                                                                 : QStringList());
        if (!indexesOf.value(key).contains(i.Name, Qt::CaseInsensitive))
            commands.push_back(CreateIndex(i));
    }
    return commands;
}

int TDatabaseBuilder::Build()
{
    // Most connects find nothing to add: they take no lock and wait for no
    // other station's writer.
    if (BuildCommands().empty())
        return Execute({});
    fBroker->BeginTransaction();
    auto undo = qScopeGuard([this] {
        if (fBroker->InTransaction())
            fBroker->RollbackTransaction();
    });
    fBroker->LockSchema();
    // Another station may have changed the schema between the first look and the lock, so the
    // commands are worked out afresh; the list may now be empty.
    const int failures = Execute(BuildCommands());
    undo.dismiss();
    if (failures == 0)
        fBroker->CommitTransaction();
    else
        fBroker->RollbackTransaction();
    return failures;
}

// Returns the number of failed commands. It carries on after a failure, so OnCommandError hears of
// each one, but a single counted failure undoes the successful commands too. An empty list opens
// no transaction, though OnBeforeCommands (with 0) and OnAfterCommands still run. Build calls this
// inside a transaction it has already begun.
int TDatabaseBuilder::Execute(const std::vector<TBuildCommand>& aCommands)
{
    if (OnBeforeCommands)
        OnBeforeCommands(int(aCommands.size()));
    int failures = 0;
    if (!aCommands.empty()) {
        fBroker->BeginTransaction();
        // Serves two ways out: an exception, and a normal end with failures, where the guard is
        // left armed on purpose.
        auto undo = qScopeGuard([this] {
            if (fBroker->InTransaction())
                fBroker->RollbackTransaction();
        });
        for (size_t i = 0; i < aCommands.size(); ++i) {
            const TBuildCommand& c = aCommands[i];
            // A failed command spoils a PostgreSQL transaction up to the last
            // savepoint only, so the next commands can still run.
            fBroker->Execute(QStringLiteral("SAVEPOINT ") + kSavepoint);
            try {
                fBroker->Execute(c.Sql);
            } catch (const EPersistenceError& e) {
                fBroker->Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
                // An index that repeated rows rule out does not count as a failure, so the rest
                // can still be committed. This needs a handler; with none set it is counted like
                // any other. RowsBreak runs a query, so the rollback above has to come first.
                if (OnUniqueIndexLeftOut && RowsBreak(c)) {
                    OnUniqueIndexLeftOut(c, e.Message());
                } else {
                    ++failures;
                    if (OnCommandError)
                        OnCommandError(c, e.Message());
                }
            }
            // Rolling back to a savepoint does not remove it, so the release is due after a
            // failure as well.
            fBroker->Execute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
            if (OnAfterCommand)
                OnAfterCommand(int(i), c);
        }
        if (failures == 0) {
            undo.dismiss();
            fBroker->CommitTransaction();
        }
    }
    // The block's own commit or rollback has been done by now, as the guard ran at its closing
    // brace.
    if (OnAfterCommands)
        OnAfterCommands();
    return failures;
}
