#include "kvBinPackerRenderFrame.h"
#include "kvRollPackerRenderFrame.h"

#include "Bin.h"
#include "BinPacker.h"
#include "MixedOrientationPackingStrategy.h"
#include "PackedBinRenderer.h"
#include "Piece.h"
#include "Rolls.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <limits>

namespace {

const QColor cSkyBlue(166, 202, 240);
const QColor cGrey(0x80, 0x80, 0x80);

IPackedBinPtr FirstSheet(double aHeight, double aWidth, double aPieceHeight, double aPieceWidth, int aQuantity)
{
    const auto result = TBinPacker().Pack(std::make_shared<TBin>(aHeight, aWidth),
                                          std::make_shared<TPiece>(aPieceHeight, aPieceWidth, 0), aQuantity,
                                          std::make_shared<TMixedOrientationPackingStrategy>());
    return result ? result->GetPackedBins(0) : nullptr;
}

QString LabelText(const QWidget& aFrame, const char* aName)
{
    const auto* label = aFrame.findChild<QLabel*>(QLatin1String(aName));
    return label ? label->text() : QStringLiteral("<missing>");
}

const TImage& Picture(const QWidget& aFrame)
{
    const auto* image = aFrame.findChild<TImage*>(QStringLiteral("Image6"));
    if (!image)
        throw std::runtime_error("no Image6");
    return *image;
}

// The frame as it appears on screen, at the picture's place.
QColor Shown(QWidget& aFrame, const TImage& aImage, int x, int y)
{
    const QPoint at = aImage.mapTo(&aFrame, QPoint(x, y));
    return aFrame.grab().toImage().pixelColor(at);
}

void ExpectChildren(const QWidget& aFrame, const QStringList& aNames)
{
    for (const QString& name : aNames)
        EXPECT_TRUE(aFrame.findChild<QWidget*>(name)) << name.toStdString();
}

} // namespace

