#include "UiTestSupport.h"

#include "kvuiCaptionPanel.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The panel shows its own colour behind a caption that stands out from it,
// larger and bolder than the window's text; what a window adds to the row
// comes after the caption, at the right-hand end.
TEST(CaptionPanel, NamesItsWindowInLargeTypeOnItsOwnColour)
{
    const struct
    {
        QColor Background;
        QColor Text;
    } cases[] = {
        {Qt::white, Qt::black},
        {QColor(128, 0, 0), Qt::white},
    };
    for (const auto& c : cases) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new TkvCaptionPanel(&window, "CaptionLabel", QStringLiteral("Open Estimates"), c.Background);
        auto* button = new QToolButton(panel);
        panel->Row()->addWidget(button);
        layout->addWidget(panel);
        layout->addStretch(1);
        window.resize(400, 120);
        window.show();
        kvProcessEvents();

        EXPECT_EQ(panel->objectName(), QStringLiteral("CaptionPanel"));
        QLabel* caption = window.findChild<QLabel*>(QStringLiteral("CaptionLabel"));
        ASSERT_EQ(caption, panel->Caption());
        EXPECT_EQ(caption->text(), QStringLiteral("Open Estimates"));
        EXPECT_EQ(caption->palette().color(QPalette::WindowText), c.Text);
        EXPECT_TRUE(caption->font().bold());
        EXPECT_GT(caption->font().pointSizeF(), window.font().pointSizeF());
        EXPECT_EQ(panel->grab().toImage().pixelColor(1, 1), c.Background) << c.Background.name().toStdString();
        EXPECT_GT(button->geometry().left(), caption->geometry().right());
        EXPECT_GT(button->geometry().right(), panel->width() - 20);
    }
}
