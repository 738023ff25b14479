#pragma once

// Spelling through Hunspell with the American English dictionary and the
// shop's own word list (sign-trade words, customers' names): a text file,
// one word a line, "ShopWords.txt" in the shop's data folder. Words the
// user adds go into that list at once. Answers are remembered per word, so
// that checking a field again as the user types costs a look-up.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

// A word of a text that the dictionary does not know.
struct TkvMisspelling
{
    int Start = 0;
    int Length = 0;
    QString Word;
};

class TkvSpellChecker
{
public:
    // The dictionary of aDictionaryFolder ("en_US.aff" and "en_US.dic"; the
    // system's Hunspell folder unless given) and the word list aShopWords
    // (the shop's unless given).
    explicit TkvSpellChecker(const QString& aDictionaryFolder = QString(), const QString& aShopWords = QString());
    ~TkvSpellChecker();
    TkvSpellChecker(const TkvSpellChecker&) = delete;
    TkvSpellChecker& operator=(const TkvSpellChecker&) = delete;

    // False when the dictionary could not be read.
    bool Available() const { return fHunspell != nullptr; }
    bool Check(const QString& aWord) const;
    QStringList Suggest(const QString& aWord) const;
    // Known from now on, here and in the shop's word list.
    void AddToShopWords(const QString& aWord);
    // Known until the program ends; the word list is left as it is.
    void IgnoreAll(const QString& aWord);
    // The words of aText that are not known, in order; numbers and words
    // with digits are left alone.
    QList<TkvMisspelling> Misspellings(const QString& aText) const;

    static QString DefaultShopWordsFile();

private:
    std::unique_ptr<Hunspell> fHunspell;
    QString fShopWords;
    mutable QHash<QString, bool> fKnown;
};

// The spell checker of the program (made on first use): the live spelling
// of every window and the "Spell Check" of the editors share it.
TkvSpellChecker& kvSpellChecker();
