/*
 * Writes a line-item group as template text and reads it back into a group. The reserved parent Id
 * on the first object tells the reader whether the text carries the group's own values.
 */
#include "qlboGroupTemplate.h"

#include "PersistentXML.h"
#include "kvError.h"
#include "kvObjectXML.h"
#include "qlboLineItem.h"

#include <QCoreApplication>

QString qlGroupTemplateData(const TQLboLineItem* aGroup)
{
    const TPersistentObjectRef copy = aGroup->Clone();
    auto* parent = static_cast<TQLboLineItem*>(copy.Get());
    // The group's own values as they are: no pass over a group without
    // children.
    parent->RecalculateOff();
    // Only the clone is emptied. The children are then written from aGroup itself, which stays as
    // it was.
    parent->ClearLineItems();
    parent->SetId(qlGroupTemplateParentID);
    QString data = kvInstantObjectToXML(parent);
    for (int i = 0; i < aGroup->LineItemCount(); ++i)
        data += kvInstantObjectToXML(aGroup->GetLineItems(i));
    return data;
}

void qlLoadGroupTemplateData(TQLboLineItem* aGroup, const QString& aData)
{
    const std::vector<TPersistentObjectRef> objects = TPersistentXML::ObjectsFromXML(aData);
    // Every object is checked before the group is touched, so a wrong one throws with the group
    // unchanged. The static_cast further down relies on this check.
    for (const TPersistentObjectRef& object : objects)
        if (!dynamic_cast<const TQLboLineItem*>(object.Get()))
            throw EkvError(QCoreApplication::translate("qlboGroupTemplate",
                                                       "The template holds a %1, which is no line item.")
                               .arg(object->ClassName()));
    TQLboRecalculationBatch batch;
    // With a parent and two lines, first becomes 1 and objects 1 and 2 are added; without a parent
    // it stays 0 and each object is a line.
    size_t first = 0;
    if (!objects.empty() && objects.front()->Id() == qlGroupTemplateParentID) {
        aGroup->Assign(*objects.front());
        aGroup->SetIsGroupItem(true);
        if (!aGroup->IsPersistent())
            aGroup->SetId(TPersistentObject::GenerateId());
        first = 1;
    }
    aGroup->ClearLineItems();
    for (size_t i = first; i < objects.size(); ++i) {
        // A copy: new Ids for the line and everything inside it.
        const TPersistentObjectRef copy = objects[i]->Clone();
        aGroup->AddLineItem(static_cast<TQLboLineItem*>(copy.Get()));
    }
}
