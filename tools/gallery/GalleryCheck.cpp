#include "GalleryCheck.h"

#include "kvuiFitToText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <map>

namespace {

// Widgets whose inner widgets are their own business.
bool IsCompound(const QWidget* aWidget)
{
    return qobject_cast<const QAbstractSpinBox*>(aWidget) || qobject_cast<const QComboBox*>(aWidget)
        || qobject_cast<const QAbstractItemView*>(aWidget) || qobject_cast<const QTextEdit*>(aWidget)
        || qobject_cast<const QPlainTextEdit*>(aWidget) || qobject_cast<const QTabBar*>(aWidget)
        || qobject_cast<const QLineEdit*>(aWidget) || qobject_cast<const QAbstractButton*>(aWidget);
}

bool IsChecked(const QWidget* aWidget, const QWidget* aWindow)
{
    if (aWidget->isWindow() || !aWidget->isVisibleTo(aWindow)
        || aWidget->objectName().startsWith(QLatin1String("qt_")))
        return false;
    for (const QWidget* w = aWidget->parentWidget(); w && w != aWindow; w = w->parentWidget())
        if (IsCompound(w))
            return false;
    return true;
}

QString Describe(const QWidget* aWidget)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(aWidget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(aWidget))
        text = button->text();
    QString name = QString::fromLatin1(aWidget->metaObject()->className());
    if (!aWidget->objectName().isEmpty())
        name += QLatin1Char(' ') + aWidget->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(40).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return name;
}

QString Size(const QSize& aSize)
{
    return QStringLiteral("%1x%2").arg(aSize.width()).arg(aSize.height());
}

// The rectangle in aWindow's coordinates.
QRect InWindow(const QWidget* aWidget, const QWidget* aWindow)
{
    return QRect(aWidget->mapTo(aWindow, QPoint(0, 0)), aWidget->size());
}

// The height the widget needs at its width.
int NeededHeight(const QWidget* aWidget)
{
    if (aWidget->hasHeightForWidth())
        return aWidget->heightForWidth(aWidget->width());
    return aWidget->minimumSizeHint().height();
}

void CheckLabel(const QLabel* aLabel, QStringList& aProblems)
{
    if (aLabel->text().isEmpty())
        return;
    const int neededWidth = aLabel->wordWrap() ? 0 : aLabel->minimumSizeHint().width();
    const int neededHeight = NeededHeight(aLabel);
    if (aLabel->width() < neededWidth || aLabel->height() < neededHeight)
        aProblems << QStringLiteral("%1 is clipped: %2 shown of %3 needed")
                         .arg(Describe(aLabel), Size(aLabel->size()),
                              Size(QSize(qMax(neededWidth, aLabel->width()), neededHeight)));
    else if (const QWidget* parent = aLabel->parentWidget(); !parent->rect().contains(aLabel->geometry()))
        aProblems << QStringLiteral("%1 is clipped by its parent").arg(Describe(aLabel));
}

// A mnemonic marker ("&Name", "&&") in a text shown as it is: an "&" that
// is not a word of its own ("Signs & Banners").
bool ShowsMnemonicMarker(const QString& aText)
{
    for (qsizetype at = aText.indexOf(QLatin1Char('&')); at >= 0; at = aText.indexOf(QLatin1Char('&'), at + 1))
        if (at + 1 < aText.size() && !aText.at(at + 1).isSpace())
            return true;
    return false;
}

