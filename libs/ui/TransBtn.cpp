/*
 * Turns mouse, shortcut and enabled-state events into a few state flags, and paints the button
 * from them. A glyph strip goes through RebuildImageList into a list of ready images, from which
 * ShownImageIndex picks one at each paint. GlyphRect places the picture and CaptionRect places the
 * text relative to it. The flags differ: fIsDown means a press is in progress, fState is the look,
 * fStayDown is the program's hold and fInsideButton is the hover. A left press and release inside
 * the button, or the accelerator key, ends in Click.
 */
#include "TransBtn.h"

#include "kvuiBasicForm.h"

#include <QDialog>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include <algorithm>

namespace {

// A cell of the strip with the colour of its bottom-left pixel made
// transparent, as the strip's images are drawn.
QImage Masked(const QImage& aImage)
{
    // The 32-bit format is what allows the scan lines below to be read as QRgb values.
    QImage image = aImage.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    // The key is read before any pixel is changed, and it is compared with its alpha included.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}

bool IsBottomAlign(TTextAlign aAlign)
{
    return aAlign == ttaBottomRight || aAlign == ttaBottom || aAlign == ttaBottomLeft;
}

bool IsMiddleAlign(TTextAlign aAlign)
{
    return aAlign == ttaRight || aAlign == ttaLeft || aAlign == ttaCenter;
}

} // namespace

TTransparentButton::TTransparentButton(QWidget* aParent)
    : QWidget(aParent)
{
    setAttribute(Qt::WA_Hover, false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Later size changes by a subclass go through SetPreferredSize.
    resize(fPreferredSize);
}

TTransparentButton::~TTransparentButton() = default;

void TTransparentButton::SetPreferredSize(const QSize& aSize)
{
    fPreferredSize = aSize;
    resize(aSize);
    // sizeHint returns the preferred size and the size policy is fixed, so a layout has to be told
    // to ask again.
    updateGeometry();
}

void TTransparentButton::SetCaption(const QString& aValue)
{
    if (aValue == fCaption)
        return;
    fCaption = aValue;
    // The old caption's key is released before the new one is grabbed, or it would go on reaching
    // this button. An id of 0 stands for no shortcut.
    if (fShortcutId)
        releaseShortcut(fShortcutId);
    fShortcutId = 0;
    const QKeySequence key = QKeySequence::mnemonic(aValue);
    if (!key.isEmpty())
        fShortcutId = grabShortcut(key);
    update();
}

void TTransparentButton::SetDown(bool aValue)
{
    if (aValue == fStayDown)
        return;
    // The hold and the look are set together; while fStayDown is set, MouseUp leaves the pressed
    // look in place.
    fStayDown = aValue;
    fMouseDown = aValue;
    fState = aValue ? bsDown : bsUp;
    repaint();
}

void TTransparentButton::SetGlyph(const QImage& aValue)
{
    fGlyph = aValue;
    update();
    // A 48 x 16 strip gives 3 cells; an 80 x 16 strip would give 5 and falls back to 1; a 40 x 16
    // strip leaves the count as it was. The height test also keeps an empty image from dividing by
    // zero.
    if (fGlyph.height() > 0 && fGlyph.width() % fGlyph.height() == 0) {
        const int count = fGlyph.width() / fGlyph.height();
        fNumGlyphs = count > 4 || count < 1 ? 1 : count;
    }
    // Runs even when the count is unchanged, since the pixels are new.
    RebuildImageList();
}

void TTransparentButton::SetNumGlyphs(int aValue)
{
    // The lower limit matters to RebuildImageList, which divides by the count.
    aValue = std::clamp(aValue, 1, 4);
    if (aValue == fNumGlyphs)
        return;
    fNumGlyphs = aValue;
    RebuildImageList();
}

void TTransparentButton::SetPopUpMenu(QMenu* aMenu)
{
    fPopUpMenu = aMenu;
    update();
}

QImage TTransparentButton::GrayImage(const QImage& aImage)
{
    QImage image = aImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The weights add up to 100, so white stays 255, while pure red becomes 7650 / 100 =
            // 76. Alpha is carried over unchanged.
            const int grey = (30 * qRed(p) + 59 * qGreen(p) + 11 * qBlue(p)) / 100;
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
    return image;
}

QImage TTransparentButton::DisabledImage(const QImage& aImage, const QPalette& aPalette)
{
    const QImage source = aImage.convertToFormat(QImage::Format_ARGB32);
    QImage image(source.size(), QImage::Format_ARGB32);
    image.fill(aPalette.color(QPalette::Button));
    if (source.isNull())
        return image;
    // The silhouette: what is neither white nor the top-left colour.
    const QRgb back = source.pixel(0, 0);
    const auto solid = [&](int x, int y) {
        const QRgb p = source.pixel(x, y);
        // Setting the alpha bits before the comparison makes white count as white at any opacity.
        return p != back && (p | 0xff000000u) != 0xffffffffu;
    };
    const QRgb highlight = aPalette.color(QPalette::Light).rgba();
    const QRgb shadow = aPalette.color(QPalette::Dark).rgba();
    // The highlight goes down first, one pixel right and down, and the shadow pass then covers it
    // wherever the two overlap. What remains is a light edge along the lower right. The bounds
    // test drops highlight pixels that would fall outside the image.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (solid(x, y) && x + 1 < image.width() && y + 1 < image.height())
                image.setPixel(x + 1, y + 1, highlight);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (solid(x, y))
                image.setPixel(x, y, shadow);
    return image;
}

void TTransparentButton::RebuildImageList()
{
    fImages.clear();
    if (!fGlyph.isNull() && fGlyph.height() > 0) {
        // Whole-number division: a strip 50 wide with 3 cells gives cells of 16, and the last 2
        // columns are not used.
        const int cellWidth = fGlyph.width() / fNumGlyphs;
        QImage gray, disabled;
        for (int i = 0; i < fNumGlyphs; ++i) {
            const QImage cell = fGlyph.copy(i * cellWidth, 0, cellWidth, fGlyph.height());
            // Both derived images come from the unmasked first cell, because Masked would already
            // have cleared its background.
            if (i == 0) {
                gray = GrayImage(cell);
                disabled = DisabledImage(cell, palette());
            }
            fImages << Masked(cell);
        }
        // The order is fixed: GrayIndex and DisabledIndex count back from the end of the list.
        // Three cells make five images, with grey at 3 and disabled at 4.
        fImages << Masked(gray) << Masked(disabled);
    }
    update();
}

int TTransparentButton::ShownImageIndex() const
{
    if (fImages.isEmpty())
        return -1;
    const bool disabled = !isEnabled();
    // Later tests override earlier ones, so their order decides. An enabled button with one cell
    // has the images 0, grey 1 and disabled 2; with AutoGray it shows 1 while the mouse is outside
    // and 0 while it is inside.
    int index = 0;
    if (fNumGlyphs == 2)
        index = disabled ? 1 : 0;
    else if (fNumGlyphs >= 3)
        index = disabled ? 1 : (fState == bsDown ? 2 : 0);
    if (fAutoGray && !fInsideButton)
        index = GrayIndex();
    // With one cell, index 1 is the grey image; with more, it is the strip's second cell.
    if (fFrameStyle == fsMagic && !fAutoGray && !fInsideButton)
        index = 1;
    // Comes last so that a disabled button with one cell shows its disabled image rather than the
    // grey one.
    if (disabled && fNumGlyphs == 1)
        index = DisabledIndex();
    return index;
}

QRect TTransparentButton::GlyphRect() const
{
    int w = fNumGlyphs > 0 ? fGlyph.width() / fNumGlyphs : 0;
    // A strip narrower than its cell count would give a width of 0, so the full width is used
    // instead.
    if (w == 0)
        w = fGlyph.width();
    const int h = fGlyph.height();
    // The alignment names the caption's side, and the glyph takes the opposite one. In a button 40
    // high with a glyph 16 high and spacing 2, the top is 22 under a top caption, 2 over a bottom
    // caption and 12 for the middle ones.
    int top = height() - h - fSpacing;
    if (IsBottomAlign(fTextAlign))
        top = fSpacing;
    else if (IsMiddleAlign(fTextAlign))
        top = (height() - h) / 2;
    int left = (width() - w) / 2;
    if (fTextAlign == ttaLeft)
        left = width() - w - fSpacing;
    else if (fTextAlign == ttaRight)
        left = fSpacing;
    return QRect(left, top, w, h);
}

QRect TTransparentButton::CaptionRect() const
{
    if (fCaption.isEmpty())
        return QRect();
    const int flags = Qt::TextShowMnemonic | (fWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    // Measured within the button's own rectangle, which gives word wrap its line width.
    const QRect measured = fontMetrics().boundingRect(rect(), flags, fCaption);
    const int tw = measured.width(), th = measured.height();
    const QRect g = GlyphRect();
    // Computed by hand because QRect::bottom() is one less than top plus height.
    const int gBottom = g.top() + g.height();
    int left = 0, top = 0;
    switch (fTextAlign) {
    case ttaTopLeft: left = fSpacing; top = g.top() - th - fSpacing; break;
    case ttaTop: left = width() / 2 - tw / 2; top = g.top() - th - fSpacing; break;
    case ttaTopRight: left = width() - tw - fSpacing; top = g.top() - th - fSpacing; break;
    case ttaRight: left = width() - tw - fSpacing; top = height() / 2 - th / 2; break;
    case ttaBottomRight: left = width() - tw - fSpacing; top = gBottom + fSpacing; break;
    case ttaBottom: left = width() / 2 - tw / 2; top = gBottom + fSpacing; break;
    case ttaBottomLeft: left = fSpacing; top = gBottom + fSpacing; break;
    case ttaLeft: left = fSpacing; top = height() / 2 - th / 2; break;
    case ttaCenter: left = width() / 2 - tw / 2; top = height() / 2 - th / 2; break;
    }
    return QRect(left, top, tw, th);
}

void TTransparentButton::PaintFrame(QPainter& aPainter, bool aSunken)
{
    const QColor topLeft = palette().color(aSunken ? QPalette::Dark : QPalette::Light);
    const QColor bottomRight = palette().color(aSunken ? QPalette::Light : QPalette::Dark);
    const int w = width(), h = height();
    // Each pass draws a ring one pixel thick, one pixel further in. A width of 0 or less still
    // gives one ring. The bottom and right edges are drawn last and so own the corners they share
    // with the others.
    for (int i = 0; i < std::max(1, fBorderWidth); ++i) {
        aPainter.fillRect(i, i, w - 2 * i, 1, topLeft);
        aPainter.fillRect(i, i, 1, h - 2 * i, topLeft);
        aPainter.fillRect(i, h - 1 - i, w - 2 * i, 1, bottomRight);
        aPainter.fillRect(w - 1 - i, i, 1, h - 2 * i, bottomRight);
    }
}

void TTransparentButton::PaintRoundShape(QPainter& aPainter, const QRect& aRect)
{
    // Saved and restored because the glyph and caption are drawn afterwards with the same painter.
    aPainter.save();
    aPainter.setRenderHint(QPainter::Antialiasing);
    aPainter.setPen(QPen(fQRPenColor, fQRPenWidth));
    if (fTransparent || !fQRBrushColor.isValid())
        aPainter.setBrush(Qt::NoBrush);
    else
        aPainter.setBrush(fQRBrushColor);
    // A pen is centred on its path, so the shape is inset by half the pen width to keep the stroke
    // inside. With a 40 x 40 rectangle and a pen of 2, the path runs from 1 to 39 and the stroke
    // from 0 to 40.
    const qreal half = fQRPenWidth / 2.0;
    const QRectF shape = QRectF(aRect).adjusted(half, half, -half, -half);
    if (fFrameStyle == fsQuillary)
        aPainter.drawRoundedRect(shape, 12.5, 12.5);
    else
        aPainter.drawEllipse(shape);
    aPainter.restore();
}

void TTransparentButton::PaintCaption(QPainter& aPainter, bool aPressed)
{
    QRect text = CaptionRect();
    if (text.isNull())
        return;
    if (aPressed)
        text.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip
        | (fWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    aPainter.setFont(font());
    if (isEnabled()) {
        aPainter.setPen(palette().color(QPalette::ButtonText));
        aPainter.drawText(text, flags, fCaption);
    } else {
        // Disabled text is embossed like the disabled glyph: light and offset by one pixel first,
        // then dark on top.
        aPainter.setPen(palette().color(QPalette::Light));
        aPainter.drawText(text.translated(1, 1), flags, fCaption);
        aPainter.setPen(palette().color(QPalette::Dark));
        aPainter.drawText(text, flags, fCaption);
    }
}

void TTransparentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    const QRect r = rect();
    // The layers go from back to front: face, menu triangle, frame, glyph, caption.
    if (!fTransparent && fFrameStyle != fsQuillary)
        painter.fillRect(r, face);
    if (fPopUpMenu) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        const QPoint triangle[] = {{width() - 13, 5}, {width() - 5, 5}, {width() - 9, 9}};
        painter.drawPolygon(triangle, 3);
        painter.setBrush(Qt::NoBrush);
    }
    // A button held down by the program keeps its frame without the mouse; one pressed by the
    // mouse loses it when the pointer is no longer inside.
    if (fState == bsDown && (fInsideButton || fStayDown)) {
        switch (fFrameStyle) {
        case fsExplorer: PaintFrame(painter, fShowPressed); break;
        case fsMagic: break;
        case fsQuillary:
        case fsQuillaryRound: PaintRoundShape(painter, r); break;
        }
    } else if (fState == bsUp && fInsideButton) {
        switch (fFrameStyle) {
        case fsExplorer: PaintFrame(painter, false); break;
        case fsMagic: break;
        case fsQuillary:
        case fsQuillaryRound: PaintRoundShape(painter, r); break;
        }
    }

    const bool pressed = fState == bsDown && fShowPressed;
    const int index = ShownImageIndex();
    if (index >= 0) {
        QRect g = GlyphRect();
        if (pressed)
            g.translate(1, 1);
        // The masked pixels are clear, so an opaque button puts the face colour behind the glyph,
        // over any frame brush already painted there.
        if (!fTransparent)
            painter.fillRect(g, face);
        painter.drawImage(g.topLeft(), fImages.at(index));
    }
    PaintCaption(painter, pressed);
}

void TTransparentButton::Click()
{
    // Help takes precedence: with a topic set, the modal result is not used.
    if (fHelpContext > 0) {
        TBasicForm::ShowHelp(fHelpContext);
    } else if (fModalResult != 0) {
        // Climbs to the nearest enclosing dialog and stops there, so an outer dialog stays open.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* dialog = qobject_cast<QDialog*>(w)) {
                dialog->done(fModalResult);
                break;
            }
    }
    emit Clicked();
}

void TTransparentButton::mousePressEvent(QMouseEvent* aEvent)
{
    // The fIsDown test ignores a second press while one is still in progress.
    if (!isEnabled() || fIsDown || aEvent->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(aEvent);
        return;
    }
    fIsDown = true;
    const QPoint point = aEvent->position().toPoint();
    if (fMovable)
        fPressPoint = point;
    if (rect().contains(point)) {
        fMouseDown = true;
        fState = bsDown;
        repaint();
    }
    if (fPopUpMenu) {
        // The menu takes the mouse; when it closes, the button comes up as
        // if released where it was pressed (no click).
        QPointer<TTransparentButton> self(this);
        // exec returns once the menu has closed, and the button may have been destroyed meanwhile;
        // hence the guarded pointer. MouseUp then clears fIsDown, so a release that arrives later
        // is not taken for a click.
        fPopUpMenu->exec(mapToGlobal(QPoint(0, height())));
        if (self)
            MouseUp(point);
    }
}

void TTransparentButton::mouseDoubleClickEvent(QMouseEvent* aEvent)
{
    // Qt sends this event in place of the second press of a double click. Passing it on lets each
    // of two quick clicks count.
    mousePressEvent(aEvent);
}

void TTransparentButton::MouseUp(const QPoint&)
{
    if (!isEnabled() || !fIsDown)
        return;
    // Cleared before the fStayDown test, so that a held button can be pressed again.
    fIsDown = false;
    if (fStayDown)
        return;
    fMouseDown = false;
    fState = bsUp;
    repaint();
}

void TTransparentButton::mouseReleaseEvent(QMouseEvent* aEvent)
{
    if (aEvent->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(aEvent);
        return;
    }
    // Read before MouseUp, which clears fIsDown.
    const bool wasDown = fIsDown && isEnabled();
    const QPoint point = aEvent->position().toPoint();
    MouseUp(point);
    // A release outside the button cancels the click. Click comes last, after the button has been
    // repainted in its up state.
    if (wasDown && rect().contains(point))
        Click();
}

void TTransparentButton::mouseMoveEvent(QMouseEvent* aEvent)
{
    if (!fIsDown) {
        QWidget::mouseMoveEvent(aEvent);
        return;
    }
    QPoint point = aEvent->position().toPoint();
    if (fMovable) {
        // The position is relative to the button, which itself moves. Pressed at (10, 10) and
        // dragged to (14, 12), the button moves by (4, 2) and the point is again (10, 10), so
        // fPressPoint stays valid for the next move.
        const QPoint shift = point - fPressPoint;
        move(pos() + shift);
        point -= shift;
    }
    // Dragging off the button shows it up, and dragging back shows it down again, while fIsDown
    // stays set.
    const TButtonState state = rect().contains(point) ? bsDown : bsUp;
    if (state != fState) {
        fState = state;
        repaint();
    }
}

void TTransparentButton::enterEvent(QEnterEvent* aEvent)
{
    QWidget::enterEvent(aEvent);
    if (!isEnabled())
        return;
    fInsideButton = true;
    emit MouseEnter();
    repaint();
}

void TTransparentButton::leaveEvent(QEvent* aEvent)
{
    QWidget::leaveEvent(aEvent);
    if (!isEnabled())
        return;
    fInsideButton = false;
    emit MouseExit();
    repaint();
}

void TTransparentButton::changeEvent(QEvent* aEvent)
{
    QWidget::changeEvent(aEvent);
    if (aEvent->type() == QEvent::EnabledChange) {
        // Ends a press in progress, so that its release does not click. The hover flag must be
        // cleared here because leaveEvent ignores a disabled button.
        if (!isEnabled()) {
            fState = bsUp;
            fMouseDown = false;
            fIsDown = false;
            fInsideButton = false;
        }
        update();
    } else if (aEvent->type() == QEvent::PaletteChange) {
        // The disabled image is painted in palette colours and has to be made anew.
        RebuildImageList();
    }
}

bool TTransparentButton::event(QEvent* aEvent)
{
    if (aEvent->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(aEvent);
        if (shortcut->shortcutId() == fShortcutId && fShortcutId != 0) {
            // A disabled button still consumes its shortcut, without a click.
            if (isEnabled())
                Click();
            return true;
        }
    }
    return QWidget::event(aEvent);
}
