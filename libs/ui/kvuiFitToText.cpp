#include "kvuiFitToText.h"

#include "kvuiDisplayFormats.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

void kvFitComboToItems(QComboBox* aCombo)
{
    aCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    aCombo->setSizePolicy(QSizePolicy::Minimum, aCombo->sizePolicy().verticalPolicy());
}

int kvHeaderCaptionWidth(const QHeaderView* aHeader, int aLogical)
{
    if (!aHeader->model())
        return 0;
    const QString text = aHeader->model()->headerData(aLogical, aHeader->orientation(), Qt::DisplayRole).toString();
    if (text.isEmpty())
        return 0;
    QFont font = aHeader->font();
    if (const QVariant f = aHeader->model()->headerData(aLogical, aHeader->orientation(), Qt::FontRole); f.isValid())
        font = f.value<QFont>();
    // A header that highlights the sections of the selection draws their
    // captions bold (a whole selected row: every caption).
    if (aHeader->highlightSections())
        font.setBold(true);
    const int margin = 2 * aHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, aHeader);
    int width = QFontMetrics(font).size(0, text).width() + margin;
    if (aHeader->isSortIndicatorShown())
        width += aHeader->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, aHeader) + margin / 2;
    return width;
}

namespace {

// Widens aHeader's sections to their captions; returns the width every
// shown caption needs when one of them stretches, else 0.
int FitSections(QHeaderView* aHeader)
{
    if (aHeader->orientation() != Qt::Horizontal)
        return 0;
    int lastShown = -1;
    for (int visual = aHeader->count() - 1; visual >= 0 && lastShown < 0; --visual)
        if (!aHeader->isSectionHidden(aHeader->logicalIndex(visual)))
            lastShown = aHeader->logicalIndex(visual);
    bool stretches = false;
    int total = 0;
    for (int logical = 0; logical < aHeader->count(); ++logical) {
        if (aHeader->isSectionHidden(logical))
            continue;
        const int needed = kvHeaderCaptionWidth(aHeader, logical);
        if (aHeader->sectionResizeMode(logical) == QHeaderView::Stretch
            || (logical == lastShown && aHeader->stretchLastSection())) {
            stretches = true;
            total += needed;
            continue;
        }
        if (aHeader->sectionSize(logical) < needed)
            aHeader->resizeSection(logical, needed);
        total += aHeader->sectionSize(logical);
    }
    return stretches ? total : 0;
}

} // namespace

int kvCellTextWidth(const QTableView* aGrid, const QString& aText)
{
    // The style places a cell's text in a rectangle of the size the text
    // needs (its margins included), bounded by the cell: in a cell wide
    // enough, that size.
    QStyleOptionViewItem option;
    option.initFrom(aGrid);
    option.font = aGrid->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = aText;
    option.rect = QRect(0, 0, QWIDGETSIZE_MAX / 2, option.fontMetrics.height() + 4);
    const int text = aGrid->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, aGrid).width();
    // A grid with lines draws them inside its columns.
    return text + (aGrid->showGrid() ? 1 : 0);
}

void kvFitColumnToCellText(QTableView* aGrid, int aColumn, const QString& aText)
{
    const int needed = kvCellTextWidth(aGrid, aText);
    if (aGrid->columnWidth(aColumn) < needed)
        aGrid->setColumnWidth(aColumn, needed);
}

void kvFitAmountColumn(QTableView* aGrid, int aColumn)
{
    kvFitColumnToCellText(aGrid, aColumn, kvFormatFloat(QString::fromLatin1(kvMoneyDisplayFormat), -99999999.99));
}

void kvAmountCellOption(QStyleOptionViewItem* aOption)
{
    aOption->textElideMode = Qt::ElideLeft;
    aOption->features.setFlag(QStyleOptionViewItem::WrapText, false);
}

void kvFitColumnsToCaptions(QHeaderView* aHeader)
{
    FitSections(aHeader);
}

void kvFitGridToCaptions(QHeaderView* aHeader)
{
    const int total = FitSections(aHeader);
    auto* view = qobject_cast<QAbstractScrollArea*>(aHeader->parentWidget());
    if (total == 0 || !view)
        return;
    int around = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    if (const auto* table = qobject_cast<const QTableView*>(view); table && !table->verticalHeader()->isHidden())
        around += table->verticalHeader()->sizeHint().width();
    view->setMinimumWidth(qMax(view->minimumWidth(), total + around));
}

void kvFitTabsToCaptions(QTabWidget* aTabs)
{
    aTabs->setUsesScrollButtons(false);
    aTabs->setElideMode(Qt::ElideNone);
}

namespace {

// Long ones of their kind, as shops meet them.
const char* const cLongStreetAddress = "1420 Harborview Industrial Parkway";
const char* const cLongEmailAddress = "accounts.receivable@harborviewsigns.example.com";

// aEdit never narrower than aSample needs: the text, the line edit's own
// margins around it and the style's frame.
void FitLineEditTo(QLineEdit* aEdit, const QString& aSample)
{
    // A line edit keeps two pixels beside its text on either side and a
    // pixel for the cursor after it.
    constexpr int cTextMargins = 2 * 2 + 1;
    const QMargins margins = aEdit->textMargins();
    const QMargins contents = aEdit->contentsMargins();
    const QFontMetrics metrics(aEdit->font());
    const QSize text(metrics.horizontalAdvance(aSample) + cTextMargins + margins.left() + margins.right() +
                         contents.left() + contents.right(),
                     metrics.height());
    QStyleOptionFrame option;
    option.initFrom(aEdit);
    option.lineWidth = aEdit->hasFrame() ? aEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, aEdit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const int width = aEdit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, aEdit).width();
    aEdit->setMinimumWidth(qMax(aEdit->minimumWidth(), width));
}

} // namespace

void kvFitAddressField(QLineEdit* aEdit)
{
    FitLineEditTo(aEdit, QString::fromLatin1(cLongStreetAddress));
}

void kvFitEmailField(QLineEdit* aEdit)
{
    FitLineEditTo(aEdit, QString::fromLatin1(cLongEmailAddress));
}
