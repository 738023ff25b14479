#include "QuillaryDatabase.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
#include "kvDM_DB.h"
#include "kvError.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

// Opens the embedded default database, creating its folder and building its
// tables on the first run, and reports what it found.
int OpenDefaultDatabase(QTextStream& aOut)
{
    auto* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    int rc = 0;
    try {
        const QString folder = TDM_DB::DefaultLocalDBFolder();
        if (!db->DefaultLocalDBFolderExists())
            QDir().mkpath(folder);
        db->Connect(folder, true);
        QStringList tables;
        db->GetTableNames(tables);
        aOut << "Quillary " << QUILLARY_VERSION << ": opened the database in " << folder << " ("
             << tables.size() << " tables); the main window is not built yet.\n";
        db->Disconnect(true);
    } catch (const EkvError& e) {
        aOut << "Quillary " << QUILLARY_VERSION << ": cannot open the database: " << e.Message() << "\n";
        rc = 1;
    }
    DM_DB = nullptr;
    kvgDatabase = nullptr;
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillary"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLARY_VERSION));

    QuillbaseInitialize();
    QuillaryModelInitialize();
    QuillaryDatabaseInitialize();

    QTextStream out(stdout);
    const int rc = OpenDefaultDatabase(out);

    QuillaryDatabaseFinalize();
    QuillaryModelFinalize();
    QuillbaseFinalize();
    return rc;
}
