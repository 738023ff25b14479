#pragma once

// The root of the plug-in business objects and the package-wide host
// services. Every class of Quillmods is a persistent class with embedded
// storage: its objects live as XML inside host records.

#include "Attribute.h"
#include "PersistentObject.h"
#include "kvCurrency.h"
#include "kvInterface.h"

#include <QString>

class IQLHostServices;

// How the waste material of a line is marked up. Stored as its ordinal.
enum TkvWasteMarkupMethod : int {
    wmSameAsMedia = 0,
    wmCustomMarkup = 1,
    wmDoNotCharge = 2,
};

enum TSyncDir : int {
    SyncIn = 0,
    SyncOut = 1,
};

// The host's services as every plug-in object reaches them. Each plug-in
// library sets it when the host of one of its visual plug-ins is set; all
// libraries of one process share this one variable. Cleared by
// QuillmodsFinalize.
extern TkvIntfPtr<IQLHostServices> HostServices;

// The unit name that assertion failures of the package carry.
inline constexpr char kvPluginModelUnit[] = "kvPluginModel";

// The object seen as T: empty for no object; an object of another class
// raises EkvAssertionFailed naming aKind (never an unchecked cast).
template <class T>
TObjectRef<T> kvObjectAs(const TPersistentObjectRef& aObject, const char* aKind);

// A property backed by a persistent attribute of the same name, looked up
// once per object: Name() and SetName(value). Leaves the access public.
#define KV_PBO_PROPERTY(Type, Name, Getter, Setter)                                                \
public:                                                                                            \
    Type Name() const { return f##Name##Attr->Getter(); }                                          \
    void Set##Name(const Type& aValue) { f##Name##Attr->Setter(aValue); }                          \
                                                                                                   \
private:                                                                                           \
    TAttribute* const f##Name##Attr = Attr(#Name);                                                 \
                                                                                                   \
public:

#define KV_PBO_STRING(Name) KV_PBO_PROPERTY(QString, Name, AsString, SetAsString)
#define KV_PBO_INTEGER(Name) KV_PBO_PROPERTY(qint32, Name, AsInteger, SetAsInteger)
#define KV_PBO_FLOAT(Name) KV_PBO_PROPERTY(double, Name, AsFloat, SetAsFloat)
#define KV_PBO_BOOLEAN(Name) KV_PBO_PROPERTY(bool, Name, AsBoolean, SetAsBoolean)
#define KV_PBO_CURRENCY(Name) KV_PBO_PROPERTY(Currency, Name, AsCurrency, SetAsCurrency)

class TkvpboPluginObject : public TPersistentObject
{
public:
    explicit TkvpboPluginObject(const TClassMetadata* aClass);

    // Set while the defaults of a new object are applied; a plug-in also
    // sets it while it loads a line into its editor.
    bool Initializing() const { return fInitializing; }
    void SetInitializing(bool aValue) { fInitializing = aValue; }
    // Set while a recalculation runs and while recalculation is off.
    bool Recalculating() const { return fRecalculating; }

    // Precalculate then InternalRecalculate, unless a recalculation runs or
    // is off, or the object is initializing. The flag is cleared also when
    // they raise.
    void Recalculate();
    // A switch, not a counter: one RecalculateOn ends any number of
    // RecalculateOff calls. RecalculateOn does not recalculate.
    void RecalculateOff() { fRecalculating = true; }
    void RecalculateOn() { fRecalculating = false; }

protected:
    virtual void InitializeDefaults() {}
    virtual void InternalRecalculate() {}
    virtual void Precalculate() {}

    // Clears the recalculation flag and applies the defaults with
    // Initializing set.
    void AfterCreate() override;
    // Sends event 1004 carrying this object.
    void Changed() override;

    // Helpers for subclasses: an attribute of the class, looked up once.
    TAttribute* Attr(const char* aName) const;
    // Puts aObject in the place of the item at aIndex of a list of parts.
    // Writing back the item that is there changes nothing; an object that
    // cannot go into the list (or an index out of range) raises and leaves
    // the list as it was.
    static void ReplaceListItem(TAttribute* aList, int aIndex, TPersistentObject* aObject);

private:
    bool fInitializing = false;
    bool fRecalculating = false;
};

#include "kvAssert.h"

template <class T>
TObjectRef<T> kvObjectAs(const TPersistentObjectRef& aObject, const char* aKind)
{
    if (!aObject)
        return {};
    T* typed = dynamic_cast<T*>(aObject.Get());
    if (!typed)
        throw EkvAssertionFailed(QStringLiteral("A %1 is not a %2").arg(aObject->ClassName(), QLatin1String(aKind)),
                                 QLatin1String(kvPluginModelUnit));
    return TObjectRef<T>(typed);
}
