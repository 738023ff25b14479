#include "qldbModelSchema.h"

#include "ClassMetadata.h"
#include "DatabaseBuilder.h"
#include "PersistentModel.h"
#include "kvError.h"

#include <QSet>
#include <QStringList>

void AddListIndexes(TDatabaseBuilder& aBuilder, const TPersistentModel* aModel)
{
    // Every list-member table: one unique name per list. Index names are
    // per database in both engines, so each carries its table's name.
    QSet<QString> indexed;
    for (const TClassMetadata* c : aModel->Classes()) {
        if (!c->Name().left(5).toUpper().startsWith(QLatin1String("TQLBO")) || !c->IsA(QStringLiteral("TQLboListMember"))
            || !c->IsStored())
            continue;
        // The table that holds the list columns (a parent's, when the class
        // keeps only its own attributes in its table).
        const QString table = c->AttributeTable(c->AttributeIndex(QStringLiteral("UniqueListName")));
        if (table.isEmpty() || indexed.contains(table.toLower()))
            continue;
        indexed.insert(table.toLower());
        aBuilder.AddIndex(table, QStringLiteral("UQ_%1_UniqueListName").arg(table).left(63),
                          {QStringLiteral("ListID"), QStringLiteral("UniqueListName")}, true);
        // What the list caches' incremental refresh looks for: the rows of
        // one list modified since a moment.
        aBuilder.AddIndex(table, QStringLiteral("IX_%1_ListModified").arg(table).left(63),
                          {QStringLiteral("ListID"), QStringLiteral("ModifiedDateTime")}, false);
    }
}

void BuildModelSchema(TBroker* aBroker, const TPersistentModel* aModel)
{
    TDatabaseBuilder builder(aBroker, aModel);
    AddListIndexes(builder, aModel);
    QStringList failures;
    builder.OnCommandError = [&failures](const TBuildCommand& aCommand, const QString& aError) {
        failures << aCommand.Description() + QStringLiteral(": ") + aError;
    };
    builder.Build();
    if (!failures.isEmpty())
        throw EkvError(QStringLiteral("The database could not be built:\n%1").arg(failures.join(QLatin1Char('\n'))));
}
