#include "kvuiFitToScreen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>

QSize kvSmallScreen()
{
    return QSize(1366, 768);
}

void kvFitWindowToContent(QWidget* aWindow)
{
    QLayout* layout = aWindow->layout();
    if (!layout)
        return;
    // What changed in the content reaches every layout up to the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layout->activate();
    QSize size = aWindow->size().expandedTo(aWindow->minimumSize());
    if (layout->hasHeightForWidth())
        size.setHeight(qMax(size.height(), layout->totalMinimumHeightForWidth(size.width())));
    size = size.boundedTo(aWindow->maximumSize());
    if (size != aWindow->size())
        aWindow->resize(size);
}

TkvFittingScrollArea::TkvFittingScrollArea(QWidget* aContent, TRoomAround aAround, QWidget* aParent)
    : QScrollArea(aParent)
    , fAround(std::move(aAround))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(aContent);
}

QSize TkvFittingScrollArea::Limit() const
{
    const QSize around = fAround ? fAround() : QSize();
    // Never so small that nothing of the content shows.
    return (kvSmallScreen() - around).expandedTo(QSize(200, 120));
}

QSize TkvFittingScrollArea::Fitted(QSize aContent) const
{
    const QSize limit = Limit();
    const int frame = 2 * frameWidth();
    QSize size = aContent + QSize(frame, frame);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (size.width() > limit.width())
        size.rheight() += bar;
    if (size.height() > limit.height())
        size.rwidth() += bar;
    return size.boundedTo(limit);
}

QWidget* TkvFittingScrollArea::Content() const
{
    QWidget* content = widget();
    // A window's layout brings the layouts nested in it up to date before
    // it asks for their sizes, but not the content's: the area stands
    // between them. Without this the content answers with what it needed
    // when it was last laid out, before texts and lists were filled.
    if (content && content->layout())
        content->layout()->activate();
    return content;
}

QSize TkvFittingScrollArea::sizeHint() const
{
    const QWidget* content = Content();
    return content ? Fitted(content->sizeHint()) : QScrollArea::sizeHint();
}

QSize TkvFittingScrollArea::minimumSizeHint() const
{
    const QWidget* content = Content();
    return content ? Fitted(content->minimumSizeHint()) : QScrollArea::minimumSizeHint();
}

bool TkvFittingScrollArea::hasHeightForWidth() const
{
    const QWidget* content = Content();
    return content && content->hasHeightForWidth();
}

int TkvFittingScrollArea::heightForWidth(int aWidth) const
{
    if (!hasHeightForWidth())
        return QScrollArea::heightForWidth(aWidth);
    const QWidget* content = Content();
    const int frame = 2 * frameWidth();
    const int inner = aWidth - frame;
    const int narrowest = content->minimumSizeHint().width();
    int height = content->heightForWidth(qMax(inner, narrowest)) + frame;
    // Narrower than its content: a horizontal scroll bar below it.
    if (inner < narrowest)
        height += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return qMin(height, Limit().height());
}

void TkvFittingScrollArea::ChooseScrollBars()
{
    const QWidget* content = Content();
    if (!content)
        return;
    // Qt's scroll area measures wrapped texts at the width its viewport
    // has now: once it showed a scroll bar, the texts wrapped beside it need
    // one line more, and the bar stays however large the area grows. The
    // content is measured here at the whole area's width.
    const QSize room = maximumViewportSize();
    QSize needed = content->minimumSizeHint();
    if (content->hasHeightForWidth())
        needed.setHeight(qMax(needed.height(), content->heightForWidth(qMax(room.width(), needed.width()))));
    const Qt::ScrollBarPolicy policy =
        needed.width() <= room.width() && needed.height() <= room.height() ? Qt::ScrollBarAlwaysOff
                                                                            : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void TkvFittingScrollArea::resizeEvent(QResizeEvent* aEvent)
{
    ChooseScrollBars();
    QScrollArea::resizeEvent(aEvent);
}

bool TkvFittingScrollArea::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == widget() && aEvent->type() == QEvent::LayoutRequest) {
        ChooseScrollBars();
        updateGeometry();
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    return QScrollArea::eventFilter(aWatched, aEvent);
}
