#include "loDBConnectionInfo.h"

#include "kvRegistry.h"

#include <QDir>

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
    return aPath.contains(QLatin1Char('@')) || !QDir::isAbsolutePath(aPath);
}

QString TConnectionInfo::ServerIP() const
{
    const qsizetype at = FPathToDatabase.indexOf(QLatin1Char('@'));
    if (at < 0)
        return QString();
    return FPathToDatabase.mid(at + 1, 15);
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
