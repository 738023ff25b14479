#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class TBroker;
class TPersistentModel;

enum class TBuildCommandKind { CreateTable, AddColumn, CreateIndex };

// One step of building or upgrading a database.
struct TBuildCommand
{
    TBuildCommandKind Kind;
    QString TableName;
    QString ObjectName; // the column or index; empty for a table
    QString Sql;
    // An index's columns and whether it is unique.
    QStringList Columns = {};
    bool Unique = false;
    QString Description() const;
};

// Brings a database in line with a model: the tables, columns, link tables
// and indexes that the model has and the database lacks are added, on an
// empty database everything. Nothing is ever dropped or changed: a table or
// column the model no longer has stays with its data.
class TDatabaseBuilder
{
public:
    explicit TDatabaseBuilder(TBroker* aBroker, const TPersistentModel* aModel = nullptr);

    // Called with the number of commands before the first runs, after each
    // command (failed ones too), after the last, and for each failure (the
    // build carries on with the next command, then undoes everything).
    std::function<void(int aCount)> OnBeforeCommands;
    std::function<void(int aIndex, const TBuildCommand& aCommand)> OnAfterCommand;
    std::function<void()> OnAfterCommands;
    std::function<void(const TBuildCommand& aCommand, const QString& aError)> OnCommandError;
    // A unique index that the rows of its table break (a value held twice)
    // cannot be built until they are mended. When this is set, such an
    // index is left out and reported here rather than failing the build,
    // and the rest of the build is kept; a later build adds it.
    std::function<void(const TBuildCommand& aCommand, const QString& aError)> OnUniqueIndexLeftOut;

    // An index beyond the model's own (several columns, unique).
    void AddIndex(const QString& aTable, const QString& aIndexName, const QStringList& aColumns, bool aUnique);

    // What the database lacks: new tables, new columns of tables that exist,
    // then the indexes. Raises EPersistenceError, before anything is run,
    // when the model is not valid.
    std::vector<TBuildCommand> BuildCommands() const;
    // Runs the commands in one transaction and returns the number that
    // failed. When one fails, the others still run (so that every failure is
    // reported), then the transaction is rolled back: the database is left
    // as it was. A unique index left out (OnUniqueIndexLeftOut) is no
    // failure.
    int Execute(const std::vector<TBuildCommand>& aCommands);
    // Works out what the database lacks and adds it, in one transaction
    // that holds the broker's schema lock from before the catalogue is read
    // (see TBroker::LockSchema): connections building one database at once
    // take turns, and the later one finds the work done. A database that
    // lacks nothing is not locked. Returns the number of commands that
    // failed, as Execute does.
    int Build();

    // Whether rows of aTable hold one value of aColumns more than once
    // (rows with a NULL among them aside, which a unique index lets
    // repeat): what keeps a unique index on those columns from being built.
    // Raises EPersistenceError when the table cannot be read.
    static bool RowsRepeat(TBroker* aBroker, const QString& aTable, const QStringList& aColumns);

private:
    struct TColumn
    {
        QString Name;
        QString Type;
    };
    struct TTable
    {
        QString Name;
        std::vector<TColumn> Columns;
    };
    struct TIndex
    {
        QString Table;
        QString Name;
        QStringList Columns;
        bool Unique;
    };
    void Collect(std::deque<TTable>& aTables, std::vector<TIndex>& aIndexes) const;
    TBuildCommand CreateTable(const TTable& aTable) const;
    TBuildCommand CreateIndex(const TIndex& aIndex) const;
    // Whether aCommand makes a unique index that rows of its table break.
    bool RowsBreak(const TBuildCommand& aCommand) const;

    TBroker* fBroker;
    const TPersistentModel* fModel;
    std::vector<TIndex> fExtraIndexes;
};
