#pragma once

// The print-mode box of a printing plug-in's windows: the chosen printer's
// print speeds by description.

#include <QString>

class QComboBox;
class TkvpboPrinter;

// Fills aCombo with aPrinter's print modes (none without a printer) and
// shows aCurrent. Quietly: refilling the list is no choice of the user's,
// so nothing bound to the box hears of it.
void kvFillPrintModes(QComboBox* aCombo, TkvpboPrinter* aPrinter, const QString& aCurrent);

// The description of the printer's first print mode; empty when it has
// none.
QString kvFirstPrintModeName(TkvpboPrinter* aPrinter);

// A settings dialog's default printer and mode, for settings with
// DefPrinterID, DefPrintSpeedName and DefaultPrinter(): the default
// printer's modes in aCombo, its default mode shown.
template <class TSettings>
void kvFillDefaultPrintModes(QComboBox* aCombo, TSettings* aSettings)
{
    kvFillPrintModes(aCombo, aSettings && !aSettings->DefPrinterID().isEmpty() ? aSettings->DefaultPrinter() : nullptr,
                     aSettings ? aSettings->DefPrintSpeedName() : QString());
}

// The default printer chosen: its modes shown and, unless the dialog is
// still being filled, its first mode made the default.
template <class TSettings>
void kvDefaultPrinterChosen(QComboBox* aCombo, TSettings* aSettings, bool aInitializing)
{
    if (!aSettings || aSettings->DefPrinterID().isEmpty())
        return;
    kvFillDefaultPrintModes(aCombo, aSettings);
    const QString first = kvFirstPrintModeName(aSettings->DefaultPrinter());
    if (!aInitializing && !first.isEmpty())
        aSettings->SetDefPrintSpeedName(first);
}
