#pragma once

// The small widgets the packing frames are built from: a panel of one colour,
// the picture that shows a rendered packing, a clear outline shape, the
// dimension labels (one of them turned to read upwards) and the ends of a
// dimension bar; and the text of a dimension.

#include "kvUnits.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

class QFrame;

// A number the way the dimension labels show it: at most 15 significant
// digits, no trailing zeros, fixed notation from 0.00001 up to 15 digits
// before the point and scientific ("1.5E20", "1E-07") beyond; directly
// followed by the unit's abbreviation.
QString FormatGeneral(double aValue);
QString FormatDimension(double aValue, TQLUnit aUnit);

// A plain panel filled with one colour.
class TColorPanel : public QWidget
{
    Q_OBJECT
public:
    TColorPanel(const QColor& aColor, const QString& aName, QWidget* aParent);
};

// Shows a picture at its top-left corner; the picture keeps its own copy of
// whatever image it is given.
class TImage : public QWidget
{
    Q_OBJECT
public:
    TImage(const QString& aName, QWidget* aParent);

    const QImage& Picture() const { return fPicture; }
    void SetPicture(const QImage& aPicture);

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    QImage fPicture;
};

// A rectangle outline with a clear brush, laid over other widgets without
// taking their mouse events.
class TShape : public QWidget
{
    Q_OBJECT
public:
    TShape(const QString& aName, QWidget* aParent);

protected:
    void paintEvent(QPaintEvent* aEvent) override;
};

// The text of a dimension bar, centred; a turned label reads from bottom to
// top.
class TDimensionLabel : public QLabel
{
    Q_OBJECT
public:
    TDimensionLabel(bool aTurned, const QString& aName, QWidget* aParent);

    bool Turned() const { return fTurned; }
    // A turned label needs its text's height across and its width down.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    bool fTurned;
};

// One end of a dimension bar: a stop across the bar and an arrowhead pointing
// at it. aAtStart: the left end of a bar across, the top end of a bar down.
class TDimensionEnd : public QWidget
{
    Q_OBJECT
public:
    TDimensionEnd(bool aAcross, bool aAtStart, const QString& aName, QWidget* aParent);

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    bool fAcross;
    bool fAtStart;
};

// A dimension bar: a label between two ends, laid out along the bar.
struct TDimensionBar
{
    TColorPanel* Panel = nullptr;
    TDimensionLabel* Label = nullptr;
    TDimensionEnd* Start = nullptr;
    TDimensionEnd* End = nullptr;

    // aAcross: a bar along the top (label level); otherwise down the left side
    // (label turned).
    static TDimensionBar Create(bool aAcross, const QString& aPanelName, const QString& aLabelName,
                                const QString& aStartName, const QString& aEndName, QWidget* aParent);
    void SetGeometry(const QRect& aRect);
};

// The width of the dimension bars, in pixels.
constexpr int cDimensionBarSize = 13;
// The colour of the frames' main panel, a pale cream.
extern const QColor cMainPanelColor;
// The colour behind the picture.
extern const QColor cPicturePanelColor;

// Makes a frame paint nothing of its own, so that whatever lies under it
// shows where its panels leave room.
void MakeTransparent(QWidget& aFrame);
