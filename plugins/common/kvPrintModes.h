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
