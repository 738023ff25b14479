#pragma once

// The stored form of a line-item group kept as a template: the group line
// without its children and with the Id "ParentLineItem", followed directly
// by each child line (with the lines inside it), each as the object's XML,
// nothing between them. A template may also hold child lines only; it is
// read the same way, and the group then keeps its own values.

#include <QString>

class TQLboLineItem;

inline const QString qlGroupTemplateParentID = QStringLiteral("ParentLineItem");

// The template text of a group line.
QString qlGroupTemplateData(const TQLboLineItem* aGroup);

// Gives a group line the template's values and children: the group's own
// values when the template carries them (a group not stored yet also takes
// a new Id), its children replaced by copies of the template's lines with
// new Ids. An empty text leaves the group's values and takes its children.
void qlLoadGroupTemplateData(TQLboLineItem* aGroup, const QString& aData);
