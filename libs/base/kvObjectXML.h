#pragma once

// Persistent objects as XML text and back: the object-streaming helpers that
// carry a plug-in's line item, a settings object or a list member's extras
// inside another stored text. The form is the persistence library's (an
// element named after the object's class, one child element per attribute).

#include "PersistentObject.h"

#include <QByteArray>
#include <QString>

// The XML text of any streamable object (UTF-8 when written out).
QString kvPersistentToXML(const TPersistentObject* aObject);

// The XML text of a persistent business object.
QString kvInstantObjectToXML(const TPersistentObject* aObject);

// A new object read from XML text: its class is the root element's, looked up
// in the live model (plug-in classes too). Null for an empty text; the caller
// owns the object. Raises EPersistenceError for an unknown class or a text
// that is not well-formed.
TPersistentObjectRef kvXMLToInstantObject(const QString& XML);

// The same for any streamable object.
TPersistentObjectRef kvXMLToPersistent(const QString& XML);

// The same from the persistence library's binary form of an object: its
// XML text as UTF-8, zlib-compressed (qCompress). Null for empty data;
// data that does not decompress raises EPersistenceError.
TPersistentObjectRef kvBinaryToInstantObject(const QByteArray& Data);
