#pragma once

// What the model says of the tables a backup writes: each table's name as
// the model writes it and its columns with their names and logical types.
// The archive names tables and columns as the model does, whatever letter
// case the engine reports.

#include "qldbBackupEntry.h"

#include <QHash>
#include <QString>

class TPersistentModel;

struct TModelColumn
{
    QString Name;
    TColumnType Type = TColumnType::Text;
};

struct TModelTable
{
    QString Name;
    // By column name in lower case.
    QHash<QString, TModelColumn> Columns;
};

// By table name in lower case.
using TModelTypes = QHash<QString, TModelTable>;

// The storable classes' tables, link tables included.
TModelTypes ModelTypes(const TPersistentModel* aModel);
