#include "kvAppearanceController.h"

#include "kvRegistry.h"
#include "kvuiSkinController.h"

namespace {

const QString kSkinName = QStringLiteral("SkinName");
const QString kUseSkins = QStringLiteral("UseSkins");

} // namespace

TAppearanceController::TAppearanceController(TkvSkinController* aSkinController)
    : FSkinController(aSkinController)
{
    TkvRegIniFile* reg = RegGate ? RegGate->RegCU() : nullptr;
    const QString fallback = TkvSkinController::DefaultSkinName();
    FSkinController->SetSkinName(reg ? reg->ReadString(QString(), kSkinName, fallback) : fallback);
    FSkinController->SetUseSkins(reg ? reg->ReadBool(QString(), kUseSkins, true) : true);
}

bool TAppearanceController::GetUseSkins() const
{
    return FSkinController->UseSkins();
}

void TAppearanceController::SetSkinName(const QString& aName)
{
    FSkinController->SetSkinName(aName);
    if (RegGate)
        RegGate->RegCU()->WriteString(QString(), kSkinName, aName);
}

void TAppearanceController::SetUseSkins(bool aUse)
{
    FSkinController->SetUseSkins(aUse);
    if (RegGate)
        RegGate->RegCU()->WriteBool(QString(), kUseSkins, aUse);
}

