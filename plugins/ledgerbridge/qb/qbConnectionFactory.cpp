#include "qbConnectionFactory.h"

#include "qbError.h"
#include "qbSimulatedCompanyFile.h"

#include <QDir>

std::shared_ptr<IqbConnection> TqbConnectionFactory::Connection()
{
    if (fMaker)
        return fMaker();
    if (fDataFolder.isEmpty())
        throw EqbError(QStringLiteral("The QuickBooks link has no data folder for its company."));
    if (!fFileConnection)
        fFileConnection = std::make_shared<TqbSimulatedCompanyFile>(SimulatedCompanyPath());
    return fFileConnection;
}

void TqbConnectionFactory::SetDataFolder(const QString& aFolder)
{
    if (aFolder == fDataFolder)
        return;
    fDataFolder = aFolder;
    fFileConnection.reset();
}

QString TqbConnectionFactory::SimulatedCompanyPath() const
{
    return fDataFolder.isEmpty() ? QString()
                                 : QDir(fDataFolder).filePath(QString::fromLatin1(qbSimulatedCompanyFileName));
}

void TqbConnectionFactory::SetMaker(TMaker aMaker)
{
    fMaker = std::move(aMaker);
}

TqbConnectionFactory& qbConnectionFactory()
{
    static TqbConnectionFactory factory;
    return factory;
}
