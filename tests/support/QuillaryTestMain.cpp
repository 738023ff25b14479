// main() of every test program: the run never touches the user's real
// configuration or data, and widgets are created headless. No thread
// outlives the tests: a program that still runs one once they are done
// fails, naming it.

#include "QuillaryTest.h"
#include "QuillaryWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

// Botan's pool of worker threads, which its password hashing asks for, lives
// until the program's static objects end. The library exports the pool's
// shutdown but installs no header for it.
namespace Botan {
class Thread_Pool
{
public:
    static Thread_Pool& global_instance();
    void shutdown();
};
} // namespace Botan

namespace {

// What a thread that is ending is given to end.
constexpr int cThreadEndMS = 10000;

// Lets the idle workers of the thread pools go (Qt's own, which its
// painting uses, any the application owns, and Botan's) and waits for
// every other thread to end; those still running.
QStringList ThreadsLeft(QApplication& aApp)
{
    QThreadPool::globalInstance()->waitForDone();
    for (QThreadPool* pool : aApp.findChildren<QThreadPool*>())
        pool->waitForDone();
    // Asking for Botan's pool makes it: asked only when threads are left.
    if (!QuillaryTest::OtherThreads().isEmpty())
        Botan::Thread_Pool::global_instance().shutdown();
    QuillaryTest::WaitUntil([] { return QuillaryTest::OtherThreads().isEmpty(); }, cThreadEndMS);
    return QuillaryTest::OtherThreads();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir runRoot(QDir::tempPath() + QStringLiteral("/quillary-test-XXXXXX"));
    if (!runRoot.isValid()) {
        fprintf(stderr, "cannot create a temporary folder for the test run\n");
        return 2;
    }
    const QDir root(runRoot.path());
    for (const char* sub : {"data", "config", "cache", "home", "tmp", "runtime"})
        root.mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner);

    qputenv("QUILLARY_DATA_ROOT", root.filePath("data").toLocal8Bit());
    qputenv("QUILLARY_CONFIG_ROOT", root.filePath("config").toLocal8Bit());
    qputenv("QUILLARY_TEST_TMP", root.filePath("tmp").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", root.filePath("data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", root.filePath("cache").toLocal8Bit());
    qputenv("HOME", root.filePath("home").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", root.filePath("runtime").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QuillaryTest"));
    QApplication::setApplicationName(QStringLiteral("QuillaryTest"));

    const int result = RUN_ALL_TESTS();
    const QStringList left = ThreadsLeft(app);
    if (!left.isEmpty()) {
        fprintf(stderr, "threads still running after the tests: %s\n", qPrintable(left.join(QStringLiteral(", "))));
        return result != 0 ? result : 3;
    }
    return result;
}
