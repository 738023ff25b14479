#pragma once

// "Spell Check": one unknown word at a time, with the dictionary's
// suggestions. Change puts the "Change To" text in its place, Ignore leaves
// it, Add puts it into the shop's word list, Cancel ends the check.

#include "kvSpellChecker.h"
#include "kvuiBasicDialog.h"

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTextCursor;
class QTextDocument;

class TSpellCheckDialog : public TBasicDialog
{
    Q_OBJECT
public:
    enum TAnswer { saChange, saIgnore, saAdd, saCancel };

    explicit TSpellCheckDialog(QWidget* aParent = nullptr);

    // Asks about aWord; aReplacement is the text to put in its place.
    TAnswer Ask(const QString& aWord, const QStringList& aSuggestions, QString& aReplacement);

    QLabel* lblNotInDictionary;
    QLineEdit* edChangeTo;
    QListWidget* lbSuggestions;
    QPushButton* btnChange;
    QPushButton* btnIgnore;
    QPushButton* btnAdd;
    QPushButton* btnCancel;

protected:
    QString GetFormCaption() override;

private:
    TAnswer fAnswer = saCancel;
};

// Checks every word of the document, asking about each unknown one; aShow
// is given the word asked about, selected, first. False when the user
// cancelled.
bool kvSpellCheckDocument(QTextDocument* aDocument, TkvSpellChecker& aChecker, QWidget* aParent,
                          const std::function<void(const QTextCursor&)>& aShow = {});
// Checks every word of the memo, asking about each unknown one; false when
// the user cancelled.
bool kvSpellCheckMemo(QPlainTextEdit* aMemo, TkvSpellChecker& aChecker, QWidget* aParent);
