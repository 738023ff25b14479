#pragma once

// Numbers as the system writes them into texts (detail XML, streamed
// objects, CSV): plain decimal notation with "." decimals, the shortest
// digits that read back to the same value, never an exponent and never a
// group separator. 100000 is "100000", 0.0001 is "0.0001", 8.2 is "8.2".
// A NaN is "nan" and the infinities are "inf" and "-inf", as Qt reads them
// back.

#include <QString>

QString kvNumberText(double aValue);
// The shortest digits of the float itself (8.2f is "8.2").
QString kvNumberText(float aValue);
