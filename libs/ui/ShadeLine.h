#pragma once

// A thin panel filled with a colour gradient, used as a separator line.

#include <QColor>
#include <QWidget>

enum TDirection : int { bdUp, bdDown, bdLeft, bdRight, bdHorzIn, bdHorzOut, bdVertIn, bdVertOut };

// How the line follows its parent: along the top edge, or left where it is
// put (in a layout, for instance).
enum TAlign : int { alNone, alTop };

class TShadeLine : public QWidget
{
    Q_OBJECT
public:
    // Aligned to the top of its parent, 5 pixels high.
    explicit TShadeLine(QWidget* aParent = nullptr);
    ~TShadeLine() override;

    TDirection Direction() const { return fDirection; }
    void SetDirection(TDirection aValue);
    QColor StartColor() const { return fStartColor; }
    void SetStartColor(const QColor& aValue);
    QColor EndColor() const { return fEndColor; }
    void SetEndColor(const QColor& aValue);
    TAlign Align() const { return fAlign; }
    void SetAlign(TAlign aValue);
    // At most one shade line has the tag -1 at a time: giving it to one
    // takes it from the other (whose tag becomes 0).
    int Tag() const { return fTag; }
    void SetTag(int aValue);
    // Copies direction, colours and alignment.
    void Assign(const TShadeLine& aSource);

    // Paints the gradient of a direction over a rectangle of that size.
    static void PaintGradient(QPainter& aPainter, const QSize& aSize, TDirection aDirection, const QColor& aStart,
                              const QColor& aEnd);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void FollowParent();

    TDirection fDirection = bdUp;
    QColor fStartColor;
    QColor fEndColor;
    TAlign fAlign = alTop;
    int fTag = 0;
};
