#include "loDBConnectionInfo.h"

#include "kvRegistry.h"

#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("ConnectionInfo");
const QString kPathToDatabase = QStringLiteral("PathToDatabase");
const QString kConnectionMode = QStringLiteral("ConnectionMode");
} // namespace

TConnectionInfo::TConnectionInfo()
{
    Clear();
}

void TConnectionInfo::Clear()
{
    FPathToDatabase.clear();
    FConnectionMode = cmAuto;
}

void TConnectionInfo::Assign(const TConnectionInfo& aConnectionInfo)
{
    FPathToDatabase = aConnectionInfo.PathToDatabase();
    FConnectionMode = aConnectionInfo.ConnectionMode();
}

TConnectionMode TConnectionInfo::ConnectionMode() const
{
    if (FConnectionMode != cmAuto)
        return FConnectionMode;
    return IsRemotePath() ? cmMultiUser : cmSingleUser;
}

bool TConnectionInfo::IsRemotePath() const
{
    return IsRemotePath(FPathToDatabase);
}

bool TConnectionInfo::IsRemotePath(const QString& aPath)
{
    // No host name or address holds a slash; a folder the user typed by its
    // bare name is found where it is meant, in the current folder.
    const QString path = aPath.trimmed();
    return !path.isEmpty() && !path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\'))
        && !QFileInfo(aPath).isDir();
}

QString TConnectionInfo::ServerAddress(const QString& aPath)
{
    return aPath.mid(aPath.indexOf(QLatin1Char('@')) + 1).trimmed();
}

QString TConnectionInfo::ServerIP() const
{
    return IsRemotePath() ? ServerAddress(FPathToDatabase).left(15) : QString();
}

bool TConnectionInfo::LoadFromRegistry(const TkvRegIniFile* aReg)
{
    Clear();
    if (!aReg)
        return false;
    FPathToDatabase = aReg->ReadString(kSection, kPathToDatabase, QString());
    const qint32 mode = aReg->ReadInteger(kSection, kConnectionMode, cmSingleUser);
    // A value written by hand outside the three modes is taken as automatic.
    FConnectionMode = (mode >= cmAuto && mode <= cmMultiUser) ? static_cast<TConnectionMode>(mode) : cmAuto;
    return !FPathToDatabase.isEmpty();
}

bool TConnectionInfo::LoadLastSessionFromRegistry()
{
    return LoadFromRegistry(RegGate ? RegGate->RegCU() : nullptr);
}

bool TConnectionInfo::LoadVersion2ConnectionInfoFromRegistry()
{
    return LoadFromRegistry(RegGate ? RegGate->RegCU_V2() : nullptr);
}

void TConnectionInfo::SaveToRegistry() const
{
    if (!RegGate || !RegGate->RegCU())
        return;
    TkvRegIniFile* reg = RegGate->RegCU();
    if (FPathToDatabase.isEmpty()) {
        reg->EraseSection(kSection);
        return;
    }
    reg->WriteString(kSection, kPathToDatabase, FPathToDatabase);
    reg->WriteInteger(kSection, kConnectionMode, ConnectionMode());
}
