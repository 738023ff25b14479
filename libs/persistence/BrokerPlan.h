#pragma once

// The broker's prepared SQL for one class: its tables, columns and link
// tables. Private to the library (the broker and the selector).

#include "Broker.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>

#include <map>
#include <memory>
#include <vector>

// An INSERT of a list of rows: its text up to the list and one row,
// prepared once for each number of rows asked.
struct TBroker::TListStatement
{
    QString Head;      // INSERT INTO <table> (...) VALUES
    QString Item;      // (?, ?, ?)
    int ItemWidth = 1; // the values of one row
    std::map<int, std::unique_ptr<TBrokerStatement>> Prepared;
};

struct TBroker::TTablePlan
{
    QString Table;
    std::vector<std::pair<int, int>> Columns; // (attribute, 0 or 1 for Class/Id of a pair)
    QString UpdateCheckSql, UpdateAnySql, DeleteSql, DeleteCheckSql, SelectCountSql;
    std::unique_ptr<TBrokerStatement> UpdateCheck, UpdateAny, Delete, DeleteCheck, SelectCount;
    TListStatement Insert;
};

struct TBroker::TLinkPlan
{
    int Attribute;
    bool LoadsParts; // the children are parts to read, not references
    QString Table;
    QString DeleteSql, SelectSql;
    std::unique_ptr<TBrokerStatement> Delete, Select;
    TListStatement Insert;
    // The link rows of several parents: ParentID, ChildClass, ChildID.
    QString SelectByParentsSql;
    std::unique_ptr<TBrokerStatement> SelectByParents;
};

struct TBroker::TClassPlan
{
    std::vector<TTablePlan> Tables;
    QString SelectList;
    QString From;
    std::vector<std::pair<int, int>> SelectColumns;
    QString SelectByIdSql;
    std::unique_ptr<TBrokerStatement> SelectById;
    // The rows of several Ids.
    QString SelectByIdsSql;
    std::unique_ptr<TBrokerStatement> SelectByIds;
    std::vector<TLinkPlan> Links;
    // Whether a row names parts to read ahead (PrefetchParts): a part in
    // pair columns, or a link table.
    bool HasPartsAhead = false;
    std::vector<int> ExternalParts;
    // Attribute name (and Name.Class / Name.Id of references) to "tN.Column".
    QHash<QString, QString> ColumnOf;
};
