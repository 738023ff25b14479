#include "qlboUser.h"

#include "Attribute.h"
#include "Broker.h"
#include "NewObject.h"
#include "PersistentModel.h"
#include "PersistentXML.h"
#include "kvConst.h"
#include "qlboErrors.h"
#include "qlboServices.h"
#include "qlboUserPermissions.h"

#include <QSqlQuery>

#include <optional>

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

// The bytes a password is hashed as: its UTF-8 in normalisation form C, so
// that "é" typed as one character or as "e" and a combining accent is the
// same password. ASCII is its own form C: the hashes made before passwords
// were normalised keep matching. Half of a surrogate pair is no character:
// UTF-8 has no form for it, and every such half would become the same
// replacement character, so that such passwords would match each other.
std::optional<QByteArray> PasswordBytes(const QString& aPassword)
{
    if (!QStringView(aPassword).isValidUtf16())
        return std::nullopt;
    return aPassword.normalized(QString::NormalizationForm_C).toUtf8();
}

} // namespace

QString qlboHashPassword(const QString& aPassword)
{
    const std::optional<QByteArray> bytes = PasswordBytes(aPassword);
    if (!bytes)
        throw EQLboError(QStringLiteral("The password holds half of a character pair, which is no character: type "
                                        "the password again."));
    const QByteArray& utf8 = *bytes;
    const std::string hash = Botan::argon2_generate_pwhash(utf8.constData(), size_t(utf8.size()), Botan::system_rng(),
                                                           kArgon2Lanes, kArgon2MemoryKiB, kArgon2Passes, kArgon2id,
                                                           kSaltBytes, kHashBytes);
    return QString::fromStdString(hash);
}

bool qlboPasswordMatchesHash(const QString& aPassword, const QString& aHash)
{
    if (!aHash.startsWith(QLatin1String("$argon2id$")))
        return false;
    const std::optional<QByteArray> bytes = PasswordBytes(aPassword);
    if (!bytes)
        return false;
    const QByteArray& utf8 = *bytes;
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
    auto user = NewObject<TQLboUser>("TQLboUser");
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

bool TQLboUser::IsActiveAdministrator() const
{
    return Active() && PermissionLevel() == plAdmin;
}

void TQLboUser::InitializeDefaults()
{
    TQLboListMember::InitializeDefaults();
    SetListID(QStringLiteral("Users"));
}

void TQLboUser::AfterRetrieve()
{
    TQLboListMember::AfterRetrieve();
    fStoredAsActiveAdministrator = IsActiveAdministrator();
}

void TQLboUser::BeforeStore()
{
    TQLboListMember::BeforeStore();
    if (IsActiveAdministrator() || !(fStoredAsActiveAdministrator || Id() == kvDefaultAdminUserID))
        return;
    if (!OtherActiveAdministratorIsStored())
        throw EQLboInvalidOperation(QStringLiteral("Cannot save %1: %2 is the only active administrator; make "
                                                   "another user an active administrator first.")
                                        .arg(SingularName(), UniqueListName()));
}

void TQLboUser::AfterStore()
{
    TQLboListMember::AfterStore();
    fStoredAsActiveAdministrator = IsActiveAdministrator();
}

// Read from the rows, not from users in memory, whose changes may not be
// stored: the level of each active user's stored permission part.
bool TQLboUser::OtherActiveAdministratorIsStored() const
{
    TBroker* broker = Broker() ? Broker() : qlBroker();
    TPersistentModel* model = ClassMetadata()->Model();
    QSqlQuery q = broker->Execute(QStringLiteral("SELECT %1 FROM %2 WHERE Id <> ? AND Active = ?")
                                      .arg(broker->Identifier(QStringLiteral("Permission")),
                                           broker->Identifier(model->TableName(ClassName()))),
                                  {Id(), broker->BindBoolean(true)});
    while (q.next()) {
        // The column holds the part's attribute element, as a user's XML
        // form does: read as the only value of a user.
        const auto stored = TPersistentXML::ObjectFromXML(
            QStringLiteral("<%1>%2</%1>").arg(ClassName(), q.value(0).toString()), model);
        if (const auto* user = dynamic_cast<const TQLboUser*>(stored.Get()); user && user->PermissionLevel() == plAdmin)
            return true;
    }
    return false;
}

void qlboUserRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboUser"), MakeObjectFactory<TQLboUser>());
}
