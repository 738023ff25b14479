/*
 * Shows the pages of a laid-out report and turns every scroll, zoom, resize or growth of the
 * report into one position: a top page and a pixel offset into it. MoveTo alone changes that
 * position; it clamps it, stores it, sets the scroll bar and emits Moved. The scroll bar's own
 * moves come back through ScrollBarMoved, and fSettingScrollBar keeps the view's changes to the
 * bar from coming back as moves. Whatever changes the page count, zoom or size calls
 * UpdateScrollBars first and MoveTo after it. Painting runs down from the top page and takes each
 * page from PageImage, which keeps a few images.
 */
#include "kvReportPagesView.h"

#include "kvuiGuard.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kGap = 12;                   // pixels around and between pages
constexpr int kScrollStep = 20;            // pixels an arrow of the scroll bar moves
// At 96 dpi and 100 % an A4 page is 794 x 1123 pixels, so 26 fit in this; at 400 % only one would,
// and the least of two applies.
constexpr qint64 kKeptPixels = 24'000'000; // pages kept painted, at least two

} // namespace

TkvReportPagesView::TkvReportPagesView(const TkvReportLayout& aLayout, QWidget* aParent)
    : QAbstractScrollArea(aParent), fLayout(aLayout)
{
    setObjectName(QStringLiteral("PagesScroll"));
    viewport()->setObjectName(QStringLiteral("PagesView"));
    // Qt no longer clears the viewport before painting, so paintEvent has to fill the whole dirty
    // area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Dark);
    // Always there, so that fitting the width does not change the width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            kvGuarded([this](int aValue) { ScrollBarMoved(aValue); }));
    fKnownPages = ShownPages();
    UpdateScrollBars();
}

int TkvReportPagesView::ShownPages() const
{
    // PageCount would lay out the rest of the report, so it is asked only once the layout is
    // complete. The least of 1 keeps the last index at 0 or more and the division in StepsPerPage
    // valid.
    return std::max(1, fLayout.IsComplete() ? fLayout.PageCount() : fLayout.FinishedPages());
}

void TkvReportPagesView::PagesChanged()
{
    // The old count is also the index of the first new page, so its corner tells whether the new
    // pages begin inside the view.
    const int before = fKnownPages;
    fKnownPages = ShownPages();
    UpdateScrollBars();
    MoveTo(fTopPage, fTopOffset);
    // Pages that came where the view showed the desk, or the count of pages
    // that the footers print.
    if ((before != fKnownPages && PageCorner(before).y() < viewport()->height())
        || fLayout.IsComplete() != fImagesHaveTotal)
        viewport()->update();
}

int TkvReportPagesView::CurrentPage() const
{
    // A page more than half scrolled past gives way to the next: with a pitch of 1000, offset 499
    // still counts as this page and 500 as the next one.
    return std::min(fTopPage + (2 * fTopOffset >= Pitch() ? 1 : 0), ShownPages() - 1);
}

void TkvReportPagesView::GoToPage(int aIndex)
{
    MoveTo(std::clamp(aIndex, 0, ShownPages() - 1), 0);
}

void TkvReportPagesView::SetZoom(double aZoom)
{
    const double zoom = std::clamp(aZoom, LeastZoom, GreatestZoom);
    if (std::abs(zoom - fZoom) <= 1e-6)
        return;
    // The same place in the same page.
    const double place = double(fTopOffset) / Pitch();
    // The place was taken as a fraction of the old pitch, so it must be worked out before the zoom
    // changes: offset 250 of 1000 becomes 500 of 2000. The kept images have the old size and go.
    fZoom = zoom;
    fPageImages.clear();
    UpdateScrollBars();
    MoveTo(fTopPage, std::llround(place * Pitch()));
    viewport()->update();
    // MoveTo stays silent when page and offset come out the same, as at the top of a page, so the
    // new zoom is told here.
    emit Moved();
}

double TkvReportPagesView::WidthZoom() const
{
    const double widthMM = fLayout.PageSizeMM().width();
    const int room = viewport()->width() - 2 * kGap;
    if (widthMM <= 0 || room <= 0)
        return fZoom;
    // For a page 210 mm wide at 96 dpi and a viewport of 1024 pixels, the room is 1000 and the
    // zoom 1000 / 793.7, about 1.26.
    return std::clamp(room / (widthMM * logicalDpiX() / 25.4), LeastZoom, GreatestZoom);
}

double TkvReportPagesView::PixelsPerMM() const
{
    return fZoom * logicalDpiX() / 25.4;
}

QSize TkvReportPagesView::PagePixels() const
{
    const QSizeF mm = fLayout.PageSizeMM();
    return QSize(std::max(1, int(std::lround(mm.width() * PixelsPerMM()))),
                 std::max(1, int(std::lround(mm.height() * PixelsPerMM()))));
}

int TkvReportPagesView::Pitch() const
{
    return PagePixels().height() + kGap;
}

QPoint TkvReportPagesView::PageCorner(int aIndex) const
{
    const int width = PagePixels().width();
    const int room = viewport()->width();
    const int left = width + 2 * kGap <= room ? (room - width) / 2 : kGap - horizontalScrollBar()->value();
    // With page 3 on top, offset 40 and a pitch of 1000, page 3 stands at -28 and page 4 at 972.
    // The sum is 64 bits wide because far pages overflow an int; the clamp to half the range
    // leaves callers room to add a page's size.
    const qint64 top = kGap - fTopOffset + qint64(aIndex - fTopPage) * Pitch();
    return QPoint(left, int(std::clamp<qint64>(top, INT_MIN / 2, INT_MAX / 2)));
}

