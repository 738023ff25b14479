#pragma once

// The small pieces windows are built of: named group boxes, line edits and
// spin boxes, forms of "caption / field" rows, and a field followed by the
// unit it is counted in. Captions keep a form narrow in any language: a
// caption longer than a caption column takes wraps at its word breaks
// beside its field instead of widening the window.

#include <QString>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QSpinBox;
class QWidget;

// A group box named aName showing aTitle.
QGroupBox* kvNewGroupBox(QWidget* aParent, const char* aName, const QString& aTitle);

// A line edit named aName, never narrower than aMinimumWidth.
QLineEdit* kvNewLineEdit(QWidget* aParent, const char* aName, int aMinimumWidth = 70);

// A spin box named aName taking aMinimum to aMaximum.
QSpinBox* kvNewSpinBox(QWidget* aParent, const char* aName, int aMinimum, int aMaximum);

// A caption naming aBuddy (its accessible name comes from it; its mnemonic
// moves the focus there), wrapped at word breaks once it is longer than a
// caption column takes: for rows laid out by hand (grids, lines).
QLabel* kvNewCaption(QWidget* aParent, const QString& aCaption, QWidget* aBuddy);

// A form of caption / field rows laying out aParent (or, without one, to
// be nested in another layout).
QFormLayout* kvNewCaptionRows(QWidget* aParent = nullptr);

// Adds the row aCaption / aField to aRows; returns the caption.
QLabel* kvAddCaptionRow(QFormLayout* aRows, const QString& aCaption, QWidget* aField);
// The same for a field of several controls laid out in aField; the caption
// names aBuddy, the one among them it stands for.
QLabel* kvAddCaptionRow(QFormLayout* aRows, const QString& aCaption, QLayout* aField, QWidget* aBuddy);

// aField followed by the unit it is counted in ("Minutes", "Sq Ft Per
// Min"); the rest of the line stays empty.
QHBoxLayout* kvFieldWithUnit(QWidget* aField, const QString& aUnit);

// A check box named aName whose caption, like a row's, wraps at its word
// breaks past a caption column's width instead of widening its window;
// a click anywhere on the caption checks it. For a box layout or a row of
// its own in a form: a form reserves a field's lines at the field's hint
// width, before the field grows to the column.
QCheckBox* kvNewCheckBox(QWidget* aParent, const char* aName, const QString& aCaption);
