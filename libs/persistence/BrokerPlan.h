#pragma once

// The broker's prepared SQL for one class: its tables, columns and link
// tables. Private to the library (the broker and the selector).

#include "Broker.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <vector>

struct TBroker::TTablePlan
{
    QString Table;
    std::vector<std::pair<int, int>> Columns; // (attribute, 0 or 1 for Class/Id of a pair)
    QString InsertSql, UpdateCheckSql, UpdateAnySql, DeleteSql, DeleteCheckSql, SelectCountSql;
    std::unique_ptr<TBrokerStatement> Insert, UpdateCheck, UpdateAny, Delete, DeleteCheck, SelectCount;
};

struct TBroker::TLinkPlan
{
    int Attribute;
    QString Table;
    QString InsertSql, DeleteSql, SelectSql;
    std::unique_ptr<TBrokerStatement> Insert, Delete, Select;
};

struct TBroker::TClassPlan
{
    std::vector<TTablePlan> Tables;
    QString SelectList;
    QString From;
    std::vector<std::pair<int, int>> SelectColumns;
    QString SelectByIdSql;
    std::unique_ptr<TBrokerStatement> SelectById;
    std::vector<TLinkPlan> Links;
    std::vector<int> ExternalParts;
    // Attribute name (and Name.Class / Name.Id of references) to "tN.Column".
    QHash<QString, QString> ColumnOf;
};
