#include "kvPrintModes.h"

#include "kvPluginListMembers.h"
#include "kvPluginSettings.h"

#include <QComboBox>
#include <QSignalBlocker>

void kvFillPrintModes(QComboBox* aCombo, TkvpboPrinter* aPrinter, const QString& aCurrent)
{
    const QSignalBlocker quiet(aCombo);
    aCombo->clear();
    if (aPrinter)
        for (int i = 0; i < aPrinter->PrintSpeedCount(); ++i)
            aCombo->addItem(aPrinter->PrintSpeeds(i)->Description());
    aCombo->setCurrentIndex(aCombo->findText(aCurrent));
}

QString kvFirstPrintModeName(TkvpboPrinter* aPrinter)
{
    return aPrinter && aPrinter->PrintSpeedCount() > 0 ? aPrinter->PrintSpeeds(0)->Description() : QString();
}
