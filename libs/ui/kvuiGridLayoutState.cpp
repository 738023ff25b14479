#include "kvuiGridLayoutState.h"

#include "kvRegistry.h"
#include "kvuiGridColumnsMenu.h"
#include "kvuiMemTableModel.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QHash>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString cGridFormStates = QStringLiteral("Form States\\");
// A layout by field; a layout by caption, as saved before.
const QString cFieldsSuffix = QStringLiteral("Columns");
const QString cCaptionsSuffix = QStringLiteral("Layout");
const QChar cFieldSeparator = QLatin1Char('|');
const QChar cColumnSeparator = QLatin1Char(';');

QString Caption(const QHeaderView* aHeader, int aLogical)
{
    const QAbstractItemModel* model = aHeader->model();
    return model ? model->headerData(aLogical, aHeader->orientation(), Qt::DisplayRole).toString() : QString();
}

// Captions may hold the separators; they are escaped with a backslash.
QString Escape(const QString& aText)
{
    QString out;
    for (const QChar c : aText) {
        if (c == QLatin1Char('\\') || c == cFieldSeparator || c == cColumnSeparator)
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QStringList SplitEscaped(const QString& aText, QChar aSeparator)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText.at(i);
        if (c == QLatin1Char('\\') && i + 1 < aText.size()) {
            current += QLatin1Char('\\');
            current += aText.at(++i);
        } else if (c == aSeparator) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

QString Unescape(const QString& aText)
{
    QString out;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        if (aText.at(i) == QLatin1Char('\\') && i + 1 < aText.size())
            ++i;
        out += aText.at(i);
    }
    return out;
}

// How a saved layout knows its columns: by field (what is saved now) or,
// in layouts saved before, by caption.
enum class TColumnKey { Field, Caption };

QString Key(const QHeaderView* aHeader, int aLogical, TColumnKey aKey)
{
    return aKey == TColumnKey::Field ? TkvGridLayoutState::ColumnKey(aHeader, aLogical) : Caption(aHeader, aLogical);
}

// The columns of each key, in logical order (captions may repeat).
QHash<QString, QList<int>> ColumnsByKey(const QHeaderView* aHeader, TColumnKey aKey)
{
    QHash<QString, QList<int>> columns;
    for (int logical = 0; logical < aHeader->count(); ++logical)
        columns[Key(aHeader, logical, aKey)].append(logical);
    return columns;
}

// Restores the header's layout from its saved text. Entries are matched to
// columns by key; where a key repeats (two columns captioned alike in a
// layout saved by caption), the saved entries, written in logical order,
// go to the columns in that order, and only when the layout holds as many
// entries of that key as the grid has columns: otherwise which is which is
// unknown and those columns keep the window's own layout. A column the
// user may hide (aOffered) is shown or hidden as saved; the others keep
// what the window made of them.
void DecodeLayout(QHeaderView* aHeader, const QString& aText, bool aWithSort, TColumnKey aKey,
                  const QStringList& aOffered)
{
    if (aText.isEmpty())
        return;
    const QHash<QString, QList<int>> columnsOf = ColumnsByKey(aHeader, aKey);
    struct TEntry
    {
        QString Key;
        QString Visual;
        QString Width;
    };
    QList<TEntry> entries;
    std::optional<TEntry> sort;
    QHash<QString, int> entryCount;
    for (const QString& column : SplitEscaped(aText, cColumnSeparator)) {
        const QStringList fields = SplitEscaped(column, cFieldSeparator);
        if (fields.size() != 3)
            continue;
        const TEntry entry{Unescape(fields.at(0)), fields.at(1), fields.at(2)};
        if (!columnsOf.contains(entry.Key))
            continue; // a column this version no longer has
        if (entry.Width.isEmpty()) {
            sort = entry;
            continue;
        }
        entries.append(entry);
        ++entryCount[entry.Key];
    }
    struct TPlaced
    {
        int Logical;
        int Visual;
    };
    QList<TPlaced> order;
    QHash<QString, int> taken;
    for (const TEntry& entry : entries) {
        const QList<int>& candidates = columnsOf.value(entry.Key);
        if (candidates.size() != entryCount.value(entry.Key))
            continue;
        const int logical = candidates.at(taken[entry.Key]++);
        bool visualOk = false, widthOk = false;
        const int visual = entry.Visual.toInt(&visualOk);
        const int width = entry.Width.toInt(&widthOk);
        if (widthOk && width >= 0 && aOffered.contains(entry.Key))
            aHeader->setSectionHidden(logical, width == 0);
        if (widthOk && width > 0 && width < 10000)
            aHeader->resizeSection(logical, width);
        if (visualOk && visual >= 0)
            order.append({logical, visual});
    }
    // A layout that hides every column the user may show (written by hand,
    // or of columns a newer version dropped) leaves the first of them shown.
    const QList<int> offered = TkvGridLayoutState::ColumnsInOrder(aHeader, aOffered);
    if (!offered.isEmpty() && std::all_of(offered.cbegin(), offered.cend(),
                                          [aHeader](int aLogical) { return aHeader->isSectionHidden(aLogical); }))
        aHeader->setSectionHidden(offered.first(), false);
    if (sort && aWithSort) {
        // A repeated caption sorts by the one of its columns the user sees.
        const QList<int>& candidates = columnsOf.value(sort->Key);
        const auto shown = std::find_if(candidates.cbegin(), candidates.cend(),
                                        [aHeader](int aLogical) { return !aHeader->isSectionHidden(aLogical); });
        const Qt::SortOrder direction = sort->Visual == QStringLiteral("D") ? Qt::DescendingOrder : Qt::AscendingOrder;
        aHeader->setSortIndicator(shown != candidates.cend() ? *shown : candidates.first(), direction);
    }
    // Columns move into their saved places from the left, so that the ones
    // moved before keep theirs.
    std::sort(order.begin(), order.end(), [](const TPlaced& a, const TPlaced& b) { return a.Visual < b.Visual; });
    for (const TPlaced& placed : order) {
        const int to = qMin(placed.Visual, aHeader->count() - 1);
        const int from = aHeader->visualIndex(placed.Logical);
        if (from != to && from >= 0)
            aHeader->moveSection(from, to);
    }
}

// Restores the saved layout of a grid, by field, else one saved before by
// caption (a sortable view sorts itself when the indicator moves); while
// the grid's own section holds neither, the one its windows shared before.
void RestoreSaved(QHeaderView* aHeader, const QString& aGridName, const QString& aFormSection, bool aWithSort,
                  const TkvGridArrangement& aArrangement)
{
    if (!RegGate || !aHeader)
        return;
    for (const QString& form : {aFormSection, aArrangement.FormerSection}) {
        if (form.isEmpty())
            continue;
        const QString section = TkvGridLayoutState::Section(form);
        for (const auto& [suffix, key] : {std::pair{cFieldsSuffix, TColumnKey::Field},
                                          std::pair{cCaptionsSuffix, TColumnKey::Caption}})
            if (RegGate->RegCU()->ValueExists(section, aGridName + suffix)) {
                DecodeLayout(aHeader, RegGate->RegCU()->ReadString(section, aGridName + suffix, QString()),
                             aWithSort, key, aArrangement.Offered);
                return;
            }
    }
}

// Lets the user arrange the header's columns, restores its layout and
// saves it after each change the user makes; the changes of one moment (a
// drag widening a column pixel by pixel) are saved once, when the event
// loop next runs.
void FollowHeader(QHeaderView* aHeader, const QString& aGridName, const QString& aFormSection,
                  const TkvGridArrangement& aArrangement)
{
    aHeader->setSectionsMovable(aArrangement.Movable);
    auto* menu = new TkvGridColumnsMenu(aHeader, aArrangement.Offered);
    RestoreSaved(aHeader, aGridName, aFormSection, true, aArrangement);
    auto* timer = new QTimer(aHeader);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, aHeader, [aHeader, aGridName, aFormSection] {
        // A header without its columns yet (a model not filled) has nothing
        // to keep.
        if (aHeader->count() > 0)
            TkvGridLayoutState::Save(aHeader, aGridName, aFormSection);
    });
    const auto later = [timer] { timer->start(); };
    QObject::connect(aHeader, &QHeaderView::sectionMoved, timer, later);
    QObject::connect(aHeader, &QHeaderView::sectionResized, timer, later);
    QObject::connect(aHeader, &QHeaderView::sortIndicatorChanged, timer, later);
    QObject::connect(menu, &TkvGridColumnsMenu::ColumnsShownChanged, timer, later);
    // A model read again (new columns, or rows of another customer) lays its
    // header out anew: the saved order, widths and shown columns come back,
    // and the saved sort when the view has none yet; a sort it has may be
    // newer than the one saved.
    if (QAbstractItemModel* model = aHeader->model())
        QObject::connect(model, &QAbstractItemModel::modelReset, aHeader,
                         [aHeader, aGridName, aFormSection, aArrangement] {
                             const bool unsorted = aHeader->sortIndicatorSection() < 0 ||
                                                   aHeader->sortIndicatorSection() >= aHeader->count();
                             RestoreSaved(aHeader, aGridName, aFormSection, unsorted, aArrangement);
                         });
}

} // namespace

