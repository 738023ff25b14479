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
    QString Description() const;
};

// Turns a model into the tables, link tables and indexes it needs on the
// broker's engine, as an ordered list of commands, and runs them.
class TDatabaseBuilder
{
public:
    explicit TDatabaseBuilder(TBroker* aBroker, const TPersistentModel* aModel = nullptr);

    // Called with the number of commands before the first runs, after each
    // command (failed ones too), after the last, and for each failure (the
    // build carries on with the next command).
    std::function<void(int aCount)> OnBeforeCommands;
    std::function<void(int aIndex, const TBuildCommand& aCommand)> OnAfterCommand;
    std::function<void()> OnAfterCommands;
    std::function<void(const TBuildCommand& aCommand, const QString& aError)> OnCommandError;

    // An index beyond the model's own (several columns, unique).
    void AddIndex(const QString& aTable, const QString& aIndexName, const QStringList& aColumns, bool aUnique);

    // Everything for an empty database: tables, link tables, then indexes.
    std::vector<TBuildCommand> BuildCommands() const;
    // Only what the broker's database lacks: tables, columns and indexes.
    std::vector<TBuildCommand> UpgradeCommands() const;
    // Runs the commands; returns the number that failed.
    int Execute(const std::vector<TBuildCommand>& aCommands);
    int Build() { return Execute(BuildCommands()); }
    int Upgrade() { return Execute(UpgradeCommands()); }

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

    TBroker* fBroker;
    const TPersistentModel* fModel;
    std::vector<TIndex> fExtraIndexes;
};
