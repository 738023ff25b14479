#pragma once

// A look-up of a host list whose widget, box and list-edit button carry a
// name of their own, for windows where several look-ups share one list.

class QString;
class QWidget;
class TkvListLookup;

TkvListLookup* NewNamedLookup(const QString& aList, const QString& aName, const QString& aCaption, QWidget* aParent);
