#include "BinPacker.h"
#include "Bin.h"
#include "PackedBinRenderer.h"
#include "Piece.h"
#include "Rolls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

const QColor cGrey(0x80, 0x80, 0x80);

QColor At(const QImage& aImage, int x, int y)
{
    return aImage.pixelColor(x, y);
}

// Writes the picture into the run's temporary folder and copies it to the
// build's artifacts folder, where a person can look at it after the run.
void KeepPicture(const QImage& aImage, const QString& aName)
{
    const QString tmp = qEnvironmentVariable("QUILLARY_TEST_TMP", QDir::tempPath());
    const QString path = QDir(tmp).filePath(aName);
    ASSERT_TRUE(aImage.save(path, "PNG")) << path.toStdString();
    const QString artifacts = qEnvironmentVariable("QUILLARY_TEST_ARTIFACTS");
    if (artifacts.isEmpty())
        return;
    QDir().mkpath(artifacts);
    const QString copy = QDir(artifacts).filePath(aName);
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(path, copy)) << copy.toStdString();
}

IPackedBinPtr FirstSheet(double aHeight, double aWidth, double aPieceHeight, double aPieceWidth, double aMargin,
                         int aQuantity)
{
    TBinPacker packer;
    const auto result = packer.Pack(std::make_shared<TBin>(aHeight, aWidth),
                                     std::make_shared<TPiece>(aPieceHeight, aPieceWidth, aMargin), aQuantity);
    return result ? result->GetPackedBins(0) : nullptr;
}

} // namespace

TEST(PackingRenderers, DefaultStyle)
{
    const TRenderer style;
    EXPECT_EQ(style.GetBinBorderColor(), QColor(Qt::black));
    EXPECT_EQ(style.GetBinColor(), QColor(Qt::white));
    EXPECT_EQ(style.GetPieceColor(), QColor(166, 202, 240));
    EXPECT_EQ(style.GetPieceBorderColor(), QColor(Qt::black));
    EXPECT_EQ(style.GetPieceBorderStyle(), Qt::SolidLine);
    EXPECT_EQ(style.GetMarginBorderColor(), QColor(166, 202, 240));
    EXPECT_EQ(style.GetMarginPenStyle(), Qt::DotLine);
}

TEST(PackingRenderers, SheetShowsOutlinePrintsAndFreeMaterial)
{
    // 96 x 48 with 10 x 5 prints, margin 0.5, 40 pieces: layout B, four
    // standing rows from the bottom edge.
    const auto sheet = FirstSheet(96, 48, 10, 5, 0.5, 40);
    ASSERT_TRUE(sheet);
    TPackedBinRenderer renderer;
    QImage picture;
    renderer.Render(sheet.get(), picture, 186, 130);
    KeepPicture(picture, QStringLiteral("packed-sheet.png"));
    ASSERT_EQ(picture.size(), QSize(186, 130));
    EXPECT_DOUBLE_EQ(renderer.DimFactorW(), 1.9375);
    EXPECT_NEAR(renderer.DimFactorH(), 2.7083, 1e-4);

    // The sheet's outline on all four sides.
    for (const QPoint p : {QPoint(0, 0), QPoint(185, 0), QPoint(0, 129), QPoint(185, 129), QPoint(90, 0), QPoint(0, 60)})
        EXPECT_EQ(At(picture, p.x(), p.y()), QColor(Qt::black)) << p.x() << "," << p.y();
    // The first piece stands in the bottom-left corner: its margin box starts
    // at Top 37 (100 px) and its print at 0.5 margin further in.
    const QRect print(0 + 0, 100 + 1, 10, 27); // x1 = 0 + trunc(0.96..), y1 = 100 + trunc(1.35..)
    EXPECT_EQ(At(picture, print.left() + 5, print.top() + 13), QColor(166, 202, 240));
    EXPECT_EQ(At(picture, print.left() + 5, print.top()), QColor(Qt::black)); // the print's own outline
    // The top of the sheet is free: 48 - 4 x 11 = 4 units left there.
    EXPECT_EQ(At(picture, 90, 5), QColor(Qt::white));

    // A null sheet leaves the picture as it was.
    QImage before = picture;
    renderer.Render(nullptr, picture, 50, 50);
    EXPECT_EQ(picture, before);
}

