#include "kvuiDatabaseLifeText.h"

#include <QLabel>
#include <QStringList>

QString kvBreakLines(const QString& aText, int aChars)
{
    QStringList lines;
    for (const QString& paragraph : aText.split(QLatin1Char('\n'))) {
        QString line;
        QStringList words;
        // A word longer than a line (an address, a fingerprint) is cut into
        // lines of its own.
        for (const QString& word : paragraph.split(QLatin1Char(' ')))
            for (qsizetype at = 0; at == 0 || at < word.size(); at += aChars)
                words << word.mid(at, aChars);
        // Empty words keep the double spaces between sentences.
        for (const QString& word : std::as_const(words)) {
            if (line.isEmpty() && word.isEmpty())
                continue;
            if (!line.isEmpty() && !word.isEmpty() && line.size() + 1 + word.size() > aChars) {
                lines << line.trimmed();
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines << line.trimmed();
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

QLabel* kvNewTextLabel(const QString& aText, QWidget* aParent, int aChars)
{
    return new QLabel(kvBreakLines(aText, aChars), aParent);
}
