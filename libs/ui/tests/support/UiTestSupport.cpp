/*
 * Helpers that let tests drive windows as a user would: swapping the global settings, acting
 * inside modal dialogs, flushing deferred deletions, dragging header sections, using header menus
 * and reading the text a grid cell really shows. The header helpers share HeaderPoint, which turns
 * a section and an offset into a viewport position, and send their events to the viewport. The
 * cell reader paints the grid through a recording style and works out from the recorded options
 * what fits.
 */
#include "UiTestSupport.h"

#include "kvHooks.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMap>
#include <QMenu>
#include <QPair>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TScopedMemorySettings::TScopedMemorySettings()
    : fPrevious(kvgSettings), fSettings(new TMemorySettings)
{
    kvgSettings = TkvIntfPtr<IQLSettings>(fSettings);
}

// Puts back the settings found at construction, so nested scopes must end in the reverse order of
// their creation.
TScopedMemorySettings::~TScopedMemorySettings()
{
    kvgSettings = fPrevious;
}

void kvWhenModal(std::function<void()> aAction)
{
    // A zero timer fires when an event loop next runs. Queue it right before the modal call, so
    // that this is the dialog's own loop; any event processing in between would run the action too
    // early.
    QTimer::singleShot(0, qApp, [action = std::move(aAction)] { action(); });
}

void kvProcessEvents()
{
    // processEvents alone can leave deleteLater objects waiting, so their events are sent
    // explicitly. The second round takes those that were marked for deletion while the other
    // events ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The point of the header's viewport aAlong pixels into column aLogical,
// half way across the header.
QPoint HeaderPoint(const QHeaderView* aHeader, int aLogical, int aAlong)
{
    // The viewport position allows for scrolling and moved sections. For a vertical header the
    // offset runs downwards and x and y change places.
    const int at = aHeader->sectionViewportPosition(aLogical) + aAlong;
    const int across = (aHeader->orientation() == Qt::Horizontal ? aHeader->height() : aHeader->width()) / 2;
    return aHeader->orientation() == Qt::Horizontal ? QPoint(at, across) : QPoint(across, at);
}

void Drag(QHeaderView* aHeader, QPoint aFrom, QPoint aTo)
{
    QWidget* viewport = aHeader->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, aFrom);
    QTest::mouseMove(viewport, aTo);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, aTo);
}

} // namespace

void kvDragHeaderSection(QHeaderView* aHeader, int aLogical, int aOnto)
{
    // Both arguments are logical indexes, but the direction depends on where the sections stand
    // now, after any earlier moves.
    const bool leftward = aHeader->visualIndex(aOnto) < aHeader->visualIndex(aLogical);
    // Past the middle of the target, on the side the column goes to.
    const int size = aHeader->sectionSize(aOnto);
    // On a target 100 pixels wide the drop lands at 25 when moving left and at 75 when moving
    // right. The press is at the middle of the section, clear of the edges that resize.
    Drag(aHeader, HeaderPoint(aHeader, aLogical, aHeader->sectionSize(aLogical) / 2),
         HeaderPoint(aHeader, aOnto, leftward ? size / 4 : size - size / 4));
}

void kvDragHeaderEdge(QHeaderView* aHeader, int aLogical, int aBy)
{
    // The last pixel of the section lies in the resize grip, so the drag changes its size: a
    // positive aBy enlarges it, a negative one shrinks it.
    const QPoint edge = HeaderPoint(aHeader, aLogical, aHeader->sectionSize(aLogical) - 1);
    const QPoint by = aHeader->orientation() == Qt::Horizontal ? QPoint(aBy, 0) : QPoint(0, aBy);
    Drag(aHeader, edge, edge + by);
}

QMenu* kvOpenHeaderMenu(QHeaderView* aHeader, int aLogical)
{
    const QPoint at = HeaderPoint(aHeader, aLogical, aHeader->sectionSize(aLogical) / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, aHeader->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(aHeader->viewport(), &click);
    // The menu must be a child of the header. Hidden ones from earlier openings are passed over,
    // and null comes back if none is visible or the menu is not exposed in time.
    for (QMenu* menu : aHeader->findChildren<QMenu*>())
        if (menu->isVisible())
            return QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
    return nullptr;
}

bool kvClickMenuEntry(QMenu* aMenu, const QString& aText)
{
    QStringList shown;
    for (QAction* action : aMenu->actions()) {
        shown << action->text();
        if (!action->isSeparator() && action->text() == aText) {
            // True means that the entry was found and clicked; a disabled entry would be clicked
            // without effect.
            QTest::mouseClick(aMenu, Qt::LeftButton, {}, aMenu->actionGeometry(action).center());
            return true;
        }
    }
    ADD_FAILURE() << "no entry reads " << aText.toStdString() << " among: " << shown.join(QStringLiteral(" | ")).toStdString();
    // Closed so that the open popup does not catch the input of later steps.
    aMenu->hide();
    return false;
}

namespace {

// The options the cells of a grid are drawn with, as its style receives them.
class TCellRecorder : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    // Copies the option, which is valid only during the call, then draws as usual. A cell painted
    // again replaces its earlier entry.
    void drawControl(ControlElement aElement, const QStyleOption* aOption, QPainter* aPainter,
                     const QWidget* aWidget) const override
    {
        if (aElement == CE_ItemViewItem)
            if (const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(aOption))
                Cells.insert({cell->index.row(), cell->index.column()}, *cell);
        QProxyStyle::drawControl(aElement, aOption, aPainter, aWidget);
    }
    mutable QMap<QPair<int, int>, QStyleOptionViewItem> Cells;
};

} // namespace

QString kvShownCellText(QTableView* aGrid, const QModelIndex& aIndex)
{
    // Null if the grid has no style of its own; setting null later returns it to the application's
    // style.
    QStyle* own = aGrid->testAttribute(Qt::WA_SetStyle) ? aGrid->style() : nullptr;
    // Made from the style's name, as a QProxyStyle built on the style object itself would take
    // ownership of it.
    TCellRecorder recorder(aGrid->style()->name());
    aGrid->setStyle(&recorder);
    // Declared after the recorder, so on every return the grid lets go of it before it is
    // destroyed.
    const auto restore = qScopeGuard([&] { aGrid->setStyle(own); });
    // Only cells within the viewport are painted, so the cell is scrolled into view before grab
    // forces a paint.
    aGrid->scrollTo(aIndex);
    aGrid->grab();
    const auto cell = recorder.Cells.constFind({aIndex.row(), aIndex.column()});
    if (cell == recorder.Cells.cend()) {
        ADD_FAILURE() << "cell " << aIndex.row() << ", " << aIndex.column() << " not drawn";
        return QString();
    }
    // The style draws the text within its rectangle, less a margin each side.
    const int margin = recorder.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, aGrid) + 1;
    // With a margin of 3, a text rectangle 60 pixels wide leaves room for 54.
    const int room = recorder.subElementRect(QStyle::SE_ItemViewItemText, &*cell, aGrid).width() - 2 * margin;
    const bool fits = cell->fontMetrics.horizontalAdvance(cell->text) <= room;
    // Eliding works on a single line, so it cannot tell what wrapped text shows; the answer is
    // then an empty string, without a test failure.
    if (!fits && cell->features.testFlag(QStyleOptionViewItem::WrapText))
        return QString();
    return cell->fontMetrics.elidedText(cell->text, cell->textElideMode, room);
}
