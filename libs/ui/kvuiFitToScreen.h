#pragma once

// Windows that fit their content and a small laptop's screen, in any
// language.
//
// TkvFittingScrollArea: the middle part of a window: the area asks for all the room its content needs
// as long as the window around it still fits that screen, and scrolls only
// what goes beyond it (long translated texts that cannot wrap: group
// captions, check boxes, list items). At the texts a window was made for
// nothing of it shows: no frame, no scroll bar, the content at its own size.
// Word-wrapped texts in the content get their height at the area's width.

#include <QScrollArea>
#include <QSize>

#include <functional>

// The smallest screen every window is made to fit (1366 x 768).
QSize kvSmallScreen();

// aWindow at least as large as its content needs: its layout's minimum and,
// at its width, the height its word-wrapped texts need there (Qt gives a
// window that height only when it picks the window's size itself, not when
// the window was sized by hand or remembered), up to its maximum size.
void kvFitWindowToContent(QWidget* aWindow);

class TkvFittingScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    // What the window shows around the area (caption, buttons, margins):
    // the area takes no more than the small screen leaves beside it.
    using TRoomAround = std::function<QSize()>;

    TkvFittingScrollArea(QWidget* aContent, TRoomAround aAround, QWidget* aParent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int aWidth) const override;

protected:
    // The content's wishes change as it is filled (look-ups, texts set
    // later): the window around the area and the area's own layout of the
    // content follow.
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    // The content, its layout brought up to date.
    QWidget* Content() const;
    // No scroll bar where the content fits the whole area.
    void ChooseScrollBars();
    // The most the area may take.
    QSize Limit() const;
    // aContent's size with the frame, and a scroll bar where the limit
    // cuts the other way, bounded by the limit.
    QSize Fitted(QSize aContent) const;

    TRoomAround fAround;
};