QString TkvGridLayoutState::Section(const QString& aFormSection)
{
    return cGridFormStates + aFormSection;
}

QString TkvGridLayoutState::ColumnKey(const QHeaderView* aHeader, int aLogical)
{
    // A model that names no fields has its columns known by their captions.
    const QAbstractItemModel* model = aHeader->model();
    const QString field = model ? model->headerData(aLogical, aHeader->orientation(), TkvMemTableModel::FieldNameRole)
                                      .toString()
                                : QString();
    return field.isEmpty() ? Caption(aHeader, aLogical) : field;
}

QList<int> TkvGridLayoutState::ColumnsInOrder(const QHeaderView* aHeader, const QStringList& aKeys)
{
    QList<int> columns;
    for (int visual = 0; visual < aHeader->count(); ++visual)
        if (aKeys.contains(ColumnKey(aHeader, aHeader->logicalIndex(visual))))
            columns << aHeader->logicalIndex(visual);
    return columns;
}

QString TkvGridLayoutState::Encode(const QHeaderView* aHeader)
{
    QStringList columns;
    for (int logical = 0; logical < aHeader->count(); ++logical) {
        // The width 0 marks a hidden column (a shown one is never that narrow).
        const int width = aHeader->isSectionHidden(logical) ? 0 : qMax(1, aHeader->sectionSize(logical));
        columns << Escape(ColumnKey(aHeader, logical)) + cFieldSeparator +
                       QString::number(aHeader->visualIndex(logical)) + cFieldSeparator + QString::number(width);
    }
    QString text = columns.join(cColumnSeparator);
    // The sort: a last entry with an empty width field.
    if (aHeader->isSortIndicatorShown() && aHeader->sortIndicatorSection() >= 0 &&
        aHeader->sortIndicatorSection() < aHeader->count())
        text += cColumnSeparator + Escape(ColumnKey(aHeader, aHeader->sortIndicatorSection())) + cFieldSeparator +
                (aHeader->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral("A") : QStringLiteral("D")) +
                cFieldSeparator;
    return text;
}

