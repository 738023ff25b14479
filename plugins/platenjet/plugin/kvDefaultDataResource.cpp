#include "kvDefaultDataResource.h"

#include <QFile>

QString PlatenjetDefaultData()
{
    QFile file(QStringLiteral(":/platenjet/resources/PlatenjetDefaultData.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
