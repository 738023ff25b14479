/*
 * Makes a list look-up whose object names, "cb" and "btnEdit", are built on one stem.
 */
#include "kvNamedLookup.h"

#include "kvListLookup.h"
#include "kvuiLookupCombo.h"

#include <QToolButton>

TkvListLookup* NewNamedLookup(const QString& aList, const QString& aName, const QString& aCaption, QWidget* aParent)
{
    auto* lookup = TkvListLookup::Named(aList, QStringLiteral("cb") + aName, aParent);
    lookup->Combo()->setAccessibleName(aCaption);
    lookup->EditButton()->setObjectName(QStringLiteral("btnEdit") + aName);
    // Room for the names of paints and leafs, which run long.
    lookup->Combo()->setMinimumContentsLength(22);
    // Measured after the contents length is set, so the hint allows for the wider box.
    lookup->setMinimumWidth(lookup->sizeHint().width());
    return lookup;
}
