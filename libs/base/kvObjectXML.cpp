#include "kvObjectXML.h"

#include "PersistentXML.h"

QString kvInstantObjectToXML(const TPersistentObject* aObject)
{
    return TPersistentXML::ObjectToXML(aObject);
}

TPersistentObjectRef kvXMLToInstantObject(const QString& XML)
{
    return TPersistentXML::ObjectFromXML(XML);
}
