#include "kvuiWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QRect kvPlaceOnScreens(const QRect& aRect, const QList<QRect>& aScreens)
{
    if (aScreens.isEmpty())
        return aRect;
    const auto area = [](const QRect& aArea) { return qint64(aArea.width()) * aArea.height(); };
    const auto distance = [&](const QRect& aScreen) {
        const QPoint c = aRect.center();
        const qint64 dx = c.x() < aScreen.left() ? aScreen.left() - c.x() : qMax(0, c.x() - aScreen.right());
        const qint64 dy = c.y() < aScreen.top() ? aScreen.top() - c.y() : qMax(0, c.y() - aScreen.bottom());
        return dx * dx + dy * dy;
    };
    QRect best = aScreens.front();
    for (const QRect& screen : aScreens) {
        const qint64 overlap = area(screen.intersected(aRect));
        const qint64 bestOverlap = area(best.intersected(aRect));
        if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && distance(screen) < distance(best)))
            best = screen;
    }
    const int width = qMin(aRect.width(), best.width());
    const int height = qMin(aRect.height(), best.height());
    return QRect(qBound(best.left(), aRect.left(), best.right() - width + 1),
                 qBound(best.top(), aRect.top(), best.bottom() - height + 1), width, height);
}

QMargins kvFrameReserve()
{
    return QMargins(4, 32, 4, 4);
}

QMargins kvFrameMargins(const QWidget* aWindow)
{
    const Qt::WindowFlags flags = aWindow->windowFlags();
    const Qt::WindowType type = aWindow->windowType();
    if (flags.testFlag(Qt::FramelessWindowHint) || flags.testFlag(Qt::X11BypassWindowManagerHint)
        || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        return {};
    const QRect frame = aWindow->frameGeometry();
    const QRect client = aWindow->geometry();
    const QMargins measured(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                            frame.bottom() - client.bottom());
    // Until the window manager has framed the window (it does so after the
    // window shows), what Qt measures is nothing or a guess of its own.
    const QWindow* handle = aWindow->windowHandle();
    if (aWindow->isVisible() && handle && handle->isExposed())
        return measured;
    const QMargins reserve = kvFrameReserve();
    return QMargins(qMax(measured.left(), reserve.left()), qMax(measured.top(), reserve.top()),
                    qMax(measured.right(), reserve.right()), qMax(measured.bottom(), reserve.bottom()));
}

QRect kvPlaceFramedOnScreens(const QRect& aClient, const QMargins& aFrame, const QList<QRect>& aScreens)
{
    return kvPlaceOnScreens(aClient.marginsAdded(aFrame), aScreens).marginsRemoved(aFrame);
}

QList<QRect> kvAvailableScreens()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    return screens;
}
