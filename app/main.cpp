#include "Quillbase.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillary"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLARY_VERSION));

    QuillbaseInitialize();

    QTextStream(stdout) << "Quillary " << QUILLARY_VERSION
                        << ": libraries initialised; the main window is not built yet.\n";

    QuillbaseFinalize();
    return 0;
}
