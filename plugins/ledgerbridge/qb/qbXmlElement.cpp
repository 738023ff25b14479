#include "qbXmlElement.h"

#include "qbError.h"

#include <QXmlStreamReader>

namespace {

// Deeper than any qbXML document nests: a document built to nest without
// end is refused before it exhausts the stack.
constexpr int cMaxDepth = 64;

TqbXmlElement ReadElement(QXmlStreamReader& aReader, int aDepth = 1)
{
    if (aDepth > cMaxDepth) {
        aReader.raiseError(QStringLiteral("its elements are nested more than %1 deep").arg(cMaxDepth));
        return {};
    }
    TqbXmlElement e;
    e.Name = aReader.name().toString();
    for (const QXmlStreamAttribute& a : aReader.attributes())
        e.Attributes.append({a.name().toString(), a.value().toString()});
    while (aReader.readNext() != QXmlStreamReader::EndElement && !aReader.atEnd()) {
        if (aReader.isStartElement())
            e.Children.append(ReadElement(aReader, aDepth + 1));
        else if (aReader.isCharacters())
            e.Text += aReader.text();
    }
    if (!e.Children.isEmpty())
        e.Text.clear(); // whitespace between child elements
    return e;
}

} // namespace

TqbXmlElement TqbXmlElement::Parse(const QByteArray& aDocument, const QString& aWhat)
{
    QXmlStreamReader reader(aDocument);
    TqbXmlElement root;
    bool found = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && !found) {
            root = ReadElement(reader);
            found = true;
        }
    }
    if (reader.hasError() || !found)
        throw EqbError(QStringLiteral("The %1 could not be read: %2")
                           .arg(aWhat, reader.hasError() ? reader.errorString() : QStringLiteral("the document is empty")));
    return root;
}

QString TqbXmlElement::Attribute(const QString& aName) const
{
    for (const auto& [name, value] : Attributes)
        if (name == aName)
            return value;
    return QString();
}

bool TqbXmlElement::HasAttribute(const QString& aName) const
{
    for (const auto& a : Attributes)
        if (a.first == aName)
            return true;
    return false;
}

const TqbXmlElement* TqbXmlElement::Child(const QString& aName) const
{
    for (const TqbXmlElement& c : Children)
        if (c.Name == aName)
            return &c;
    return nullptr;
}

QString TqbXmlElement::ChildText(const QString& aName) const
{
    const TqbXmlElement* c = Child(aName);
    return c ? c->Text : QString();
}

QString TqbXmlElement::ChildText(const QString& aName, const QString& aSub) const
{
    const TqbXmlElement* c = Child(aName);
    return c ? c->ChildText(aSub) : QString();
}
