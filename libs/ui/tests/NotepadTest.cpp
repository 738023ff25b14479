/*
 * Checks the notepad and the shaded line by drawing them into an image and reading single pixels,
 * which pins down borders, rules, sheet edges and gradient ends exactly. The last test leaves
 * drawing aside and follows the tag value -1 as it passes from one line to another. Sizes are
 * chosen so that expected positions and colours can be worked out by hand.
 */
#include "Notepad.h"
#include "ShadeLine.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The image has exactly the widget's size, so image coordinates are widget coordinates and the
// last column is width - 1.
QImage Render(QWidget& aWidget)
{
    QImage image(aWidget.size(), QImage::Format_RGB32);
    aWidget.render(&image);
    return image;
}

QColor At(const QImage& aImage, int aX, int aY)
{
    return aImage.pixelColor(aX, aY);
}

// Expected colours, compared exactly: a change of a default colour in the widget has to be
// repeated here.
const QColor cYellowPaper(255, 255, 220), cRule(191, 255, 255), cMargin(255, 191, 255), cGrey(128, 128, 128);

} // namespace

TEST(Notepad, AYellowPadFillsThePanelWithRulesAndTwoMarginLines)
{
    TNotepad pad;
    pad.resize(200, 120);
    EXPECT_EQ(pad.SheetWidth(), 200);
    const QImage plain = Render(pad);
    EXPECT_EQ(At(plain, 0, 0), cGrey);         // the sheet's border
    EXPECT_EQ(At(plain, 199, 119), cGrey);
    EXPECT_EQ(At(plain, 20, 30), cYellowPaper);
    EXPECT_EQ(At(plain, 20, 60), cRule);        // first rule at the top margin, then every 16
    EXPECT_EQ(At(plain, 20, 76), cRule);
    EXPECT_EQ(At(plain, 198, 60), cRule);
    EXPECT_EQ(At(plain, 199, 60), cGrey); // rules leave the border alone
    EXPECT_EQ(At(plain, 40, 10), cMargin);      // margin lines at 40 and 43
    EXPECT_EQ(At(plain, 43, 10), cMargin);
    EXPECT_EQ(At(plain, 41, 10), cYellowPaper);

    pad.SetY_Spacing(2);
    // The spacing is read back after a render, so the check covers the value that painting works
    // with and leaves behind.
    Render(pad);
    EXPECT_EQ(pad.Y_Spacing(), 5); // raised, and kept
}

TEST(Notepad, SheetsBelowShowAlongTheRightAndBottomEdges)
{
    TNotepad pad;
    pad.SetPadStyle(psQuadrille);
    pad.SetShowPad(true);
    pad.SetFloatBorderX(4);
    pad.SetFloatBorderY(4);
    pad.resize(100, 80);
    EXPECT_EQ(pad.SheetWidth(), 93);
    const QImage image = Render(pad);
    const QColor paper(250, 255, 255);
    EXPECT_EQ(At(image, 3, 3), pad.palette().color(QPalette::Window)); // outside the sheet
    // The sheet begins at the border of 4, and the first vertical rule lies one step of 16 further
    // in, at x = 20. Row 30 is used so that it is seen between horizontal rules.
    EXPECT_EQ(At(image, 4 + 16, 30), cRule);                            // squares
    EXPECT_EQ(At(image, 93, 40), paper);                                // first sheet edge
    EXPECT_EQ(At(image, 94, 40), cGrey);                                // second
    EXPECT_EQ(At(image, 95, 40), paper);                                // third
    // The bottom edge mirrors the right one: column 94 is 6 short of the width 100, and row 74 is
    // 6 short of the height 80, so both hit the second, grey sheet edge.
    EXPECT_EQ(At(image, 50, 74), cGrey);
}

TEST(ShadeLine, GradientsRunAndMirrorByDirection)
{
    QWidget parent;
    parent.resize(256, 40);
    TShadeLine line(&parent);
    EXPECT_EQ(line.geometry(), QRect(0, 0, 256, 5)); // along the parent's top
    line.SetStartColor(QColor(0, 0, 0));
    line.SetEndColor(QColor(255, 255, 255));

    line.SetDirection(bdLeft);
    // At a width of 256 each column is one grey level, so column 128 must be exactly (128, 128,
    // 128) and the last column pure white.
    line.resize(256, 2);
    QImage image = Render(line);
    EXPECT_EQ(At(image, 0, 1), QColor(0, 0, 0));
    EXPECT_EQ(At(image, 128, 1), QColor(128, 128, 128));
    EXPECT_EQ(At(image, 255, 0), QColor(255, 255, 255));

    // The width is still 256, so each mirrored half takes 128 columns: black at 0 and 255, white
    // where they meet at 127.
    line.SetDirection(bdVertIn);
    image = Render(line);
    EXPECT_EQ(At(image, 0, 0), QColor(0, 0, 0)); // start colour at both edges
    EXPECT_EQ(At(image, 255, 0), QColor(0, 0, 0));
    EXPECT_EQ(At(image, 127, 0), QColor(255, 255, 255));

    line.SetDirection(bdHorzIn);
    // Now the colours run down the widget, so it is made 256 high to give each half 128 rows.
    line.resize(10, 256);
    image = Render(line);
    EXPECT_EQ(At(image, 5, 0), QColor(255, 255, 255)); // end colour at top and bottom
    EXPECT_EQ(At(image, 5, 255), QColor(255, 255, 255));
    EXPECT_EQ(At(image, 5, 128), QColor(0, 0, 0));
}

TEST(ShadeLine, OneLineAtATimeCarriesTheTagMinusOne)
{
    TShadeLine a, b;
    // The value -1 has one holder at a time: when b takes it, a falls back to 0.
    a.SetTag(-1);
    b.SetTag(-1);
    EXPECT_EQ(a.Tag(), 0);
    EXPECT_EQ(b.Tag(), -1);
    {
        // c takes the tag from b and is then destroyed while holding it. The shared record of the
        // holder must be cleared with it, or the next SetTag(-1) would reach a dead object.
        TShadeLine c;
        c.SetTag(-1);
        EXPECT_EQ(b.Tag(), 0);
    }
    a.SetTag(-1); // c is gone: nobody to take it from
    EXPECT_EQ(a.Tag(), -1);
    TShadeLine copy;
    copy.SetDirection(bdDown);
    a.Assign(copy);
    EXPECT_EQ(a.Direction(), bdDown);
}
