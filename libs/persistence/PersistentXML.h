#pragma once

#include "PersistentObject.h"

#include <QByteArray>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;
class TAttribute;
class TPersistentModel;

// The XML form of persistent objects: one element named after the object's
// class holding one child element per attribute, the Id first. A reference
// is <Attr><Class><Id>...</Id></Class></Attr>, a part is nested the same way
// with all its values, a list is the attribute's element holding one class
// element per item. Numbers are invariant, dates ISO 8601, blobs base64.
class TPersistentXML
{
public:
    // The text of the object (no XML declaration).
    static QString ObjectToXML(const TPersistentObject* aObject);
    // The same as a UTF-8 document.
    static QByteArray ObjectToUtf8(const TPersistentObject* aObject);

    // A new object of the class the root element names, looked up in the
    // live model (or aModel), with the values of the text. Null for an
    // empty text; raises EPersistenceError for an unknown class or a text
    // that is not well-formed.
    static TObjectRef<TPersistentObject> ObjectFromXML(const QString& aXml, TPersistentModel* aModel = nullptr);
    static TObjectRef<TPersistentObject> ObjectFromUtf8(const QByteArray& aXml, TPersistentModel* aModel = nullptr);

    static void WriteObject(QXmlStreamWriter& aWriter, const TPersistentObject* aObject);

private:
    friend class TBroker;

    // The stored text of an embedded Part or Parts attribute, and back
    // (values loaded without change hooks, AfterRetrieve on each part).
    static QString EmbeddedToXML(const TAttribute* aAttribute);
    static void LoadEmbedded(TAttribute* aAttribute, const QString& aXml);

    static TObjectRef<TPersistentObject> Parse(QXmlStreamReader& aReader, TPersistentModel* aModel);
    static TObjectRef<TPersistentObject> ReadObject(QXmlStreamReader& aReader, TPersistentModel* aModel,
                                                    bool aLoading, TBroker* aBroker);
    static void ReadAttribute(QXmlStreamReader& aReader, TAttribute* aAttribute, TPersistentModel* aModel,
                              bool aLoading, TBroker* aBroker);
    static void WriteAttribute(QXmlStreamWriter& aWriter, const TAttribute* aAttribute);
};
