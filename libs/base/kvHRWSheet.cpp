#include "kvHRWSheet.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// Resource texts, translated when a worksheet is first initialised.
const char* const kItemDescriptions[] = {
    QT_TRANSLATE_NOOP("kvHRWSheet", "Accountant"),    QT_TRANSLATE_NOOP("kvHRWSheet", "Advertising"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Alarm Service"), QT_TRANSLATE_NOOP("kvHRWSheet", "Books"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Clerical"),      QT_TRANSLATE_NOOP("kvHRWSheet", "Comp. Upgrades"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Dues"),          QT_TRANSLATE_NOOP("kvHRWSheet", "Emp. Benefits"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Equip. Rent"),   QT_TRANSLATE_NOOP("kvHRWSheet", "Fees"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Insurance"),     QT_TRANSLATE_NOOP("kvHRWSheet", "Janitorial"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Lawyer"),        QT_TRANSLATE_NOOP("kvHRWSheet", "Lease Pmts"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Licenses"),      QT_TRANSLATE_NOOP("kvHRWSheet", "Loan Pmts"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Maintenance"),   QT_TRANSLATE_NOOP("kvHRWSheet", "Ofc. Supp."),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Payroll"),       QT_TRANSLATE_NOOP("kvHRWSheet", "Postage"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Printing"),      QT_TRANSLATE_NOOP("kvHRWSheet", "Prof. Svcs."),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Rent"),          QT_TRANSLATE_NOOP("kvHRWSheet", "Subscriptions"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Supplies"),      QT_TRANSLATE_NOOP("kvHRWSheet", "Taxes"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Tools"),         QT_TRANSLATE_NOOP("kvHRWSheet", "Trash"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Travel"),        QT_TRANSLATE_NOOP("kvHRWSheet", "Uniforms"),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Utilities"),     QT_TRANSLATE_NOOP("kvHRWSheet", "Vehicle Exp."),
    QT_TRANSLATE_NOOP("kvHRWSheet", "Workshops"),
};
const char* const kOtherItem = QT_TRANSLATE_NOOP("kvHRWSheet", "Other");
const char* const kOwner = QT_TRANSLATE_NOOP("kvHRWSheet", "Owner");

QString Text(const char* aText)
{
    return QCoreApplication::translate("kvHRWSheet", aText);
}

} // namespace

QString kvHRWDefaultItemDescription(int aNumber)
{
    const int named = int(std::size(kItemDescriptions));
    return Text(aNumber >= 1 && aNumber <= named ? kItemDescriptions[aNumber - 1] : kOtherItem);
}

QString kvHRWOwnerName()
{
    return Text(kOwner);
}
