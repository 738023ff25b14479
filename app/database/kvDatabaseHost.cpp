#include "kvDatabaseHost.h"

#include "kvuiDMCodeSite.h"
#include "qlboErrors.h"

TkvDatabaseHost::~TkvDatabaseHost() = default;

bool TkvDatabaseHost::Confirm(const QString&)
{
    return false;
}

bool TkvDatabaseHost::AskYesNo(const QString&)
{
    return false;
}

void TkvDatabaseHost::ShowError(const QString& aMessage)
{
    CSErrors.SendError(aMessage);
}

void TkvDatabaseHost::ShowProgress(const QString&)
{
}

void TkvDatabaseHost::HideProgress()
{
}

void TkvDatabaseHost::Progress(const QString&, qint32)
{
}

void TkvDatabaseHost::LoadDefaultData(const TkvProgressCallback&)
{
}

bool TkvDatabaseHost::RunUpgradeWizard(const QString&)
{
    return false;
}

void TkvDatabaseHost::SurfToUpdatePage()
{
}

void TkvDatabaseHost::TerminateApplication()
{
}

std::optional<qint32> TkvDatabaseHost::ActiveSessionCount()
{
    return std::nullopt;
}

bool TkvDatabaseHost::IsMultiUserServiceConnected()
{
    return false;
}

void TkvDatabaseHost::ConnectMultiUserService(const QString&)
{
}

void TkvDatabaseHost::DisconnectMultiUserService()
{
}

bool TkvDatabaseHost::CopyTablesToChildFolder(const QString&)
{
    return false;
}

QStringList TkvDatabaseHost::DiscoverServers(int)
{
    return {};
}

void TkvDatabaseHost::BackupRemoteDatabase(const QString&, bool)
{
    throw EQLboError(QStringLiteral("The database on the server cannot be backed up from here."));
}
