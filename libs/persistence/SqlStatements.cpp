#include "SqlStatements.h"

#include <array>
#include <optional>

namespace {

// A character of a PostgreSQL name that is not quoted (any non-ASCII one
// too); a "$" inside a name belongs to it.
bool IsPgNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80;
}

bool StartsPgName(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

// The position of the character that closes a quoted text or name opened
// by aQuote at aOpen (a doubled quote inside it reads as two quotings that
// touch, which comes to the same); the text's end when it stays open.
qsizetype PlainQuoteEnd(const QString& aSql, qsizetype aOpen, QChar aQuote)
{
    const qsizetype end = aSql.indexOf(aQuote, aOpen + 1);
    return end < 0 ? aSql.size() - 1 : end;
}

// The end of PostgreSQL's E'...' whose quote is at aOpen: a backslash
// escapes the character after it, and '' is a quote inside.
qsizetype EscapedQuoteEnd(const QString& aSql, qsizetype aOpen)
{
    const qsizetype n = aSql.size();
    for (qsizetype i = aOpen + 1; i < n; ++i) {
        if (aSql.at(i) == QLatin1Char('\\'))
            ++i;
        else if (aSql.at(i) == QLatin1Char('\'')) {
            if (i + 1 < n && aSql.at(i + 1) == QLatin1Char('\''))
                ++i;
            else
                return i;
        }
    }
    return n - 1;
}

// The length of the dollar quote ("$$" or "$tag$") that opens at aAt; 0
// when there is none.
qsizetype DollarTagLength(const QString& aSql, qsizetype aAt)
{
    if (aSql.at(aAt) != QLatin1Char('$') || (aAt > 0 && IsPgNameCharacter(aSql.at(aAt - 1))))
        return 0;
    qsizetype i = aAt + 1;
    if (i < aSql.size() && StartsPgName(aSql.at(i))) {
        while (i < aSql.size() && aSql.at(i) != QLatin1Char('$') && IsPgNameCharacter(aSql.at(i)))
            ++i;
    }
    return i < aSql.size() && aSql.at(i) == QLatin1Char('$') ? i - aAt + 1 : 0;
}

// The last character of the "/*" comment at aOpen; PostgreSQL's nest.
qsizetype BlockCommentEnd(const QString& aSql, qsizetype aOpen, bool aNested)
{
    const qsizetype n = aSql.size();
    int depth = 1;
    for (qsizetype i = aOpen + 2; i + 1 < n; ++i) {
        if (aNested && aSql.at(i) == QLatin1Char('/') && aSql.at(i + 1) == QLatin1Char('*')) {
            ++depth;
            ++i;
        } else if (aSql.at(i) == QLatin1Char('*') && aSql.at(i + 1) == QLatin1Char('/')) {
            ++i;
            if (--depth == 0)
                return i;
        }
    }
    return n - 1;
}

// The last character of what is not code at aAt (a quoted text or name, a
// comment), or -1 when aAt is code.
qsizetype SkipPostgres(const QString& aSql, qsizetype aAt, TSqlBackslash aBackslash)
{
    const qsizetype n = aSql.size();
    const QChar c = aSql.at(aAt);
    const QChar next = aAt + 1 < n ? aSql.at(aAt + 1) : QChar();
    if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && next == QLatin1Char('\'')
        && (aAt == 0 || !IsPgNameCharacter(aSql.at(aAt - 1))))
        return EscapedQuoteEnd(aSql, aAt + 1);
    if (c == QLatin1Char('\''))
        return aBackslash == TSqlBackslash::Escapes ? EscapedQuoteEnd(aSql, aAt) : PlainQuoteEnd(aSql, aAt, c);
    if (c == QLatin1Char('"'))
        return PlainQuoteEnd(aSql, aAt, c);
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const qsizetype end = aSql.indexOf(QLatin1Char('\n'), aAt);
        return end < 0 ? n - 1 : end;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*'))
        return BlockCommentEnd(aSql, aAt, true);
    if (const qsizetype tag = DollarTagLength(aSql, aAt); tag > 0) {
        const qsizetype end = aSql.indexOf(QStringView(aSql).mid(aAt, tag), aAt + tag);
        return end < 0 ? n - 1 : end + tag - 1;
    }
    return -1;
}

