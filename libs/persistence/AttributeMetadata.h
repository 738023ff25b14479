#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TClassMetadata;

// What an attribute holds and how it is stored.
enum class TAttributeKind {
    String,     // VARCHAR(Size)
    Memo,       // long text
    Integer,    // 32 bits; enumerations are stored as their ordinal
    Float,
    Currency,   // the Currency value type, NUMERIC(19,4)
    Boolean,
    DateTime,
    Blob,
    Graphic,    // a blob holding a picture
    Reference,  // one object elsewhere: columns <Attr>Class and <Attr>Id
    References, // a list of objects elsewhere: link table <Table>_<Attr>
    Part,       // one owned object
    Parts       // a list of owned objects
};

// Where an owned part (Part, Parts) lives.
enum class TPartStorage {
    Embedded, // inside the owner's row, as the XML form of the part(s)
    External  // in the part class's own table (Parts: through a link table)
};

class TAttributeMetadata
{
public:
    TAttributeMetadata() = default;
    TAttributeMetadata(const QString& aName, TAttributeKind aKind, int aSize = 0);

    QString Name() const { return fName; }
    void SetName(const QString& aName) { fName = aName; }
    TAttributeKind Kind() const { return fKind; }
    void SetKind(TAttributeKind aKind) { fKind = aKind; }
    // Characters of a String attribute.
    int Size() const { return fSize; }
    void SetSize(int aSize) { fSize = aSize; }
    bool Indexed() const { return fIndexed; }
    void SetIndexed(bool aIndexed) { fIndexed = aIndexed; }
    // The class of a Reference, References, Part or Parts attribute.
    QString TargetClassName() const { return fTargetClassName; }
    void SetTargetClassName(const QString& aName) { fTargetClassName = aName; }
    TPartStorage Storage() const { return fStorage; }
    void SetStorage(TPartStorage aStorage) { fStorage = aStorage; }
    // The default value as text (invariant form), empty for none.
    QString DefaultText() const { return fDefault; }
    void SetDefaultText(const QString& aDefault);
    // The column (or column prefix) name; the attribute's name unless set.
    QString StorageName() const { return fStorageName.isEmpty() ? fName : fStorageName; }
    void SetStorageName(const QString& aName) { fStorageName = aName; }
    QString ExplicitStorageName() const { return fStorageName; }

    const TClassMetadata* ClassMetadata() const { return fClass; }

    bool IsContainer() const { return fKind == TAttributeKind::References || fKind == TAttributeKind::Parts; }
    bool IsObjectKind() const
    {
        return fKind == TAttributeKind::Reference || fKind == TAttributeKind::References
            || fKind == TAttributeKind::Part || fKind == TAttributeKind::Parts;
    }
    bool IsPartKind() const { return fKind == TAttributeKind::Part || fKind == TAttributeKind::Parts; }
    bool IsSimple() const { return !IsObjectKind(); }
    // Whether the attribute needs a link table (external Parts, References).
    bool UsesLinkTable() const
    {
        return fKind == TAttributeKind::References
            || (fKind == TAttributeKind::Parts && fStorage == TPartStorage::External);
    }
    // Whether the attribute takes two columns, <Storage>Class and <Storage>Id
    // (a reference, an external part).
    bool UsesPairColumns() const
    {
        return fKind == TAttributeKind::Reference
            || (fKind == TAttributeKind::Part && fStorage == TPartStorage::External);
    }
    // The columns that hold the attribute in its table: none for a link-table
    // attribute, <Storage>Class and <Storage>Id for a pair, else one.
    QStringList ColumnNames() const;

    // The value a new object starts with (a null QVariant for object kinds).
    QVariant DefaultValue() const { return fDefaultValue; }

    static QString KindName(TAttributeKind aKind);
    // Raises EPersistenceError for an unknown name.
    static TAttributeKind KindFromName(const QString& aName);

private:
    friend class TClassMetadata;
    void UpdateDefaultValue();

    QString fName;
    TAttributeKind fKind = TAttributeKind::String;
    int fSize = 0;
    bool fIndexed = false;
    QString fTargetClassName;
    TPartStorage fStorage = TPartStorage::Embedded;
    QString fDefault;
    QString fStorageName;
    QVariant fDefaultValue;
    const TClassMetadata* fClass = nullptr;
};
