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
//     </Class>
//   </Model>
//
// Class: Name (required), Parent, Storage "Stored" or "Embedded" (the
// default), Table (a stored class's table; its name when left out).
// Attribute: Name (required; not Id, Class or UpdateCount), Kind (String,
// Memo, Integer, Float, Currency, Boolean, DateTime, Blob, Graphic,
// Reference, References, Part, Parts), Size (String), Indexed, Class (the
// target class of the object kinds), Storage "External" or "Embedded" (Part
// and Parts), StorageName (the column, or column prefix, when it differs
// from the name), Default (invariant text: "12.5", "true", ISO date).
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
    // dropped. Raises EPersistenceError for a malformed text. Returns the
    // names of the classes added.
    QStringList LoadFromXML(const QByteArray& aXml);
    // The same from a file or Qt resource (":/...").
    QStringList LoadFromFile(const QString& aFileName);
    // The XML form: classes sorted by name, attributes in declared order, so
    // that the same model gives the same text on every run.
    QByteArray ToXML() const;

    // Adds copies of the classes of another model that are not present here.
    QStringList Merge(const TPersistentModel& aOther);
    // An independent copy.
    std::unique_ptr<TPersistentModel> Clone() const;
    void Clear();

    // Factories of C++ classes by model class name (shared by every model).
    static void RegisterFactory(const QString& aClassName, TObjectFactory aFactory);
    static void UnregisterFactory(const QString& aClassName);
    static const TObjectFactory* FindFactory(const QString& aClassName);

private:
    friend class TClassMetadata;
    void ResetCaches();
    std::map<QString, std::unique_ptr<TClassMetadata>> fClasses;
};

// A factory for a C++ class whose constructor takes the class metadata.
template <class T>
TObjectFactory MakeObjectFactory()
{
    return [](const TClassMetadata* aClass) -> TPersistentObject* { return new T(aClass); };
}