qsizetype SkipSqlite(const QString& aSql, qsizetype aAt)
{
    const qsizetype n = aSql.size();
    const QChar c = aSql.at(aAt);
    const QChar next = aAt + 1 < n ? aSql.at(aAt + 1) : QChar();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
        return PlainQuoteEnd(aSql, aAt, c);
    if (c == QLatin1Char('['))
        return PlainQuoteEnd(aSql, aAt, QLatin1Char(']'));
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const qsizetype end = aSql.indexOf(QLatin1Char('\n'), aAt);
        return end < 0 ? n - 1 : end;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*'))
        return BlockCommentEnd(aSql, aAt, false);
    return -1;
}

// The ends of PostgreSQL's statements: the ";" in code, but not inside the
// BEGIN ... END body of a routine written in SQL (CREATE [OR REPLACE]
// FUNCTION or PROCEDURE ... BEGIN ATOMIC ...; ...; END), where a CASE
// inside the body ends with END too.
QList<qsizetype> PostgresEnds(const QString& aSql, TSqlBackslash aBackslash)
{
    const QString code = SqlCodeOnly(aSql, TSqlDialect::PostgreSQL, aBackslash);
    QList<qsizetype> ends;
    std::array<QString, 4> leading;
    int words = 0;
    int parentheses = 0;
    int body = 0;
    const auto isRoutine = [&] {
        const auto routine = [](const QString& aWord) {
            return aWord == QLatin1String("function") || aWord == QLatin1String("procedure");
        };
        return leading[0] == QLatin1String("create")
            && (routine(leading[1])
                || (leading[1] == QLatin1String("or") && leading[2] == QLatin1String("replace")
                    && routine(leading[3])));
    };
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code.at(i);
        if (StartsPgName(c) && (i == 0 || !IsPgNameCharacter(code.at(i - 1)))) {
            qsizetype end = i;
            while (end < n && IsPgNameCharacter(code.at(end)))
                ++end;
            const QString word = code.mid(i, end - i).toLower();
            if (words < int(leading.size()))
                leading[size_t(words)] = word;
            ++words;
            if (parentheses == 0 && isRoutine()) {
                if (word == QLatin1String("begin"))
                    ++body;
                else if (word == QLatin1String("case") && body > 0)
                    ++body;
                else if (word == QLatin1String("end") && body > 0)
                    --body;
            }
            i = end - 1;
        } else if (c == QLatin1Char('(')) {
            ++parentheses;
        } else if (c == QLatin1Char(')')) {
            parentheses = qMax(0, parentheses - 1);
        } else if (c == QLatin1Char(';') && body == 0) {
            ends << i;
            leading = {};
            words = 0;
            parentheses = 0;
        }
    }
    return ends;
}

