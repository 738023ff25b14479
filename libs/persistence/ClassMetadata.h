#pragma once

#include "AttributeMetadata.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TPersistentModel;
class TPersistentObject;

// Makes the C++ object of a model class; the object is built around the
// metadata it is given (TPersistentObject's constructor).
using TObjectFactory = std::function<TPersistentObject*(const TClassMetadata*)>;

// Whether a class has a table of its own.
enum class TClassStorage { Embedded, Stored };

// One table that holds part of a stored object's row: the table of a stored
// class on the object's ancestry, with the attributes it keeps.
struct TTableLayout
{
    QString TableName;
    const TClassMetadata* StoredClass = nullptr;
    std::vector<int> Attributes; // indexes into AllAttributes() of the object's class
};

// An index a class declares. Columns are attribute names (of the class or
// an ancestor; a reference or external part is indexed by its Id column) or
// the system columns Id, Class and UpdateCount. The index is built on the
// table that holds those columns, for the class and every stored class below
// it.
struct TIndexMetadata
{
    QString Name;
    QStringList Columns;
    bool Unique = false;
};

// Where an index lies on one stored class: its table and its columns there.
struct TIndexPlacement
{
    QString Table;
    QStringList Columns;
};

class TClassMetadata
{
public:
    TClassMetadata(const QString& aName, const QString& aParentName = QString(),
                   TClassStorage aStorage = TClassStorage::Embedded, const QString& aTableName = QString());
    ~TClassMetadata();

    QString Name() const { return fName; }
    QString ParentName() const { return fParentName; }
    TClassStorage Storage() const { return fStorage; }
    bool IsStored() const { return fStorage == TClassStorage::Stored; }
    // The table of a stored class (its name unless set), empty when embedded.
    QString TableName() const;
    QString ExplicitTableName() const { return fTableName; }

    // Own attributes in declared order. Adding is for building a model.
    const std::vector<std::unique_ptr<TAttributeMetadata>>& OwnAttributes() const { return fAttributes; }
    TAttributeMetadata* AddAttribute(std::unique_ptr<TAttributeMetadata> aAttribute);
    TAttributeMetadata* AddAttribute(const QString& aName, TAttributeKind aKind, int aSize = 0);

    // Indexes the class declares (not those of its ancestors).
    const std::vector<TIndexMetadata>& OwnIndexes() const { return fIndexes; }
    void AddIndex(const TIndexMetadata& aIndex) { fIndexes.push_back(aIndex); }
    // The table and columns of an index of this class or an ancestor on this
    // stored class. Raises EPersistenceError when a column is unknown, has no
    // column of its own, or the columns lie in different tables.
    TIndexPlacement PlaceIndex(const TIndexMetadata& aIndex) const;

    TPersistentModel* Model() const { return fModel; }
    // Raises EPersistenceError, as every look-up that works out the ancestry
    // does, when the parent is not in the model or the class is its own
    // ancestor.
    const TClassMetadata* Parent() const;
    bool IsA(const QString& aClassName) const;
    bool IsA(const TClassMetadata* aClass) const;

    // All attributes, the ancestors' first.
    const std::vector<const TAttributeMetadata*>& AllAttributes() const;
    int AttributeIndex(const QString& aName) const; // -1 when absent
    const TAttributeMetadata* FindAttribute(const QString& aName) const;

    // Whether objects of the class can be stored: it or an ancestor is stored.
    bool IsStorable() const { return !Layout().empty(); }
    // The tables that hold an object of this class, the topmost first; the
    // first is the one every object of the hierarchy has a row in.
    const std::vector<TTableLayout>& Layout() const;
    // The table that holds attribute i of AllAttributes() (empty when none).
    QString AttributeTable(int aIndex) const;
    // The link table of a References or external Parts attribute.
    QString LinkTableName(int aIndex) const;
    // The topmost stored class, whose table every row of the hierarchy is in.
    const TClassMetadata* RootStoredClass() const;

    // Creates the C++ object: the factory registered for this class or for
    // its nearest ancestor, else a plain TPersistentObject; then its
    // attributes (BeforeCreateAttributes, the default values,
    // AfterCreateAttributes). No other hook runs. The caller gets the one
    // reference.
    TPersistentObject* NewInstance() const;

private:
    friend class TPersistentModel;
    void ResetCaches() const;

    QString fName;
    QString fParentName;
    TClassStorage fStorage;
    QString fTableName;
    std::vector<std::unique_ptr<TAttributeMetadata>> fAttributes;
    std::vector<TIndexMetadata> fIndexes;
    TPersistentModel* fModel = nullptr;

    mutable bool fCached = false;
    mutable const TClassMetadata* fParent = nullptr;
    mutable std::vector<const TAttributeMetadata*> fAllAttributes;
    mutable QHash<QString, int> fAttributeIndex;
    mutable std::vector<TTableLayout> fLayout;
    mutable std::vector<int> fAttributeTable; // index into fLayout, -1 for none
    mutable const TObjectFactory* fFactory = nullptr;
    mutable bool fFactoryResolved = false;
    void Resolve() const;
};
