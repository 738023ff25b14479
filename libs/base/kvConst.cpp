#include "kvConst.h"

#include <QCoreApplication>

const QByteArray BlowfishKey = QByteArrayLiteral("Opal fed sixty quick owls along a dun 4-19-83%%%");

const QString VERSION_STRING = QStringLiteral("Desktop");

namespace {
QString Tr(const char* aText)
{
    return QCoreApplication::translate("kvConst", aText);
}
} // namespace

QString UNL_ADMIN_USER() { return Tr(QT_TRANSLATE_NOOP("kvConst", "Admin")); }
QString UNL_DESIGN_LABOR_RATE() { return Tr(QT_TRANSLATE_NOOP("kvConst", "Design")); }
QString UNL_PRODUCTION_LABOR_RATE() { return Tr(QT_TRANSLATE_NOOP("kvConst", "Production")); }
QString rsSalesTaxGroupCaption() { return Tr(QT_TRANSLATE_NOOP("kvConst", "Sales Tax Group")); }
QString rsSalesTaxRateCaption() { return Tr(QT_TRANSLATE_NOOP("kvConst", "Sales Tax Rate")); }
QString rsUniqueListName() { return Tr(QT_TRANSLATE_NOOP("kvConst", "UniqueListName")); }
QString sPerMin() { return Tr(QT_TRANSLATE_NOOP("kvConst", "/min.")); }
QString SPerHr() { return Tr(QT_TRANSLATE_NOOP("kvConst", "/hr.")); }
