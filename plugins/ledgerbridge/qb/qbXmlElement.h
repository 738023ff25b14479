#pragma once

// A qbXML document read into a small element tree: names, attributes, the
// text of leaf elements and the children in document order. Both the
// response parsers and the simulated company read documents this way.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

class TqbXmlElement
{
public:
    QString Name;
    QList<std::pair<QString, QString>> Attributes;
    QString Text;
    QList<TqbXmlElement> Children;

    // Parses a whole document; raises EqbError naming aWhat ("response from
    // QuickBooks") when it is not well-formed XML.
    static TqbXmlElement Parse(const QByteArray& aDocument, const QString& aWhat);

    QString Attribute(const QString& aName) const;
    bool HasAttribute(const QString& aName) const;
    // The first child of that name, or nullptr.
    const TqbXmlElement* Child(const QString& aName) const;
    // The text of the first child of that name; empty when there is none.
    QString ChildText(const QString& aName) const;
    bool HasChild(const QString& aName) const { return Child(aName) != nullptr; }
    // The text of aName's child aSub (a reference's ListID, say).
    QString ChildText(const QString& aName, const QString& aSub) const;
};
