#include "kvPluginResources.h"

#include <QFile>

QString kvPluginResourceText(const QString& aPath)
{
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
