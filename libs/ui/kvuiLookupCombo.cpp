#include "kvuiLookupCombo.h"

#include "kvuiGuard.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScopedValueRollback>

TkvLookupCombo::TkvLookupCombo(QWidget* aParent)
    : QComboBox(aParent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Every row is one line of text: the list need not measure each of them.
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
    connect(lineEdit(), &QLineEdit::returnPressed, this, kvGuarded([this] { Commit(); }));
    connect(this, &QComboBox::activated, this, kvGuarded([this](int aRow) {
        fTyping = false;
        Choose(aRow);
    }));
    connect(this, &QComboBox::editTextChanged, this, [this] { fReported.clear(); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& aText) {
        fTyping = true;
        fTyped = aText;
        fTypedCursor = lineEdit()->cursorPosition();
    });
    // The box's line edit keeps its cursor after the text it is given, so a
    // name a little wider than the box showed its end, its first letter cut
    // ("Default" read ")efault"). A member shown while the user is elsewhere
    // shows its beginning, as a box that is not typed in does.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!lineEdit()->hasFocus())
            lineEdit()->home(false);
    });
}

void TkvLookupCombo::SetList(QAbstractItemModel* aModel, int aDisplayColumn, int aKeyColumn, int aClassColumn)
{
    const QString key = fChosenKey;
    setModel(aModel);
    setModelColumn(aDisplayColumn);
    fKeyColumn = aKeyColumn;
    fClassColumn = aClassColumn;
    QCompleter* names = completer();
    names->setCaseSensitivity(Qt::CaseInsensitive);
    names->setFilterMode(Qt::MatchContains);
    names->setCompletionMode(QCompleter::PopupCompletion);
    names->setCompletionColumn(aDisplayColumn);
    names->setMaxVisibleItems(12);
    if (auto* popup = qobject_cast<QListView*>(names->popup())) {
        popup->setUniformItemSizes(true);
        // Seen before the completer's own filter, which it installed first.
        popup->removeEventFilter(this);
        popup->installEventFilter(this);
    }
    // A list that fills or reloads makes the box show its first name; that
    // is no choice of the user's, so the box goes back to the chosen member.
    connect(aModel, &QAbstractItemModel::modelReset, this, &TkvLookupCombo::ShowChosen, Qt::UniqueConnection);
    connect(aModel, &QAbstractItemModel::layoutChanged, this, &TkvLookupCombo::ShowChosen, Qt::UniqueConnection);
    connect(aModel, &QAbstractItemModel::rowsInserted, this, &TkvLookupCombo::ShowChosen, Qt::UniqueConnection);
    // The choice survives a new list when the member is still in it.
    {
        const QScopedValueRollback<bool> quiet(fCommitting, true);
        if (!SetKey(key))
            fChosenKey.clear();
    }
    ShowTyped();
}

void TkvLookupCombo::SetBeforePopup(std::function<void()> aReadList)
{
    fBeforePopup = std::move(aReadList);
}

void TkvLookupCombo::showPopup()
{
    if (fBeforePopup)
        fBeforePopup();
    QComboBox::showPopup();
}

QSize TkvLookupCombo::sizeHint() const
{
    return QComboBox::sizeHint().expandedTo(minimumSizeHint());
}

void TkvLookupCombo::ShowChosen()
{
    if (fCommitting)
        return;
    int row = -1;
    for (int r = 0; !fChosenKey.isEmpty() && r < count(); ++r)
        if (KeyAt(r) == fChosenKey) {
            row = r;
            break;
        }
    if (row != currentIndex()) {
        const QScopedValueRollback<bool> quiet(fCommitting, true);
        setCurrentIndex(row);
        if (row < 0)
            setEditText(QString());
    }
    ShowTyped();
}

void TkvLookupCombo::ShowTyped()
{
    // A list may change under the box while the user types in it (another
    // station stored a member): the typing is theirs, not the list's.
    QLineEdit* edit = lineEdit();
    if (!fTyping || !edit || !edit->hasFocus() || edit->text() == fTyped)
        return;
    const QScopedValueRollback<bool> quiet(fCommitting, true);
    edit->setText(fTyped);
    edit->setCursorPosition(fTypedCursor);
}

QString TkvLookupCombo::KeyAt(int aRow) const
{
    if (aRow < 0 || !model())
        return QString();
    if (fKeyColumn < 0)
        return itemText(aRow);
    return model()->index(aRow, fKeyColumn, rootModelIndex()).data(Qt::EditRole).toString();
}

QString TkvLookupCombo::Key() const
{
    return fChosenKey;
}

QString TkvLookupCombo::KeyClass() const
{
    if (fClassColumn < 0 || currentIndex() < 0 || !model())
        return QString();
    return model()->index(currentIndex(), fClassColumn, rootModelIndex()).data(Qt::EditRole).toString();
}

bool TkvLookupCombo::SetKey(const QString& aKey)
{
    int row = -1;
    for (int r = 0; !aKey.isEmpty() && r < count(); ++r)
        if (KeyAt(r) == aKey) {
            row = r;
            break;
        }
    Choose(row);
    return row >= 0 || aKey.isEmpty();
}

int TkvLookupCombo::FindName(const QString& aText) const
{
    for (int r = 0; r < count(); ++r)
        if (itemText(r).compare(aText, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

void TkvLookupCombo::Choose(int aRow)
{
    setCurrentIndex(aRow);
    if (aRow < 0)
        setEditText(QString());
    const QString key = KeyAt(aRow);
    if (key == fChosenKey)
        return;
    fChosenKey = key;
    if (!fCommitting)
        emit KeyChanged(key);
}

void TkvLookupCombo::Revert()
{
    const QScopedValueRollback<bool> quiet(fCommitting, true);
    const QString key = fChosenKey;
    fChosenKey.clear();
    SetKey(key);
}

void TkvLookupCombo::Commit()
{
    // What was typed is settled now, whatever it comes to.
    fTyping = false;
    const QString text = currentText().trimmed();
    if (text.isEmpty()) {
        Choose(-1);
        return;
    }
    const int row = FindName(text);
    if (row >= 0) {
        Choose(row);
        return;
    }
    if (text == fReported)
        return;
    fReported = text;
    emit NotInList(text);
}

bool TkvLookupCombo::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // Enter in the pop-up with nothing highlighted takes the first name.
    QCompleter* names = completer();
    if (names && aWatched == names->popup() && aEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(aEvent)->key();
        QAbstractItemView* popup = names->popup();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && popup->isVisible() && !popup->currentIndex().isValid()
            && popup->model() && popup->model()->rowCount() > 0)
            popup->setCurrentIndex(popup->model()->index(0, names->completionColumn()));
    }
    return QComboBox::eventFilter(aWatched, aEvent);
}

void TkvLookupCombo::focusOutEvent(QFocusEvent* aEvent)
{
    QComboBox::focusOutEvent(aEvent);
    // The pop-up list takes the focus while it is open; that is no leaving.
    if (!view()->isVisible())
        kvRunGuarded([this] { Commit(); });
}
