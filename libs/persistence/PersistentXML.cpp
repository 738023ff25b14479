/*
 * Turns persistent objects into XML and builds them again from it. Writing runs through two
 * templates that call each other: an object writes its Id and attributes, and an attribute that
 * owns parts writes those objects in turn. Reading mirrors this: the root element's class is
 * looked up in the model, then ReadObject and ReadAttribute recurse into the parts. One TReading
 * value goes down that recursion unchanged and decides whether objects count as new or as loaded
 * from storage. ReadText, ReadObject and ReadAttribute must leave the reader on the end element of
 * what they read, since their callers' loops go on from there.
 */
#include "PersistentXML.h"

#include "Attribute.h"
#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "XmlTextWriter.h"

#include <QScopeGuard>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Shared by the writing and the reading side, which must agree on the name.
const QString kId = QStringLiteral("Id");

[[noreturn]] void Malformed(const QXmlStreamReader& aReader, const QString& aWhy)
{
    // The reason goes in last, so a percent sign and digit inside it are not taken for a
    // placeholder.
    throw EPersistenceError(QStringLiteral("The object's XML is not valid (line %1, column %2): %3")
                                .arg(aReader.lineNumber())
                                .arg(aReader.columnNumber())
                                .arg(aWhy));
}

// The writer leaves out characters that XML cannot carry and says so: the
// object is refused rather than written without them.
template <class Writer>
void CheckWritten(const Writer& aWriter, const TPersistentObject* aObject)
{
    if (aWriter.hasError())
        throw EPersistenceError(QStringLiteral("The %1 %2 holds a text with a NUL character or another control "
                                               "character, which XML cannot carry")
                                    .arg(aObject->ClassName(), aObject->Id()));
}

// Reads the text of a simple element, failing on nested elements.
QString ReadText(QXmlStreamReader& aReader)
{
    const QString t = aReader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    // The reader does not throw: a nested element or a text cut short only sets its error state,
    // so it is looked at before the text is used.
    if (aReader.hasError())
        Malformed(aReader, aReader.errorString());
    return t;
}

// Declared ahead because WriteAttributeTo needs it for parts, while its body needs
// WriteAttributeTo.
template <class Writer>
void WriteObjectTo(Writer& w, const TPersistentObject* aObject);

// Through QXmlStreamWriter or TXmlTextWriter, which write alike.
template <class Writer>
void WriteAttributeTo(Writer& w, const TAttribute* a)
{
    // The attribute's name is the only link back: ReadObject finds the attribute by it and skips
    // an element whose name it does not find.
    const QString name = a->Name();
    switch (a->Kind()) {
    case TAttributeKind::Reference:
        w.writeStartElement(name);
        // Without an object or an Id the element stays empty, which ReadAttribute reads back as no
        // reference.
        if (a->HasValueObject() && !a->ReferenceId().isEmpty()) {
            w.writeStartElement(a->ReferenceClass());
            w.writeTextElement(kId, a->ReferenceId());
            w.writeEndElement();
        }
        w.writeEndElement();
        break;
    case TAttributeKind::References:
        w.writeStartElement(name);
        for (int i = 0; i < a->Count(); ++i) {
            w.writeStartElement(a->ItemClass(i));
            w.writeTextElement(kId, a->ItemId(i));
            w.writeEndElement();
        }
        w.writeEndElement();
        break;
    case TAttributeKind::Part:
        w.writeStartElement(name);
        if (a->HasValueObject())
            WriteObjectTo(w, a->ValueObject());
        w.writeEndElement();
        break;
    case TAttributeKind::Parts:
        w.writeStartElement(name);
        for (int i = 0; i < a->Count(); ++i)
            WriteObjectTo(w, a->Item(i));
        w.writeEndElement();
        break;
    default: {
        // A carriage return would come back as a line feed: write it as a
        // character reference.
        const QString text = a->AsText();
        if (!text.contains(QLatin1Char('\r'))) {
            w.writeTextElement(name, text);
            break;
        }
        w.writeStartElement(name);
        // The text "a\r\nb" splits into "a" and "\nb" and is written as a, the reference to
        // character 13, a line feed and b. A parser leaves a referenced carriage return alone but
        // turns a plain one into a line feed.
        const QStringList pieces = text.split(QLatin1Char('\r'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // One reference goes between two pieces, so n carriage returns give n references. A
            // text of just "\r" has two empty pieces and yields one reference.
            if (i > 0)
                w.writeEntityReference(QStringLiteral("#13"));
            if (!pieces[i].isEmpty())
                w.writeCharacters(pieces[i]);
        }
        w.writeEndElement();
    }
    }
}

template <class Writer>
void WriteObjectTo(Writer& w, const TPersistentObject* aObject)
{
    w.writeStartElement(aObject->ClassName());
    w.writeTextElement(kId, aObject->Id());
    for (int i = 0; i < aObject->AttributeCount(); ++i)
        WriteAttributeTo(w, aObject->AttributeAt(i));
    w.writeEndElement();
}

} // namespace

