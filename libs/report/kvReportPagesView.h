#pragma once

// The pages of a laid-out report one under the other on a grey desk, as the
// preview shows them. The view keeps its place as the page at its top and
// how many pixels down into it, and paints from there: no widget is as tall
// as the pages, and the scroll bar counts pages (in pixels while a page's
// pixels times the pages fit its range, in fewer steps a page past that), so
// every page of any report is in reach at any zoom. The last page can come
// to the top of the view. Pages are painted as they come into view, at the
// current zoom, and a few are kept.

#include "kvReportEngine.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>

class TkvReportPagesView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TkvReportPagesView(const TkvReportLayout& aLayout, QWidget* aParent = nullptr);

    // The pages the view holds: those laid out so far, or all of them.
    int ShownPages() const;
    // To be called as the layout goes on.
    void PagesChanged();

    // The page nearest the top of the view (0 for the first), and going to
    // a page's top (within the pages shown).
    int CurrentPage() const;
    void GoToPage(int aIndex);
    // The page at the very top of the view and how far into it the view is.
    int TopPage() const { return fTopPage; }
    int TopOffset() const { return fTopOffset; }

    // Pixels per millimetre on the screen at 100 %, times the zoom. A new
    // zoom keeps the view at the same place in the same page.
    double Zoom() const { return fZoom; }
    void SetZoom(double aZoom);
    // The zoom at which the page's width fills the view.
    double WidthZoom() const;
    static constexpr double LeastZoom = 0.1;
    static constexpr double GreatestZoom = 4;

    // A page's size on the screen, and where it stands in the view (its
    // top left corner in the viewport's pixels).
    QSize PagePixels() const;
    QPoint PageCorner(int aIndex) const;

    // The pages painted since the view was made (each page once per zoom and
    // per known total; pages out of view are never painted), and a page as
    // the view paints it.
    int PaintedPages() const { return fPaintedPages; }
    QImage PageImage(int aIndex);

signals:
    // The view moved to another place, or the pages under it changed.
    void Moved();

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    double PixelsPerMM() const;
    // From the top of one page to the top of the next.
    int Pitch() const;
    // How far into the last page the view may go down.
    int LastOffset() const;
    // Scroll bar steps a page.
    qint64 StepsPerPage() const;
    void UpdateScrollBars();
    void MoveTo(int aPage, qint64 aOffset, bool aFromScrollBar = false);
    void ScrollBarMoved(int aValue);

    TkvReportLayout fLayout;
    double fZoom = 1;
    int fTopPage = 0;
    int fTopOffset = 0;
    int fKnownPages = 0;
    bool fSettingScrollBar = false;
    int fPaintedPages = 0;
    // The pages painted at the current zoom, a few at a time.
    QHash<int, QImage> fPageImages;
    bool fImagesHaveTotal = false;
};
