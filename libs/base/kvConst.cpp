#include "kvConst.h"

#include <QCoreApplication>

const QByteArray BlowfishKey = QByteArrayLiteral("Opal fed sixty quick owls along a dun 4-19-83%%%");

const QString VERSION_STRING = QStringLiteral("Desktop");

namespace {
QString TrConst(const char* aText)
{
    return QCoreApplication::translate("kvConst", aText);
}
} // namespace

QString UNL_ADMIN_USER() { return TrConst(QT_TRANSLATE_NOOP("kvConst", "Admin")); }
QString UNL_DESIGN_LABOR_RATE() { return TrConst(QT_TRANSLATE_NOOP("kvConst", "Design")); }
QString UNL_PRODUCTION_LABOR_RATE() { return TrConst(QT_TRANSLATE_NOOP("kvConst", "Production")); }
QString rsSalesTaxGroupCaption() { return TrConst(QT_TRANSLATE_NOOP("kvConst", "Sales Tax Group")); }
QString rsSalesTaxRateCaption() { return TrConst(QT_TRANSLATE_NOOP("kvConst", "Sales Tax Rate")); }
QString rsUniqueListName() { return TrConst(QT_TRANSLATE_NOOP("kvConst", "UniqueListName")); }
QString sPerMin() { return TrConst(QT_TRANSLATE_NOOP("kvConst", "/min.")); }
QString SPerHr() { return TrConst(QT_TRANSLATE_NOOP("kvConst", "/hr.")); }
