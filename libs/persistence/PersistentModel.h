#pragma once

#include "ClassMetadata.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// A set of persistent classes. The live model (Live()) is what objects are
// created from; each library adds the classes of its model resource to it.
// A copy taken before plug-ins load stays as it was (Clone()).
//
// The XML form of a model (a library's model resource):
//
//   <Model>
//     <Class Name="TQLboFinDoc" Parent="TQLboBaseDoc" Storage="Stored" Table="FinDocs">
//       <Attribute Name="Number" Kind="String" Size="20" Indexed="true"/>
//       <Attribute Name="Total" Kind="Currency"/>
//       <Attribute Name="Customer" Kind="Reference" Class="TQLboCustomer"/>
//       <Attribute Name="LineItems" Kind="Parts" Class="TQLboLineItem" Storage="External"/>
//       <Attribute Name="Discount" Kind="Part" Class="TQLboDiscountInfo"/>
//       <Attribute Name="Status" Kind="Integer" Default="2"/>
//       <Index Name="NumberPerClass" Columns="Class,Number" Unique="true"/>
//     </Class>
//   </Model>
//
// Class: Name (required), Parent, Storage "Stored" or "Embedded" (the
// default), Table (a stored class's table; its name when left out).
// Attribute: Name (required; not Id, Class or UpdateCount), Kind (String,
// Memo, Integer, Float, Currency, Boolean, DateTime, Blob, Graphic,
// Reference, References, Part, Parts), Size (String: characters, 255 when
// left out), Indexed (an index of its own on the attribute's column), Class
// (the target class of the object kinds), Storage "External" or "Embedded"
// (Part and Parts), StorageName (the column, or column prefix, when it
// differs from the name), Default (invariant text: "12.5", "true", ISO date).
// Index: an index over one or more columns of the class's table, Name
// (required, unique in the class), Columns (attribute names of the class or
// its ancestors, or Id, Class, UpdateCount, separated by commas; a reference
// is indexed by its Id column), Unique ("true" for a unique index). Every
// stored class at or below the class gets the index on the table that holds
// those columns, named UQ_<Table>_<Name> when unique, else IX_<Table>_<Name>;
// the columns of one index must lie in one table.
//
// A model is checked as it is loaded or merged, before anything of it is
// added: names of classes, tables, attributes, columns and indexes are plain
// (ASCII letters, digits and underscores, not beginning with a digit);
// parents and target classes exist (in the model, among the classes added,
// or, for a model of its own, in the live model that it will join); no class
// is its own ancestor; no class, attribute, column or index is declared
// twice. A bad model raises EPersistenceError naming the model's source and
// the class, and nothing of it is added.
class TPersistentModel
{
public:
    TPersistentModel();
    ~TPersistentModel();
    TPersistentModel(const TPersistentModel&) = delete;
    TPersistentModel& operator=(const TPersistentModel&) = delete;

    // The program's live model (created on first use).
    static TPersistentModel* Live();

    // Adds a class; a class of the same name already present stays and the
    // new one is dropped (returns null then).
    TClassMetadata* AddClass(std::unique_ptr<TClassMetadata> aClass);
    TClassMetadata* AddClass(const QString& aName, const QString& aParentName = QString(),
                             TClassStorage aStorage = TClassStorage::Embedded,
                             const QString& aTableName = QString());

    const TClassMetadata* FindClass(const QString& aName) const;
    // Raises EPersistenceError for an unknown class.
    const TClassMetadata* ClassByName(const QString& aName) const;
    QStringList ClassNames() const; // sorted
    int ClassCount() const { return int(fClasses.size()); }
    std::vector<const TClassMetadata*> Classes() const; // by name
    bool IsA(const QString& aClassName, const QString& aAncestorName) const;
    // The table of a stored class, empty for an unknown or embedded class.
    QString TableName(const QString& aClassName) const;

    // Reads classes from the XML form (ToXML()); classes already present are
    // dropped. Raises EPersistenceError for a malformed text or a bad model,
    // naming aSource (the library or resource the text comes from). Returns
    // the names of the classes added.
    QStringList LoadFromXML(const QByteArray& aXml, const QString& aSource = QString());
    // The same from a file or Qt resource (":/..."), named after the file.
    QStringList LoadFromFile(const QString& aFileName);
    // The XML form: classes sorted by name, attributes in declared order, so
    // that the same model gives the same text on every run.
    QByteArray ToXML() const;

    // Adds copies of the classes of another model that are not present here,
    // checked as LoadFromXML checks them.
    QStringList Merge(const TPersistentModel& aOther, const QString& aSource = QString());
    // Checks every class (or one) as loading does; raises EPersistenceError.
    void Validate(const QString& aSource = QString()) const;
    void ValidateClass(const TClassMetadata& aClass, const QString& aSource = QString()) const;
    // An independent copy.
    std::unique_ptr<TPersistentModel> Clone() const;
    void Clear();

    // A name that SQL and XML can carry as it is: ASCII letters, digits and
    // underscores, not beginning with a digit.
    static bool IsPlainName(const QString& aName);
    // Id, Class or UpdateCount (in any letter case): columns of every table.
    static bool IsSystemColumn(const QString& aName);

    // Factories of C++ classes by model class name (shared by every model).
    static void RegisterFactory(const QString& aClassName, TObjectFactory aFactory);
    static void UnregisterFactory(const QString& aClassName);
    static const TObjectFactory* FindFactory(const QString& aClassName);

private:
    friend class TClassMetadata;
    void ResetCaches();
    // Checks the classes against this model (and the live model) and adds
    // them all, or raises and adds none.
    QStringList AddChecked(std::vector<std::unique_ptr<TClassMetadata>> aClasses, const QString& aSource);
    void CopyClassesOf(const TPersistentModel& aOther);
    std::map<QString, std::unique_ptr<TClassMetadata>> fClasses;
};

// A factory for a C++ class whose constructor takes the class metadata.
template <class T>
TObjectFactory MakeObjectFactory()
{
    return [](const TClassMetadata* aClass) -> TPersistentObject* { return new T(aClass); };
}
