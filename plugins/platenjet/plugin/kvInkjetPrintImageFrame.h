#pragma once

// The preview of one print on the flatbed pricing window: the print drawn
// to its proportions on white, its length written along the top and its
// width down the left, and the share the ink covers filled from the bottom.

#include "kvUnits.h"

#include <QFrame>

class QLabel;

class TInkjetPrintImageFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TInkjetPrintImageFrame(QWidget* aParent = nullptr);

    // -1 as coverage keeps the current one.
    void RefreshImage(TQLUnit aUnits, int aCoverage, double aLength, double aWidth);
    int Coverage() const { return fCoverage; }
    // At most 100.
    void SetCoverage(int aValue);
    // Where the print is drawn inside the frame (its inner panel).
    QRect PosterPanel() const;
    QLabel* TopLabel() const { return fTop; }
    QLabel* LeftLabel() const { return fLeft; }

    QSize sizeHint() const override { return {160, 130}; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void LayOut();

    int fCoverage = 100;
    double fLength = 1;
    double fWidth = 1;
    QLabel* fTop;
    QLabel* fLeft;
};
