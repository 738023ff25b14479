#pragma once

// SQL text typed by hand, read as its engine reads it: where quoted texts,
// quoted names and comments begin and end, and where one statement ends.
// PostgreSQL: '...' (a backslash is a plain character), E'...' (a backslash
// escapes the next character), "...", $$...$$ and $tag$...$tag$, "--" to
// the end of the line, and "/* ... */" comments that nest; a routine's
// BEGIN ATOMIC ... END body holds its own ";". SQLite: '...', "...",
// `...` and [...], "--" and "/* ... */" comments that do not nest; a
// trigger's BEGIN ... END body holds its own ";" (SQLite's own rule of a
// complete statement).

#include <QString>
#include <QStringList>

#include <functional>

enum class TSqlDialect { SQLite, PostgreSQL };

// Calls aVisit with the position of each character of aSql that the engine
// reads as code: outside quoted texts, quoted names and comments.
void ForEachSqlCode(const QString& aSql, TSqlDialect aDialect, const std::function<void(qsizetype)>& aVisit);

// Whether aSql holds anything besides blanks and comments.
bool HasSqlCode(const QString& aSql, TSqlDialect aDialect);

// The statements of aSql, each trimmed and without its ";", cut where the
// engine ends a statement; empty ones (";;", a trailing ";", only
// comments) are left out.
QStringList SplitSqlStatements(const QString& aSql, TSqlDialect aDialect);
