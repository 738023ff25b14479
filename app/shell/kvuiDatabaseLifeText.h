#pragma once

// The explaining texts of the backup, restore, health-check, welcome and
// stress-tester windows: broken into lines at word boundaries, so that each
// window's layout knows the height its texts take (a label that wraps
// itself asks for the height of a column one word wide, or makes its page
// ask for the preferred heights of its lists).

#include <QString>

class QLabel;
class QWidget;

// aText broken into lines of at most aChars characters ("\n" starts a new
// paragraph); a word longer than a line is cut.
QString kvBreakLines(const QString& aText, int aChars = 70);
// A label of that text.
QLabel* kvNewTextLabel(const QString& aText, QWidget* aParent, int aChars = 70);
