#include "kvPluginDefaultData.h"

#include "Broker.h"
#include "PersistentObject.h"
#include "PersistentXML.h"
#include "kvError.h"
#include "qlboServices.h"

#include <QScopeGuard>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

namespace {

// The members of the text, each as the XML of its own element.
std::vector<QString> MemberTexts(const QString& aXML)
{
    std::vector<QString> members;
    QXmlStreamReader reader(aXML);
    if (!reader.readNextStartElement())
        throw EkvError(QStringLiteral("The default data is not readable: %1").arg(reader.errorString()));
    while (reader.readNextStartElement()) {
        QString text;
        QXmlStreamWriter writer(&text);
        writer.writeCurrentToken(reader);
        int depth = 1;
        while (depth > 0 && !reader.atEnd()) {
            reader.readNext();
            if (reader.hasError())
                break;
            if (reader.isStartElement())
                ++depth;
            else if (reader.isEndElement())
                --depth;
            writer.writeCurrentToken(reader);
        }
        members.push_back(text);
    }
    if (reader.hasError())
        throw EkvError(QStringLiteral("The default data is not readable: %1 (line %2)")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber()));
    return members;
}

} // namespace

int kvImportDefaultsFromString(const QString& aXML,
                               const std::function<void(const QString& aCaption, int aPercent)>& aProgress)
{
    std::vector<TObjectRef<TPersistentObject>> objects;
    for (const QString& text : MemberTexts(aXML)) {
        TObjectRef<TPersistentObject> object = TPersistentXML::ObjectFromXML(text);
        if (!object || object->Id().isEmpty())
            throw EkvError(QStringLiteral("The default data holds a member without a class or an Id"));
        objects.push_back(object);
    }
    TBroker* broker = qlBroker();
    if (!broker)
        throw EkvError(QStringLiteral("No database is open"));
    int stored = 0;
    broker->BeginTransaction();
    bool committed = false;
    const auto rollback = qScopeGuard([&] {
        if (!committed)
            broker->RollbackTransaction();
    });
    for (size_t i = 0; i < objects.size(); ++i) {
        const TObjectRef<TPersistentObject>& object = objects[i];
        if (aProgress)
            aProgress(object->Id(), int((i + 1) * 100 / objects.size()));
        if (TPersistentObject::Retrieve(object->ClassName(), object->Id(), broker))
            continue;
        object->Store();
        ++stored;
    }
    broker->CommitTransaction();
    committed = true;
    return stored;
}