TEST(PackerRenderFrames, DimensionsReadLikeGeneralNumbersWithTheUnit)
{
    struct TCase { double Value; TQLUnit Unit; const char* Text; };
    const TCase cases[] = {
        {96, euInches, "96in"},
        {1.5, euFeet, "1.5ft"},
        {1220, euMillimeters, "1220mm"},
        {0.1 + 0.2, euMeters, "0.3m"},          // 15 significant digits hide the binary residue
        {2440 / 25.4, euInches, "96.0629921259843in"},
        {-2.25, euCentimeters, "-2.25cm"},
        {0, euInches, "0in"},
        {0.00001, euMeters, "0.00001m"},
        {0.000001, euMeters, "1E-06m"},
        {1.5e20, euInches, "1.5E20in"},
        {999999999999999.9, euInches, "1E15in"},  // rounds up into the next power of ten
        {12, euUnknown, "12"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatDimension(c.Value, c.Unit).toStdString(), c.Text) << c.Value;
}

TEST(BinPackerRenderFrame, ShowsTheSheetWithItsSidesAndKeepsThePictureWithoutOne)
{
    TBinPackerRenderFrame frame;
    EXPECT_EQ(frame.size(), QSize(209, 164));
    ExpectChildren(frame, {"pnlBkgnd", "pnlMain", "pnlLeftDimension", "lblLeftDimension", "pnlTopDimension",
                           "lblTopDimension", "ThePanel", "Image6", "Shape1"});
    auto* pnlMain = frame.findChild<QWidget*>(QStringLiteral("pnlMain"));
    const TImage& image = Picture(frame);

    // 96 x 48 with 10 x 5 prints: 85 on the first sheet, layout B.
    const auto sheet = FirstSheet(48, 96, 10, 5, 100);
    ASSERT_TRUE(sheet);
    frame.RefreshImage(48, 96, euInches, sheet);
    EXPECT_EQ(LabelText(frame, "lblTopDimension"), QStringLiteral("96in"));
    EXPECT_EQ(LabelText(frame, "lblLeftDimension"), QStringLiteral("48in"));
    // Width 209 - 13; height trunc(48 x 196 / 96) + 13, centred.
    EXPECT_EQ(pnlMain->geometry(), QRect(0, 26, 196, 111));
    EXPECT_EQ(image.size(), QSize(196 - 13 - 10, 98 - 10));

    // The picture is the sheet drawn in the default style at the picture's size.
    TPackedBinRenderer renderer;
    QImage expected;
    renderer.Render(sheet.get(), expected, image.width(), image.height());
    ASSERT_EQ(image.Picture().size(), image.size());
    EXPECT_EQ(image.Picture(), expected);
    // On screen: the outline at the corner, a print inside the first row's
    // first piece (standing, from the bottom-left corner), grey around.
    EXPECT_EQ(Shown(frame, image, 0, 0), QColor(Qt::black));
    EXPECT_EQ(Shown(frame, image, renderer.PixelsW(2.5), image.height() - renderer.PixelsH(5)), cSkyBlue);
    EXPECT_EQ(Shown(frame, image, -2, 10), cGrey);

    // No sheet: the labels and the panel follow, the picture stays.
    const QImage before = image.Picture();
    frame.RefreshImage(60, 30, euMillimeters, nullptr);
    EXPECT_EQ(LabelText(frame, "lblTopDimension"), QStringLiteral("30mm"));
    EXPECT_EQ(LabelText(frame, "lblLeftDimension"), QStringLiteral("60mm"));
    EXPECT_EQ(pnlMain->geometry(), QRect(60, 0, 88, 151));
    EXPECT_EQ(image.Picture(), before);
}

TEST(BinPackerRenderFrame, MainPanelFollowsTheSheetsProportions)
{
    struct TCase { double Width, Length; QRect Panel; };
    const QRect designed(0, 0, 209, 164);
    const TCase cases[] = {
        {48, 96, QRect(0, 26, 196, 111)},   // long sheet: full width, centred vertically
        {12, 18, QRect(0, 10, 196, 143)},
        {60, 30, QRect(60, 0, 88, 151)},    // taller than long: full height, centred across
        // Nearly square: fitted to the width it would pass the frame's
        // height, so it is fitted to the height.
        {20, 24, QRect(7, 0, 194, 151)},
        {10, 10, QRect(22, 0, 164, 151)},
        {0, 10, designed},                  // no size: the panel stays
        {10, std::numeric_limits<double>::quiet_NaN(), designed},
    };
    for (const TCase& c : cases) {
        TBinPackerRenderFrame frame;
        frame.RefreshImage(c.Width, c.Length, euInches, nullptr);
        const QRect panel = frame.findChild<QWidget*>(QStringLiteral("pnlMain"))->geometry();
        EXPECT_EQ(panel, c.Panel) << c.Width << " x " << c.Length;
        EXPECT_TRUE(designed.contains(panel)) << c.Width << " x " << c.Length;
    }
}

TEST(RollPackerRenderFrame, ShowsTheRollWithItsWidthAcross)
{
    TRollPackerRenderFrame frame;
    EXPECT_EQ(frame.size(), QSize(493, 352));
    ExpectChildren(frame, {"pnlBkgnd", "pnlMain", "pnlLeftDimension", "lblLeftDimension", "ThePanel", "Image6"});
    EXPECT_FALSE(frame.findChild<QWidget*>(QStringLiteral("pnlTopDimension")));
    const TImage& image = Picture(frame);
    EXPECT_EQ(image.mapTo(&frame, QPoint(0, 0)), QPoint(13, 0));
    EXPECT_EQ(image.size(), QSize(480, 352));

    // 54 roll, 10 x 5 prints, 7 of them: one column of lying prints.
    const auto roll = TRollPacker().Pack(54, std::make_shared<TPiece>(10, 5, 0), 7, true);
    ASSERT_TRUE(roll);
    frame.RefreshImage(54, euInches, roll);
    EXPECT_EQ(LabelText(frame, "lblLeftDimension"), QStringLiteral("54in"));

    TPackedRollRenderer renderer;
    QImage expected;
    renderer.Render(roll.get(), expected, image.width(), image.height());
    EXPECT_EQ(image.Picture(), expected);
    // On screen: grey around the roll, a print near its start, the material
    // beyond the column, the torn edge's first tooth.
    EXPECT_EQ(Shown(frame, image, 2, 2), cGrey);
    EXPECT_EQ(Shown(frame, image, 5 + renderer.PixelsW(5), 5 + renderer.PixelsH(2.5)), cSkyBlue);
    EXPECT_EQ(Shown(frame, image, 5 + renderer.PixelsW(20), 5 + renderer.PixelsH(2.5)), QColor(Qt::white));
    EXPECT_EQ(Shown(frame, image, image.width() - 6, 5 + image.height() / 40), QColor(Qt::black));

    // No roll: only the label changes.
    const QImage before = image.Picture();
    frame.RefreshImage(1.37, euMeters, nullptr);
    EXPECT_EQ(LabelText(frame, "lblLeftDimension"), QStringLiteral("1.37m"));
    EXPECT_EQ(image.Picture(), before);
}