int TkvReportPagesView::LastOffset() const
{
    // Stops where the last page's bottom gap meets the view's bottom: pitch 1012 in a view of 700
    // gives 1012 + 12 - 700 = 324. A view taller than that gives 0.
    return std::clamp(Pitch() + kGap - viewport()->height(), 0, Pitch() - 1);
}

qint64 TkvReportPagesView::StepsPerPage() const
{
    // One step a pixel while the pages fit an int. With a pitch of 1012 and 3,000,000 pages,
    // INT_MAX / 3,000,000 leaves 715 steps a page.
    return std::max<qint64>(1, std::min<qint64>(Pitch(), INT_MAX / ShownPages()));
}

void TkvReportPagesView::UpdateScrollBars()
{
    const qint64 steps = StepsPerPage();
    const auto inSteps = [&](qint64 aPixels) { return int(std::max<qint64>(1, aPixels * steps / Pitch())); };
    {
        // A smaller range can make the bar change its value; without the flag that would move the
        // view to a place nobody chose.
        fSettingScrollBar = true;
        const auto done = qScopeGuard([this] { fSettingScrollBar = false; });
        QScrollBar* bar = verticalScrollBar();
        bar->setRange(0, int((ShownPages() - 1) * steps + LastOffset() * steps / Pitch()));
        bar->setPageStep(inSteps(viewport()->height()));
        bar->setSingleStep(inSteps(kScrollStep));
    }
    QScrollBar* across = horizontalScrollBar();
    across->setRange(0, std::max(0, PagePixels().width() + 2 * kGap - viewport()->width()));
    across->setPageStep(viewport()->width());
    across->setSingleStep(kScrollStep);
}

void TkvReportPagesView::MoveTo(int aPage, qint64 aOffset, bool aFromScrollBar)
{
    const int last = ShownPages() - 1;
    const int page = std::clamp(aPage, 0, last);
    const int offset = int(std::clamp<qint64>(aOffset, 0, page == last ? LastOffset() : Pitch() - 1));
    const bool moved = page != fTopPage || offset != fTopOffset;
    fTopPage = page;
    fTopOffset = offset;
    // A move from the bar is not written back, since rounding would pull the bar away from the
    // user. With 715 steps and a pitch of 1012, value 716 is page 1, offset 1, which converts back
    // to 715.
    if (!aFromScrollBar) {
        fSettingScrollBar = true;
        const auto done = qScopeGuard([this] { fSettingScrollBar = false; });
        const qint64 steps = StepsPerPage();
        verticalScrollBar()->setValue(int(page * steps + offset * steps / Pitch()));
    }
    if (moved) {
        viewport()->update();
        emit Moved();
    }
}

void TkvReportPagesView::ScrollBarMoved(int aValue)
{
    if (fSettingScrollBar)
        return;
    const qint64 steps = StepsPerPage();
    MoveTo(int(aValue / steps), aValue % steps * Pitch() / steps, true);
}

void TkvReportPagesView::resizeEvent(QResizeEvent* aEvent)
{
    QAbstractScrollArea::resizeEvent(aEvent);
    UpdateScrollBars();
    MoveTo(fTopPage, fTopOffset);
}

void TkvReportPagesView::paintEvent(QPaintEvent* aEvent)
{
    QPainter painter(viewport());
    const QRect dirty = aEvent->rect();
    painter.fillRect(dirty, QColor(0x8c, 0x8c, 0x8c));
    const QSize page = PagePixels();
    // The page before the top one ends at -fTopOffset, at or above the view's edge, so the loop
    // can start here.
    for (int i = fTopPage; i < ShownPages(); ++i) {
        const QRect at(PageCorner(i), page);
        if (at.top() > dirty.bottom())
            break;
        // The three extra pixels are the shadow, which may need painting when the page itself does
        // not.
        if (!at.adjusted(0, 0, 3, 3).intersects(dirty))
            continue;
        painter.fillRect(at.translated(3, 3), QColor(0x55, 0x55, 0x55));
        painter.drawImage(at.topLeft(), PageImage(i));
    }
}

QImage TkvReportPagesView::PageImage(int aIndex)
{
    const bool total = fLayout.IsComplete();
    if (total != fImagesHaveTotal) {
        // The count of pages is known now: the footers show it.
        fPageImages.clear();
        fImagesHaveTotal = total;
    }
    const auto found = fPageImages.constFind(aIndex);
    if (found != fPageImages.constEnd())
        return *found;
    const QSize size = PagePixels();
    if (fPageImages.size() >= std::max<qint64>(2, kKeptPixels / (qint64(size.width()) * size.height())))
        fPageImages.clear();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is stored and returned.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(PixelsPerMM(), PixelsPerMM());
        kvPaintReportPage(painter, fLayout, aIndex, total ? fLayout.PageCount() : 0);
    }
    kvReleasePageTexts(fLayout, aIndex);
    ++fPaintedPages;
    fPageImages.insert(aIndex, image);
    return image;
}
