// Stores an object through a broker held in a static, then lets the
// application end before the broker does. Exits 0 when that is clean.

#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistenceLibrary.h"
#include "PersistentModel.h"
#include "PersistentObject.h"
#include "SqliteBroker.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<TBroker>& StaticBroker()
{
    static std::unique_ptr<TBroker> broker;
    return broker;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    {
        QCoreApplication app(argc, argv);
        PersistenceInitialize();
        TPersistentModel::Live()->LoadFromXML(R"(<Model><Class Name="TExitItem" Storage="Stored" Table="ExitItems">
            <Attribute Name="Name" Kind="String" Size="20"/></Class></Model>)",
                                              QStringLiteral("exit test"));
        StaticBroker() = std::make_unique<TSqliteBroker>(folder.filePath(QStringLiteral("exit.db")));
        StaticBroker()->Connect();
        TDatabaseBuilder(StaticBroker().get()).Build();
        auto item = TPersistentObject::Create(QStringLiteral("TExitItem"));
        item->SetBroker(StaticBroker().get());
        item->SetValue(QStringLiteral("Name"), QStringLiteral("stored"));
        item->Store();
        if (StaticBroker()->RetrieveObject(QStringLiteral("TExitItem"), item->Id()).Get() != item.Get()) {
            std::fprintf(stderr, "the stored item was not found\n");
            return 1;
        }
    }
    // The application has ended; the broker goes with the statics.
    return StaticBroker()->IsConnected() ? 1 : 0;
}
