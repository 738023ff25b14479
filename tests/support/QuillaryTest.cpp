/*
 * Answers questions about a test run's surroundings from environment variables, a connection file
 * and /proc, looking again on each call. Only the folder counter lasts between calls.
 * PostgresConnection() reports failure through Available and Reason, and PostgresRequired() tells
 * the caller whether that may be a skip.
 */
#include "QuillaryTest.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QProcessEnvironment>

#include <unistd.h>

namespace QuillaryTest {

QString DataRoot()
{
    return qEnvironmentVariable("QUILLARY_DATA_ROOT");
}

QString NewTempFolder(const QString& aHint)
{
    static QAtomicInt counter;
    const QString root = qEnvironmentVariable("QUILLARY_TEST_TMP");
    // One atomic counter serves all hints and threads: "db" and then an empty hint give db-0 and
    // tmp-1.
    const QString name = QStringLiteral("%1-%2").arg(aHint.isEmpty() ? QStringLiteral("tmp") : aHint)
                                                 .arg(counter.fetchAndAddRelaxed(1));
    QDir dir(root);
    dir.mkpath(name);
    return dir.filePath(name);
}

QString BinDir()
{
    return qEnvironmentVariable("QUILLARY_BIN_DIR");
}

QString SourceDir()
{
    return qEnvironmentVariable("QUILLARY_SOURCE_DIR");
}

TPostgresConnection PostgresConnection()
{
    TPostgresConnection c;
    QString file = qEnvironmentVariable("QUILLARY_PG_CONNECTION_FILE");
    if (file.isEmpty()) {
        // The fallback needs the application object, and fits a program whose folder lies directly
        // below the build folder.
        const QString bin = BinDir().isEmpty() ? QCoreApplication::applicationDirPath() : BinDir();
        file = QDir(bin).absoluteFilePath(QStringLiteral("../pg-test-cluster/connection.ini"));
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        c.Reason = QStringLiteral("no connection file %1 (run the tests through ctest)").arg(file);
        return c;
    }
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips blank lines and those without a key, such as "=x", where eq is 0.
        if (eq <= 0)
            continue;
        // Only the first "=" splits: "Password=a=b" gives "a=b".
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("Available"))
            c.Available = value == QLatin1String("true");
        else if (key == QLatin1String("Host"))
            c.Host = value;
        else if (key == QLatin1String("Port"))
            c.Port = value.toInt();
        else if (key == QLatin1String("User"))
            c.User = value;
        else if (key == QLatin1String("Password"))
            c.Password = value;
        else if (key == QLatin1String("Reason"))
            c.Reason = value;
    }
    // toInt() gives 0 for text that is no number, so a garbled Port ends here too.
    if (c.Available && (c.Host.isEmpty() || c.Port <= 0)) {
        c.Available = false;
        c.Reason = QStringLiteral("incomplete connection file %1").arg(file);
    }
    return c;
}

bool PostgresRequired()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

QStringList OtherThreads()
{
    // The kernel's thread id, which names the folders in /proc/self/task; the process id would
    // match the main thread only.
    const QString self = QString::number(::gettid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    QStringList others;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self)
            continue;
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        // One that cannot be read has ended meanwhile.
        if (name.open(QIODevice::ReadOnly))
            others << QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(name.readAll().trimmed()), task);
    }
    return others;
}

} // namespace QuillaryTest