// Leaves the writer's error state to the caller; ObjectToUtf8 checks it once the whole object is
// written.
void TPersistentXML::WriteObject(QXmlStreamWriter& aWriter, const TPersistentObject* aObject)
{
    WriteObjectTo(aWriter, aObject);
}

QString TPersistentXML::ObjectToXML(const TPersistentObject* aObject)
{
    return QString::fromUtf8(ObjectToUtf8(aObject));
}

QByteArray TPersistentXML::ObjectToUtf8(const TPersistentObject* aObject)
{
    // A null object gives empty bytes, which ObjectFromUtf8 turns back into a null reference.
    QByteArray out;
    if (!aObject)
        return out;
    QXmlStreamWriter w(&out);
    WriteObject(w, aObject);
    CheckWritten(w, aObject);
    return out;
}

QString TPersistentXML::EmbeddedToXML(const TAttribute* aAttribute)
{
    // An attribute without items is stored as a null string, which LoadEmbedded reads as an empty
    // attribute.
    if (aAttribute->Count() == 0)
        return QString();
    // Written as text at once: no round trip through UTF-8.
    QString out;
    TXmlTextWriter w(&out);
    // The root here is the attribute's element, not an object's, so the text can be read by
    // LoadEmbedded but not by ObjectFromXML.
    WriteAttributeTo(w, aAttribute);
    CheckWritten(w, aAttribute->Object());
    return out;
}

TObjectRef<TPersistentObject> TPersistentXML::ObjectFromXML(const QString& aXml, TPersistentModel* aModel)
{
    if (aXml.trimmed().isEmpty())
        return {};
    QXmlStreamReader r(aXml);
    return Parse(r, aModel);
}

TObjectRef<TPersistentObject> TPersistentXML::ObjectFromUtf8(const QByteArray& aXml, TPersistentModel* aModel)
{
    if (aXml.trimmed().isEmpty())
        return {};
    QXmlStreamReader r(aXml);
    return Parse(r, aModel);
}