// A label without a buddy shows "&" as it is: a mnemonic marker left in
// its text ("&Name") reaches the screen.
void CheckAmpersand(const QLabel* aLabel, QStringList& aProblems)
{
    const QString text = aLabel->text();
    const bool plain = aLabel->textFormat() == Qt::PlainText
                    || (aLabel->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
    if (plain && !aLabel->buddy() && ShowsMnemonicMarker(text))
        aProblems << QStringLiteral("%1 shows a literal \"&\"").arg(Describe(aLabel));
}

// A list's items and a grid's column headings show their texts as they
// are, "&" and all.
void CheckItemAmpersands(const QAbstractItemView* aView, QStringList& aProblems)
{
    const QAbstractItemModel* model = aView->model();
    if (!model)
        return;
    const auto* list = qobject_cast<const QListView*>(aView);
    const int column = list ? list->modelColumn() : 0;
    const int rows = qMin(model->rowCount(aView->rootIndex()), 500);
    for (int row = 0; list && row < rows; ++row) {
        const QString text = model->index(row, column, aView->rootIndex()).data(Qt::DisplayRole).toString();
        if (ShowsMnemonicMarker(text)) {
            aProblems << QStringLiteral("%1 shows a literal \"&\" in its item \"%2\"").arg(Describe(aView), text.left(40));
            return;
        }
    }
    const auto* table = qobject_cast<const QTableView*>(aView);
    const auto* tree = qobject_cast<const QTreeView*>(aView);
    const QHeaderView* header = table ? table->horizontalHeader() : tree ? tree->header() : nullptr;
    if (!header || header->isHidden())
        return;
    for (int section = 0; section < model->columnCount(aView->rootIndex()); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString text = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (ShowsMnemonicMarker(text)) {
            aProblems << QStringLiteral("%1 shows a literal \"&\" in its column \"%2\"").arg(Describe(aView), text.left(40));
            return;
        }
    }
}

// The text a combo box shows is wider than the field that shows it.
void CheckCombo(const QComboBox* aCombo, QStringList& aProblems)
{
    const QString text = aCombo->currentText();
    if (text.isEmpty())
        return;
    int room = 0;
    if (const QLineEdit* edit = aCombo->lineEdit()) {
        const QMargins margins = edit->textMargins();
        // The line edit's own frame and text margins (2 pixels each side).
        room = edit->width() - margins.left() - margins.right() - 4;
    } else {
        QStyleOptionComboBox option;
        option.initFrom(aCombo);
        option.editable = false;
        option.currentText = text;
        option.currentIcon = aCombo->itemIcon(aCombo->currentIndex());
        option.iconSize = aCombo->iconSize();
        room = aCombo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, aCombo).width() - 2;
        if (!option.currentIcon.isNull())
            room -= option.iconSize.width() + 4;
    }
    const int needed = aCombo->fontMetrics().horizontalAdvance(text);
    if (needed > room)
        aProblems << QStringLiteral("%1 cuts its text \"%2\": %3 pixels shown of %4 needed")
                         .arg(Describe(aCombo), text.left(40))
                         .arg(qMax(room, 0))
                         .arg(needed);
}

// A grid's column header narrower than its caption.
void CheckHeader(const QHeaderView* aHeader, QStringList& aProblems)
{
    if (aHeader->orientation() != Qt::Horizontal || !aHeader->model())
        return;
    for (int visual = 0; visual < aHeader->count(); ++visual) {
        const int logical = aHeader->logicalIndex(visual);
        if (aHeader->isSectionHidden(logical))
            continue;
        const int needed = kvHeaderCaptionWidth(aHeader, logical);
        if (aHeader->sectionSize(logical) < needed)
            aProblems << QStringLiteral("%1 cuts its column \"%2\": %3 pixels shown of %4 needed")
                             .arg(Describe(aHeader->parentWidget()),
                                  aHeader->model()->headerData(logical, Qt::Horizontal).toString().left(40))
                             .arg(aHeader->sectionSize(logical))
                             .arg(needed);
    }
}

