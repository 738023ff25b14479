#include "kvAutofoilDefaultData.h"

#include "kvPluginResources.h"

QString AutofoilDefaultData()
{
    return kvPluginResourceText(QStringLiteral(":/autofoil/resources/AutofoilDefaultData.xml"));
}
