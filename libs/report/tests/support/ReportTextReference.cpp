#include "ReportTextReference.h"

#include "kvReportEngine.h"
#include "kvReportText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The document the engine made for a plain text, as it made it.
std::unique_ptr<QTextDocument> ReferenceDocument(const TkvReportElement& aElement)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(kvLayoutDevice());
    doc->setDocumentMargin(0);
    doc->setDefaultFont(aElement.LayoutFont());
    QTextOption option = doc->defaultTextOption();
    option.setAlignment(aElement.Alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(aElement.Wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    doc->setDefaultTextOption(option);
    doc->setPlainText(aElement.Text);
    doc->setTextWidth(aElement.Rect.width() / kvMMPerLayoutPixel);
    return doc;
}

using TVisit = std::function<void(const QTextLine&, const QPointF&, const QString&)>;

// Each line as it is painted and read back: its place, its natural box
// (where its words stand, by the alignment) and its words.
std::vector<std::string> Lines(const std::function<void(const TVisit&)>& aForEachLine)
{
    std::vector<std::string> lines;
    aForEachLine([&](const QTextLine& aLine, const QPointF& aAt, const QString& aParagraph) {
        const QRectF natural = aLine.naturalTextRect().translated(aAt);
        std::ostringstream line;
        line.precision(17);
        line << aAt.x() + aLine.x() << ',' << aAt.y() + aLine.y() << " [" << natural.left() << ',' << natural.top()
             << ' ' << natural.width() << 'x' << natural.height() << "] \""
             << aParagraph.mid(aLine.textStart(), aLine.textLength()).toStdString() << '"';
        lines.push_back(line.str());
    });
    return lines;
}

} // namespace

void ExpectLaidOutAsItsDocument(const TkvReportElement& aElement)
{
    if (aElement.Kind != TkvReportElement::PlainText)
        return;
    SCOPED_TRACE("\"" + aElement.Text.toStdString() + "\" in " + aElement.LayoutFont().toString().toStdString() + ", "
                 + std::to_string(aElement.Rect.width()) + " mm, alignment " + std::to_string(int(aElement.Alignment))
                 + (aElement.Wraps() ? ", wrapped" : ", on one line"));
    const std::unique_ptr<QTextDocument> doc = ReferenceDocument(aElement);
    std::vector<double> bottoms;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            bottoms.push_back(layout->blockBoundingRect(block).top() + block.layout()->lineAt(i).rect().bottom());
    EXPECT_EQ(aElement.Measure().Height, doc->size().height());
    EXPECT_EQ(aElement.Measure().LineBottoms, bottoms);

    const TkvTextSetting setting{aElement.LayoutFont(), aElement.Alignment, aElement.Wraps(),
                                 aElement.Rect.width() / kvMMPerLayoutPixel};
    const TkvLaidOutText laidOut(aElement.Text, false, setting);
    EXPECT_EQ(laidOut.Height(), doc->size().height());
    const std::vector<std::string> lines = Lines([&](const TVisit& aVisit) { laidOut.ForEachLine(aVisit); });
    const std::vector<std::string> documentLines = Lines([&](const TVisit& aVisit) {
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                aVisit(block.layout()->lineAt(i), layout->blockBoundingRect(block).topLeft(), block.text());
    });
    EXPECT_EQ(lines, documentLines);
}
