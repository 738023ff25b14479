#include "kvPluginWidgets.h"

#include "kvIntf.h"
#include "kvUnits.h"

#include <QComboBox>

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
