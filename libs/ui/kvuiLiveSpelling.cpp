#include "kvuiLiveSpelling.h"

#include "kvSpellChecker.h"
#include "kvuiFormConventions.h"
#include "kvuiLineSpellMarks.h"
#include "kvuiSpellHighlighter.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>

#include <functional>

namespace {

constexpr int kMaxSuggestions = 6;

QTextDocument* DocumentOf(const QWidget* aField)
{
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(aField))
        return plain->document();
    if (const auto* rich = qobject_cast<const QTextEdit*>(aField))
        return rich->document();
    return nullptr;
}

// A one-line field for words: not a password, a number, a date or a code
// (those have an echo mode, a validator or a mask), nor the text of a
// look-up combo or a spin box.
bool IsWordLine(const QWidget* aField)
{
    const auto* line = qobject_cast<const QLineEdit*>(aField);
    return line && line->echoMode() == QLineEdit::Normal && !line->validator() && line->inputMask().isEmpty()
        && !line->isReadOnly() && !qobject_cast<const QComboBox*>(line->parentWidget())
        && !qobject_cast<const QAbstractSpinBox*>(line->parentWidget());
}

bool IsReadOnly(const QWidget* aField)
{
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(aField))
        return plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(aField))
        return rich->isReadOnly();
    return true;
}

QTextCursor CursorAt(QWidget* aField, const QPoint& aPos)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(aField))
        return plain->cursorForPosition(aPos);
    if (auto* rich = qobject_cast<QTextEdit*>(aField))
        return rich->cursorForPosition(aPos);
    return {};
}

QMenu* StandardMenu(QWidget* aField, const QPoint& aPos)
{
    if (auto* line = qobject_cast<QLineEdit*>(aField))
        return line->createStandardContextMenu();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(aField))
        return plain->createStandardContextMenu(aPos);
    if (auto* rich = qobject_cast<QTextEdit*>(aField))
        return rich->createStandardContextMenu(aPos);
    return new QMenu(aField);
}

void SetCursor(QWidget* aField, const QTextCursor& aCursor)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(aField))
        plain->setTextCursor(aCursor);
    else if (auto* rich = qobject_cast<QTextEdit*>(aField))
        rich->setTextCursor(aCursor);
}

QWidget* FieldOf(QObject* aWatched)
{
    auto* widget = qobject_cast<QWidget*>(aWatched);
    if (widget && (DocumentOf(widget) || qobject_cast<QLineEdit*>(widget)))
        return widget;
    // The viewport of the field gets the mouse's context menu.
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    return parent && DocumentOf(parent) ? parent : nullptr;
}

} // namespace

bool kvWantsLiveSpelling(const QWidget* aField)
{
    if (!IsWordLine(aField) && (!DocumentOf(aField) || IsReadOnly(aField)))
        return false;
    for (const QWidget* w = aField; w; w = w->parentWidget()) {
        const QVariant wanted = w->property(kvSpellCheckProperty);
        if (wanted.isValid() && !wanted.toBool())
            return false;
        if (w->isWindow())
            break;
    }
    return true;
}

void kvAttachLiveSpelling(QWidget* aWindow)
{
    if (!aWindow || !kvSpellChecker().Available())
        return;
    QList<QWidget*> fields;
    for (QPlainTextEdit* plain : aWindow->findChildren<QPlainTextEdit*>())
        fields << plain;
    for (QTextEdit* rich : aWindow->findChildren<QTextEdit*>())
        fields << rich;
    for (QWidget* field : fields) {
        if (!kvWantsLiveSpelling(field) || TkvSpellHighlighter::Of(DocumentOf(field)))
            continue;
        new TkvSpellHighlighter(DocumentOf(field));
        TkvLiveSpelling::Instance().Watch(field);
    }
    for (QLineEdit* line : aWindow->findChildren<QLineEdit*>()) {
        if (!kvWantsLiveSpelling(line) || TkvLineSpellMarks::Of(line))
            continue;
        new TkvLineSpellMarks(line);
        TkvLiveSpelling::Instance().Watch(line);
    }
}