TEST(PackingRenderers, RollShowsTornEdgeAndLeavesOutPrintsPastThePicture)
{
    // 54 roll, 10 x 5 prints with 0.25 margin, 100 pieces: five standing rows
    // of 20, 110 long, longer than the picture shows.
    auto piece = std::make_shared<TPiece>(10, 5, 0.25);
    const auto roll = TRollPacker().Pack(54, piece, 100, true);
    ASSERT_TRUE(roll);
    ASSERT_EQ(roll->GetPackedPieces(0)->GetOrientation(), oVertical);
    TPackedRollRenderer renderer;
    QImage picture;
    const int width = 493, height = 352;
    renderer.Render(roll.get(), picture, width, height);
    KeepPicture(picture, QStringLiteral("packed-roll.png"));
    ASSERT_EQ(picture.size(), QSize(width, height));
    EXPECT_EQ(renderer.CanvasMaxWidth(), width);
    EXPECT_DOUBLE_EQ(renderer.DimFactorH(), (height - 10) / 54.0);
    EXPECT_DOUBLE_EQ(renderer.DimFactorW(), renderer.DimFactorH());

    // Grey around the roll, the roll's edges in black (below the last row of
    // prints, whose dotted margin boxes would cover the edge).
    for (const QPoint p : {QPoint(2, 2), QPoint(2, height - 2), QPoint(width - 3, 100), QPoint(width - 3, height - 3)})
        EXPECT_EQ(At(picture, p.x(), p.y()), cGrey) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(5, 341), QPoint(200, height - 6), QPoint(470, 5)})
        EXPECT_EQ(At(picture, p.x(), p.y()), QColor(Qt::black)) << p.x() << "," << p.y();
    // The torn edge: its first tooth reaches aWidth - 6 one step down and is
    // filled; the notch below it stays grey.
    const int step = height / 40;
    EXPECT_EQ(At(picture, width - 6, 5 + step), QColor(Qt::black));
    EXPECT_EQ(At(picture, width - 8, 5 + step), QColor(Qt::white));
    EXPECT_EQ(At(picture, width - 8, 5 + 2 * step), cGrey);
    // The fill replaced the grey inside: below the rows and up to the torn edge.
    EXPECT_EQ(At(picture, 200, 341), QColor(Qt::white));
    EXPECT_EQ(At(picture, width - 12, height / 2), QColor(Qt::white));

    // The first print in sky blue; columns past the right edge left out, so
    // the material shows where the 14th column would be.
    const int px1 = 5 + renderer.PixelsW(0.25);
    EXPECT_EQ(At(picture, px1 + renderer.PixelsW(2.5), px1 + renderer.PixelsH(5)), QColor(166, 202, 240));
    EXPECT_EQ(At(picture, 5 + renderer.PixelsW(13 * 5.5 + 2.75), px1 + renderer.PixelsH(5)), QColor(Qt::white));
    for (int y = 0; y < height; ++y)
        for (int x = width - 10; x < width; ++x)
            ASSERT_NE(At(picture, x, y), QColor(166, 202, 240)) << x << "," << y;
}

TEST(PackingRenderers, ScanLineFloodFillStaysInsideItsBorder)
{
    // A black ring with a diagonal gap-free side around a grey field.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(cGrey);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawPolyline(QPolygon({QPoint(5, 5), QPoint(30, 5), QPoint(35, 15), QPoint(30, 25), QPoint(5, 25), QPoint(5, 5)}));
    painter.end();
    ScanLineFloodFill(image, QPoint(10, 10), Qt::white);
    EXPECT_EQ(At(image, 10, 10), QColor(Qt::white));
    EXPECT_EQ(At(image, 31, 15), QColor(Qt::white)); // into the pointed end
    EXPECT_EQ(At(image, 36, 15), cGrey);             // beyond the diagonal sides
    EXPECT_EQ(At(image, 2, 2), cGrey);
    EXPECT_EQ(At(image, 5, 15), QColor(Qt::black));
    // A seed outside the picture or on the fill colour changes nothing.
    const QImage before = image;
    ScanLineFloodFill(image, QPoint(-1, 3), Qt::red);
    ScanLineFloodFill(image, QPoint(10, 10), Qt::white);
    EXPECT_EQ(image, before);
}
