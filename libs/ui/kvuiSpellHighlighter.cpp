#include "kvuiSpellHighlighter.h"

#include "kvSpellChecker.h"
#include "kvuiLiveSpelling.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QTextDocument>

TkvSpellHighlighter::TkvSpellHighlighter(QTextDocument* aDocument)
    : QSyntaxHighlighter(static_cast<QObject*>(aDocument))
{
    setObjectName(QStringLiteral("SpellHighlighter"));
    // Underlining is no edit: the document must not tell its field (and the
    // field its window) that the text changed. The first pass is run here,
    // quietly, rather than later from the event loop.
    const QSignalBlocker quiet(aDocument);
    setDocument(aDocument);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    connect(&TkvLiveSpelling::Instance(), &TkvLiveSpelling::WordsChanged, this, [this] {
        const QSignalBlocker quietToo(document());
        rehighlight();
    });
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
