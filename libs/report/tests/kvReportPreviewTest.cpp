// Pages laid out as they are asked for: the first page of a long report is
// there before the rest is measured, the pages come out the same as when
// the whole report is laid out at once (a band cut across pages too), the
// PDF still counts every page, and the preview window paints only what is
// in view while it lays out the rest.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "kvReportEngine.h"
#include "kvReportOutput.h"
#include "kvReportPreview.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TkvBand LazyTextBand(const QString& aText, double aHeight = 7, TkvBandKind aKind = TkvBandKind::MasterData)
{
    TkvBand band(aKind, aHeight);
    band.AddText(QRectF(0, 0, 120, aHeight), aText, kvReportFont(10));
    return band;
}

// A title, a header and a "Page n / N" footer on every page, a column
// heading kept with the first row, numbered rows and a summary; every
// tenth row carries a text long enough to be cut across a page break.
TkvReport LazyRowsReport(int aRows, int aLongEvery = 0)
{
    TkvReport report;
    report.SetTitle(LazyTextBand(QStringLiteral("THE TITLE BAND"), 12, TkvBandKind::Title));
    report.SetPageHeader(LazyTextBand(QStringLiteral("HEADER OF EVERY PAGE"), 8, TkvBandKind::PageHeader));
    TkvBand footer(TkvBandKind::PageFooter, 8);
    footer.AddText(QRectF(0, 1, report.BodyWidth(), 6), QStringLiteral("Page [Page#] / [TotalPages#]"),
                   kvReportFont(9), Qt::AlignHCenter | Qt::AlignTop);
    report.SetPageFooter(std::move(footer));
    TkvBand columns = LazyTextBand(QStringLiteral("QTY COLUMN HEADING"), 7, TkvBandKind::ColumnHeader);
    columns.KeepWithNext = true;
    report.AddBand(std::move(columns));
    for (int i = 1; i <= aRows; ++i) {
        QString text = QStringLiteral("Row %1").arg(i, 4, 10, QLatin1Char('0'));
        if (aLongEvery > 0 && i % aLongEvery == 0)
            for (int line = 1; line <= 70; ++line)
                text += QStringLiteral("\nRow %1 line %2").arg(i).arg(line);
        report.AddBand(LazyTextBand(text));
    }
    report.AddBand(LazyTextBand(QStringLiteral("SUMMARY AT THE END"), 7, TkvBandKind::Summary));
    return report;
}

// The rows whose text is measured (its laid-out text made).
int LazyMeasuredRows(const TkvReport& aReport)
{
    int measured = 0;
    for (const auto& band : aReport.Body())
        if (band->Kind == TkvBandKind::MasterData)
            for (const TkvReportElement& e : band->Elements)
            measured += e.fMeasure ? 1 : 0;
    return measured;
}

TEST(LazyLayout, TheFirstPageIsThereBeforeTheRestIsMeasured)
{
    const TkvReport report = LazyRowsReport(3000);
    const TkvReportLayout layout = kvLayoutReport(report);
    ASSERT_TRUE(layout.HasPage(0));
    EXPECT_FALSE(layout.IsComplete());
    EXPECT_EQ(layout.FinishedPages(), 1);
    const int rowsOnFirst = int(std::count_if(layout.Page(0).Bands.begin(), layout.Page(0).Bands.end(),
                                              [](const TkvPlacedBand& b) { return b.Band->Kind == TkvBandKind::MasterData; }));
    EXPECT_GT(rowsOnFirst, 20);
    // Only the first page and the start of the second were measured; the
    // finished page's texts are let go again.
    EXPECT_LT(LazyMeasuredRows(report), rowsOnFirst);
    EXPECT_FALSE(layout.HasPage(-1));

    // The count needs every page; the last one closes with the summary.
    const int count = layout.PageCount();
    EXPECT_TRUE(layout.IsComplete());
    EXPECT_GE(count, 3000 / (rowsOnFirst + 2));
    EXPECT_FALSE(layout.HasPage(count));
    EXPECT_EQ(layout.Page(count - 1).Bands.back().Band->Kind, TkvBandKind::Summary);
    EXPECT_EQ(LazyMeasuredRows(report), 0);
}