QMenu* kvSpellingMenu(QWidget* aField, const QPoint& aPos)
{
    // The text around the point, where the point falls in it, and how to
    // put a word of it in another's place.
    QString text;
    int column = 0;
    std::function<void(int, int, const QString&)> replace;
    if (auto* line = qobject_cast<QLineEdit*>(aField)) {
        text = line->text();
        column = line->cursorPositionAt(aPos);
        replace = [line](int aStart, int aLength, const QString& aWith) {
            // Inserting is an edit of the user's: the bound object hears it.
            line->setSelection(aStart, aLength);
            line->insert(aWith);
        };
    } else {
        const QTextCursor at = CursorAt(aField, aPos);
        if (at.isNull())
            return nullptr;
        const QTextBlock block = at.block();
        text = block.text();
        column = at.positionInBlock();
        replace = [aField, block](int aStart, int aLength, const QString& aWith) {
            QTextCursor word(block);
            word.setPosition(block.position() + aStart);
            word.setPosition(block.position() + aStart + aLength, QTextCursor::KeepAnchor);
            word.insertText(aWith);
            SetCursor(aField, word);
        };
    }
    TkvSpellChecker& checker = kvSpellChecker();
    for (const TkvMisspelling& m : checker.Misspellings(text)) {
        if (column < m.Start || column > m.Start + m.Length)
            continue;
        QMenu* menu = StandardMenu(aField, aPos);
        QAction* first = menu->actions().value(0);
        const QString misspelt = m.Word;
        QList<QAction*> spelling;
        const QStringList suggestions = checker.Suggest(misspelt).mid(0, kMaxSuggestions);
        for (const QString& suggestion : suggestions) {
            auto* change = new QAction(kvMenuText(suggestion), menu);
            QFont bold = change->font();
            bold.setBold(true);
            change->setFont(bold);
            QObject::connect(change, &QAction::triggered, aField,
                             [replace, m, suggestion] { replace(m.Start, m.Length, suggestion); });
            spelling << change;
        }
        if (suggestions.isEmpty()) {
            auto* none = new QAction(QObject::tr("(no suggestions)"), menu);
            none->setEnabled(false);
            spelling << none;
        }
        auto* add = new QAction(QObject::tr("Add to Dictionary"), menu);
        QObject::connect(add, &QAction::triggered, &TkvLiveSpelling::Instance(), [misspelt] {
            kvSpellChecker().AddToShopWords(misspelt);
            emit TkvLiveSpelling::Instance().WordsChanged();
        });
        auto* ignore = new QAction(QObject::tr("Ignore All"), menu);
        QObject::connect(ignore, &QAction::triggered, &TkvLiveSpelling::Instance(), [misspelt] {
            kvSpellChecker().IgnoreAll(misspelt);
            emit TkvLiveSpelling::Instance().WordsChanged();
        });
        spelling << menu->addSeparator() << add << ignore;
        if (first)
            spelling << menu->addSeparator();
        menu->insertActions(first, spelling);
        return menu;
    }
    return nullptr;
}

TkvLiveSpelling& TkvLiveSpelling::Instance()
{
    static TkvLiveSpelling instance;
    return instance;
}

void TkvLiveSpelling::Watch(QWidget* aField)
{
    aField->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(aField))
        area->viewport()->installEventFilter(this);
}

bool TkvLiveSpelling::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() != QEvent::ContextMenu)
        return false;
    QWidget* field = FieldOf(aWatched);
    if (!field || !kvWantsLiveSpelling(field))
        return false;
    auto* event = static_cast<QContextMenuEvent*>(aEvent);
    // The point in the field (its viewport for a text box); from the
    // keyboard, the text cursor's place.
    auto* area = qobject_cast<QAbstractScrollArea*>(field);
    QPoint pos = (area ? area->viewport() : field)->mapFromGlobal(event->globalPos());
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // A line edit does not tell where its cursor is drawn: the usual
        // menu alone.
        if (!area)
            return false;
        if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
            pos = plain->cursorRect().center();
        else if (auto* rich = qobject_cast<QTextEdit*>(field))
            pos = rich->cursorRect().center();
    }
    // The menu belongs to the field, which may go while it is open.
    QPointer<QMenu> menu = kvSpellingMenu(field, pos);
    if (!menu)
        return false;
    menu->exec(event->globalPos());
    delete menu.data();
    return true;
}
