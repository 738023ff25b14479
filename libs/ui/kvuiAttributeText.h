#pragma once

// Attributes reached by path and shown or edited as text: "Markup.Percentage"
// is the attribute Percentage of the object the attribute Markup holds.

#include <QString>

class TAttribute;
class TAttributeMetadata;
class TClassMetadata;
class TPersistentObject;

// The attribute at the end of the path; null when an object on the way is
// missing (an empty reference). An unknown attribute name raises the
// persistence error.
TAttribute* kvResolveAttribute(TPersistentObject* aObject, const QString& aPath);

// The attribute a path names, looked up in the model from a class: every
// step but the last is a reference or a part, and the next step is an
// attribute of its class or of a class below it. Raises EkvError naming the
// path and the class when the model has no such path.
const TAttributeMetadata* kvAttributePathMetadata(const TClassMetadata* aClass, const QString& aPath);

// The value as a window shows it: numbers and money through the display
// format (none: their plain form), dates in the user's short format with a four-digit year, a
// reference as its object's unique list name (else its Id).
QString kvAttributeText(const TAttribute* aAttribute, const QString& aFormat = QString());

// Sets a plain value from the text a user typed; a text that is not a value
// of the attribute's kind raises EkvError with a message for the user.
void kvSetAttributeText(TAttribute* aAttribute, const QString& aText);
