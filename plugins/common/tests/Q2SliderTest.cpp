// The pricing windows' slider: where a drag puts it, snapping near the
// quarter marks, clamping, and writing the bound attribute.
#include "Q2Slider.h"

#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

TEST(Q2Slider, SnapsNearTheQuarterMarksOnly)
{
    const std::pair<int, int> cases[] = {{22, 22}, {23, 25}, {27, 25}, {28, 28}, {47, 47}, {48, 50},
                                         {49, 50}, {52, 50}, {53, 53}, {73, 75}, {77, 75}, {78, 78}};
    for (const auto& [position, snapped] : cases)
        EXPECT_EQ(TQ2Slider::Snapped(position), snapped) << position;
}

TEST(Q2Slider, PositionsAreClampedAndTheThumbFollowsTheTrack)
{
    TQ2Slider slider;
    slider.resize(110, 40); // a track 100 pixels long
    EXPECT_EQ(slider.Position(), 50);
    slider.SetPosition(130);
    EXPECT_EQ(slider.Position(), 100);
    slider.SetPosition(-5);
    EXPECT_EQ(slider.Position(), 0);
    slider.SetPosition(40);
    EXPECT_EQ(slider.ThumbX(), 45);
    // Dragging left of the track or right of it stops at its ends.
    EXPECT_EQ(slider.PositionAt(-20, false), 0);
    EXPECT_EQ(slider.PositionAt(500, false), 100);
    EXPECT_EQ(slider.PositionAt(54, false), 49);
    EXPECT_EQ(slider.PositionAt(54, true), 50);
    EXPECT_EQ(slider.PositionAt(52, true), 47);
}

TEST(Q2Slider, ADragWithSnapOrCtrlSnaps)
{
    TQ2Slider slider;
    slider.resize(110, 40);
    int changes = 0;
    QObject::connect(&slider, &TQ2Slider::Changed, [&] { ++changes; });
    const int y = slider.height() - 8;
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(54, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(54, y));
    EXPECT_EQ(slider.Position(), 49);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::ControlModifier, QPoint(79, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::ControlModifier, QPoint(79, y));
    EXPECT_EQ(slider.Position(), 75); // 74 snaps
    slider.SetSnap(true);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(52, y));
    EXPECT_EQ(slider.Position(), 47);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(52, y));
    EXPECT_EQ(changes, 3);
    slider.setEnabled(false);
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, y));
    EXPECT_EQ(slider.Position(), 47);
}

// A caption longer than the slider is wide (a long text of another
// language) stops short of the position with an ellipsis, and shows whole
// as the tip over it; a caption that fits is painted whole.
TEST(Q2Slider, ALongCaptionStopsShortOfThePosition)
{
    TQ2Slider slider;
    slider.resize(160, slider.sizeHint().height());
    const QString caption = QStringLiteral("Materialeinrichtungsgebührenberechnungsgrundlage");
    slider.SetCaption(caption);
    EXPECT_EQ(slider.accessibleName(), caption);

    const QImage image = slider.grab().toImage();
    const QFontMetrics metrics = slider.fontMetrics();
    const int positionLeft = slider.width() - 8 - metrics.horizontalAdvance(QStringLiteral("50%"));
    const auto inked = [&](int x) {
        for (int y = 0; y < metrics.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        return false;
    };
    bool captionInk = false;
    for (int x = 0; x < 20; ++x)
        captionInk = captionInk || inked(x);
    EXPECT_TRUE(captionInk);
    for (int x = positionLeft - 6; x < positionLeft; ++x)
        EXPECT_FALSE(inked(x)) << "the caption runs into the position at x " << x;
    EXPECT_TRUE(slider.ShownCaption().endsWith(QChar(0x2026)));

    QHelpEvent overCaption(QEvent::ToolTip, QPoint(10, 2), slider.mapToGlobal(QPoint(10, 2)));
    QCoreApplication::sendEvent(&slider, &overCaption);
    EXPECT_EQ(QToolTip::text(), caption);
    QToolTip::hideText();

    slider.SetCaption(QStringLiteral("Prep"));
    EXPECT_EQ(slider.ShownCaption(), QStringLiteral("Prep"));
    // Without the position the caption has the whole width.
    slider.SetCaption(caption);
    const QString besidePosition = slider.ShownCaption();
    slider.SetShowPosition(false);
    EXPECT_GT(slider.ShownCaption().size(), besidePosition.size());
}

} // namespace
