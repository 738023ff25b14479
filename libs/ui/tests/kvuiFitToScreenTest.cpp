#include "UiTestSupport.h"

#include "kvuiBasicDialog.h"
#include "kvuiFitToScreen.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// A window sized by hand (or as it was last closed) too low for a long
// wrapped text opens with the height that text needs at its width.
TEST(FitToScreen, AWindowSizedTooLowOpensWithRoomForItsWrappedText)
{
    TBasicDialog dialog;
    auto* label = new QLabel(QStringLiteral("This utility will import your existing data into your new data files. "
                                            "You must be running it on a machine that also has the old program "
                                            "installed on it, and the old program must be closed."),
                             dialog.MainPanel());
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(dialog.MainPanel());
    layout->addWidget(label);
    dialog.resize(260, 40);
    dialog.show();
    kvProcessEvents();
    EXPECT_EQ(dialog.width(), 260);
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}

// At the texts it was made for the area asks for just its content; a
// content that would take the window past the small screen scrolls there,
// the scroll bar's room counted.
TEST(FitToScreen, TheAreaShowsItsContentWholeUntilTheWindowWouldOutgrowTheScreen)
{
    const QSize around(0, 100);
    const struct
    {
        QSize Content;
        QSize Area;
        bool Scrolls;
    } cases[] = {
        {{400, 300}, {400, 300}, false},
        {{2000, 300}, {1366, 300}, true},
        {{400, 1000}, {400, 668}, true},
    };
    for (const auto& c : cases) {
        auto* content = new QWidget;
        auto* inner = new QWidget(content);
        inner->setMinimumSize(c.Content);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(inner);
        TkvFittingScrollArea area(content, [around] { return around; });
        const int bar = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &area);
        QSize expected = c.Area;
        if (c.Content.width() > c.Area.width())
            expected.rheight() += bar;
        if (c.Content.height() > c.Area.height())
            expected.rwidth() += bar;
        expected = expected.boundedTo(kvSmallScreen() - around);
        EXPECT_EQ(area.minimumSizeHint(), expected) << c.Content.width() << "x" << c.Content.height();
        area.resize(area.minimumSizeHint());
        area.show();
        kvProcessEvents();
        const bool scrolls = area.horizontalScrollBar()->maximum() > 0 || area.verticalScrollBar()->maximum() > 0;
        EXPECT_EQ(scrolls, c.Scrolls) << c.Content.width() << "x" << c.Content.height();
    }
}

// The window lays out its own nested layouts afresh before it takes its
// size, but not the content's behind the area: a check box whose text grew
// after the content was first laid out (a dialog that names its plug-in)
// must still widen the area.
TEST(FitToScreen, TheAreaAsksForWhatItsContentNeedsNow)
{
    QWidget window;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout;
    auto* box = new QCheckBox(QStringLiteral("Sort"), content);
    column->addWidget(box);
    auto* columns = new QHBoxLayout(content);
    columns->addLayout(column);
    auto* area = new TkvFittingScrollArea(content, {}, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(area);
    window.adjustSize();
    box->setText(QStringLiteral("Sort Drop-Down Lists By Category (Restart Plugin To View)"));
    EXPECT_GE(area->sizeHint().width(), box->sizeHint().width());
    EXPECT_GE(area->minimumSizeHint().width(), box->minimumSizeHint().width());
}

// Made larger, the area drops the scroll bars it needed while small, though
// its wrapped text, measured beside a scroll bar, would need them still.
TEST(FitToScreen, TheAreaGrownToItsContentShowsNoScrollBar)
{
    auto* content = new QWidget;
    auto* label = new QLabel(QStringLiteral("Indicate the time you think it would take you or your crew to apply a "
                                            "4'x8' digital print to a prepared surface as in the example below."),
                             content);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(label);
    TkvFittingScrollArea area(content, {});
    area.resize(120, 60);
    area.show();
    kvProcessEvents();
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0);
    // A width at which the text would take one more line beside a scroll
    // bar.
    const int bar = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &area);
    int width = content->sizeHint().width();
    while (content->heightForWidth(width - bar) == content->heightForWidth(width))
        --width;
    area.resize(width, content->heightForWidth(width));
    kvProcessEvents();
    EXPECT_EQ(area.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(area.viewport()->size(), area.size());
}
