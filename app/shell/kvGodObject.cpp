#include "kvGodObject.h"

#include "kvCoreModel.h"
#include "kvDM_DB.h"
#include "kvEvents.h"
#include "kvShellDatabaseHost.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <memory>

Q_LOGGING_CATEGORY(lcStartup, "quillary.startup")

TkvGodObject* kvgGodObject = nullptr;

void TkvGodObject::InitializeSystem()
{
    const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([cursor] {
        if (cursor)
            QApplication::restoreOverrideCursor();
    });
    if (!DM_DB) {
        auto* db = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
        DM_DB = db;
        db->SetHost(std::make_unique<TkvShellDatabaseHost>(db));
    }
    BuildCoreModel();
    if (fPluginLoader)
        fPluginLoader();
    kvEventDispatcher->SendEvent(kvecSystemInitialized);
}

void TkvGodObject::FinalizeSystem() noexcept
{
    if (!DM_DB)
        return;
    try {
        DM_DB->Disconnect(false);
    } catch (...) {
        qCWarning(lcStartup) << "closing the database at the end failed";
    }
    DM_DB = nullptr;
    kvgDatabase = nullptr;
}
