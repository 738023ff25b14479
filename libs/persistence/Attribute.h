#pragma once

#include "AttributeMetadata.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

class Currency;
class TPersistentObject;

// One attribute of one persistent object: a plain value, a reference to
// another object, an owned part, or a list of references or parts.
// Setting a value that differs from the current one runs the object's
// change hooks (AttributeChanged, Changed, and upward through the owners).
class TAttribute
{
public:
    TAttribute() = default;
    ~TAttribute();
    TAttribute(const TAttribute&) = delete;
    TAttribute& operator=(const TAttribute&) = delete;

    const TAttributeMetadata* Metadata() const { return fMetadata; }
    QString Name() const { return fMetadata->Name(); }
    TAttributeKind Kind() const { return fMetadata->Kind(); }
    // The object this attribute belongs to.
    TPersistentObject* Object() const { return fObject; }

    // Plain kinds. Value() gives a Currency value for Currency attributes.
    QVariant Value() const;
    void SetValue(const QVariant& aValue);
    QString AsString() const;
    void SetAsString(const QString& aValue);
    qint32 AsInteger() const;
    void SetAsInteger(qint32 aValue);
    double AsFloat() const;
    void SetAsFloat(double aValue);
    Currency AsCurrency() const;
    void SetAsCurrency(Currency aValue);
    bool AsBoolean() const;
    void SetAsBoolean(bool aValue);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& aValue);
    QByteArray AsBlob() const;
    void SetAsBlob(const QByteArray& aValue);
    // The invariant text of a plain value ("." decimals, ISO dates, base64
    // blobs) and back; used by XML streaming.
    QString AsText() const;
    void SetAsText(const QString& aText);
    // Back to the model's default (object kinds: empty).
    void Reset();

    // Reference and Part.
    QString ReferenceClass() const;
    QString ReferenceId() const;
    // A Reference resolves its object through the broker on first use (null
    // when the object is gone); a Part creates its object on first use.
    TPersistentObject* ValueObject() const;
    bool HasValueObject() const;
    void SetValueObject(TPersistentObject* aObject);
    void SetReference(const QString& aClassName, const QString& aId);

    // References and Parts.
    int Count() const { return int(fItems.size()); }
    TPersistentObject* Item(int aIndex) const;
    QString ItemClass(int aIndex) const;
    QString ItemId(int aIndex) const;
    int IndexOf(const TPersistentObject* aObject) const;
    int Add(TPersistentObject* aObject);
    void Insert(int aIndex, TPersistentObject* aObject);
    void AddReference(const QString& aClassName, const QString& aId);
    bool Remove(TPersistentObject* aObject);
    void RemoveAt(int aIndex);
    void Clear();

    // Whether the value changed since the object was loaded or stored.
    bool IsModified() const { return fModified; }

private:
    friend class TPersistentObject;
    friend class TBroker;
    friend class TChangedMarkGuard;
    friend class TPersistentXML;

    struct TItem
    {
        QString ClassName;
        QString Id;
        TPersistentObject* Object = nullptr; // counted
    };

    // Ties the attribute to its metadata and object; CreateValue gives it the
    // model's default (no hooks).
    void Bind(const TAttributeMetadata* aMetadata, TPersistentObject* aObject);
    void CreateValue();
    QVariant Normalized(const QVariant& aValue) const;
    void Assign(const QVariant& aValue); // with hooks when it differs
    TItem MakeItem(TPersistentObject* aObject, bool aOwned);
    void ReleaseItem(TItem& aItem);
    void CheckKind(bool aOk, const char* aWhat) const;
    // Used while loading: no hooks, no change marks.
    void LoadValue(const QVariant& aValue)
    {
        fValue = aValue;
        Restamp();
    }
    void LoadItem(const QString& aClassName, const QString& aId, TPersistentObject* aObject);
    void ClearItemsQuietly();
    const QVariant& Materialized() const;
    // The object and its owner take new value stamps.
    void Restamp();
    void MarkStored();

    const TAttributeMetadata* fMetadata = nullptr;
    TPersistentObject* fObject = nullptr;
    // Plain value; a DateTime read from text stays text until it is used.
    mutable QVariant fValue;
    mutable std::vector<TItem> fItems;
    // The parts or link rows the database holds (external parts, references),
    // so that a store removes what was taken out.
    std::vector<TItem> fStored;
    bool fModified = false;
};
