#pragma once

// The slider of the pricing windows: a caption at the top left, the
// position in percent at the right, a wedge-shaped track and a triangular
// thumb below. Positions run from 0 to 100; with Snap (or Ctrl held while
// dragging) a position near 25, 50 or 75 snaps to it. It may be bound to a
// whole-number attribute of a line item (SetBinding): moving it writes the
// attribute, and a change of the attribute moves it.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include "PersistentObject.h"

class TQ2Slider : public QWidget
{
    Q_OBJECT
    // For callers that know the slider only as a widget (tests driving a
    // plug-in library's window from outside it).
    Q_PROPERTY(int position READ Position WRITE SetPosition NOTIFY Changed)
public:
    explicit TQ2Slider(QWidget* aParent = nullptr);
    ~TQ2Slider() override;

    int Position() const { return fPosition; }
    // Clamped to 0..100.
    void SetPosition(int aValue);
    QString Caption() const { return fCaption; }
    void SetCaption(const QString& aValue);
    bool Snap() const { return fSnap; }
    void SetSnap(bool aValue) { fSnap = aValue; update(); }
    bool ShowPosition() const { return fShowPosition; }
    void SetShowPosition(bool aValue) { fShowPosition = aValue; update(); }
    bool HotTrackCaption() const { return fHotTrackCaption; }
    void SetHotTrackCaption(bool aValue) { fHotTrackCaption = aValue; }
    QColor ThumbColor() const { return fThumbColor; }
    void SetThumbColor(const QColor& aValue) { fThumbColor = aValue; update(); }
    bool FillThumb() const { return fFillThumb; }
    void SetFillThumb(bool aValue) { fFillThumb = aValue; update(); }
    QColor LineStartColor() const { return fLineStartColor; }
    void SetLineStartColor(const QColor& aValue) { fLineStartColor = aValue; update(); }
    QColor LineEndColor() const { return fLineEndColor; }
    void SetLineEndColor(const QColor& aValue) { fLineEndColor = aValue; update(); }

    // Binds the slider to an integer attribute of an object (null: none).
    void SetBinding(TPersistentObject* aObject, const QString& aAttributeName);
    // Writes Position into the bound attribute.
    void UserUpdate();
    // Reads the bound attribute into Position (0 without one).
    void DataChange();

    // The track runs 5 pixels inside each edge.
    int Extent() const { return width() - 10; }
    int ThumbX() const;
    // The position a mouse at x gives, clamped and (with aSnap) snapped.
    int PositionAt(int aX, bool aSnap) const;
    // A position from 23 to 27 becomes 25, 48 to 52 50, 73 to 77 75.
    static int Snapped(int aPosition);

    // The caption as painted: cut short with an ellipsis where the whole
    // would run into the position beside it (the whole shows as a tip).
    QString ShownCaption() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Changed(int aPosition);
    void ClickCaption();
    void Pressed();
    void Released();

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;
    // Left and Right move by one, Page Up and Down by ten, Home and End to
    // the ends.
    void keyPressEvent(QKeyEvent* aEvent) override;
    bool event(QEvent* aEvent) override;

private:
    int CaptionHeight() const;
    // The width the position takes at its widest, with the gap before it.
    int PositionWidth() const;
    QRect CaptionRect() const;
    void MoveTo(int aX, bool aSnap);
    bool CanEdit() const;

    int fPosition = 50;
    QString fCaption;
    bool fSnap = false;
    bool fShowPosition = true;
    bool fHotTrackCaption = false;
    bool fFillThumb = true;
    bool fDragging = false;
    bool fHover = false;
    QColor fThumbColor = QColor(0, 0, 128);
    QColor fLineStartColor = QColor(220, 220, 220);
    QColor fLineEndColor = QColor(0, 0, 160);
    TObjectRef<TPersistentObject> fObject;
    QString fAttribute;
    int fObserver = 0;
};
