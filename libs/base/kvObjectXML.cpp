#include "kvObjectXML.h"

#include "PersistenceError.h"
#include "PersistentXML.h"

QString kvPersistentToXML(const TPersistentObject* aObject)
{
    return TPersistentXML::ObjectToXML(aObject);
}

QString kvInstantObjectToXML(const TPersistentObject* aObject)
{
    return kvPersistentToXML(aObject);
}

TPersistentObjectRef kvXMLToPersistent(const QString& XML)
{
    return TPersistentXML::ObjectFromXML(XML);
}

TPersistentObjectRef kvXMLToInstantObject(const QString& XML)
{
    return kvXMLToPersistent(XML);
}

TPersistentObjectRef kvBinaryToInstantObject(const QByteArray& Data)
{
    if (Data.isEmpty())
        return {};
    const QByteArray xml = qUncompress(Data);
    if (xml.isEmpty())
        throw EPersistenceError(QStringLiteral("The object data is not in the binary object format."));
    return kvXMLToPersistent(QString::fromUtf8(xml));
}
