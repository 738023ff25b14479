// main() of every test program: the run never touches the user's real
// configuration or data, and widgets are created headless.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

    return RUN_ALL_TESTS();
}
