#pragma once

// SQL text typed by hand, read as its engine reads it: where quoted texts,
// quoted names and comments begin and end, and where one statement ends.
// PostgreSQL: '...' (a backslash is a plain character, unless the session
// turned standard_conforming_strings off), E'...' (a backslash escapes the
// next character), "...", $$...$$ and $tag$...$tag$, "--" to the end of the
// line, and "/* ... */" comments that nest; a routine's BEGIN ATOMIC ...
// END body holds its own ";". SQLite: '...', "...",
// `...` and [...], "--" and "/* ... */" comments that do not nest; a
// trigger's BEGIN ... END body holds its own ";" (SQLite's own rule of a
// complete statement).

#include <QString>
#include <QStringList>

#include <functional>

enum class TSqlDialect { SQLite, PostgreSQL };

// How PostgreSQL reads a backslash inside '...': as itself (the setting
// standard_conforming_strings on, the server's default), or as the escape
// of the character after it (off), as always inside E'...'. SQLite reads
// it as itself.
enum class TSqlBackslash { Plain, Escapes };

// Calls aVisit with the position of each character of aSql that the engine
// reads as code: outside quoted texts, quoted names and comments.
void ForEachSqlCode(const QString& aSql, TSqlDialect aDialect, const std::function<void(qsizetype)>& aVisit,
                    TSqlBackslash aBackslash = TSqlBackslash::Plain);

// aSql with every character that is not code (ForEachSqlCode) made a
// blank, so that positions stay.
QString SqlCodeOnly(const QString& aSql, TSqlDialect aDialect, TSqlBackslash aBackslash = TSqlBackslash::Plain);

// Whether aSql holds anything besides blanks and comments.
bool HasSqlCode(const QString& aSql, TSqlDialect aDialect, TSqlBackslash aBackslash = TSqlBackslash::Plain);

// The statements of aSql, each trimmed and without its ";", cut where the
// engine ends a statement; empty ones (";;", a trailing ";", only
// comments) are left out.
QStringList SplitSqlStatements(const QString& aSql, TSqlDialect aDialect);

// A statement of a text typed by hand, and how it was read.
struct TSqlStatement
{
    // Trimmed, without its ";".
    QString Text;
    // Where the text after it begins.
    qsizetype Next = 0;
    TSqlBackslash Backslash = TSqlBackslash::Plain;
};

// The statements of aSql as SplitSqlStatements cuts them, read as the
// server reads them one after the other: on PostgreSQL a statement that
// sets standard_conforming_strings (SET, SET SESSION or LOCAL, RESET, RESET
// ALL) changes the reading of those after it. aBackslash is the reading at
// the start, which RESET and DEFAULT go back to; a value the server would
// refuse changes nothing.
QList<TSqlStatement> ReadSqlStatements(const QString& aSql, TSqlDialect aDialect, TSqlBackslash aBackslash);
