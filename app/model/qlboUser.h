#pragma once

// A person who logs in to the program. The user's name is the unique list
// name; the password is kept only as a salted Argon2id hash, so that nothing
// stored or shown gives it back; the permission part holds the level.

#include "qlboListMember.h"

class TQLboUserPermissions;

inline const QString kvDefaultAdminUserID = QStringLiteral("qSystem - Default Admin User");

class TQLboUser : public TQLboListMember
{
public:
    explicit TQLboUser(const TClassMetadata* aClass);

    // A new, unstored built-in administrator: named "Admin", level plAdmin,
    // locked, with its fixed Id.
    static TObjectRef<TQLboUser> CreateDefaultAdmin();

    // Hashes aValue with a fresh salt and keeps the hash; an empty text
    // removes the password. The plain text is never kept. A text that is
    // no sequence of characters (half of a surrogate pair) raises
    // EQLboError and changes nothing.
    void SetPassword(const QString& aValue);
    // Whether a password hash is stored.
    bool HasPassword() const;
    // Whether aValue is the user's password; a user without one accepts
    // only an empty text. A stored value that is no hash of ours matches
    // nothing.
    bool CheckPassword(const QString& aValue) const;
    // The stored form (the encoded hash), for copying a user.
    QString PasswordHash() const;

    TQLboUserPermissions* Permission() const;
    TkvUserPermissionLevel PermissionLevel() const;

    // An administrator who can log in: active, at the administrator level.
    bool IsActiveAdministrator() const;

protected:
    void InitializeDefaults() override;
    void AfterRetrieve() override;
    // A store that would leave no active administrator (the built-in Admin
    // or the last stored administrator lowered or made inactive, whatever
    // wrote the attributes) raises EQLboInvalidOperation.
    void BeforeStore() override;
    void AfterStore() override;

private:
    // Whether another stored user, as stored, is an active administrator.
    bool OtherActiveAdministratorIsStored() const;

    // Whether the user was an active administrator when last read or stored.
    bool fStoredAsActiveAdministrator = false;
};

// The encoded Argon2id hash of a password (salt and parameters included),
// taken in normalisation form C. A text with half of a surrogate pair
// raises EQLboError.
QString qlboHashPassword(const QString& aPassword);
// Whether aPassword matches an encoded hash made by qlboHashPassword;
// false for anything else.
bool qlboPasswordMatchesHash(const QString& aPassword, const QString& aHash);

void qlboUserRegister();
