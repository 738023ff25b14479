#include "kvPluginWidgets.h"

#include "kvIntf.h"
#include "kvUnits.h"

#include <QComboBox>
#include <QGroupBox>

QGroupBox* kvNewGroup(const QString& aName, const QString& aTitle, QWidget* aParent)
{
    auto* group = new QGroupBox(aTitle, aParent);
    group->setObjectName(aName);
    return group;
}

void kvFillDistanceUnits(QComboBox* aBox, IQLHostServices* aServices)
{
    QStringList units;
    if (aServices)
        aServices->GetValidOneDimensionalUnitNames(units);
    if (units.isEmpty())
        for (TQLUnit unit : {euInches, euFeet, euYards, euMillimeters, euCentimeters, euDecimeters, euMeters})
            units << QLGetQLUnitName(unit);
    aBox->clear();
    aBox->addItems(units);
}