std::vector<TObjectRef<TPersistentObject>> TPersistentXML::ObjectsFromXML(const QString& aXml,
                                                                          TPersistentModel* aModel)
{
    std::vector<TObjectRef<TPersistentObject>> objects;
    if (aXml.trimmed().isEmpty())
        return objects;
    // The objects side by side are no document; inside one element of our
    // own they are. A declaration would not be allowed there.
    static const QRegularExpression declaration(QStringLiteral("<\\?xml[^>]*\\?>"));
    QString text = aXml;
    text.remove(declaration);
    // Two objects A and B become one document with both as children of kvObjects. The columns in
    // error messages count this text, so on its first line they include the wrapper's 11
    // characters.
    QXmlStreamReader r(QStringLiteral("<kvObjects>") + text + QStringLiteral("</kvObjects>"));
    if (!r.readNextStartElement())
        Malformed(r, r.hasError() ? r.errorString() : QStringLiteral("no element"));
    TPersistentModel* model = aModel ? aModel : TPersistentModel::Live();
    // Goes from sibling to sibling, as ReadObject stops on each object's end element. It ends at
    // the wrapper's end tag or at an error, which the check after the loops tells apart.
    while (r.readNextStartElement()) {
        const QString className = r.name().toString();
        const TClassMetadata* c = model->FindClass(className);
        if (!c)
            throw EPersistenceError(QStringLiteral("Unknown class \"%1\" in the object's XML").arg(className));
        // Each object is read as a new one without a broker, at depth 1. If a later one fails, the
        // exception leaves the caller with none of them.
        objects.push_back(ReadObject(r, c, {model, false, nullptr}, 1));
    }
    while (!r.atEnd())
        r.readNext();
    if (r.hasError())
        Malformed(r, r.errorString());
    return objects;
}

TObjectRef<TPersistentObject> TPersistentXML::Parse(QXmlStreamReader& r, TPersistentModel* aModel)
{
    if (!r.readNextStartElement())
        Malformed(r, r.hasError() ? r.errorString() : QStringLiteral("no element"));
    TPersistentModel* model = aModel ? aModel : TPersistentModel::Live();
    const QString className = r.name().toString();
    const TClassMetadata* c = model->FindClass(className);
    if (!c)
        throw EPersistenceError(QStringLiteral("Unknown class \"%1\" in the object's XML").arg(className));
    auto obj = ReadObject(r, c, {model, false, nullptr}, 1);
    // Reads on past the root, so that faulty text after the object is noticed too; comments and
    // white space there do no harm. An error also counts as the end, so the loop stops.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            Malformed(r, QStringLiteral("more than one object"));
    }
    if (r.hasError())
        Malformed(r, r.errorString());
    return obj;
}

void TPersistentXML::LoadEmbedded(TAttribute* aAttribute, const QString& aXml)
{
    // Cleared before the text is looked at, so an empty text leaves the attribute without items.
    aAttribute->ClearItemsQuietly();
    if (aXml.isEmpty())
        return;
    QXmlStreamReader r(aXml);
    if (!r.readNextStartElement())
        Malformed(r, r.hasError() ? r.errorString() : QStringLiteral("no element"));
    TPersistentObject* owner = aAttribute->Object();
    // The owner counts as level 1, so its parts are read at level 2. They take the owner's broker
    // and are read as loaded from storage.
    ReadAttribute(r, aAttribute, {owner->ClassMetadata()->Model(), true, owner->Broker()}, 1);
}

// The reader stands on the start element of an object of class aClass.
TObjectRef<TPersistentObject> TPersistentXML::ReadObject(QXmlStreamReader& r, const TClassMetadata* aClass,
                                                         const TReading& aReading, int aDepth)
{
    // Checked before an instance is made, which bounds the recursion: level 256 is read, level 257
    // is refused.
    if (aDepth > MaxDepth)
        Malformed(r, QStringLiteral("objects are nested more than %1 levels deep").arg(MaxDepth));
    auto obj = TObjectRef<TPersistentObject>::Adopt(aClass->NewInstance());
    obj->fBroker = aReading.Broker;
    obj->fLoading = true;
    // Takes the flag back when an exception leaves the function too.
    const auto loaded = qScopeGuard([&] { obj->fLoading = false; });
    obj->Initialize();
    // A new object, and each new part below it, gets an Id and runs its creation hooks with the
    // loading flag off. The flag goes on again for the values that follow.
    if (!aReading.Loading) {
        obj->fId = TPersistentObject::GenerateId();
        obj->fLoading = false;
        obj->AfterCreate();
        obj->BeforeAssign();
        obj->fLoading = true;
    }
    while (r.readNextStartElement()) {
        if (r.name() == kId) {
            // Replaces the generated Id; a new object whose text has no Id keeps the generated
            // one.
            obj->fId = ReadText(r);
            continue;
        }
        TAttribute* a = obj->FindAttribute(r.name().toString());
        if (!a) {
            r.skipCurrentElement(); // an attribute this model no longer has
            continue;
        }
        ReadAttribute(r, a, aReading, aDepth);
    }
    // The loop above ends in the same way at the object's end tag and at an error.
    if (r.hasError())
        Malformed(r, r.errorString());
    // The flags are cleared before the closing hook runs, so whatever the hook changes is not
    // wiped out here.
    for (int i = 0; i < obj->AttributeCount(); ++i)
        obj->AttributeAt(i)->fModified = false;
    obj->fLoading = false;
    obj->fChanged = false;
    if (aReading.Loading)
        obj->AfterRetrieve();
    else
        obj->AfterAssign();
    return obj;
}

