#include "qbConnectionFactory.h"

#include "qbError.h"
#include "qbSimulatedCompany.h"
#include "qbSimulatedCompanyFile.h"

#include <QDir>
#include <QFileInfo>

std::shared_ptr<IqbConnection> TqbConnectionFactory::Connection(const QString& aCompany)
{
    if (fMaker)
        return fMaker();
    const QString company = aCompany.trimmed();
    if (company.isEmpty())
        throw EqbError(QStringLiteral("No QuickBooks company file is named for this machine."));
    if (company.compare(QLatin1String(qbSimulatedInMemory), Qt::CaseInsensitive) == 0) {
        // What one wizard added is there for the next.
        if (!fInMemory) {
            fInMemory = std::make_shared<TqbSimulatedCompany>();
            fInMemory->AddSampleRecords();
        }
        return fInMemory;
    }
    const QString path = CompanyFilePath(company);
    if (!fFile || fFile->Path() != path)
        fFile = std::make_shared<TqbSimulatedCompanyFile>(path);
    return fFile;
}

void TqbConnectionFactory::SetMaker(TMaker aMaker)
{
    fMaker = std::move(aMaker);
}

void TqbConnectionFactory::Reset()
{
    fInMemory.reset();
    fFile.reset();
}

QString TqbConnectionFactory::CompanyFilePath(const QString& aCompany)
{
    QString path = aCompany.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QFileInfo(path).absoluteFilePath();
}

TqbConnectionFactory& qbConnectionFactory()
{
    static TqbConnectionFactory factory;
    return factory;
}