// A tab whose caption is cut short, or a tab scrolled out of sight.
void CheckTabs(const QTabBar* aTabs, QStringList& aProblems)
{
    const int space = aTabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, aTabs);
    // What of the bar its parent shows.
    QRect shown = aTabs->rect();
    if (const QWidget* parent = aTabs->parentWidget())
        shown &= parent->rect().translated(-aTabs->pos());
    for (int i = 0; i < aTabs->count(); ++i) {
        if (!aTabs->isTabVisible(i))
            continue;
        const QString text = aTabs->tabText(i);
        const QRect tab = aTabs->tabRect(i);
        int needed = aTabs->fontMetrics().size(Qt::TextShowMnemonic, text).width() + space;
        if (!aTabs->tabIcon(i).isNull())
            needed += aTabs->iconSize().width() + 4;
        if (tab.width() < needed)
            aProblems << QStringLiteral("%1 cuts its tab \"%2\": %3 pixels shown of %4 needed")
                             .arg(Describe(aTabs), text.left(40))
                             .arg(tab.width())
                             .arg(needed);
        else if (!shown.contains(tab))
            aProblems << QStringLiteral("%1 hides its tab \"%2\"").arg(Describe(aTabs), text.left(40));
    }
}

void CheckSize(const QWidget* aWidget, QStringList& aProblems)
{
    const QSize minimum = aWidget->minimumSizeHint();
    const QSizePolicy policy = aWidget->sizePolicy();
    const bool narrow = policy.horizontalPolicy() != QSizePolicy::Ignored && aWidget->width() < minimum.width();
    const bool low = policy.verticalPolicy() != QSizePolicy::Ignored && minimum.height() > 0
                  && aWidget->height() < NeededHeight(aWidget);
    if (narrow || low)
        aProblems << QStringLiteral("%1 is squeezed: %2 shown, at least %3 needed")
                         .arg(Describe(aWidget), Size(aWidget->size()), Size(QSize(minimum.width(), NeededHeight(aWidget))));
}

bool SameRow(const QRect& a, const QRect& b)
{
    return (b.center().y() >= a.top() && b.center().y() <= a.bottom())
        || (a.center().y() >= b.top() && a.center().y() <= b.bottom());
}

// Whether b may follow a in reading order.
bool Follows(const QRect& a, const QRect& b)
{
    if (SameRow(a, b))
        return b.center().x() > a.center().x();
    return b.top() >= a.center().y() || b.left() >= a.right();
}

} // namespace

namespace {

// The widgets Tab may stop at in aScope, in the window's focus chain.
QList<QWidget*> Stops(QWidget* aWindow, QWidget* aScope)
{
    QList<QWidget*> stops;
    for (QWidget* w = aWindow->nextInFocusChain(); w && w != aWindow; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() || !w->isVisibleTo(aWindow)
            || !w->isEnabled() || w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
            continue;
        // A child window of an MDI area keeps Tab to itself.
        const QWidget* scope = aWindow;
        for (const QWidget* p = w->parentWidget(); p && p != aWindow; p = p->parentWidget())
            if (qobject_cast<const QMdiSubWindow*>(p)) {
                scope = p;
                break;
            }
        if (scope == aScope && !stops.contains(w))
            stops << w;
    }
    return stops;
}

} // namespace

QList<QWidget*> kvGalleryTabChain(QWidget* aWindow, QWidget* aScope)
{
    // Where the window opens (its focus widget, else the first stop), then
    // where each press of Tab moves, as the window itself handles Tab.
    const QList<QWidget*> stops = Stops(aWindow, aScope);
    if (stops.isEmpty())
        return {};
    QWidget* current = aScope->focusWidget();
    if (!current || !stops.contains(current))
        current = stops.first();
    QWidget* const restore = aWindow->focusWidget();
    current->setFocus(Qt::OtherFocusReason);
    QList<QWidget*> chain{current};
    for (qsizetype step = 0; step < 2 * stops.size() + 2; ++step) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(current, &tab);
        QWidget* next = aWindow->focusWidget();
        if (!next || next == current || chain.contains(next) || !stops.contains(next))
            break;
        chain << next;
        current = next;
    }
    if (restore)
        restore->setFocus(Qt::OtherFocusReason);
    return chain;
}

