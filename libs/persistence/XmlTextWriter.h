#pragma once

#include <QString>

#include <vector>

// Writes XML into a text as QXmlStreamWriter writes it without automatic
// formatting, for the elements and texts of streamed objects, at a fraction
// of its cost: the broker streams every embedded part of every row it
// stores. The members are named as the Qt writer's, so that one template
// writes through either. A character XML cannot carry (a control character
// other than tab, line feed and carriage return, U+FFFE, U+FFFF) is left
// out and hasError() says so, as the Qt writer does.
class TXmlTextWriter
{
public:
    explicit TXmlTextWriter(QString* aText) : fText(*aText) {}

    void writeStartElement(const QString& aName);
    void writeEndElement();
    void writeTextElement(const QString& aName, const QString& aText);
    void writeCharacters(const QString& aText);
    void writeEntityReference(const QString& aName);
    bool hasError() const { return fError; }

private:
    void FinishStartElement();

    QString& fText;
    std::vector<QString> fOpen; // the names of the open elements
    bool fInStartElement = false;
    bool fError = false;
};