void TkvGridLayoutState::Decode(QHeaderView* aHeader, const QString& aText, const QStringList& aOffered)
{
    DecodeLayout(aHeader, aText, true, TColumnKey::Field, aOffered);
}

void TkvGridLayoutState::DecodeByCaption(QHeaderView* aHeader, const QString& aText)
{
    DecodeLayout(aHeader, aText, true, TColumnKey::Caption, {});
}

void TkvGridLayoutState::Save(const QHeaderView* aHeader, const QString& aGridName, const QString& aFormSection)
{
    if (!RegGate || !aHeader)
        return;
    const QString section = Section(aFormSection);
    RegGate->RegCU()->WriteString(section, aGridName + cFieldsSuffix, Encode(aHeader));
    // The layout by caption, as saved before, has had its day.
    if (RegGate->RegCU()->ValueExists(section, aGridName + cCaptionsSuffix))
        RegGate->RegCU()->DeleteKey(section, aGridName + cCaptionsSuffix);
}

void TkvGridLayoutState::SaveGroupColumn(const QString& aGridName, const QString& aFormSection,
                                         const QString& aColumn)
{
    if (RegGate)
        RegGate->RegCU()->WriteString(Section(aFormSection), aGridName + QStringLiteral("GroupBy"), aColumn);
}

QString TkvGridLayoutState::RestoreGroupColumn(const QString& aGridName, const QString& aFormSection,
                                               const QString& aFormerSection)
{
    if (!RegGate)
        return QString();
    const QString name = aGridName + QStringLiteral("GroupBy");
    const QString section = Section(aFormSection);
    // No grouping kept is an empty value, so only a missing one falls back.
    if (RegGate->RegCU()->ValueExists(section, name) || aFormerSection.isEmpty())
        return RegGate->RegCU()->ReadString(section, name, QString());
    return RegGate->RegCU()->ReadString(Section(aFormerSection), name, QString());
}

void TkvGridLayoutState::Follow(QTableView* aView, const QString& aFormSection, const TkvGridArrangement& aArrangement)
{
    FollowHeader(aView->horizontalHeader(), aView->objectName(), aFormSection, aArrangement);
}

void TkvGridLayoutState::Follow(QTreeView* aView, const QString& aFormSection, const TkvGridArrangement& aArrangement)
{
    FollowHeader(aView->header(), aView->objectName(), aFormSection, aArrangement);
}
