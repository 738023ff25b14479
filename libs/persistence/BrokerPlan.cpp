/*
 * Builds and keeps, for each class, the SQL text and column maps that the broker needs to store,
 * read and delete its objects. Plan first walks the tables of the class layout, joining them into
 * one SELECT and writing each table's own INSERT, UPDATE and DELETE; then it walks the attributes
 * for external parts and link tables. ColumnDefinitions decides how many columns an attribute
 * takes. Nothing is prepared or run here, so the order of the question marks is a contract with
 * the code that binds them.
 */
#include "BrokerPlan.h"

#include "Attribute.h"
#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"

namespace {

// ColumnDefinitions also appends Class and Id to a storage name, so Cust gives CustClass and
// CustId; changing these constants renames those columns too.
const QString kClassColumn = QStringLiteral("Class");
const QString kIdColumn = QStringLiteral("Id");
const QString kUpdateCountColumn = QStringLiteral("UpdateCount");

bool IsExternalPart(const TAttributeMetadata& a)
{
    return a.IsPartKind() && a.Storage() == TPartStorage::External;
}

} // namespace

TBroker::TClassPlan& TBroker::Plan(const TClassMetadata* aClass)
{
    auto it = fPlans.find(aClass);
    if (it != fPlans.end())
        return *it->second;
    if (!aClass->IsStorable())
        throw EPersistenceError(QStringLiteral("A %1 is not stored on its own").arg(aClass->Name()));
    // Names reach the SQL text as they are: only a sound class gets there.
    if (aClass->Model())
        aClass->Model()->ValidateClass(*aClass);

    // Goes into fPlans only when complete, so an exception on the way leaves no half-built plan
    // behind.
    auto plan = std::make_unique<TClassPlan>();
    const auto& attributes = aClass->AllAttributes();
    const auto& layout = aClass->Layout();
    const QString cls = Identifier(kClassColumn), id = Identifier(kIdColumn), uc = Identifier(kUpdateCountColumn);
    // Class, Id and UpdateCount lead each row, taken from t0. Attribute columns start at position
    // 3, which is why readers add 3 to an index into SelectColumns.
    QStringList selectList{QStringLiteral("t0.") + cls, QStringLiteral("t0.") + id, QStringLiteral("t0.") + uc};
    plan->ColumnOf.insert(kClassColumn, QStringLiteral("t0.") + cls);
    plan->ColumnOf.insert(kIdColumn, QStringLiteral("t0.") + id);
    plan->ColumnOf.insert(kUpdateCountColumn, QStringLiteral("t0.") + uc);

    for (size_t t = 0; t < layout.size(); ++t) {
        TTablePlan tp;
        tp.Table = layout[t].TableName;
        const QString table = Identifier(tp.Table);
        const QString alias = QStringLiteral("t%1").arg(t);
        // Inner joins on the shared Id: a second table B adds JOIN B t1 ON t1.Id = t0.Id, and an
        // object lacking its row in one of the tables is not found at all.
        if (t == 0)
            plan->From = table + QLatin1Char(' ') + alias;
        else
            plan->From += QStringLiteral(" JOIN %1 %2 ON %2.%3 = t0.%3").arg(table, alias, id);
        QStringList columns;
        for (int a : layout[t].Attributes) {
            const TAttributeMetadata& m = *attributes[size_t(a)];
            if (m.UsesLinkTable())
                continue;
            const auto defs = ColumnDefinitions(m);
            for (size_t sub = 0; sub < defs.size(); ++sub) {
                const QString column = Identifier(defs[sub].first);
                columns << column;
                tp.Columns.emplace_back(a, int(sub));
                // selectList and SelectColumns must grow together: entry k of SelectColumns
                // describes result column k + 3.
                selectList << alias + QLatin1Char('.') + column;
                plan->SelectColumns.emplace_back(a, int(sub));
                plan->HasPartsAhead = plan->HasPartsAhead || (m.Kind() == TAttributeKind::Part && m.UsesPairColumns());
                // A pair named Customer with storage name Cust in table 1 maps Customer.Class to
                // t1's CustClass and Customer.Id to its CustId; a single column goes by the plain
                // name.
                const QString key = defs.size() == 2 ? m.Name() + (sub == 0 ? QStringLiteral(".Class") : QStringLiteral(".Id"))
                                                     : m.Name();
                plan->ColumnOf.insert(key, alias + QLatin1Char('.') + column);
            }
        }
        QStringList marks;
        // Three extra marks for Class, Id and UpdateCount: two attribute columns give five marks
        // and an ItemWidth of 5.
        for (int i = 0; i < columns.size() + 3; ++i)
            marks << QStringLiteral("?");
        tp.Insert.Head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                             .arg(table, (QStringList{cls, id, uc} + columns).join(QStringLiteral(", ")));
        tp.Insert.Item = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        tp.Insert.ItemWidth = int(marks.size());
        // Bind order for two attribute columns: Class, UpdateCount, the two values, then Id as the
        // fifth. The check variant takes the expected UpdateCount as the sixth and matches no row
        // once the stored count differs.
        QStringList sets{cls + QStringLiteral(" = ?"), uc + QStringLiteral(" = ?")};
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        tp.UpdateAnySql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), id);
        tp.UpdateCheckSql = tp.UpdateAnySql + QStringLiteral(" AND %1 = ?").arg(uc);
        tp.DeleteSql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, id);
        tp.DeleteCheckSql = tp.DeleteSql + QStringLiteral(" AND %1 = ?").arg(uc);
        // Overwriting waits for another station's store of the row.
        tp.SelectCountSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(uc, table, id) + LockRowsClause();
        plan->Tables.push_back(std::move(tp));
    }
    plan->SelectList = selectList.join(QStringLiteral(", "));
    plan->SelectByIdSql = QStringLiteral("SELECT %1 FROM %2 WHERE t0.%3 = ?").arg(plan->SelectList, plan->From, id);
    // Read ahead only where ReadsPartsAhead: PostgreSQL, with one array of Ids.
    plan->SelectByIdsSql = QStringLiteral("SELECT %1 FROM %2 WHERE t0.%3 = ANY(?)").arg(plan->SelectList, plan->From, id);

    for (size_t a = 0; a < attributes.size(); ++a) {
        const TAttributeMetadata& m = *attributes[a];
        if (IsExternalPart(m))
            plan->ExternalParts.push_back(int(a));
        if (m.UsesLinkTable()) {
            TLinkPlan lp;
            lp.Attribute = int(a);
            lp.LoadsParts = m.Kind() != TAttributeKind::References;
            lp.Table = aClass->LinkTableName(int(a));
            const QString table = Identifier(lp.Table);
            lp.Insert.Head = QStringLiteral("INSERT INTO %1 (%2, ParentClass, ParentID, ChildClass, ChildID, SequenceNo) "
                                            "VALUES ").arg(table, id);
            lp.Insert.Item = QStringLiteral("(?, ?, ?, ?, ?, ?)");
            lp.Insert.ItemWidth = 6;
            // Each parent's rows by the ParentID index, whatever the table's
            // statistics say about a list of parents.
            lp.SelectByParentsSql = QStringLiteral("SELECT l.ParentID, l.ChildClass, l.ChildID FROM unnest(?::VARCHAR[]) p(Id) "
                                                   "CROSS JOIN LATERAL (SELECT ParentID, ChildClass, ChildID, SequenceNo "
                                                   "FROM %1 WHERE ParentID = p.Id) l ORDER BY l.SequenceNo").arg(table);
            lp.DeleteSql = QStringLiteral("DELETE FROM %1 WHERE ParentID = ?").arg(table);
            lp.SelectSql = QStringLiteral("SELECT ChildClass, ChildID FROM %1 WHERE ParentID = ? ORDER BY SequenceNo").arg(table);
            plan->Links.push_back(std::move(lp));
            plan->HasPartsAhead = true;
        }
    }
    // Moving the unique_ptr leaves the plan where it is, so this reference stays valid. Links must
    // not be resized afterwards: link rows read ahead are keyed by the address of their TLinkPlan.
    TClassPlan& result = *plan;
    fPlans.emplace(aClass, std::move(plan));
    return result;
}

// Gives two columns for a pair, none for a link table, otherwise one. The Class half must come
// first: Plan numbers the halves 0 and 1, and ReadRow needs the class before the Id.
std::vector<std::pair<QString, QString>> TBroker::ColumnDefinitions(const TAttributeMetadata& a) const
{
    const QString s = a.StorageName();
    if (a.UsesPairColumns())
        return {{s + kClassColumn, ClassType()}, {s + kIdColumn, IdType()}};
    if (a.UsesLinkTable())
        return {};
    // A part with neither pair columns nor a link table is embedded as text, which ReadRow hands
    // to LoadEmbedded.
    if (a.IsPartKind())
        return {{s, TextType()}};
    return {{s, ColumnType(a)}};
}
