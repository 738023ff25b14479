#include "kvuiGroupRowsProxyModel.h"

#include "kvuiSortFilterProxyModel.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include <algorithm>

namespace {

constexpr int cMaxValueLength = 300;

QColor GroupRowColor()
{
    return QColor(0, 128, 192);
}

} // namespace

TkvGroupRowsProxyModel::TkvGroupRowsProxyModel(QObject* aParent)
    : QAbstractProxyModel(aParent)
{
}

QString TkvGroupRowsProxyModel::GroupText(const QString& aCaption, const QString& aValue)
{
    if (aValue.isEmpty())
        return aCaption + QStringLiteral(" : [No Category Specified]");
    return aValue.left(cMaxValueLength);
}

void TkvGroupRowsProxyModel::setSourceModel(QAbstractItemModel* aSource)
{
    beginResetModel();
    if (fConnected)
        disconnect(fConnected, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(aSource);
    fConnected = aSource;
    ConnectSource();
    Rebuild();
    endResetModel();
}

void TkvGroupRowsProxyModel::ConnectSource()
{
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        Rebuild();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { BeginChange(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] { EndChange(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { BeginChange(); });
    connect(source, &QAbstractItemModel::rowsMoved, this, [this] { EndChange(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int aFirst, int aLast) {
                if (Grouped())
                    BeginChange();
                else
                    beginInsertRows({}, aFirst, aLast);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
        if (Grouped()) {
            EndChange();
            return;
        }
        Rebuild();
        endInsertRows();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int aFirst, int aLast) {
                if (Grouped())
                    BeginChange();
                else
                    beginRemoveRows({}, aFirst, aLast);
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (Grouped()) {
            EndChange();
            return;
        }
        Rebuild();
        endRemoveRows();
    });
    connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::columnsInserted, this, [this] {
        Rebuild();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::columnsRemoved, this, [this] {
        Rebuild();
        endResetModel();
    });
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& aTopLeft, const QModelIndex& aBottomRight, const QList<int>& aRoles) {
                const bool regroup = Grouped() && aTopLeft.column() <= fGroupColumn &&
                                     fGroupColumn <= aBottomRight.column();
                if (regroup) {
                    // A member whose value changed moves to its group.
                    BeginChange();
                    EndChange();
                    return;
                }
                int first = rowCount();
                int last = -1;
                for (int r = aTopLeft.row(); r <= aBottomRight.row(); ++r) {
                    const QModelIndex at = mapFromSource(sourceModel()->index(r, 0));
                    if (at.isValid()) {
                        first = std::min(first, at.row());
                        last = std::max(last, at.row());
                    }
                }
                if (last >= first)
                    emit dataChanged(index(first, aTopLeft.column()), index(last, aBottomRight.column()), aRoles);
            });
}

void TkvGroupRowsProxyModel::SetGroupColumn(int aColumn, const QString& aCaption)
{
    if (aColumn == fGroupColumn && aCaption == fCaption)
        return;
    BeginChange();
    fGroupColumn = aColumn;
    fCaption = aCaption;
    EndChange();
}

QString TkvGroupRowsProxyModel::ValueOf(int aSourceRow) const
{
    return sourceModel()->index(aSourceRow, fGroupColumn).data(Qt::DisplayRole).toString();
}

void TkvGroupRowsProxyModel::Rebuild()
{
    fRows.clear();
    fRowOfSource.clear();
    const QAbstractItemModel* source = sourceModel();
    const int count = source ? source->rowCount() : 0;
    fRowOfSource.assign(size_t(count), -1);
    if (!Grouped() || !source || fGroupColumn >= source->columnCount()) {
        fRows.reserve(size_t(count));
        for (int r = 0; r < count; ++r) {
            fRows.push_back({r, {}});
            fRowOfSource[size_t(r)] = r;
        }
        return;
    }
    // The rows of each value in the source's order; the values in text
    // order, the empty one first.
    std::vector<std::pair<QString, std::vector<int>>> groups;
    QHash<QString, size_t> groupOf;
    for (int r = 0; r < count; ++r) {
        const QString value = ValueOf(r);
        auto found = groupOf.find(value);
        if (found == groupOf.end()) {
            found = groupOf.insert(value, groups.size());
            groups.push_back({value, {}});
        }
        groups[*found].second.push_back(r);
    }
    const QCollator collator = TkvSortFilterProxyModel::TextCollator();
    std::stable_sort(groups.begin(), groups.end(), [&collator](const auto& a, const auto& b) {
        if (a.first.isEmpty() || b.first.isEmpty())
            return a.first.isEmpty() && !b.first.isEmpty();
        return collator.compare(a.first, b.first) < 0;
    });
    fRows.reserve(size_t(count) + groups.size());
    for (const auto& [value, rows] : groups) {
        fRows.push_back({-1, value});
        for (int r : rows) {
            fRowOfSource[size_t(r)] = int(fRows.size());
            fRows.push_back({r, {}});
        }
    }
}

int TkvGroupRowsProxyModel::GroupRowOf(const QString& aValue) const
{
    for (size_t r = 0; r < fRows.size(); ++r)
        if (fRows[r].Source < 0 && fRows[r].Value == aValue)
            return int(r);
    return -1;
}

void TkvGroupRowsProxyModel::BeginChange()
{
    if (fDepth++ > 0)
        return;
    // Rows only: the columns stay as they are (a header keeps its sections).
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    fKeptFrom = persistentIndexList();
    fKept.clear();
    fKept.reserve(size_t(fKeptFrom.size()));
    for (const QModelIndex& at : fKeptFrom) {
        TKept kept;
        kept.Column = at.column();
        if (IsGroupRow(at.row())) {
            kept.Group = true;
            kept.Value = fRows[size_t(at.row())].Value;
        } else {
            kept.Source = mapToSource(at);
        }
        fKept.push_back(kept);
    }
}

void TkvGroupRowsProxyModel::EndChange()
{
    if (fDepth == 0 || --fDepth > 0)
        return;
    Rebuild();
    QModelIndexList to;
    to.reserve(fKeptFrom.size());
    for (const TKept& kept : fKept) {
        if (!kept.Group) {
            to << mapFromSource(kept.Source);
            continue;
        }
        // A group that is gone takes its row's selection with it.
        const int row = GroupRowOf(kept.Value);
        to << (row >= 0 ? index(row, kept.Column) : QModelIndex());
    }
    changePersistentIndexList(fKeptFrom, to);
    fKeptFrom.clear();
    fKept.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool TkvGroupRowsProxyModel::IsGroupRow(int aRow) const
{
    return aRow >= 0 && size_t(aRow) < fRows.size() && fRows[size_t(aRow)].Source < 0;
}

int TkvGroupRowsProxyModel::MemberRowCount() const
{
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

QModelIndex TkvGroupRowsProxyModel::index(int aRow, int aColumn, const QModelIndex& aParent) const
{
    if (aParent.isValid() || aRow < 0 || aRow >= rowCount() || aColumn < 0 || aColumn >= columnCount())
        return {};
    return createIndex(aRow, aColumn);
}

QModelIndex TkvGroupRowsProxyModel::parent(const QModelIndex&) const
{
    return {};
}

int TkvGroupRowsProxyModel::rowCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : int(fRows.size());
}

int TkvGroupRowsProxyModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex TkvGroupRowsProxyModel::mapToSource(const QModelIndex& aProxy) const
{
    if (!aProxy.isValid() || !sourceModel() || size_t(aProxy.row()) >= fRows.size())
        return {};
    const int source = fRows[size_t(aProxy.row())].Source;
    return source < 0 ? QModelIndex() : sourceModel()->index(source, aProxy.column());
}

QModelIndex TkvGroupRowsProxyModel::mapFromSource(const QModelIndex& aSource) const
{
    if (!aSource.isValid() || size_t(aSource.row()) >= fRowOfSource.size())
        return {};
    return index(fRowOfSource[size_t(aSource.row())], aSource.column());
}

QVariant TkvGroupRowsProxyModel::data(const QModelIndex& aIndex, int aRole) const
{
    if (!IsGroupRow(aIndex.row()))
        return aRole == GroupRowRole ? QVariant(false) : QAbstractProxyModel::data(aIndex, aRole);
    switch (aRole) {
    case GroupRowRole:
        return true;
    case GroupTextRole:
        return GroupText(fCaption, fRows[size_t(aIndex.row())].Value);
    case Qt::BackgroundRole:
        return GroupRowColor();
    case Qt::ForegroundRole:
        return QColor(Qt::white);
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return {};
    }
}

QVariant TkvGroupRowsProxyModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aOrientation == Qt::Horizontal)
        return sourceModel() ? sourceModel()->headerData(aSection, aOrientation, aRole) : QVariant();
    return QAbstractProxyModel::headerData(aSection, aOrientation, aRole);
}

Qt::ItemFlags TkvGroupRowsProxyModel::flags(const QModelIndex& aIndex) const
{
    if (IsGroupRow(aIndex.row()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QAbstractProxyModel::flags(aIndex);
}

void TkvGroupRowDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                                const QModelIndex& aIndex) const
{
    if (!aIndex.data(TkvGroupRowsProxyModel::GroupRowRole).toBool()) {
        QStyledItemDelegate::paint(aPainter, aOption, aIndex);
        return;
    }
    aPainter->save();
    const bool selected = aOption.state.testFlag(QStyle::State_Selected);
    aPainter->fillRect(aOption.rect, selected ? GroupRowColor().darker(140) : GroupRowColor());
    aPainter->setClipRect(aOption.rect);
    QFont font = aOption.font;
    font.setBold(true);
    aPainter->setFont(font);
    aPainter->setPen(Qt::white);
    // Every cell draws its part of one text that starts at the row's left.
    QRect row = aOption.rect;
    if (const auto* view = qobject_cast<const QTableView*>(aOption.widget)) {
        const QHeaderView* header = view->horizontalHeader();
        row.setLeft(-header->offset());
        row.setWidth(std::max(header->length(), view->viewport()->width()));
    }
    const QString text = aIndex.data(TkvGroupRowsProxyModel::GroupTextRole).toString();
    const QRect textRect = row.adjusted(4, 0, -4, 0);
    aPainter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
    aPainter->restore();
}

void kvShowGroupRows(QTableView* aView)
{
    aView->setItemDelegate(new TkvGroupRowDelegate(aView));
}
