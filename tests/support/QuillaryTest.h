#pragma once

#include <QString>
#include <QStringList>

// Helpers shared by every test program.
namespace QuillaryTest {

// The temporary folder that stands in for the machine's data root during this
// run (also exported as QUILLARY_DATA_ROOT). Removed when the program ends.
QString DataRoot();

// A fresh, empty folder below the run's temporary root.
QString NewTempFolder(const QString& aHint = QString());

// The build's bin/ folder (program, libraries, plugins/).
QString BinDir();

// The source tree's root, for fixture files kept beside the tests.
QString SourceDir();

// The throwaway PostgreSQL cluster of the CTest fixture "postgres"
// (tests/support/pg-cluster). Its connection is read from the file named by
// QUILLARY_PG_CONNECTION_FILE, else from pg-test-cluster/connection.ini in
// the build folder (beside bin/ and tests/), written by the fixture's set-up
// as lines Available=, Host=, Port=, User=, Password= (empty: trust on
// loopback) or Reason=. Each test program creates its own databases there
// (CREATE DATABASE through the "postgres" database) so programs run in
// parallel.
struct TPostgresConnection
{
    bool Available = false;
    QString Host;
    int Port = 0;
    QString User;
    QString Password;
    QString Reason; // why it is not available
};
TPostgresConnection PostgresConnection();

// Whether a missing PostgreSQL must fail the tests rather than skip them:
// true when the environment has CI=true.
bool PostgresRequired();

// The threads of this process other than the calling one, each as its name
// and id ("quillary-reconn 4711"), as the system lists them.
QStringList OtherThreads();

} // namespace QuillaryTest
