#include "kvuiFormConventions.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

// Controls that take the focus as one stop, whatever widgets they hold.
bool IsOneStop(const QWidget* aWidget)
{
    if (qobject_cast<const QScrollArea*>(aWidget))
        return false;
    return qobject_cast<const QAbstractScrollArea*>(aWidget) || qobject_cast<const QComboBox*>(aWidget)
        || qobject_cast<const QAbstractSpinBox*>(aWidget) || qobject_cast<const QAbstractButton*>(aWidget)
        || qobject_cast<const QLineEdit*>(aWidget) || qobject_cast<const QTabBar*>(aWidget);
}

bool TakesTab(const QWidget* aWidget)
{
    return (aWidget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

class TTabOrderCollector
{
public:
    QList<QWidget*> Fields;
    QList<QWidget*> Buttons;

    void Layout(QLayout* aLayout)
    {
        if (auto* grid = qobject_cast<QGridLayout*>(aLayout)) {
            // A grid's items in reading order, not in the order they were added.
            struct TCell
            {
                int Row, Column, Index;
            };
            std::vector<TCell> cells;
            for (int i = 0; i < grid->count(); ++i) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                cells.push_back({row, column, i});
            }
            std::stable_sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) {
                return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
            });
            for (const TCell& cell : cells)
                Item(grid->itemAt(cell.Index));
            return;
        }
        if (auto* form = qobject_cast<QFormLayout*>(aLayout)) {
            // A form's rows top to bottom, the label before its field: rows
            // inserted later sit anywhere in the item order.
            struct TCell
            {
                int Row, Role, Index;
            };
            std::vector<TCell> cells;
            for (int i = 0; i < form->count(); ++i) {
                int row = 0;
                QFormLayout::ItemRole role = QFormLayout::LabelRole;
                form->getItemPosition(i, &row, &role);
                cells.push_back({row, int(role), i});
            }
            std::stable_sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) {
                return a.Row != b.Row ? a.Row < b.Row : a.Role < b.Role;
            });
            for (const TCell& cell : cells)
                Item(form->itemAt(cell.Index));
            return;
        }
        for (int i = 0; i < aLayout->count(); ++i)
            Item(aLayout->itemAt(i));
    }

    void Widget(QWidget* aWidget)
    {
        if (aWidget->isWindow())
            return;
        if (auto* box = qobject_cast<QDialogButtonBox*>(aWidget)) {
            TTabOrderCollector buttons;
            if (box->layout())
                buttons.Layout(box->layout());
            Buttons << buttons.Fields;
            return;
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(aWidget)) {
            // The tab bar is the stop (a container in the list would drag
            // its own fields along behind it).
            if (auto* bar = tabs->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
                Fields << bar;
            for (int i = 0; i < tabs->count(); ++i)
                Widget(tabs->widget(i));
            return;
        }
        if (auto* stack = qobject_cast<QStackedWidget*>(aWidget)) {
            for (int i = 0; i < stack->count(); ++i)
                Widget(stack->widget(i));
            return;
        }
        if (auto* scroll = qobject_cast<QScrollArea*>(aWidget)) {
            if (scroll->widget())
                Widget(scroll->widget());
            return;
        }
        if (auto* group = qobject_cast<QGroupBox*>(aWidget)) {
            if (group->layout())
                Layout(group->layout());
            return;
        }
        if (IsOneStop(aWidget) || !aWidget->layout()) {
            if (TakesTab(aWidget) && !aWidget->focusProxy())
                Fields << aWidget;
            return;
        }
        Layout(aWidget->layout());
    }

private:
    void Item(QLayoutItem* aItem)
    {
        if (!aItem)
            return;
        if (QWidget* widget = aItem->widget())
            Widget(widget);
        else if (QLayout* layout = aItem->layout())
            Layout(layout);
    }
};

// The dialog a button belongs to: the nearest one among its parents.
const QDialog* DialogOf(const QWidget* aWidget)
{
    for (const QWidget* w = aWidget->parentWidget(); w; w = w->parentWidget())
        if (const auto* dialog = qobject_cast<const QDialog*>(w))
            return dialog;
    return nullptr;
}

QString NameFromLabel(const QLabel* aLabel)
{
    QString text = aLabel->text();
    if (aLabel->textFormat() == Qt::RichText
        || (aLabel->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    return kvCaptionName(text);
}

} // namespace

QString kvWithoutMnemonics(const QString& aCaption)
{
    QString text;
    text.reserve(aCaption.size());
    for (qsizetype i = 0; i < aCaption.size(); ++i) {
        if (aCaption.at(i) == QLatin1Char('&') && i + 1 < aCaption.size())
            ++i;
        text += aCaption.at(i);
    }
    return text;
}

QString kvMenuText(const QString& aName)
{
    QString text = aName;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

QString kvCaptionName(const QString& aCaption)
{
    QString name = kvWithoutMnemonics(aCaption).simplified();
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

QList<QWidget*> kvLayoutTabOrder(QWidget* aWindow)
{
    TTabOrderCollector collector;
    if (aWindow->layout())
        collector.Layout(aWindow->layout());
    return collector.Fields + collector.Buttons;
}

void kvSetLayoutTabOrder(QWidget* aWindow)
{
    const QList<QWidget*> order = kvLayoutTabOrder(aWindow);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

QWidget* kvNextTabStop(const QList<QWidget*>& aOrder, QWidget* aFrom, bool aNext)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < aOrder.size() && at < 0; ++i)
        if (aOrder.at(i) && (aOrder.at(i) == aFrom || aOrder.at(i)->isAncestorOf(aFrom)))
            at = i;
    if (at < 0)
        return nullptr;
    const qsizetype n = aOrder.size();
    for (qsizetype step = 1; step < n; ++step) {
        QWidget* candidate = aOrder.at(((aNext ? at + step : at - step) % n + n) % n);
        if (candidate && candidate->isVisibleTo(candidate->window()) && candidate->isEnabled()
            && TakesTab(candidate))
            return candidate;
    }
    return nullptr;
}

void kvKeepEnterForTheDefaultButton(QWidget* aWindow)
{
    // A dialog makes its push buttons "auto default": the one that had the
    // focus last, or the first in the tab chain, answers Enter when the
    // window declares no default. Only the declared default may.
    for (QPushButton* button : aWindow->findChildren<QPushButton*>())
        if (!button->isDefault() && DialogOf(button) == aWindow)
            button->setAutoDefault(false);
}

void kvNameControlsByTheirLabels(QWidget* aWindow)
{
    for (QFormLayout* form : aWindow->findChildren<QFormLayout*>())
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            auto* caption = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
            if (caption && field && field->widget() && !caption->buddy())
                caption->setBuddy(field->widget());
        }
    for (QLabel* label : aWindow->findChildren<QLabel*>()) {
        QWidget* control = label->buddy();
        if (control && control->accessibleName().isEmpty()) {
            const QString name = NameFromLabel(label);
            if (!name.isEmpty())
                control->setAccessibleName(name);
        }
    }
}

void kvApplyFormConventions(QWidget* aWindow)
{
    kvKeepEnterForTheDefaultButton(aWindow);
    kvSetLayoutTabOrder(aWindow);
    kvNameControlsByTheirLabels(aWindow);
}
