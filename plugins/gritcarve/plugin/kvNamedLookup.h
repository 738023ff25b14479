#pragma once

// A look-up of a host list named after its box ("cb" + aName), whose
// list-edit button is named too and whose box has room for long names and
// carries its caption for the screen reader.

class QString;
class QWidget;
class TkvListLookup;

TkvListLookup* NewNamedLookup(const QString& aList, const QString& aName, const QString& aCaption, QWidget* aParent);
