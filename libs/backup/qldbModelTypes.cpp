#include "qldbModelTypes.h"

#include "AttributeMetadata.h"
#include "ClassMetadata.h"
#include "PersistentModel.h"

namespace {

TColumnType TypeOfKind(TAttributeKind aKind)
{
    switch (aKind) {
    case TAttributeKind::Integer: return TColumnType::Integer;
    case TAttributeKind::Float: return TColumnType::Float;
    case TAttributeKind::Currency: return TColumnType::Money;
    case TAttributeKind::Boolean: return TColumnType::Boolean;
    case TAttributeKind::DateTime: return TColumnType::DateTime;
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic: return TColumnType::Blob;
    default: return TColumnType::Text;
    }
}

void AddColumn(TModelTypes& aTypes, const QString& aTable, const QString& aColumn, TColumnType aType)
{
    TModelTable& t = aTypes[aTable.toLower()];
    if (t.Name.isEmpty())
        t.Name = aTable;
    t.Columns.insert(aColumn.toLower(), {aColumn, aType});
}

void AddClass(TModelTypes& aTypes, const TClassMetadata* aClass)
{
    for (const TTableLayout& l : aClass->Layout())
        for (const char* key : {"Class", "Id"})
            AddColumn(aTypes, l.TableName, QString::fromLatin1(key), TColumnType::Text);
    for (const TTableLayout& l : aClass->Layout())
        AddColumn(aTypes, l.TableName, QStringLiteral("UpdateCount"), TColumnType::Integer);
    const auto& attributes = aClass->AllAttributes();
    for (int i = 0; i < int(attributes.size()); ++i) {
        const TAttributeMetadata* a = attributes[size_t(i)];
        if (a->UsesLinkTable()) {
            const QString link = aClass->LinkTableName(i);
            if (link.isEmpty())
                continue;
            for (const char* name : {"Id", "ParentClass", "ParentID", "ChildClass", "ChildID"})
                AddColumn(aTypes, link, QString::fromLatin1(name), TColumnType::Text);
            AddColumn(aTypes, link, QStringLiteral("SequenceNo"), TColumnType::Integer);
            continue;
        }
        const QString table = aClass->AttributeTable(i);
        if (table.isEmpty())
            continue;
        const TColumnType type = a->UsesPairColumns() || a->IsPartKind() ? TColumnType::Text : TypeOfKind(a->Kind());
        for (const QString& name : a->ColumnNames())
            AddColumn(aTypes, table, name, type);
    }
}

} // namespace

TModelTypes ModelTypes(const TPersistentModel* aModel)
{
    TModelTypes types;
    for (const TClassMetadata* c : aModel->Classes())
        if (c->IsStorable())
            AddClass(types, c);
    return types;
}
