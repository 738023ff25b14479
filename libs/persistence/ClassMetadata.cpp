/*
 * Works out a persistent class's parent, its full attribute list and the tables that hold its
 * objects, and answers look-ups from the result. The look-ups go through Resolve, which fills the
 * mutable caches once; adding an attribute empties them again. Attribute and table numbers are
 * positions in those cached lists, so they hold only until the next reset. Index placement and
 * link table names build on the same layout.
 */
#include "ClassMetadata.h"

#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PersistentObject.h"

#include <QScopeGuard>

#include <algorithm>

TClassMetadata::TClassMetadata(const QString& aName, const QString& aParentName, TClassStorage aStorage,
                               const QString& aTableName)
    : fName(aName), fParentName(aParentName), fStorage(aStorage), fTableName(aTableName)
{
}

TClassMetadata::~TClassMetadata() = default;

QString TClassMetadata::TableName() const
{
    if (!IsStored())
        return QString();
    return fTableName.isEmpty() ? fName : fTableName;
}

TAttributeMetadata* TClassMetadata::AddAttribute(std::unique_ptr<TAttributeMetadata> aAttribute)
{
    // The owner is set first, so the attribute already knows its class when UpdateDefaultValue
    // runs.
    aAttribute->fClass = this;
    aAttribute->UpdateDefaultValue();
    fAttributes.push_back(std::move(aAttribute));
    // Classes below this one cache its attributes too, so inside a model the reset goes through
    // the model; a class without one has just its own caches to empty.
    if (fModel)
        fModel->ResetCaches();
    else
        ResetCaches();
    return fAttributes.back().get();
}

TAttributeMetadata* TClassMetadata::AddAttribute(const QString& aName, TAttributeKind aKind, int aSize)
{
    return AddAttribute(std::make_unique<TAttributeMetadata>(aName, aKind, aSize));
}

void TClassMetadata::ResetCaches() const
{
    fCached = false;
    fParent = nullptr;
    fAllAttributes.clear();
    fAttributeIndex.clear();
    fLayout.clear();
    fAttributeTable.clear();
}

const TClassMetadata* TClassMetadata::Parent() const
{
    Resolve();
    return fParent;
}

bool TClassMetadata::IsA(const QString& aClassName) const
{
    for (const TClassMetadata* c = this; c; c = c->Parent())
        if (c->fName == aClassName)
            return true;
    return false;
}

bool TClassMetadata::IsA(const TClassMetadata* aClass) const
{
    for (const TClassMetadata* c = this; c; c = c->Parent())
        if (c == aClass)
            return true;
    return false;
}

// Hands out the cache itself, so a caller must not hold on to the reference across AddAttribute,
// which empties the list.
const std::vector<const TAttributeMetadata*>& TClassMetadata::AllAttributes() const
{
    Resolve();
    return fAllAttributes;
}

int TClassMetadata::AttributeIndex(const QString& aName) const
{
    Resolve();
    return fAttributeIndex.value(aName, -1);
}

const TAttributeMetadata* TClassMetadata::FindAttribute(const QString& aName) const
{
    const int i = AttributeIndex(aName);
    return i < 0 ? nullptr : fAllAttributes[size_t(i)];
}

const std::vector<TTableLayout>& TClassMetadata::Layout() const
{
    Resolve();
    return fLayout;
}

QString TClassMetadata::AttributeTable(int aIndex) const
{
    Resolve();
    if (aIndex < 0 || aIndex >= int(fAttributeTable.size()) || fAttributeTable[size_t(aIndex)] < 0)
        return QString();
    return fLayout[size_t(fAttributeTable[size_t(aIndex)])].TableName;
}

// An attribute stored as Lines in the table Orders gives Orders_Lines. Whether the attribute uses
// a link table is not checked here; the caller has to know.
QString TClassMetadata::LinkTableName(int aIndex) const
{
    const QString table = AttributeTable(aIndex);
    if (table.isEmpty())
        return QString();
    return table + QLatin1Char('_') + fAllAttributes[size_t(aIndex)]->StorageName();
}

const TClassMetadata* TClassMetadata::RootStoredClass() const
{
    const auto& layout = Layout();
    return layout.empty() ? nullptr : layout.front().StoredClass;
}

