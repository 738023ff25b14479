#pragma once

// Constants shared by every deliverable.

#include <QByteArray>
#include <QString>

// The default pass phrase of the string cipher (8-bit text). The cipher
// reads its key from a setting; this is that setting's default.
extern const QByteArray BlowfishKey;

// Shown after the product name in the main window's title and on the
// splash window.
extern const QString VERSION_STRING;

// Translatable texts, read at call time.
QString UNL_ADMIN_USER();              // "Admin": the built-in administrator
QString UNL_DESIGN_LABOR_RATE();       // "Design": the built-in design labor rate
QString UNL_PRODUCTION_LABOR_RATE();   // "Production": the built-in production labor rate
QString rsSalesTaxGroupCaption();      // "Sales Tax Group"
QString rsSalesTaxRateCaption();       // "Sales Tax Rate"
QString rsUniqueListName();            // "UniqueListName"
QString sPerMin();                     // "/min."
QString SPerHr();                      // "/hr."
