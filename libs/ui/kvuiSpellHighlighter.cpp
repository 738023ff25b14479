#include "kvuiSpellHighlighter.h"

#include "kvSpellChecker.h"
#include "kvuiLiveSpelling.h"

#include <QTextCharFormat>
#include <QTextDocument>

TkvSpellHighlighter::TkvSpellHighlighter(QTextDocument* aDocument)
    : QSyntaxHighlighter(aDocument)
{
    setObjectName(QStringLiteral("SpellHighlighter"));
    connect(&TkvLiveSpelling::Instance(), &TkvLiveSpelling::WordsChanged, this, &QSyntaxHighlighter::rehighlight);
}

TkvSpellHighlighter* TkvSpellHighlighter::Of(const QTextDocument* aDocument)
{
    return aDocument ? aDocument->findChild<TkvSpellHighlighter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TkvSpellHighlighter::highlightBlock(const QString& aText)
{
    QTextCharFormat misspelt;
    misspelt.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    misspelt.setUnderlineColor(Qt::red);
    for (const TkvMisspelling& m : kvSpellChecker().Misspellings(aText))
        setFormat(m.Start, m.Length, misspelt);
}
