#include "qlboUser.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvConst.h"
#include "qlboUserPermissions.h"

#include <botan/argon2.h>
#include <botan/system_rng.h>

namespace {

const QString kPassword = QStringLiteral("Password");

// Argon2id with 19 MiB of memory, five passes and one lane: the memory of
// the common minimum recommendation for password storage, with two and a
// half times its passes, so that hashing or checking a password costs about
// a tenth of a second (bench/passwords times it): slow for a guesser,
// unnoticed at a login. More memory would leave the processor's cache and
// make the cost swing with the machine's memory traffic. One lane, because
// the hash is computed on one thread.
constexpr size_t kArgon2Lanes = 1;
constexpr size_t kArgon2MemoryKiB = 19 * 1024;
constexpr size_t kArgon2Passes = 5;
constexpr uint8_t kArgon2id = 2;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

} // namespace

QString qlboHashPassword(const QString& aPassword)
{
    const QByteArray utf8 = aPassword.toUtf8();
    const std::string hash = Botan::argon2_generate_pwhash(utf8.constData(), size_t(utf8.size()), Botan::system_rng(),
                                                           kArgon2Lanes, kArgon2MemoryKiB, kArgon2Passes, kArgon2id,
                                                           kSaltBytes, kHashBytes);
    return QString::fromStdString(hash);
}

bool qlboPasswordMatchesHash(const QString& aPassword, const QString& aHash)
{
    if (!aHash.startsWith(QLatin1String("$argon2id$")))
        return false;
    const QByteArray utf8 = aPassword.toUtf8();
    try {
        return Botan::argon2_check_pwhash(utf8.constData(), size_t(utf8.size()), aHash.toStdString());
    } catch (const std::exception&) {
        // A damaged hash text.
        return false;
    }
}

TQLboUser::TQLboUser(const TClassMetadata* aClass) : TQLboListMember(aClass)
{
}

TObjectRef<TQLboUser> TQLboUser::CreateDefaultAdmin()
{
    auto object = TPersistentObject::Create(QStringLiteral("TQLboUser"));
    TObjectRef<TQLboUser> user(dynamic_cast<TQLboUser*>(object.Get()));
    user->SetId(kvDefaultAdminUserID);
    user->SetUniqueListName(UNL_ADMIN_USER());
    user->Permission()->SetPermissionLevel(plAdmin);
    user->SetLocked(true);
    return user;
}

void TQLboUser::SetPassword(const QString& aValue)
{
    SetStringValue(kPassword, aValue.isEmpty() ? QString() : qlboHashPassword(aValue));
}

bool TQLboUser::HasPassword() const
{
    return !PasswordHash().isEmpty();
}

bool TQLboUser::CheckPassword(const QString& aValue) const
{
    if (!HasPassword())
        return aValue.isEmpty();
    return qlboPasswordMatchesHash(aValue, PasswordHash());
}

QString TQLboUser::PasswordHash() const
{
    return StringValue(kPassword);
}

TQLboUserPermissions* TQLboUser::Permission() const
{
    return ObjectValue<TQLboUserPermissions>(QStringLiteral("Permission"));
}

TkvUserPermissionLevel TQLboUser::PermissionLevel() const
{
    const TQLboUserPermissions* permission = Permission();
    return permission ? permission->PermissionLevel() : plGeneralUser;
}

void TQLboUser::InitializeDefaults()
{
    TQLboListMember::InitializeDefaults();
    SetListID(QStringLiteral("Users"));
}

void qlboUserRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboUser"), MakeObjectFactory<TQLboUser>());
}