// Page by page, in slices or all at once: the same bands at the same places.
TEST(LazyLayout, PagesComeOutTheSameHoweverTheyAreAskedFor)
{
    for (const int longEvery : {0, 10}) {
        SCOPED_TRACE(longEvery);
        const TkvReport report = LazyRowsReport(400, longEvery);
        const std::vector<TkvReportPage> whole = kvLayoutReport(report).Pages();
        const TkvReportLayout byPage = kvLayoutReport(report);
        for (int i = 0; byPage.HasPage(i); ++i)
            ASSERT_LT(i, int(whole.size()));
        const TkvReportLayout bySlice = kvLayoutReport(report);
        while (!bySlice.LayOutMore(1)) {
        }
        for (const TkvReportLayout* layout : {&byPage, &bySlice}) {
            ASSERT_EQ(layout->PageCount(), int(whole.size()));
            for (size_t p = 0; p < whole.size(); ++p) {
                const auto& a = whole[p].Bands;
                const auto& b = layout->Page(int(p)).Bands;
                ASSERT_EQ(a.size(), b.size()) << "page " << p;
                for (size_t k = 0; k < a.size(); ++k) {
                    EXPECT_EQ(a[k].Band, b[k].Band);
                    EXPECT_DOUBLE_EQ(a[k].Top, b[k].Top);
                    EXPECT_DOUBLE_EQ(a[k].ClipTop, b[k].ClipTop);
                    EXPECT_DOUBLE_EQ(a[k].ClipBottom, b[k].ClipBottom);
                }
            }
        }
        if (longEvery > 0) {
            // A long row is cut: its parts meet where one page ends and the next begins.
            int cuts = 0;
            for (const TkvReportPage& page : whole)
                for (const TkvPlacedBand& placed : page.Bands)
                    cuts += placed.ClipTop > 0 ? 1 : 0;
            EXPECT_GT(cuts, 0);
        }
    }
}

// A PDF written after a preview looked at the first page counts every page.
TEST(LazyLayout, ThePdfCountsEveryPageAfterTheFirstWasShown)
{
    const TkvReportLayout layout = kvLayoutReport(LazyRowsReport(300, 25));
    ASSERT_TRUE(layout.HasPage(0));
    ASSERT_FALSE(layout.IsComplete());
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("rows.pdf"));
    kvWriteReportPdf(layout, file, TkvPdfInfo{});
    const int total = layout.PageCount();
    const QStringList pages = PdfPages(file);
    ASSERT_EQ(pages.size(), total);
    EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")).toInt(), total);
    for (int i = 0; i < total; ++i)
        EXPECT_TRUE(Squeezed(pages[i]).contains(QStringLiteral("Page %1 / %2").arg(i + 1).arg(total))) << i;
    // Each line of a cut row is printed once.
    EXPECT_EQ(Occurrences(PdfText(file), QStringLiteral("Row 25 line 70\n")), 1);
}

TEST(LazyLayout, AnUnknownTotalShowsAsAnEllipsis)
{
    EXPECT_EQ(kvResolvePageVariables(QStringLiteral("[Page#] / [TotalPages#]"), 2, 0), QStringLiteral("2 / \u2026"));
    EXPECT_EQ(kvResolvePageVariables(QStringLiteral("[Page#] / [TotalPages#]"), 2, 7), QStringLiteral("2 / 7"));
}

