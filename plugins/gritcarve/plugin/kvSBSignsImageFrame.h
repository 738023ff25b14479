#pragma once

// The preview of one sandblasted sign inside an outline: the face drawn to
// the sign's proportions with its width along the top and its height down
// the left, and the leafed share of the face shown as gold leaf laid from
// the top.

#include "kvUnits.h"

#include <QFrame>

class QLabel;

class TSBSignsImageFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TSBSignsImageFrame(QWidget* aParent = nullptr);

    // The sign's unit and sides; aCoverage is not used by a sign (-1).
    void RefreshImage(TQLUnit aUnits, int aCoverage, double aWidth, double aHeight);
    int LeafPercentage() const { return FLeafPercentage; }
    // Clamped to 0..100.
    void SetLeafPercentage(int aValue);

    // Where the face is drawn inside the frame.
    QRect Poster() const;
    QLabel* LeafShape() const { return fLeafShape; }
    QLabel* TopLabel() const { return fTop; }
    QLabel* LeftLabel() const { return fLeft; }

    QSize sizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void LayOut();

    int FLeafPercentage = 0;
    double fWidth = 1;
    double fHeight = 1;
    QLabel* fLeafShape;
    QLabel* fTop;
    QLabel* fLeft;
};
