#include "kvHelpCatalog.h"

#include "kvUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpEngine>
#include <QHelpLink>

namespace {

// Written into the collection with the help file it registered, so that a
// rebuilt or reinstalled guide is registered again.
const QString cGuideStampKey = QStringLiteral("QuillaryGuideStamp");

QString GuideStamp(const QFileInfo& aFile)
{
    return QStringLiteral("%1|%2|%3")
        .arg(aFile.absoluteFilePath())
        .arg(aFile.size())
        .arg(aFile.lastModified().toMSecsSinceEpoch());
}

} // namespace

QString TkvHelpCatalog::InstalledHelpFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help/quillary.qch");
}

QString TkvHelpCatalog::UserCollectionFile()
{
    return kvCommonAppDataFolderPath() + QStringLiteral("Help/quillary-guide.qhc");
}

QString TkvHelpCatalog::Identifier(qint32 aHelpContext)
{
    return QStringLiteral("context-%1").arg(aHelpContext);
}

TkvHelpCatalog::TkvHelpCatalog(const QString& aHelpFile, const QString& aCollectionFile)
{
    QDir().mkpath(QFileInfo(aCollectionFile).absolutePath());
    fEngine = std::make_unique<QHelpEngine>(aCollectionFile);
    fEngine->setReadOnly(false);
    fEngine->setUsesFilterEngine(true);
    Open(aHelpFile);
}

TkvHelpCatalog::~TkvHelpCatalog() = default;

void TkvHelpCatalog::Open(const QString& aHelpFile)
{
    const QFileInfo help(aHelpFile);
    if (!help.isFile()) {
        fError = tr("The user guide is not installed: %1 is missing.").arg(QDir::toNativeSeparators(aHelpFile));
        return;
    }
    if (!fEngine->setupData()) {
        fError = tr("The user guide could not be opened: %1").arg(fEngine->error());
        return;
    }
    fNamespace = QHelpEngineCore::namespaceName(help.absoluteFilePath());
    if (fNamespace.isEmpty()) {
        fError = tr("%1 is not a help file.").arg(QDir::toNativeSeparators(aHelpFile));
        return;
    }
    const QString stamp = GuideStamp(help);
    const bool registered = !fEngine->documentationFileName(fNamespace).isEmpty();
    if (registered && fEngine->customValue(cGuideStampKey).toString() == stamp)
        return;
    if (registered)
        fEngine->unregisterDocumentation(fNamespace);
    if (!fEngine->registerDocumentation(help.absoluteFilePath())) {
        fError = tr("The user guide could not be opened: %1").arg(fEngine->error());
        return;
    }
    fEngine->setCustomValue(cGuideStampKey, stamp);
}

QUrl TkvHelpCatalog::ContentsPage() const
{
    if (!IsAvailable())
        return QUrl();
    return QUrl(QStringLiteral("qthelp://%1/guide/index.html").arg(fNamespace));
}

QUrl TkvHelpCatalog::ExactPage(qint32 aHelpContext) const
{
    if (!IsAvailable() || aHelpContext <= 0)
        return QUrl();
    const QList<QHelpLink> links = fEngine->documentsForIdentifier(Identifier(aHelpContext));
    return links.isEmpty() ? QUrl() : links.first().url;
}

QUrl TkvHelpCatalog::PageFor(qint32 aHelpContext) const
{
    if (aHelpContext > 0)
        for (qint32 number = aHelpContext; number >= aHelpContext - aHelpContext % 100; --number)
            if (const QUrl page = ExactPage(number); page.isValid())
                return page;
    return ContentsPage();
}

QByteArray TkvHelpCatalog::FileData(const QUrl& aUrl) const
{
    return IsAvailable() ? fEngine->fileData(aUrl) : QByteArray();
}