// A character of an SQLite word (a name or a keyword): SQLite reads any
// non-ASCII character as one.
bool IsSqliteWordCharacter(QChar c)
{
    return (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')))
        || c.unicode() >= 0x80;
}

// What SQLite's reading of a complete statement tells apart.
enum class TSqliteToken { Semicolon, Blank, Other, Explain, Create, Temp, Trigger, End };

TSqliteToken SqliteWord(QStringView aWord)
{
    const auto is = [&](const char* aKeyword) { return aWord.compare(QLatin1String(aKeyword), Qt::CaseInsensitive) == 0; };
    if (is("create"))
        return TSqliteToken::Create;
    if (is("trigger"))
        return TSqliteToken::Trigger;
    if (is("temp") || is("temporary"))
        return TSqliteToken::Temp;
    if (is("end"))
        return TSqliteToken::End;
    if (is("explain"))
        return TSqliteToken::Explain;
    return TSqliteToken::Other;
}

// Where SQLite stands in a statement read so far: whether a ";" ends it
// depends on whether it is a CREATE TRIGGER, whose body (BEGIN ... END)
// holds its own ";", and whether the last ";" was followed by END.
enum TSqliteState : quint8 {
    kSqliteFresh,    // nothing but blanks yet
    kSqliteComplete, // a statement just ended
    kSqliteInside,   // within any statement that is no trigger
    kSqliteExplain,  // after EXPLAIN
    kSqliteCreate,   // after CREATE (and TEMP)
    kSqliteTrigger,  // within a trigger
    kSqliteBodyEnd,  // a ";" within a trigger
    kSqliteEnd,      // END after such a ";"
};

TSqliteState SqliteNext(TSqliteState aState, TSqliteToken aToken)
{
    // By state, the next state for each token in the order of TSqliteToken.
    static constexpr TSqliteState next[8][8] = {
        {kSqliteComplete, kSqliteFresh, kSqliteInside, kSqliteExplain, kSqliteCreate, kSqliteInside, kSqliteInside,
         kSqliteInside},
        {kSqliteComplete, kSqliteComplete, kSqliteInside, kSqliteExplain, kSqliteCreate, kSqliteInside,
         kSqliteInside, kSqliteInside},
        {kSqliteComplete, kSqliteInside, kSqliteInside, kSqliteInside, kSqliteInside, kSqliteInside, kSqliteInside,
         kSqliteInside},
        {kSqliteComplete, kSqliteExplain, kSqliteExplain, kSqliteInside, kSqliteCreate, kSqliteInside, kSqliteInside,
         kSqliteInside},
        {kSqliteComplete, kSqliteCreate, kSqliteInside, kSqliteInside, kSqliteInside, kSqliteCreate, kSqliteTrigger,
         kSqliteInside},
        {kSqliteBodyEnd, kSqliteTrigger, kSqliteTrigger, kSqliteTrigger, kSqliteTrigger, kSqliteTrigger,
         kSqliteTrigger, kSqliteTrigger},
        {kSqliteBodyEnd, kSqliteBodyEnd, kSqliteTrigger, kSqliteTrigger, kSqliteTrigger, kSqliteTrigger,
         kSqliteTrigger, kSqliteEnd},
        {kSqliteComplete, kSqliteEnd, kSqliteTrigger, kSqliteTrigger, kSqliteTrigger, kSqliteTrigger, kSqliteTrigger,
         kSqliteTrigger},
    };
    return next[aState][int(aToken)];
}

// The ends of SQLite's statements: each ";" in code after which SQLite
// itself reads a complete statement (so not one inside a trigger's body).
// One pass over the text, however long the statements.
QList<qsizetype> SqliteEnds(const QString& aSql)
{
    QList<qsizetype> ends;
    TSqliteState state = kSqliteFresh;
    const qsizetype n = aSql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aSql.at(i);
        TSqliteToken token = TSqliteToken::Other;
        if (const qsizetype skipped = SkipSqlite(aSql, i); skipped >= 0) {
            // A quoted text or name is a word; a comment is a blank.
            const bool quoted = c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')
                || c == QLatin1Char('[');
            token = quoted ? TSqliteToken::Other : TSqliteToken::Blank;
            i = skipped;
        } else if (c == QLatin1Char(';')) {
            token = TSqliteToken::Semicolon;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
                   || c == QLatin1Char('\r') || c == QLatin1Char('\f')) {
            token = TSqliteToken::Blank;
        } else if (IsSqliteWordCharacter(c)) {
            qsizetype end = i + 1;
            while (end < n && IsSqliteWordCharacter(aSql.at(end)))
                ++end;
            token = SqliteWord(QStringView(aSql).mid(i, end - i));
            i = end - 1;
        }
        state = SqliteNext(state, token);
        if (token == TSqliteToken::Semicolon && state == kSqliteComplete) {
            ends << i;
            state = kSqliteFresh;
        }
    }
    return ends;
}

// The words of a PostgreSQL statement, lower-cased, and its signs, one by
// one; a quoted text or name is one word (what stands between its quotes),
// comments are left out.
QStringList PostgresWords(const QString& aSql, TSqlBackslash aBackslash)
{
    QStringList words;
    const qsizetype n = aSql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aSql.at(i);
        if (const qsizetype end = SkipPostgres(aSql, i, aBackslash); end >= 0) {
            if (c != QLatin1Char('-') && c != QLatin1Char('/')) {
                const qsizetype open = c == QLatin1Char('$') ? DollarTagLength(aSql, i)
                                                            : (c == QLatin1Char('E') || c == QLatin1Char('e') ? 2 : 1);
                const qsizetype close = c == QLatin1Char('$') ? open : 1;
                words << aSql.mid(i + open, end + 1 - close - (i + open)).toLower();
            }
            i = end;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80) {
            qsizetype end = i;
            while (end < n && IsPgNameCharacter(aSql.at(end)))
                ++end;
            words << aSql.mid(i, end - i).toLower();
            i = end - 1;
        } else if (!c.isSpace()) {
            words << QString(c);
        }
    }
    return words;
}