// Works out the ancestry, the attributes and where each attribute is kept.
// An attribute goes to the table of the first stored class at or below the
// class that declares it (on the way down to this class); when there is none,
// to the nearest stored class above it.
void TClassMetadata::Resolve() const
{
    if (fCached)
        return;
    // Marked first, so that a look-up of this class from an ancestor stops
    // there; a failure leaves nothing half worked out.
    fCached = true;
    auto undo = qScopeGuard([this] { ResetCaches(); });
    fParent = (fModel && !fParentName.isEmpty()) ? fModel->FindClass(fParentName) : nullptr;
    if (!fParentName.isEmpty() && !fParent)
        throw EPersistenceError(
            QStringLiteral("The class %1 names the parent %2, which the model does not hold").arg(fName, fParentName));

    std::vector<const TClassMetadata*> chain;
    // Parent() on this class returns the fParent set above, as fCached is already true. If A and B
    // name each other as parent, A resolves B, whose walk goes B, A, B and throws at the second B;
    // both guards then empty their caches.
    for (const TClassMetadata* c = this; c; c = c->Parent()) {
        if (std::find(chain.begin(), chain.end(), c) != chain.end())
            throw EPersistenceError(QStringLiteral("The class %1 is its own ancestor").arg(fName));
        chain.insert(chain.begin(), c);
        if (c != this && !c->fCached)
            c->Resolve();
    }

    std::vector<int> chainOfAttribute;
    for (size_t p = 0; p < chain.size(); ++p)
        for (const auto& a : chain[p]->fAttributes) {
            // The insert replaces an earlier entry, so a name declared again lower down leads to
            // the lower attribute, though both stay in fAllAttributes.
            fAttributeIndex.insert(a->Name(), int(fAllAttributes.size()));
            fAllAttributes.push_back(a.get());
            chainOfAttribute.push_back(int(p));
        }

    std::vector<int> storedPositions;
    for (size_t p = 0; p < chain.size(); ++p)
        if (chain[p]->IsStored()) {
            storedPositions.push_back(int(p));
            TTableLayout t;
            t.TableName = chain[p]->TableName();
            t.StoredClass = chain[p];
            fLayout.push_back(t);
        }

    fAttributeTable.assign(fAllAttributes.size(), -1);
    // Nothing after this raises a model error. A class with no table returns below with its caches
    // kept and -1 for each attribute.
    undo.dismiss();
    if (storedPositions.empty())
        return;
    // Take a chain of embedded 0, stored 1, embedded 2, stored 3, embedded 4, where
    // storedPositions is {1, 3}. Attributes of classes 0 and 1 go to table 0, those of 2 and 3 to
    // table 1. Class 4 finds no position at or after its own and falls back to the last, table 1.
    for (size_t i = 0; i < fAllAttributes.size(); ++i) {
        const int p = chainOfAttribute[i];
        int table = -1;
        for (size_t s = 0; s < storedPositions.size(); ++s)
            if (storedPositions[s] >= p) {
                table = int(s);
                break;
            }
        if (table < 0)
            table = int(storedPositions.size()) - 1;
        fAttributeTable[i] = table;
        fLayout[size_t(table)].Attributes.push_back(int(i));
    }
}

TIndexPlacement TClassMetadata::PlaceIndex(const TIndexMetadata& aIndex) const
{
    auto fail = [&](const QString& aWhy) {
        throw EPersistenceError(QStringLiteral("The index %1 of %2: %3").arg(aIndex.Name, fName, aWhy));
    };
    const auto& layout = Layout();
    TIndexPlacement placement;
    for (const QString& name : aIndex.Columns) {
        // System columns are in each table of the layout, so they do not decide the table. An
        // index on them alone gets the topmost table at the end.
        if (TPersistentModel::IsSystemColumn(name)) {
            placement.Columns << name;
            continue;
        }
        const int i = AttributeIndex(name);
        if (i < 0)
            fail(QStringLiteral("the class has no attribute %1").arg(name));
        const TAttributeMetadata& a = *fAllAttributes[size_t(i)];
        // Lists and embedded parts have no column a look-up could use.
        if (a.IsContainer() || (a.IsPartKind() && !a.UsesPairColumns()))
            fail(QStringLiteral("the attribute %1 has no column to index").arg(name));
        placement.Columns << a.ColumnNames().back();
        // For a class without tables the columns are still checked, but the placement keeps an
        // empty table name.
        if (layout.empty())
            continue;
        const QString table = AttributeTable(i);
        if (!placement.Table.isEmpty() && placement.Table != table)
            fail(QStringLiteral("its columns lie in the tables %1 and %2").arg(placement.Table, table));
        placement.Table = table;
    }
    if (placement.Table.isEmpty() && !layout.empty())
        placement.Table = layout.front().TableName;
    return placement;
}

TPersistentObject* TClassMetadata::NewInstance() const
{
    // The nearest class with a factory supplies it, yet the factory is given this class, so the
    // object carries its own metadata and not the ancestor's.
    const TObjectFactory* factory = nullptr;
    for (const TClassMetadata* c = this; c && !factory; c = c->Parent())
        factory = TPersistentModel::FindFactory(c->fName);
    auto object = TObjectRef<TPersistentObject>::Adopt(factory ? (*factory)(this) : new TPersistentObject(this));
    object->CreateAttributes();
    return object.Detach();
}
