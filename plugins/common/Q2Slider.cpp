/*
 * Draws and drives a percentage slider that can stay in step with an integer attribute. A drag or
 * a key press sets the position, writes the bound attribute and then emits Changed. A change of
 * the attribute comes back through the observer that SetBinding registers and moves the thumb
 * without emitting Changed. Painting and mouse handling share one geometry, a track inset 5 pixels
 * at each side, so the thumb lies where the mouse maths expects it.
 */
#include "Q2Slider.h"

#include "Attribute.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

TQ2Slider::TQ2Slider(QWidget* aParent)
    : QWidget(aParent)
{
    setObjectName(QStringLiteral("Q2Slider"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the caption could not
    // react to a hovering mouse.
    setMouseTracking(true);
    resize(100, CaptionHeight() + 14);
}

TQ2Slider::~TQ2Slider()
{
    // The observer's lambda holds this slider's pointer, so it must be removed from the object
    // before the slider is gone.
    SetBinding(nullptr, QString());
}

int TQ2Slider::CaptionHeight() const
{
    return fontMetrics().height();
}

QSize TQ2Slider::sizeHint() const
{
    return {160, CaptionHeight() + 14};
}

QSize TQ2Slider::minimumSizeHint() const
{
    return {60, CaptionHeight() + 14};
}

void TQ2Slider::SetCaption(const QString& aValue)
{
    fCaption = aValue;
    setAccessibleName(aValue);
    update();
}

void TQ2Slider::SetPosition(int aValue)
{
    const int position = std::clamp(aValue, 0, 100);
    // Returning early also ends the round trip when a write to the attribute notifies this slider
    // again with the position it already has.
    if (position == fPosition)
        return;
    fPosition = position;
    update();
}

int TQ2Slider::ThumbX() const
{
    // At a width of 160 the extent is 150, so position 50 gives 150 * 50 / 100 + 5 = 80.
    return Extent() * fPosition / 100 + 5;
}

int TQ2Slider::Snapped(int aPosition)
{
    for (const int mark : {25, 50, 75})
        if (aPosition >= mark - 2 && aPosition <= mark + 2)
            return mark;
    return aPosition;
}

int TQ2Slider::PositionAt(int aX, bool aSnap) const
{
    // A widget 10 pixels wide or less has no track; keeping the position avoids a division by zero
    // below.
    if (Extent() <= 0)
        return fPosition;
    const int x = std::clamp(aX, 5, 5 + Extent());
    // The fraction is cut off, not rounded. At a width of 110 the extent is 100, so x = 31 gives
    // 26, which becomes 25 when snapping.
    const int position = std::clamp(int(100.0 / Extent() * (x - 5)), 0, 100);
    return aSnap ? Snapped(position) : position;
}

void TQ2Slider::SetBinding(TPersistentObject* aObject, const QString& aAttributeName)
{
    // The observer number belongs to the old object, so it has to be removed there before fObject
    // is replaced.
    if (fObject && fObserver)
        fObject->RemoveChangeObserver(fObserver);
    fObserver = 0;
    fObject = aObject;
    fAttribute = aAttributeName;
    if (fObject)
        fObserver = fObject->AddChangeObserver([this](TPersistentObject*) { DataChange(); });
    // Loads the new attribute's value at once instead of waiting for its first change; with no
    // object the position becomes 0.
    DataChange();
}

void TQ2Slider::DataChange()
{
    // During a drag the mouse decides the position, so changes of the attribute are not followed.
    if (fDragging)
        return;
    const TAttribute* attribute = fObject ? fObject->Attribute(fAttribute) : nullptr;
    SetPosition(attribute ? attribute->AsInteger() : 0);
}

void TQ2Slider::UserUpdate()
{
    if (TAttribute* attribute = fObject ? fObject->Attribute(fAttribute) : nullptr)
        if (attribute->AsInteger() != fPosition)
            attribute->SetAsInteger(fPosition);
}

bool TQ2Slider::CanEdit() const
{
    return isEnabled();
}

// Measured at the widest text, so the room left for the caption does not shift as the position
// gains or loses digits.
int TQ2Slider::PositionWidth() const
{
    // The 8 pixels the position keeps from the right edge, and as many
    // between it and the caption.
    return fShowPosition ? fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 16 : 0;
}

QString TQ2Slider::ShownCaption() const
{
    return fontMetrics().elidedText(fCaption, Qt::ElideRight, std::max(0, width() - PositionWidth()));
}

// The area that counts as the caption for hovering and clicking. It follows the text as painted,
// so a shortened caption has a shorter area.
QRect TQ2Slider::CaptionRect() const
{
    return QRect(0, 0, fontMetrics().horizontalAdvance(ShownCaption()) + 2, CaptionHeight());
}

void TQ2Slider::MoveTo(int aX, bool aSnap)
{
    const int position = PositionAt(aX, aSnap);
    if (position == fPosition)
        return;
    // The order matters: UserUpdate writes fPosition, and receivers of Changed find the attribute
    // already written.
    SetPosition(position);
    UserUpdate();
    emit Changed(fPosition);
}

void TQ2Slider::mousePressEvent(QMouseEvent* aEvent)
{
    if (aEvent->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(aEvent);
    const QPoint at = aEvent->position().toPoint();
    // With hot tracking on, a press on the caption is a click and never starts a drag.
    if (fHotTrackCaption && CaptionRect().contains(at)) {
        emit ClickCaption();
        return;
    }
    if (!CanEdit())
        return;
    // Sent before the first move, so a receiver can still read the position from before the drag.
    emit Pressed();
    fDragging = true;
    MoveTo(at.x(), fSnap || (aEvent->modifiers() & Qt::ControlModifier));
}

void TQ2Slider::mouseMoveEvent(QMouseEvent* aEvent)
{
    if (fDragging)
        MoveTo(aEvent->position().toPoint().x(), fSnap || (aEvent->modifiers() & Qt::ControlModifier));
    const bool hover = fHotTrackCaption && CaptionRect().contains(aEvent->position().toPoint());
    // Cursor and repaint are touched only when the mouse crosses the caption's border, not on
    // every move.
    if (hover != fHover) {
        fHover = hover;
        setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void TQ2Slider::mouseReleaseEvent(QMouseEvent* aEvent)
{
    if (fDragging && aEvent->button() == Qt::LeftButton) {
        fDragging = false;
        // The thumb has its own colour while dragged, so it needs repainting even if the position
        // did not change.
        update();
        emit Released();
    }
}

bool TQ2Slider::event(QEvent* aEvent)
{
    // A caption cut short shows whole as the tip over it (unless the slider
    // was given a tip of its own).
    if (aEvent->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(aEvent);
        // The tip belongs to the caption line only; over the track any tip still showing is
        // hidden.
        if (ShownCaption() != fCaption && help->pos().y() < CaptionHeight())
            QToolTip::showText(help->globalPos(), fCaption, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(aEvent);
}

void TQ2Slider::keyPressEvent(QKeyEvent* aEvent)
{
    int step = 0;
    switch (aEvent->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_PageDown: step = -10; break;
    case Qt::Key_PageUp: step = 10; break;
    // Home and End use a full-range step and rely on the clamp below: from 40, Home gives -60,
    // which becomes 0.
    case Qt::Key_Home: step = -100; break;
    case Qt::Key_End: step = 100; break;
    default: QWidget::keyPressEvent(aEvent); return;
    }
    if (!CanEdit())
        return;
    const int position = std::clamp(fPosition + step, 0, 100);
    if (position == fPosition)
        return;
    SetPosition(position);
    UserUpdate();
    emit Changed(fPosition);
}

void TQ2Slider::enterEvent(QEnterEvent* aEvent)
{
    QWidget::enterEvent(aEvent);
}

void TQ2Slider::leaveEvent(QEvent* aEvent)
{
    QWidget::leaveEvent(aEvent);
    // No more move events come once the mouse has left, so the hover state is ended here.
    if (fHover) {
        fHover = false;
        unsetCursor();
        update();
    }
}

void TQ2Slider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int captionHeight = CaptionHeight();
    const bool enabled = isEnabled();
    QFont captionFont = font();
    if (fHover && fHotTrackCaption) {
        captionFont.setUnderline(true);
        p.setPen(Qt::blue);
    } else {
        p.setPen(enabled ? palette().color(QPalette::WindowText) : Qt::gray);
    }
    p.setFont(captionFont);
    p.drawText(QRect(0, 0, width(), captionHeight), Qt::AlignLeft | Qt::AlignVCenter, ShownCaption());
    // Back to the plain font, so the underline of a hovered caption does not carry over to the
    // percentage.
    p.setFont(font());
    p.setPen(enabled ? palette().color(QPalette::WindowText) : Qt::gray);
    if (fShowPosition)
        p.drawText(QRect(0, 0, width() - 8, captionHeight), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1%").arg(fPosition));

    // The wedge: thin at the start, thick at the end.
    const int top = captionHeight + 2;
    // Leaves room below the track for the marks and the thumb's base, which lies at bottom + 5,
    // the last pixel row.
    const int bottom = height() - 6;
    const int left = 5;
    const int right = 5 + Extent();
    QPainterPath wedge;
    wedge.moveTo(left, bottom);
    wedge.lineTo(right, top + 2);
    wedge.lineTo(right, bottom);
    wedge.closeSubpath();
    QLinearGradient gradient(left, 0, right, 0);
    gradient.setColorAt(0, enabled ? fLineStartColor : QColor(230, 230, 230));
    gradient.setColorAt(1, enabled ? fLineEndColor : QColor(160, 160, 160));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawPath(wedge);
    if (fSnap) {
        p.setPen(QPen(Qt::darkGray, 1));
        for (const int mark : {25, 50, 75}) {
            // The same formula as in ThumbX, so the thumb's tip stands exactly over a mark it has
            // snapped to.
            const int x = Extent() * mark / 100 + 5;
            p.drawLine(x, bottom + 1, x, bottom + 4);
        }
    }

    // The thumb: a triangle pointing up at the position.
    const int x = ThumbX();
    QPainterPath thumb;
    thumb.moveTo(x, top + 1);
    thumb.lineTo(x - 5, bottom + 5);
    thumb.lineTo(x + 5, bottom + 5);
    thumb.closeSubpath();
    const QColor color = !enabled ? QColor(Qt::gray) : (fDragging ? QColor(Qt::cyan) : fThumbColor);
    p.setPen(QPen(color.darker(130), 1));
    p.setBrush(fFillThumb ? QBrush(color) : QBrush(Qt::NoBrush));
    p.drawPath(thumb);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
