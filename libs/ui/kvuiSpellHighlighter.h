#pragma once

// Underlines, with a red wavy line, the words of a text document that the
// program's spell checker does not know. Only the paragraphs that change
// are checked again, so typing in a long note stays quick.

#include <QSyntaxHighlighter>

class QTextDocument;

class TkvSpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit TkvSpellHighlighter(QTextDocument* aDocument);

    // The highlighter checking aDocument, if any.
    static TkvSpellHighlighter* Of(const QTextDocument* aDocument);

protected:
    void highlightBlock(const QString& aText) override;
};
