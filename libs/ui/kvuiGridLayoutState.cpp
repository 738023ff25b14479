#include "kvuiGridLayoutState.h"

#include "kvRegistry.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QHash>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

const QString cGridFormStates = QStringLiteral("Form States\\");
const QString cLayoutSuffix = QStringLiteral("Layout");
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

// Restores the header's layout and saves it after each change the user
// makes; the changes of one moment (a drag widening a column pixel by
// pixel) are saved once, when the event loop next runs.
void DecodeLayout(QHeaderView* aHeader, const QString& aText, bool aWithSort)
{
    if (aText.isEmpty())
        return;
    QHash<QString, int> logicalOf;
    for (int logical = 0; logical < aHeader->count(); ++logical)
        logicalOf.insert(Caption(aHeader, logical), logical);
    struct TPlaced
    {
        int Logical;
        int Visual;
    };
    QList<TPlaced> order;
    for (const QString& column : SplitEscaped(aText, cColumnSeparator)) {
        const QStringList fields = SplitEscaped(column, cFieldSeparator);
        if (fields.size() != 3)
            continue;
        const auto found = logicalOf.constFind(Unescape(fields.at(0)));
        if (found == logicalOf.constEnd())
            continue; // a column this version no longer has
        if (fields.at(2).isEmpty()) {
            if (!aWithSort)
                continue;
            const Qt::SortOrder direction =
                fields.at(1) == QStringLiteral("D") ? Qt::DescendingOrder : Qt::AscendingOrder;
            aHeader->setSortIndicator(*found, direction);
            continue;
        }
        bool visualOk = false, widthOk = false;
        const int visual = fields.at(1).toInt(&visualOk);
        const int width = fields.at(2).toInt(&widthOk);
        if (widthOk && width > 0 && width < 10000)
            aHeader->resizeSection(*found, width);
        if (visualOk && visual >= 0)
            order.append({*found, visual});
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

void FollowHeader(QHeaderView* aHeader, const QString& aGridName, const QString& aFormSection)
{
    TkvGridLayoutState::Restore(aHeader, aGridName, aFormSection);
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
    // A model read again (new columns, or rows of another customer) lays its
    // header out anew: the saved order and widths come back, and the saved
    // sort when the view has none yet; a sort it has may be newer than the
    // one saved.
    if (QAbstractItemModel* model = aHeader->model())
        QObject::connect(model, &QAbstractItemModel::modelReset, aHeader, [aHeader, aGridName, aFormSection] {
            if (!RegGate)
                return;
            const QString section = TkvGridLayoutState::Section(aFormSection);
            const QString value = aGridName + cLayoutSuffix;
            const bool unsorted = aHeader->sortIndicatorSection() < 0 || aHeader->sortIndicatorSection() >= aHeader->count();
            if (RegGate->RegCU()->ValueExists(section, value))
                DecodeLayout(aHeader, RegGate->RegCU()->ReadString(section, value, QString()), unsorted);
        });
}

} // namespace

QString TkvGridLayoutState::Section(const QString& aFormSection)
{
    return cGridFormStates + aFormSection;
}

QString TkvGridLayoutState::Encode(const QHeaderView* aHeader)
{
    QStringList columns;
    for (int logical = 0; logical < aHeader->count(); ++logical)
        columns << Escape(Caption(aHeader, logical)) + cFieldSeparator + QString::number(aHeader->visualIndex(logical)) +
                       cFieldSeparator + QString::number(aHeader->sectionSize(logical));
    QString text = columns.join(cColumnSeparator);
    // The sort: a last entry with an empty width field.
    if (aHeader->isSortIndicatorShown() && aHeader->sortIndicatorSection() >= 0 &&
        aHeader->sortIndicatorSection() < aHeader->count())
        text += cColumnSeparator + Escape(Caption(aHeader, aHeader->sortIndicatorSection())) + cFieldSeparator +
                (aHeader->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral("A") : QStringLiteral("D")) +
                cFieldSeparator;
    return text;
}

void TkvGridLayoutState::Decode(QHeaderView* aHeader, const QString& aText)
{
    DecodeLayout(aHeader, aText, true);
}

void TkvGridLayoutState::Save(const QHeaderView* aHeader, const QString& aGridName, const QString& aFormSection)
{
    if (!RegGate || !aHeader)
        return;
    RegGate->RegCU()->WriteString(Section(aFormSection), aGridName + cLayoutSuffix, Encode(aHeader));
}

void TkvGridLayoutState::SaveGroupColumn(const QString& aGridName, const QString& aFormSection,
                                         const QString& aColumn)
{
    if (RegGate)
        RegGate->RegCU()->WriteString(Section(aFormSection), aGridName + QStringLiteral("GroupBy"), aColumn);
}

QString TkvGridLayoutState::RestoreGroupColumn(const QString& aGridName, const QString& aFormSection)
{
    return RegGate ? RegGate->RegCU()->ReadString(Section(aFormSection), aGridName + QStringLiteral("GroupBy"), QString())
                   : QString();
}

bool TkvGridLayoutState::Restore(QHeaderView* aHeader, const QString& aGridName, const QString& aFormSection)
{
    if (!RegGate || !aHeader)
        return false;
    const QString section = Section(aFormSection);
    const QString value = aGridName + cLayoutSuffix;
    if (!RegGate->RegCU()->ValueExists(section, value))
        return false;
    // A sortable view sorts itself when the indicator moves.
    Decode(aHeader, RegGate->RegCU()->ReadString(section, value, QString()));
    return true;
}

void TkvGridLayoutState::Follow(QTableView* aView, const QString& aFormSection)
{
    FollowHeader(aView->horizontalHeader(), aView->objectName(), aFormSection);
}

void TkvGridLayoutState::Follow(QTreeView* aView, const QString& aFormSection)
{
    FollowHeader(aView->header(), aView->objectName(), aFormSection);
}