// A label's line (one line that neither wraps nor grows) is painted
// without a text document of its own, at the very place, in the very
// alignment and with the very cut at the element's bottom the document
// gives the same text.
TEST(LazyLayout, ALineThatNeitherWrapsNorGrowsPaintsAsItsDocumentWould)
{
    auto paint = [](bool aSingleLine, Qt::Alignment aAlignment, double aHeight) {
        TkvReport report;
        TkvBand band(TkvBandKind::MasterData, 20);
        TkvReportElement& e = band.AddText(QRectF(5, 3, 80, aHeight), QStringLiteral("O'Brien & Sons, 4 Elm Road"),
                                           kvReportFont(9), aAlignment | Qt::AlignTop);
        e.WordWrap = !aSingleLine; // the text is short: either way it is one line
        e.Grow = false;
        report.AddBand(std::move(band));
        const TkvReportLayout layout = kvLayoutReport(std::move(report));
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(4, 4);
        kvPaintReportPage(painter, layout, 0);
        painter.end();
        return image;
    };
    auto inked = [](const QImage& aImage) {
        QRect box;
        for (int y = 0; y < aImage.height(); ++y)
            for (int x = 0; x < aImage.width(); ++x)
                if (qGray(aImage.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter}) {
        SCOPED_TRACE(int(alignment));
        const QRect single = inked(paint(true, alignment, 4));
        const QRect document = inked(paint(false, alignment, 4));
        ASSERT_FALSE(single.isEmpty());
        EXPECT_LE(std::abs(single.left() - document.left()), 1) << single.left() << " " << document.left();
        EXPECT_LE(std::abs(single.right() - document.right()), 1);
        EXPECT_LE(std::abs(single.top() - document.top()), 1);
        EXPECT_LE(std::abs(single.bottom() - document.bottom()), 1);
    }
    // An element too low for its line shows nothing of it, either way.
    EXPECT_TRUE(inked(paint(true, Qt::AlignLeft, 0)).isEmpty());
    EXPECT_TRUE(inked(paint(false, Qt::AlignLeft, 0)).isEmpty());
}

// ---------------------------------------------------------------------------
// The preview window

QAction* PreviewCommand(QWidget* aForm, const char* aName)
{
    auto* action = aForm->findChild<QAction*>(QString::fromLatin1(aName));
    EXPECT_NE(action, nullptr) << aName;
    return action;
}

// The preview opens as large as the screen allows, inside it, with the
// page's width filling the window rather than a small page at a low zoom.
TEST(ReportPreview, FillsTheScreenWithThePagesWidth)
{
    TkvReportPreviewForm preview(kvLayoutReport(LazyRowsReport(10)), QStringLiteral("Rows"));
    preview.FitToScreen();
    preview.show();
    QApplication::processEvents();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(preview.geometry())) << preview.width() << "x" << preview.height();
    EXPECT_GE(preview.width(), available.width() * 8 / 10);
    EXPECT_GE(preview.height(), available.height() * 8 / 10);
    EXPECT_TRUE(preview.FitsWidth());
    auto* scroll = preview.findChild<QAbstractScrollArea*>(QStringLiteral("PagesScroll"));
    ASSERT_NE(scroll, nullptr);
    const int room = scroll->viewport()->width();
    EXPECT_LE(preview.PageImage(0).width(), room);
    EXPECT_GE(preview.PageImage(0).width(), room * 8 / 10);
}

TEST(ReportPreview, PaintsThePagesInViewAndLaysOutTheRestMeanwhile)
{
    TkvReportPreviewForm preview(kvLayoutReport(LazyRowsReport(4000)), QStringLiteral("Rows"));
    preview.resize(800, 600);
    preview.FitToWidth();
    auto* count = preview.findChild<QLabel*>(QStringLiteral("lblPageCount"));
    auto* number = preview.findChild<QSpinBox*>(QStringLiteral("edPageNumber"));
    ASSERT_NE(count, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_FALSE(preview.Layout().IsComplete());
    EXPECT_EQ(count->text(), QStringLiteral("of 1+"));
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(number->value(), 1);
    EXPECT_GE(preview.PaintedPages(), 1);
    EXPECT_LE(preview.PaintedPages(), 2);

    // Last Page lays out the rest now and shows the last page.
    PreviewCommand(&preview, "actLastPage")->trigger();
    ASSERT_TRUE(preview.Layout().IsComplete());
    const int total = preview.Layout().PageCount();
    EXPECT_GT(total, 50);
    EXPECT_EQ(preview.CurrentPage(), total - 1);
    EXPECT_EQ(number->value(), total);
    EXPECT_EQ(count->text(), QStringLiteral("of %1").arg(total));
    EXPECT_FALSE(PreviewCommand(&preview, "actNextPage")->isEnabled());
    QApplication::processEvents();
    EXPECT_LE(preview.PaintedPages(), 6) << "only the pages in view are painted";

    PreviewCommand(&preview, "actPreviousPage")->trigger();
    EXPECT_EQ(preview.CurrentPage(), total - 2);
    PreviewCommand(&preview, "actFirstPage")->trigger();
    EXPECT_EQ(preview.CurrentPage(), 0);
    number->setValue(7);
    emit number->editingFinished();
    EXPECT_EQ(preview.CurrentPage(), 6);

    const double fitted = preview.Zoom();
    PreviewCommand(&preview, "actZoomIn")->trigger();
    EXPECT_DOUBLE_EQ(preview.Zoom(), fitted * 1.25);
    EXPECT_FALSE(preview.FitsWidth());
    EXPECT_EQ(preview.CurrentPage(), 6);
    PreviewCommand(&preview, "actFitWidth")->trigger();
    EXPECT_DOUBLE_EQ(preview.Zoom(), fitted);
}

TEST(ReportPreview, TheFirstPagesTotalFollowsOnceTheLayoutIsDone)
{
    TkvReportPreviewForm preview(kvLayoutReport(LazyRowsReport(300)), QStringLiteral("Rows"));
    preview.resize(800, 600);
    preview.show();
    // Before the count is known, the footer's total is an ellipsis: the
    // page looks different from the same page with its total.
    const QImage before = preview.PageImage(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Layout().IsComplete(); }));
    const QImage after = preview.PageImage(0);
    EXPECT_NE(before, after);
    EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("lblPageCount"))->text(),
              QStringLiteral("of %1").arg(preview.Layout().PageCount()));
}

