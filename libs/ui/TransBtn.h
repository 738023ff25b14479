#pragma once

// The program's own graphic button: it paints on its parent's background,
// shows a glyph cut from a strip of up to four images, makes a grey and a
// disabled image of the first one, draws a hover and pressed frame in one of
// four frame styles, can stay pressed, can open a pop-up menu and can be
// dragged. It never takes the keyboard focus; the caption's accelerator key
// clicks it.
//
// The glyph strip's cells are the images 0 .. NumGlyphs-1 of its image list,
// followed by the grey image and the disabled image. With two cells the
// second one is shown while disabled; with three or four, the second while
// disabled and the third while pressed.
//
// A click opens the button's help topic when it has one; otherwise it closes
// the dialog it sits in with its modal result (none: the dialog stays), then
// the Clicked signal follows.

#include <QColor>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

enum TFrameStyle : int { fsExplorer, fsMagic, fsQuillary, fsQuillaryRound };
enum TButtonState : int { bsUp, bsDown, bsExclusive };
enum TTextAlign : int {
    ttaTopLeft,
    ttaTop,
    ttaTopRight,
    ttaRight,
    ttaBottomRight,
    ttaBottom,
    ttaBottomLeft,
    ttaLeft,
    ttaCenter
};

class TTransparentButton : public QWidget
{
    Q_OBJECT
public:
    // 40 x 40, the hand cursor.
    explicit TTransparentButton(QWidget* aParent = nullptr);
    ~TTransparentButton() override;

    bool AutoGray() const { return fAutoGray; }
    void SetAutoGray(bool aValue) { Set(fAutoGray, aValue); }
    // The pen width of the frames.
    int BorderWidth() const { return fBorderWidth; }
    void SetBorderWidth(int aValue) { Set(fBorderWidth, aValue); }
    QString Caption() const { return fCaption; }
    // "&" marks the accelerator key.
    void SetCaption(const QString& aValue);
    // Held down by the program.
    bool Down() const { return fStayDown; }
    void SetDown(bool aValue);
    TFrameStyle FrameStyle() const { return fFrameStyle; }
    void SetFrameStyle(TFrameStyle aValue) { Set(fFrameStyle, aValue); }
    const QImage& Glyph() const { return fGlyph; }
    // Copies the strip; a strip whose width is a whole multiple (up to 4)
    // of its height sets NumGlyphs to that multiple, any other multiple to 1,
    // and a strip of another width keeps NumGlyphs.
    void SetGlyph(const QImage& aValue);
    int NumGlyphs() const { return fNumGlyphs; }
    // 1 to 4; rebuilds the image list.
    void SetNumGlyphs(int aValue);
    // The content moves one pixel right and down while pressed.
    bool ShowPressed() const { return fShowPressed; }
    void SetShowPressed(bool aValue) { Set(fShowPressed, aValue); }
    int Spacing() const { return fSpacing; }
    void SetSpacing(int aValue) { Set(fSpacing, aValue); }
    TTextAlign TextAlign() const { return fTextAlign; }
    void SetTextAlign(TTextAlign aValue) { Set(fTextAlign, aValue); }
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool aValue) { Set(fTransparent, aValue); }
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool aValue) { Set(fWordWrap, aValue); }
    // Dragging the button with the mouse moves it.
    bool Movable() const { return fMovable; }
    void SetMovable(bool aValue) { fMovable = aValue; }
    int ModalResult() const { return fModalResult; }
    void SetModalResult(int aValue) { fModalResult = aValue; }
    // A help topic that a click opens instead of closing the dialog.
    qint32 HelpContext() const { return fHelpContext; }
    void SetHelpContext(qint32 aValue) { fHelpContext = aValue; }
    // Opened below the button on mouse down; the button does not own it.
    QMenu* PopUpMenu() const { return fPopUpMenu.data(); }
    void SetPopUpMenu(QMenu* aMenu);
    // Pen and brush of the round frames; an invalid brush colour: none.
    QColor QRPenColor() const { return fQRPenColor; }
    void SetQRPenColor(const QColor& aValue) { Set(fQRPenColor, aValue); }
    int QRPenWidth() const { return fQRPenWidth; }
    void SetQRPenWidth(int aValue) { Set(fQRPenWidth, aValue); }
    QColor QRBrushColor() const { return fQRBrushColor; }
    void SetQRBrushColor(const QColor& aValue) { Set(fQRBrushColor, aValue); }

    TButtonState State() const { return fState; }
    bool MouseInside() const { return fInsideButton; }
    // The image list: the cells, the grey image, the disabled image.
    int ImageCount() const { return int(fImages.size()); }
    QImage Image(int aIndex) const { return fImages.value(aIndex); }
    int GrayIndex() const { return ImageCount() - 2; }
    int DisabledIndex() const { return ImageCount() - 1; }
    // The image the button shows now (-1: no glyph).
    int ShownImageIndex() const;
    // Where the glyph (and, when there is one, the caption) is drawn.
    QRect GlyphRect() const;
    QRect CaptionRect() const;

    // The grey of a picture: every pixel (30 red + 59 green + 11 blue) / 100,
    // the eye's weights.
    static QImage GrayImage(const QImage& aImage);
    // The embossed silhouette of a disabled picture on the button-face colour.
    static QImage DisabledImage(const QImage& aImage, const QPalette& aPalette);

    // What the button does when clicked (the mouse, the accelerator key).
    virtual void Click();

    QSize sizeHint() const override { return fPreferredSize; }

signals:
    void Clicked();
    void MouseEnter();
    void MouseExit();

protected:
    void SetPreferredSize(const QSize& aSize);
    void paintEvent(QPaintEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;
    bool event(QEvent* aEvent) override;

private:
    template <class T>
    void Set(T& aField, const T& aValue)
    {
        if (aField == aValue)
            return;
        aField = aValue;
        update();
    }
    void RebuildImageList();
    // The mouse-up step, also run when the pop-up menu closes.
    void MouseUp(const QPoint& aPoint);
    void PaintFrame(QPainter& aPainter, bool aSunken);
    void PaintRoundShape(QPainter& aPainter, const QRect& aRect);
    void PaintCaption(QPainter& aPainter, bool aPressed);

    bool fAutoGray = true;
    int fBorderWidth = 1;
    QString fCaption;
    int fShortcutId = 0;
    TFrameStyle fFrameStyle = fsMagic;
    QImage fGlyph;
    int fNumGlyphs = 1;
    bool fShowPressed = true;
    int fSpacing = 2;
    TTextAlign fTextAlign = ttaCenter;
    bool fTransparent = true;
    bool fWordWrap = false;
    bool fMovable = false;
    int fModalResult = 0;
    qint32 fHelpContext = 0;
    QPointer<QMenu> fPopUpMenu;
    QColor fQRPenColor = Qt::black;
    int fQRPenWidth = 1;
    QColor fQRBrushColor = Qt::white;
    QSize fPreferredSize{40, 40};

    TButtonState fState = bsUp;
    bool fMouseDown = false;
    bool fIsDown = false;
    bool fInsideButton = false;
    bool fStayDown = false;
    QPoint fPressPoint;
    QList<QImage> fImages;
};
