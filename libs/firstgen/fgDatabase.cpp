#include "fgDatabase.h"

#include "fgError.h"
#include "kvRegistry.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString cSection = QStringLiteral("FirstGeneration");
const QString cDataFolder = QStringLiteral("DataFolder");

} // namespace

TFirstGenDatabase::TFirstGenDatabase() : FFolder(DataFolderSetting()) {}

TFirstGenDatabase::TFirstGenDatabase(const QString& aFolder) : FFolder(aFolder) {}

QString TFirstGenDatabase::DataFolderSetting()
{
    return RegGate ? RegGate->RegLM()->ReadString(cSection, cDataFolder, QString()) : QString();
}

void TFirstGenDatabase::SetDataFolderSetting(const QString& aFolder)
{
    if (RegGate)
        RegGate->RegLM()->WriteString(cSection, cDataFolder, aFolder);
}

bool TFirstGenDatabase::UseMM()
{
    return RegGate && RegGate->RegLMQuillary1()->ReadBool(QString(), QStringLiteral("UseMM"), false);
}

void TFirstGenDatabase::SetUseMM(bool aUseMM)
{
    if (RegGate)
        RegGate->RegLMQuillary1()->WriteBool(QString(), QStringLiteral("UseMM"), aUseMM);
}

QString TFirstGenDatabase::InvoiceTitle()
{
    const QString title =
        RegGate ? RegGate->RegLMQuillary1()->ReadString(QString(), QStringLiteral("InvoiceTitle"), QString()) : QString();
    return title.trimmed().isEmpty() ? QStringLiteral("Invoice") : title;
}

void TFirstGenDatabase::SetInvoiceTitle(const QString& aTitle)
{
    if (RegGate)
        RegGate->RegLMQuillary1()->WriteString(QString(), QStringLiteral("InvoiceTitle"), aTitle);
}

const QStringList& TFirstGenDatabase::LockFileNames()
{
    static const QStringList names = {QStringLiteral("PDOXUSRS.LCK"), QStringLiteral("PARADOX.LCK"),
                                      QStringLiteral("PDOXUSRS.NET")};
    return names;
}

void TFirstGenDatabase::CheckAvailable() const
{
    if (FFolder.trimmed().isEmpty())
        throw EFirstGenError(QStringLiteral("No folder of Quillary 1 data has been chosen."));
    const QDir dir(FFolder);
    if (!dir.exists())
        throw EFirstGenError(QStringLiteral("The folder of Quillary 1 data \"%1\" does not exist.").arg(FFolder));
    const QStringList present = dir.entryList(QDir::Files);
    for (const QString& file : present) {
        for (const QString& lock : LockFileNames())
            if (file.compare(lock, Qt::CaseInsensitive) == 0)
                throw EFirstGenError(QStringLiteral("The Quillary 1 data in \"%1\" is in use (%2 is present). Close "
                                                    "Quillary 1 on every computer, then try again.")
                                         .arg(FFolder, file));
    }
}

QString TFirstGenDatabase::TableFile(const QString& aName) const
{
    const QString wanted = aName + QStringLiteral(".DB");
    // Whatever stands under the table's name, so that a pipe, a device or a
    // folder there is refused as what it is rather than missed.
    const QStringList present =
        QDir(FFolder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& file : present)
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return QDir(FFolder).filePath(file);
    return QString();
}

bool TFirstGenDatabase::HasTable(const QString& aName) const
{
    return !TableFile(aName).isEmpty();
}

std::unique_ptr<TFirstGenTable> TFirstGenDatabase::OpenTable(const QString& aName) const
{
    CheckAvailable();
    const QString file = TableFile(aName);
    if (file.isEmpty())
        throw EFirstGenError(
            QStringLiteral("The table %1 of Quillary 1 was not found in \"%2\".").arg(aName, FFolder));
    // A table the first generation holds open has a lock file of its own.
    if (QFileInfo::exists(QDir(FFolder).filePath(aName + QStringLiteral(".LCK"))))
        throw EFirstGenError(QStringLiteral("The table %1 of Quillary 1 is in use. Close Quillary 1 on every "
                                            "computer, then try again.")
                                 .arg(aName));
    auto table = std::make_unique<TFirstGenTable>(file);
    table->SetMemoCutHandler(FMemoCutHandler);
    return table;
}
