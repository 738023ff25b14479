#include "kvSpellChecker.h"

#include "kvUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QTextStream>

#include <hunspell.hxx>

#include <algorithm>

namespace {

// The dictionaries are ISO 8859-1 or UTF-8; Hunspell says which.
std::string Encode(const Hunspell& aHunspell, const QString& aText)
{
    const QString encoding = QString::fromLatin1(const_cast<Hunspell&>(aHunspell).get_dict_encoding().c_str());
    if (encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return aText.toStdString();
    return aText.toLatin1().toStdString();
}

QString Decode(const Hunspell& aHunspell, const std::string& aText)
{
    const QString encoding = QString::fromLatin1(const_cast<Hunspell&>(aHunspell).get_dict_encoding().c_str());
    if (encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return QString::fromStdString(aText);
    return QString::fromLatin1(aText.c_str());
}

// aOther is aWord with two neighbouring letters swapped (case aside).
bool SwapsTwoLetters(const QString& aWord, const QString& aOther)
{
    if (aWord.size() != aOther.size())
        return false;
    const QString a = aWord.toLower();
    const QString b = aOther.toLower();
    qsizetype i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.mid(i + 2) == b.mid(i + 2);
}

} // namespace

QString TkvSpellChecker::DefaultShopWordsFile()
{
    return kvCommonAppDataFolderPath() + QStringLiteral("ShopWords.txt");
}

TkvSpellChecker::TkvSpellChecker(const QString& aDictionaryFolder, const QString& aShopWords)
    : fShopWords(aShopWords.isEmpty() ? DefaultShopWordsFile() : aShopWords)
{
    const QDir folder(aDictionaryFolder.isEmpty() ? QStringLiteral("/usr/share/hunspell") : aDictionaryFolder);
    const QString aff = folder.filePath(QStringLiteral("en_US.aff"));
    const QString dic = folder.filePath(QStringLiteral("en_US.dic"));
    if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic))
        return;
    fHunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    QFile words(fShopWords);
    if (words.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&words);
        while (!in.atEnd()) {
            const QString word = in.readLine().trimmed();
            if (!word.isEmpty())
                fHunspell->add(Encode(*fHunspell, word));
        }
    }
}

TkvSpellChecker::~TkvSpellChecker() = default;

TkvSpellChecker& kvSpellChecker()
{
    static TkvSpellChecker checker;
    return checker;
}

bool TkvSpellChecker::Check(const QString& aWord) const
{
    if (!fHunspell)
        return true;
    const auto known = fKnown.constFind(aWord);
    if (known != fKnown.cend())
        return *known;
    const bool result = fHunspell->spell(Encode(*fHunspell, aWord));
    fKnown.insert(aWord, result);
    return result;
}

void TkvSpellChecker::IgnoreAll(const QString& aWord)
{
    const QString word = aWord.trimmed();
    if (word.isEmpty() || !fHunspell)
        return;
    fHunspell->add(Encode(*fHunspell, word));
    fKnown.insert(word, true);
}

QStringList TkvSpellChecker::Suggest(const QString& aWord) const
{
    QStringList result;
    if (!fHunspell)
        return result;
    for (const std::string& s : fHunspell->suggest(Encode(*fHunspell, aWord)))
        result << Decode(*fHunspell, s);
    // Two letters typed the wrong way round is the commonest slip ("Teh"):
    // the word with them swapped back comes first.
    std::stable_partition(result.begin(), result.end(),
                          [&aWord](const QString& aSuggestion) { return SwapsTwoLetters(aWord, aSuggestion); });
    return result;
}

void TkvSpellChecker::AddToShopWords(const QString& aWord)
{
    const QString word = aWord.trimmed();
    if (word.isEmpty() || word.contains(QLatin1Char('\n')))
        return;
    if (fHunspell) {
        fHunspell->add(Encode(*fHunspell, word));
        fKnown.insert(word, true);
    }
    QFile words(fShopWords);
    if (words.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream out(&words);
        out << word << '\n';
    }
}

QList<TkvMisspelling> TkvSpellChecker::Misspellings(const QString& aText) const
{
    QList<TkvMisspelling> result;
    if (!fHunspell)
        return result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, aText);
    int start = 0;
    while (finder.position() < aText.size()) {
        const bool startsWord = finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem;
        start = finder.position();
        const int end = finder.toNextBoundary();
        if (end < 0)
            break;
        if (!startsWord)
            continue;
        QString word = aText.mid(start, end - start);
        bool hasLetter = false, hasDigit = false;
        for (const QChar c : word) {
            hasLetter |= c.isLetter();
            hasDigit |= c.isDigit();
        }
        if (!hasLetter || hasDigit)
            continue;
        if (!Check(word))
            result.append({start, int(end - start), word});
    }
    return result;
}
