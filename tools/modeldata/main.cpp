// quillary-modeldata FILE: writes the C++ source that gives the multi-user
// server the model of the shop's database as the stations build it (its XML
// form and its version), so that the server backs up and restores the
// database without linking the stations' model. The file is rewritten only
// when its text changes.

#include "PersistentModel.h"
#include "QuillaryDatabase.h"
#include "kvboModelVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QString>

#include <cstdio>

namespace {

QByteArray Source()
{
    const QByteArray xml = TPersistentModel::Live()->ToXML();
    const QByteArray delimiter = "quillarymodel";
    if (xml.contains(")" + delimiter + "\""))
        return QByteArray();
    return "// Written by quillary-modeldata from the stations' model; do not edit.\n"
           "#include \"kvServerModel.h\"\n\n"
           "const char* const kvServerModelXml = R\""
        + delimiter + "(" + xml + ")" + delimiter + "\";\n"
        + "const double kvServerModelVersion = " + QByteArray::number(kvCurrentModelVersion, 'g', QLocale::FloatingPointShortest) + ";\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillary-modeldata FILE\n");
        return 2;
    }
    TkvStartup startup{QuillaryDatabaseLibrary};
    const QByteArray source = Source();
    if (source.isEmpty()) {
        std::fprintf(stderr, "quillary-modeldata: the model's text cannot be quoted\n");
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    QFile old(name);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == source)
        return 0;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size() || !file.commit()) {
        std::fprintf(stderr, "quillary-modeldata: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
