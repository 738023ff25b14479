#include "QuillaryDatabase.h"
#include "QuillaryModel.h"
#include "Quillbase.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillary"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLARY_VERSION));

    QuillbaseInitialize();
    QuillaryModelInitialize();
    QuillaryDatabaseInitialize();

    QTextStream(stdout) << "Quillary " << QUILLARY_VERSION
                        << ": libraries initialised; the main window is not built yet.\n";

    QuillaryDatabaseFinalize();
    QuillaryModelFinalize();
    QuillbaseFinalize();
    return 0;
}