// PostgreSQL's reading of a truth value: a start of "true", "false",
// "yes" or "no", "on" or "off" (two letters at least), "1" or "0".
std::optional<bool> PgTruth(const QString& aValue)
{
    if (aValue.isEmpty())
        return std::nullopt;
    const auto startOf = [&](const char* aWord, qsizetype aLeast) {
        return aValue.size() >= aLeast && QLatin1String(aWord).startsWith(aValue);
    };
    if (startOf("true", 1) || startOf("yes", 1) || aValue == QLatin1String("on") || aValue == QLatin1String("1"))
        return true;
    if (startOf("false", 1) || startOf("no", 1) || startOf("off", 2) || aValue == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// How PostgreSQL reads a backslash after aStatement, read with aNow, ran:
// SET [SESSION | LOCAL] standard_conforming_strings {TO | =} value or
// DEFAULT, RESET standard_conforming_strings and RESET ALL change it
// (the last ones back to aReset); nothing else is looked into.
TSqlBackslash BackslashAfter(const QString& aStatement, TSqlBackslash aNow, TSqlBackslash aReset)
{
    static const QString name = QStringLiteral("standard_conforming_strings");
    const QStringList words = PostgresWords(aStatement, aNow);
    if (words.size() == 2 && words.at(0) == QLatin1String("reset")
        && (words.at(1) == name || words.at(1) == QLatin1String("all")))
        return aReset;
    if (words.value(0) != QLatin1String("set"))
        return aNow;
    qsizetype i = 1;
    if (words.value(i) == QLatin1String("session") || words.value(i) == QLatin1String("local"))
        ++i;
    if (words.size() != i + 3 || words.at(i) != name
        || (words.at(i + 1) != QLatin1String("=") && words.at(i + 1) != QLatin1String("to")))
        return aNow;
    const QString value = words.at(i + 2);
    if (value == QLatin1String("default"))
        return aReset;
    const std::optional<bool> on = PgTruth(value);
    if (!on)
        return aNow;
    return *on ? TSqlBackslash::Plain : TSqlBackslash::Escapes;
}

// Where aSql's statements end, read with aBackslash: each ";" that ends one,
// then the text's end.
QList<qsizetype> StatementEnds(const QString& aSql, TSqlDialect aDialect, TSqlBackslash aBackslash)
{
    QList<qsizetype> ends = aDialect == TSqlDialect::PostgreSQL ? PostgresEnds(aSql, aBackslash) : SqliteEnds(aSql);
    ends << aSql.size();
    return ends;
}

} // namespace

void ForEachSqlCode(const QString& aSql, TSqlDialect aDialect, const std::function<void(qsizetype)>& aVisit,
                    TSqlBackslash aBackslash)
{
    const qsizetype n = aSql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype skipped =
            aDialect == TSqlDialect::PostgreSQL ? SkipPostgres(aSql, i, aBackslash) : SkipSqlite(aSql, i);
        if (skipped < 0)
            aVisit(i);
        else
            i = skipped;
    }
}

QString SqlCodeOnly(const QString& aSql, TSqlDialect aDialect, TSqlBackslash aBackslash)
{
    QString code(aSql.size(), QLatin1Char(' '));
    ForEachSqlCode(aSql, aDialect, [&](qsizetype i) { code[i] = aSql.at(i); }, aBackslash);
    return code;
}

bool HasSqlCode(const QString& aSql, TSqlDialect aDialect, TSqlBackslash aBackslash)
{
    bool code = false;
    ForEachSqlCode(aSql, aDialect, [&](qsizetype i) { code = code || !aSql.at(i).isSpace(); }, aBackslash);
    return code;
}

QStringList SplitSqlStatements(const QString& aSql, TSqlDialect aDialect)
{
    QStringList statements;
    qsizetype start = 0;
    for (const qsizetype end : StatementEnds(aSql, aDialect, TSqlBackslash::Plain)) {
        const QString statement = aSql.mid(start, end - start).trimmed();
        if (HasSqlCode(statement, aDialect))
            statements << statement;
        start = end + 1;
    }
    return statements;
}

QList<TSqlStatement> ReadSqlStatements(const QString& aSql, TSqlDialect aDialect, TSqlBackslash aBackslash)
{
    if (aDialect == TSqlDialect::SQLite)
        aBackslash = TSqlBackslash::Plain;
    QList<TSqlStatement> statements;
    TSqlBackslash reading = aBackslash;
    // The text from `from` on is cut with the reading in force; once a
    // statement changes the reading, what follows it is cut again.
    qsizetype from = 0;
    for (bool again = true; again;) {
        again = false;
        const QString rest = aSql.mid(from);
        qsizetype start = 0;
        for (const qsizetype end : StatementEnds(rest, aDialect, reading)) {
            const QString text = rest.mid(start, end - start).trimmed();
            start = end + 1;
            if (!HasSqlCode(text, aDialect, reading))
                continue;
            statements << TSqlStatement{text, qMin(from + start, aSql.size()), reading};
            const TSqlBackslash after =
                aDialect == TSqlDialect::PostgreSQL ? BackslashAfter(text, reading, aBackslash) : reading;
            if (after != reading) {
                reading = after;
                from += start;
                again = from < aSql.size();
                break;
            }
        }
    }
    return statements;
}
