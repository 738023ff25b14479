#include "QuillaryTest.h"

#include <QAtomicInt>
#include <QDir>
#include <QProcessEnvironment>

namespace QuillaryTest {

QString DataRoot()
{
    return qEnvironmentVariable("QUILLARY_DATA_ROOT");
}

QString NewTempFolder(const QString& aHint)
{
    static QAtomicInt counter;
    const QString root = qEnvironmentVariable("QUILLARY_TEST_TMP");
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

} // namespace QuillaryTest
