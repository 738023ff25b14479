/*
 * Turns a finished packing into plain boxes and tests them for count, size, containment and
 * overlap, giving back readable problems instead of throwing. Sheets and rolls both go through
 * BoxesOf into CheckBoxes, so they are held to the same rules. The sheet check first adds tests of
 * its own for sheet size and empty sheets. Comparisons allow ten times the packers' relative
 * slack, so rounding in the layout arithmetic is not reported.
 */
#include "PackingValidity.h"

#include "PackingArithmetic.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace PackingValidity {

namespace {

bool Near(double a, double b)
{
    // The tolerance grows with the larger value but never drops below that for 1: about 1e-8 for
    // sides under 1, and 1e-6 for sides of 100. NaN is near nothing, so it counts as a mismatch.
    return std::fabs(a - b) <= PackingArithmetic::cRelativeSlack * std::max({1.0, std::fabs(a), std::fabs(b)}) * 10;
}

double Slack(double aScale)
{
    return PackingArithmetic::cRelativeSlack * std::max(1.0, std::fabs(aScale)) * 10;
}

QString Describe(const TPlacedBox& aBox)
{
    return QStringLiteral("sheet %1 at (%2, %3) size %4 x %5")
        .arg(aBox.Bin).arg(aBox.Left).arg(aBox.Top).arg(aBox.Width).arg(aBox.Height);
}

TPlacedBox BoxOf(const IPackedPiece& aPiece, int aBin)
{
    // A horizontal piece has its long margin side along x; any other orientation swaps the two
    // extents.
    const bool lying = aPiece.GetOrientation() == oHorizontal;
    return {aBin, aPiece.GetLeft(), aPiece.GetTop(), lying ? aPiece.GetLongMargin() : aPiece.GetShortMargin(),
            lying ? aPiece.GetShortMargin() : aPiece.GetLongMargin()};
}

} // namespace

QStringList CheckBoxes(const std::vector<TPlacedBox>& aBoxes, double aContainerWidth, double aContainerHeight,
                       double aBoxLong, double aBoxShort, int aQuantity)
{
    QStringList problems;
    auto report = [&problems](const QString& aProblem) {
        // Stops at 20 messages, so a badly broken layout stays readable. Earlier tests fill the
        // list first, and overlaps may then go unlisted.
        if (problems.size() < 20)
            problems << aProblem;
    };
    // A negative quantity asks for nothing, so an empty layout satisfies it.
    if (int(aBoxes.size()) != std::max(aQuantity, 0))
        report(QStringLiteral("%1 boxes placed, %2 asked").arg(aBoxes.size()).arg(aQuantity));

    // One slack per axis, taken from the container's size, serves both the edge test and the
    // overlap test.
    const double slackW = Slack(aContainerWidth);
    const double slackH = Slack(aContainerHeight);
    for (const TPlacedBox& box : aBoxes) {
        const bool sized = (Near(box.Width, aBoxLong) && Near(box.Height, aBoxShort))
            || (Near(box.Width, aBoxShort) && Near(box.Height, aBoxLong));
        if (!sized)
            report(QStringLiteral("wrong size: ") + Describe(box));
        if (box.Left < -slackW || box.Top < -slackH || box.Left + box.Width > aContainerWidth + slackW
            || box.Top + box.Height > aContainerHeight + slackH)
            report(QStringLiteral("outside: ") + Describe(box));
    }

    // Sweep along x: a box can only overlap the boxes that start before it ends.
    std::vector<size_t> order(aBoxes.size());
    // Sorts indexes rather than boxes, since the caller's vector is const. Grouping by sheet and
    // then by left edge is what lets the inner loop below stop early.
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&aBoxes](size_t a, size_t b) {
        return aBoxes[a].Bin != aBoxes[b].Bin ? aBoxes[a].Bin < aBoxes[b].Bin : aBoxes[a].Left < aBoxes[b].Left;
    });
    for (size_t i = 0; i < order.size(); ++i) {
        const TPlacedBox& a = aBoxes[order[i]];
        for (size_t j = i + 1; j < order.size(); ++j) {
            const TPlacedBox& b = aBoxes[order[j]];
            // Every later box is on another sheet or starts at least as far right, so none can
            // overlap a. Boxes that merely touch pass: with a from 0 to 0.4, a box starting at 0.4
            // ends the loop.
            if (b.Bin != a.Bin || b.Left >= a.Left + a.Width - slackW)
                break;
            // The x extents already overlap here, so only y is left to test, again letting shared
            // edges pass.
            if (b.Top < a.Top + a.Height - slackH && a.Top < b.Top + b.Height - slackH)
                report(QStringLiteral("overlap: ") + Describe(a) + QStringLiteral(" and ") + Describe(b));
        }
    }
    return problems;
}

std::vector<TPlacedBox> BoxesOf(const IPackedBins& aPackedBins)
{
    std::vector<TPlacedBox> boxes;
    for (int b = 0; b < aPackedBins.GetCount(); ++b) {
        const auto bin = aPackedBins.GetPackedBins(b);
        for (int i = 0; i < bin->NumPieces(); ++i)
            boxes.push_back(BoxOf(*bin->GetPackedPieces(i), b));
    }
    return boxes;
}

std::vector<TPlacedBox> BoxesOf(const IPackedRoll& aPackedRoll)
{
    std::vector<TPlacedBox> boxes;
    boxes.reserve(size_t(aPackedRoll.Count()));
    for (int i = 0; i < aPackedRoll.Count(); ++i)
        boxes.push_back(BoxOf(*aPackedRoll.GetPackedPieces(i), 0));
    return boxes;
}

QStringList CheckPackedBins(const IPackedBins* aPackedBins, const IBin& aSampleBin, const IPiece& aSamplePiece,
                            int aQuantity)
{
    if (!aPackedBins)
        return {QStringLiteral("no packing")};
    QStringList problems;
    for (int b = 0; b < aPackedBins->GetCount(); ++b) {
        const auto bin = aPackedBins->GetPackedBins(b);
        // Sizes are compared with the sample because CheckBoxes measures every box against the
        // sample sheet, not against its own.
        if (!Near(bin->GetLongDim(), aSampleBin.GetLongDim()) || !Near(bin->GetShortDim(), aSampleBin.GetShortDim()))
            problems << QStringLiteral("sheet %1 is not the sample sheet's size").arg(b);
        if (bin->NumPieces() == 0)
            problems << QStringLiteral("sheet %1 is empty").arg(b);
    }
    // The sheet's long side is passed as the width, matching boxes whose Left runs along it. The
    // limit of 20 covers only the problems CheckBoxes finds, not those gathered above.
    return problems + CheckBoxes(BoxesOf(*aPackedBins), aSampleBin.GetLongDim(), aSampleBin.GetShortDim(),
                                 aSamplePiece.GetLongMargin(), aSamplePiece.GetShortMargin(), aQuantity);
}

QStringList CheckPackedRoll(const IPackedRoll* aPackedRoll, const IPiece& aSamplePiece, int aQuantity)
{
    if (!aPackedRoll)
        return {QStringLiteral("no packing")};
    // The container is the roll's own reported size, so this shows that the boxes fit what the
    // roll claims, not any width asked for.
    return CheckBoxes(BoxesOf(*aPackedRoll), aPackedRoll->GetWidth(), aPackedRoll->GetHeight(),
                      aSamplePiece.GetLongMargin(), aSamplePiece.GetShortMargin(), aQuantity);
}

} // namespace PackingValidity