// The reader stands on the attribute's start element; leaves it on its end.
// aDepth is the depth of the attribute's object.
void TPersistentXML::ReadAttribute(QXmlStreamReader& r, TAttribute* a, const TReading& aReading, int aDepth)
{
    const QString target = a->Metadata()->TargetClassName();
    // The class of an item, checked before anything of the item is read.
    auto itemClass = [&](bool aMustExist) {
        const QString className = r.name().toString();
        const TClassMetadata* c = aReading.Model->FindClass(className);
        if (!c && aMustExist)
            Malformed(r, QStringLiteral("unknown class %1 in %2").arg(className, a->Name()));
        // The class must be the attribute's target class or one derived from it. A class the model
        // does not know cannot be checked and comes back as null, when the caller allows that.
        if (c && !c->IsA(target))
            Malformed(r, QStringLiteral("a %1 cannot go into %2").arg(className, a->Name()));
        return c;
    };
    switch (a->Kind()) {
    case TAttributeKind::Reference:
    case TAttributeKind::References:
        // If the text holds the same attribute twice, the second element replaces the items of the
        // first instead of adding to them.
        a->ClearItemsQuietly();
        while (r.readNextStartElement()) {
            if (a->Kind() == TAttributeKind::Reference && a->Count() > 0)
                Malformed(r, QStringLiteral("%1 holds one object only").arg(a->Name()));
            // A class of a library that is not loaded may still be named.
            itemClass(false);
            // Copied now, because the reader's name changes as soon as the loop below moves on to
            // the child elements.
            const QString className = r.name().toString();
            QString id;
            while (r.readNextStartElement()) {
                if (r.name() == kId)
                    id = ReadText(r);
                else
                    r.skipCurrentElement();
            }
            // An element without an Id refers to nothing and adds no item. Otherwise just the
            // class and Id are stored; the null says that no object comes with them.
            if (!id.isEmpty())
                a->LoadItem(className, id, nullptr);
        }
        break;
    case TAttributeKind::Part:
    case TAttributeKind::Parts:
        a->ClearItemsQuietly();
        while (r.readNextStartElement()) {
            if (a->Kind() == TAttributeKind::Part && a->Count() > 0)
                Malformed(r, QStringLiteral("%1 holds one object only").arg(a->Name()));
            // The class check runs before ReadObject is entered and throws for an unknown class,
            // so ReadObject gets no null class here.
            auto part = ReadObject(r, itemClass(true), aReading, aDepth + 1);
            // Added only once the part is complete, as its Id may stand anywhere among its
            // elements.
            a->LoadItem(part->ClassName(), part->Id(), part.Get());
        }
        break;
    default:
        a->SetAsText(ReadText(r));
    }
    // Catches an error that ended one of the loops above early, which would otherwise pass for a
    // shorter list.
    if (r.hasError())
        Malformed(r, r.errorString());
}
