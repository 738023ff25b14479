/*
 * Builds the popup of checkable entries from the header's current state at each right-click, so
 * moved columns, new captions and earlier hiding show up without any bookkeeping. A click on an
 * entry hides or shows the header section directly, then emits ColumnsShownChanged, on which
 * FollowHeader starts its save timer. The header itself holds what is shown; the menu keeps only
 * the offered keys.
 */
#include "kvuiGridColumnsMenu.h"

#include "kvuiFormConventions.h"
#include "kvuiGridLayoutState.h"
#include "kvuiGuard.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QHeaderView>

#include <algorithm>

TkvGridColumnsMenu::TkvGridColumnsMenu(QHeaderView* aHeader, const QStringList& aOffered)
    : QMenu(aHeader)
    , fHeader(aHeader)
    , fOffered(aOffered)
{
    setObjectName(QStringLiteral("GridColumnsMenu"));
    // Without this policy the header does not emit customContextMenuRequested, and the menu would
    // never open.
    aHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(aHeader, &QHeaderView::customContextMenuRequested, this, kvGuarded([this](const QPoint& aPos) {
                Fill();
                // A menu with nothing to click (one column offered, which
                // cannot be hidden) is no choice: none opens.
                const QList<QAction*> entries = actions();
                if (std::any_of(entries.cbegin(), entries.cend(), [](const QAction* a) { return a->isEnabled(); }))
                    popup(fHeader->viewport()->mapToGlobal(aPos));
            }));
}

void TkvGridColumnsMenu::Fill()
{
    // Drops the entries of the previous opening, which would otherwise pile up.
    clear();
    const QList<int> offered = TkvGridLayoutState::ColumnsInOrder(fHeader, fOffered);
    // Counts offered columns only: one the window shows without offering it does not free the last
    // offered one to be hidden.
    const auto shown = std::count_if(offered.cbegin(), offered.cend(),
                                     [this](int aLogical) { return !fHeader->isSectionHidden(aLogical); });
    for (const int logical : offered) {
        const QAbstractItemModel* model = fHeader->model();
        QString caption = model ? model->headerData(logical, fHeader->orientation()).toString() : QString();
        // A column that shows pictures has no caption: its hint says what
        // they show, else its field names it.
        if (caption.isEmpty() && model)
            caption = model->headerData(logical, fHeader->orientation(), Qt::ToolTipRole).toString();
        if (caption.isEmpty())
            caption = TkvGridLayoutState::ColumnKey(fHeader, logical);
        QAction* entry = addAction(kvMenuText(caption));
        entry->setData(TkvGridLayoutState::ColumnKey(fHeader, logical));
        entry->setCheckable(true);
        const bool hidden = fHeader->isSectionHidden(logical);
        entry->setChecked(!hidden);
        // With two of three offered columns shown, every entry is enabled; with one shown, that
        // one is greyed and the two hidden ones can still be ticked.
        entry->setEnabled(hidden || shown > 1);
        // Connected after setChecked, so that filling the menu does not count as a change by the
        // user. The logical index stays the column's own when columns are dragged.
        connect(entry, &QAction::toggled, this, kvGuarded([this, logical](bool aShown) {
                    fHeader->setSectionHidden(logical, !aShown);
                    emit ColumnsShownChanged();
                }));
    }
}