QStringList kvGalleryLayoutProblems(QWidget* aWindow)
{
    QStringList problems;
    std::map<QWidget*, QList<QWidget*>> siblings;
    for (QWidget* w : aWindow->findChildren<QWidget*>()) {
        if (!IsChecked(w, aWindow))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            CheckLabel(label, problems);
        else
            CheckSize(w, problems);
        if (!qobject_cast<QMdiSubWindow*>(w))
            siblings[w->parentWidget()] << w;
    }
    for (const auto& [parent, children] : siblings)
        for (qsizetype i = 0; i < children.size(); ++i)
            for (qsizetype j = i + 1; j < children.size(); ++j)
                if (children.at(i)->geometry().intersects(children.at(j)->geometry()))
                    problems << QStringLiteral("%1 and %2 overlap").arg(Describe(children.at(i)), Describe(children.at(j)));

    QList<QWidget*> scopes{aWindow};
    for (QMdiSubWindow* sub : aWindow->findChildren<QMdiSubWindow*>())
        if (sub->isVisibleTo(aWindow))
            scopes << sub;
    for (QWidget* scope : scopes) {
        // Tab goes round: the round is read from its first stop in reading
        // order, wherever the window opens.
        QList<QWidget*> chain = kvGalleryTabChain(aWindow, scope);
        qsizetype top = 0;
        for (qsizetype i = 1; i < chain.size(); ++i) {
            const QRect r = InWindow(chain.at(i), aWindow), best = InWindow(chain.at(top), aWindow);
            if (r.top() < best.top() || (r.top() == best.top() && r.left() < best.left()))
                top = i;
        }
        chain = chain.mid(top) + chain.mid(0, top);
        for (qsizetype i = 1; i < chain.size(); ++i)
            if (!Follows(InWindow(chain.at(i - 1), aWindow), InWindow(chain.at(i), aWindow)))
                problems << QStringLiteral("Tab goes from %1 back to %2, out of the visual order")
                                .arg(Describe(chain.at(i - 1)), Describe(chain.at(i)));
    }
    return problems;
}

QString kvGalleryOversize(const QWidget* aWindow, const QSize& aScreen)
{
    const QSize size = aWindow->size();
    if (size.width() <= aScreen.width() && size.height() <= aScreen.height())
        return QString();
    return QStringLiteral("%1 opens at %2, larger than a %3 screen")
        .arg(Describe(aWindow), Size(size), Size(aScreen));
}

QString kvGalleryOversizeChild(const QString& aWindow, const QSize& aLeast, const QSize& aFrame,
                               const QSize& aWorkspace)
{
    const QSize size = aLeast + aFrame;
    if (size.width() <= aWorkspace.width() && size.height() <= aWorkspace.height())
        return QString();
    return QStringLiteral("%1 needs at least %2 in the main window, larger than its %3 workspace")
        .arg(aWindow, Size(size), Size(aWorkspace));
}

QStringList kvGalleryCutTextProblems(QWidget* aWindow)
{
    QStringList problems;
    for (QWidget* w : aWindow->findChildren<QWidget*>()) {
        if (!IsChecked(w, aWindow))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            CheckAmpersand(label, problems);
        else if (const auto* combo = qobject_cast<const QComboBox*>(w))
            CheckCombo(combo, problems);
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
            CheckItemAmpersands(view, problems);
    }
    // A tab widget's bar and a grid's header are their owner's business
    // (the bar is named "qt_..."), but their captions are the user's to
    // read.
    const auto shownPart = [aWindow](const QWidget* aPart) {
        const QWidget* owner = aPart->parentWidget();
        return aPart->isVisibleTo(aWindow) && owner && (owner == aWindow || IsChecked(owner, aWindow));
    };
    for (const QTabBar* tabs : aWindow->findChildren<QTabBar*>())
        if (shownPart(tabs))
            CheckTabs(tabs, problems);
    for (const QHeaderView* header : aWindow->findChildren<QHeaderView*>())
        if (shownPart(header))
            CheckHeader(header, problems);
    return problems;
}
