#pragma once

#include "PersistentObject.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

class TBroker;

// A query for objects in the object query language:
//   SELECT * FROM [ANY] <Class> [WHERE <condition>] [ORDER BY <attribute> [ASC|DESC], ...]
// The condition joins comparisons (=, <>) with AND; each side is an
// attribute (Ref.Id and Ref.Class of a reference), UPPER(...) of one, a
// string literal in single or double quotes, a number, or a named parameter
// (:Name). Without ANY only objects of exactly that class are found. Every
// value is bound in the SQL, never written into its text.
class TSelector
{
public:
    explicit TSelector(TBroker* aBroker = nullptr);

    QString Command() const { return fCommand; }
    void SetCommand(const QString& aCommand);
    void SetParam(const QString& aName, const QVariant& aValue);
    void ClearParams() { fParams.clear(); }

    // Translates the command; raises EPersistenceError for a syntax error, an
    // unknown class or attribute, or a parameter without a value.
    void Prepare();
    QString Sql() const { return fSql; }
    QVariantList BoundValues() const { return fBound; }

    // Runs the query and returns its objects (live instances are reused).
    std::vector<TObjectRef<TPersistentObject>> Open();

private:
    TBroker* BrokerOrFail() const;

    TBroker* fBroker;
    QString fCommand;
    QHash<QString, QVariant> fParams;
    QString fClassName;
    QString fSql;
    QVariantList fBound;
    bool fPrepared = false;
};
