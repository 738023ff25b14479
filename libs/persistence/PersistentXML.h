#pragma once

#include "PersistentObject.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;
class TAttribute;
class TClassMetadata;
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
    // empty text; raises EPersistenceError for an unknown class, a text that
    // is not well-formed, a part or reference of a class its attribute does
    // not take (refused before the part is read), or parts nested deeper
    // than MaxDepth.
    static TObjectRef<TPersistentObject> ObjectFromXML(const QString& aXml, TPersistentModel* aModel = nullptr);
    static TObjectRef<TPersistentObject> ObjectFromUtf8(const QByteArray& aXml, TPersistentModel* aModel = nullptr);
    // Every object of a text that holds several objects one after the
    // other with nothing between them (several root elements), in order;
    // none for an empty text. Raises as ObjectFromXML does.
    static std::vector<TObjectRef<TPersistentObject>> ObjectsFromXML(const QString& aXml,
                                                                     TPersistentModel* aModel = nullptr);

    static void WriteObject(QXmlStreamWriter& aWriter, const TPersistentObject* aObject);

    // How deep objects may nest in a text that is read: the object and its
    // parts, their parts, and so on.
    static constexpr int MaxDepth = 256;

private:
    friend class TBroker;

    // The stored text of an embedded Part or Parts attribute, and back
    // (values loaded without change hooks, AfterRetrieve on each part).
    static QString EmbeddedToXML(const TAttribute* aAttribute);
    static void LoadEmbedded(TAttribute* aAttribute, const QString& aXml);

    static TObjectRef<TPersistentObject> Parse(QXmlStreamReader& aReader, TPersistentModel* aModel);
    // How an object's text is read: the model, whether the object is loaded
    // (from storage) or new, and its broker.
    struct TReading
    {
        TPersistentModel* Model;
        bool Loading;
        TBroker* Broker;
    };
    static TObjectRef<TPersistentObject> ReadObject(QXmlStreamReader& aReader, const TClassMetadata* aClass,
                                                    const TReading& aReading, int aDepth);
    static void ReadAttribute(QXmlStreamReader& aReader, TAttribute* aAttribute, const TReading& aReading,
                              int aDepth);
};
