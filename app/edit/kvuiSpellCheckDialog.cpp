#include "kvuiSpellCheckDialog.h"

#include "kvSpellChecker.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

TSpellCheckDialog::TSpellCheckDialog(QWidget* aParent)
    : TBasicDialog(aParent)
{
    lblNotInDictionary = new QLabel(MainPanel());
    lblNotInDictionary->setObjectName(QStringLiteral("lblNotInDictionary"));
    lblNotInDictionary->setTextFormat(Qt::PlainText);
    edChangeTo = new QLineEdit(MainPanel());
    edChangeTo->setObjectName(QStringLiteral("edChangeTo"));
    lbSuggestions = new QListWidget(MainPanel());
    lbSuggestions->setObjectName(QStringLiteral("lbSuggestions"));
    lbSuggestions->setMinimumHeight(100);
    connect(lbSuggestions, &QListWidget::currentTextChanged, edChangeTo, &QLineEdit::setText);
    btnChange = NewButton(QStringLiteral("btnChange"), tr("&Change"), MainPanel());
    btnChange->setDefault(true);
    btnIgnore = NewButton(QStringLiteral("btnIgnore"), tr("&Ignore"), MainPanel());
    btnAdd = NewButton(QStringLiteral("btnAdd"), tr("&Add"), MainPanel());
    btnCancel = NewButton(QStringLiteral("btnCancel"), tr("Cancel"), MainPanel());
    const auto answer = [this](TAnswer aAnswer) {
        return [this, aAnswer] {
            fAnswer = aAnswer;
            done(aAnswer == saCancel ? mrCancel : mrOk);
        };
    };
    connect(btnChange, &QPushButton::clicked, this, answer(saChange));
    connect(btnIgnore, &QPushButton::clicked, this, answer(saIgnore));
    connect(btnAdd, &QPushButton::clicked, this, answer(saAdd));
    connect(btnCancel, &QPushButton::clicked, this, answer(saCancel));
    auto* form = new QFormLayout;
    form->addRow(tr("Not in dictionary:"), lblNotInDictionary);
    form->addRow(tr("Change To:"), edChangeTo);
    form->addRow(tr("Suggestions:"), lbSuggestions);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnChange);
    buttons->addWidget(btnIgnore);
    buttons->addWidget(btnAdd);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* layout = new QHBoxLayout(MainPanel());
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
}

QString TSpellCheckDialog::GetFormCaption()
{
    return tr("Spell Check");
}

TSpellCheckDialog::TAnswer TSpellCheckDialog::Ask(const QString& aWord, const QStringList& aSuggestions,
                                                  QString& aReplacement)
{
    lblNotInDictionary->setText(aWord);
    lbSuggestions->clear();
    lbSuggestions->addItems(aSuggestions);
    edChangeTo->setText(aSuggestions.isEmpty() ? aWord : aSuggestions.first());
    if (!aSuggestions.isEmpty())
        lbSuggestions->setCurrentRow(0);
    fAnswer = saCancel;
    GoModal(poScreenCenter, false);
    aReplacement = edChangeTo->text();
    return fAnswer;
}

bool kvSpellCheckDocument(QTextDocument* aDocument, TkvSpellChecker& aChecker, QWidget* aParent,
                          const std::function<void(const QTextCursor&)>& aShow)
{
    int from = 0;
    QString text = aDocument->toPlainText();
    for (;;) {
        const QList<TkvMisspelling> words = aChecker.Misspellings(text.mid(from));
        if (words.isEmpty())
            return true;
        const TkvMisspelling word = words.first();
        const int start = from + word.Start;
        QTextCursor cursor(aDocument);
        cursor.setPosition(start);
        cursor.setPosition(start + word.Length, QTextCursor::KeepAnchor);
        if (aShow)
            aShow(cursor);
        TSpellCheckDialog dialog(aParent);
        dialog.Created();
        QString replacement;
        switch (dialog.Ask(word.Word, aChecker.Suggest(word.Word), replacement)) {
        case TSpellCheckDialog::saCancel:
            return false;
        case TSpellCheckDialog::saChange:
            cursor.insertText(replacement);
            from = start + int(replacement.size());
            break;
        case TSpellCheckDialog::saAdd:
            aChecker.AddToShopWords(word.Word);
            from = start + word.Length;
            break;
        case TSpellCheckDialog::saIgnore:
            from = start + word.Length;
            break;
        }
        text = aDocument->toPlainText();
    }
}

bool kvSpellCheckMemo(QPlainTextEdit* aMemo, TkvSpellChecker& aChecker, QWidget* aParent)
{
    return kvSpellCheckDocument(aMemo->document(), aChecker, aParent,
                                [aMemo](const QTextCursor& aWord) { aMemo->setTextCursor(aWord); });
}
