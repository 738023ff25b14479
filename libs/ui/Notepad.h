#pragma once

// A panel painted as a sheet of paper, behind the document editors: a
// yellow ruled pad with a double margin line, a squared sheet, a green
// squared purchase-order sheet or a flat sheet, optionally with the edges
// of the sheets below it. Controls can be placed on it.
//
// Colours follow the paper: pale yellow (255, 255, 220) with light cyan
// rules and pale pink margins; very pale blue (250, 255, 255); pale green
// (223, 255, 224) lines on (253, 255, 253).

#include <QColor>
#include <QFrame>

enum TPadStyle : int { psYellowPad, psQuadrille, psFlat, psPurchaseOrder };

class TNotepad : public QFrame
{
    Q_OBJECT
public:
    explicit TNotepad(QWidget* aParent = nullptr);

    TPadStyle PadStyle() const { return fPadStyle; }
    // The yellow pad also puts both margins at 60.
    void SetPadStyle(TPadStyle aValue);
    bool ShowPad() const { return fShowPad; }
    void SetShowPad(bool aValue) { Set(fShowPad, aValue); }
    int FloatBorderX() const { return fFloatBorderX; }
    void SetFloatBorderX(int aValue) { Set(fFloatBorderX, aValue); }
    int FloatBorderY() const { return fFloatBorderY; }
    void SetFloatBorderY(int aValue) { Set(fFloatBorderY, aValue); }
    int LeftMargin() const { return fLeftMargin; }
    void SetLeftMargin(int aValue) { Set(fLeftMargin, aValue); }
    int TopMargin() const { return fTopMargin; }
    void SetTopMargin(int aValue) { Set(fTopMargin, aValue); }
    // Painting raises a spacing below the style's least (5; 3 for the
    // purchase order) and the property keeps the raised value.
    int Y_Spacing() const { return fYSpacing; }
    void SetY_Spacing(int aValue) { Set(fYSpacing, aValue); }
    int X_Spacing() const { return fXSpacing; }
    void SetX_Spacing(int aValue) { Set(fXSpacing, aValue); }
    QColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(const QColor& aValue) { Set(fBorderColor, aValue); }
    QColor BorderShadow() const { return fBorderShadow; }
    void SetBorderShadow(const QColor& aValue) { Set(fBorderShadow, aValue); }

    // The sheet's right and bottom edges (exclusive).
    int SheetWidth() const;
    int SheetHeight() const;

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    template <class T>
    void Set(T& aField, const T& aValue)
    {
        aField = aValue;
        update();
    }
    void PaintGrid(QPainter& aPainter, const QColor& aColor, int aLeast);

    TPadStyle fPadStyle = psYellowPad;
    bool fShowPad = false;
    int fFloatBorderX = 0;
    int fFloatBorderY = 0;
    int fLeftMargin = 40;
    int fTopMargin = 60;
    int fYSpacing = 16;
    int fXSpacing = 16;
    QColor fBorderColor = QColor(192, 192, 192);
    QColor fBorderShadow = QColor(128, 128, 128);
};