// ---------------------------------------------------------------------------
// Reaching every page

// Pages 20 mm wide and 5 m tall, one numbered band on each, with rules
// unevenly apart near its top: at any zoom a few thousand of them stand
// taller together than a widget can be, and thirty thousand at the greatest
// zoom are more pixels than a scroll bar counts.
TkvReportLayout TallPages(int aPages)
{
    TkvReport report;
    report.PageSize = QPageSize(QSizeF(20, 5000), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    report.Margins = QMarginsF(2, 2, 2, 2);
    for (int i = 1; i <= aPages; ++i) {
        // Two do not fit on a page.
        TkvBand band(TkvBandKind::MasterData, 4900);
        for (int mark = 0; mark < 4900; mark += 700)
            band.AddText(QRectF(0, mark, 16, 5), QString::number(i), kvReportFont(6));
        for (int rule = 1; rule <= 10; ++rule)
            band.AddLine(0, 6 + rule * rule, 16);
        report.AddBand(std::move(band));
    }
    return kvLayoutReport(std::move(report));
}

// Clicks the tool button of a command, as a user does.
void ClickCommand(QWidget* aForm, const char* aName)
{
    QWidget* button = aForm->findChild<QToolBar*>()->widgetForAction(PreviewCommand(aForm, aName));
    ASSERT_TRUE(button && button->isVisible()) << aName;
    QTest::mouseClick(button, Qt::LeftButton);
}

void TypePageNumber(QSpinBox* aBox, int aNumber)
{
    aBox->setFocus();
    QTest::keyClick(aBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(aBox, QString::number(aNumber));
    QTest::keyClick(aBox, Qt::Key_Return);
}

// Drags the scroll bar's slider to that value.
void DragScrollBar(QScrollBar* aBar, int aValue)
{
    aBar->setSliderDown(true);
    aBar->setSliderPosition(aValue);
    aBar->setSliderDown(false);
}

// One turn of the mouse wheel towards the end of the report.
void TurnWheelDown(QWidget* aViewport)
{
    const QPointF at(aViewport->width() / 2.0, aViewport->height() / 2.0);
    QWheelEvent wheel(at, aViewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(aViewport, &wheel);
}

QImage Shown(QAbstractScrollArea* aScroll)
{
    return aScroll->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the view shows that page's top: the first pixel of the paper's
// white on the grey desk is the page's corner, and from there on the view
// shows the page.
bool ShowsTopOfPage(TkvReportPreviewForm& aPreview, QAbstractScrollArea* aScroll, int aIndex)
{
    const QImage shown = Shown(aScroll);
    const QImage page = aPreview.PageImage(aIndex).convertToFormat(QImage::Format_RGB32);
    QPoint corner(-1, -1);
    for (int y = 0; y < shown.height() && corner.y() < 0; ++y)
        for (int x = 0; x < shown.width() && corner.y() < 0; ++x)
            if (shown.pixel(x, y) == page.pixel(0, 0))
                corner = QPoint(x, y);
    const QRect seen = QRect(corner, page.size()) & shown.rect();
    return !seen.isEmpty() && shown.copy(seen) == page.copy(seen.translated(-corner));
}

TEST(ReportPreview, ReachesTheLastPageOfAnyReportAtEveryZoom)
{
    const int pages = 30000;
    const int last = pages - 1;
    TkvReportPreviewForm preview(TallPages(pages), QStringLiteral("Tall pages"));
    preview.resize(1000, 700);
    preview.show();
    auto* scroll = preview.findChild<QAbstractScrollArea*>(QStringLiteral("PagesScroll"));
    auto* number = preview.findChild<QSpinBox*>(QStringLiteral("edPageNumber"));
    ASSERT_TRUE(scroll && number);
    QScrollBar* bar = scroll->verticalScrollBar();
    const auto atTheEnd = [&](const char* aHow) {
        SCOPED_TRACE(aHow);
        EXPECT_EQ(preview.CurrentPage(), last);
        EXPECT_EQ(number->value(), pages);
        EXPECT_FALSE(PreviewCommand(&preview, "actNextPage")->isEnabled());
        EXPECT_FALSE(PreviewCommand(&preview, "actLastPage")->isEnabled());
    };

    ClickCommand(&preview, "actLastPage");
    ASSERT_EQ(preview.ShownPages(), pages);
    for (double zoom = 0; zoom != preview.Zoom();) {
        zoom = preview.Zoom();
        ClickCommand(&preview, "actZoomOut");
    }
    for (;;) {
        SCOPED_TRACE(preview.Zoom());
        // A new zoom keeps the page the view was on.
        EXPECT_EQ(preview.CurrentPage(), last);

        ClickCommand(&preview, "actFirstPage");
        ASSERT_EQ(preview.CurrentPage(), 0);
        ClickCommand(&preview, "actLastPage");
        atTheEnd("Last Page");
        EXPECT_TRUE(ShowsTopOfPage(preview, scroll, last));

        TypePageNumber(number, pages - 1);
        ASSERT_EQ(preview.CurrentPage(), last - 1);
        ClickCommand(&preview, "actNextPage");
        atTheEnd("Next Page");

        ClickCommand(&preview, "actFirstPage");
        TypePageNumber(number, pages);
        atTheEnd("page box");

        // Half the scroll bar is half the report; its end, the last page.
        ClickCommand(&preview, "actFirstPage");
        DragScrollBar(bar, bar->maximum() / 2);
        EXPECT_NEAR(preview.CurrentPage(), pages / 2, 1);
        DragScrollBar(bar, bar->maximum());
        atTheEnd("scroll bar");

        TypePageNumber(number, pages - 1);
        for (int turns = 0, before = -1; before != bar->value() && turns < 100'000; ++turns) {
            before = bar->value();
            TurnWheelDown(scroll->viewport());
        }
        atTheEnd("wheel");

        const double zoom = preview.Zoom();
        ClickCommand(&preview, "actZoomIn");
        if (preview.Zoom() == zoom)
            break;
    }
}

// A page taller than the view scrolls smoothly under the wheel: a turn moves
// what is shown up by a few lines, and the page stays the current one. So
// also at the greatest zoom of a report too long for a scroll bar's pixels.
TEST(ReportPreview, TheWheelScrollsWithinAPageTallerThanTheView)
{
    for (const int pages : {3, 30000}) {
        SCOPED_TRACE(pages);
        TkvReportPreviewForm preview(TallPages(pages), QStringLiteral("Tall pages"));
        preview.resize(1000, 700);
        preview.show();
        auto* scroll = preview.findChild<QAbstractScrollArea*>(QStringLiteral("PagesScroll"));
        ASSERT_NE(scroll, nullptr);
        preview.SetZoom(4);
        preview.GoToPage(pages / 2);
        EXPECT_TRUE(ShowsTopOfPage(preview, scroll, pages / 2));
        for (int turn = 1; turn <= 3; ++turn) {
            SCOPED_TRACE(turn);
            const QImage before = Shown(scroll);
            TurnWheelDown(scroll->viewport());
            EXPECT_EQ(preview.CurrentPage(), pages / 2);
            const QImage after = Shown(scroll);
            int moved = 1;
            while (moved < 200
                   && after.copy(0, 0, after.width(), after.height() - moved)
                          != before.copy(0, moved, before.width(), before.height() - moved))
                ++moved;
            EXPECT_LT(moved, 200) << "what was shown moves up by a few lines";
        }
    }
}

} // namespace
