#pragma once

// The frame of a benchmark program. Made first in main(), before the
// application object: a temporary folder for everything the run writes,
// which is the machine's data root (with the configuration root below it),
// secrets kept in a file there, never in the desktop's keyring, and windows
// without a screen unless QT_QPA_PLATFORM names one. Then, once the
// libraries are initialised, the benchmarks named on the command line run
// on their own, over both engines' databases, or with the program's
// PostgreSQL server.

#include "BenchDatabases.h"

#include <QString>
#include <QTemporaryDir>

class TBenchPostgres;

class TBenchRun
{
public:
    TBenchRun();
    TBenchRun(const TBenchRun&) = delete;
    TBenchRun& operator=(const TBenchRun&) = delete;

    QString Path() const { return fRoot.path(); }
    QString FilePath(const QString& aName) const { return fRoot.filePath(aName); }
    // The folder aName below the run's folder, made when missing.
    QString Folder(const QString& aName) const;

    // Runs the benchmarks named on the command line.
    static void Run(int& argc, char** argv);
    // Runs them over the two engines' databases: the SQLite file aSqliteFile
    // in the run's folder and a new database on the program's PostgreSQL
    // server (started in the run's folder), each filled by aFill when a
    // benchmark first uses it. aDatabases points at them while the
    // benchmarks run; the lists cached from them are dropped before they
    // close.
    void RunOnDatabases(int& argc, char** argv, const QString& aSqliteFile, TBenchDatabases*& aDatabases,
                        const TBenchDatabases::TFill& aFill = {});
    // Runs them with the program's PostgreSQL server (started in the run's
    // folder), aPostgres pointing at it meanwhile. No default broker is left
    // afterwards.
    void RunWithPostgres(int& argc, char** argv, TBenchPostgres*& aPostgres);

private:
    QTemporaryDir fRoot;
};
