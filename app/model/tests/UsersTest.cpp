// Users with their permissions and passwords.
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "kvUtils.h"
#include "qlboErrors.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

TEST(User, DefaultsAndTheBuiltInAdministrator)
{
    auto user = NewBo<TQLboUser>("TQLboUser");
    EXPECT_EQ(user->ListID(), QStringLiteral("Users"));
    EXPECT_EQ(user->PermissionLevel(), plGeneralUser);
    EXPECT_FALSE(user->HasPassword());
    EXPECT_TRUE(user->CheckPassword(QString()));
    EXPECT_FALSE(user->CheckPassword(QStringLiteral("x")));

    auto admin = TQLboUser::CreateDefaultAdmin();
    EXPECT_EQ(admin->Id(), QStringLiteral("qSystem - Default Admin User"));
    EXPECT_EQ(admin->UniqueListName(), QStringLiteral("Admin"));
    EXPECT_EQ(admin->PermissionLevel(), plAdmin);
    EXPECT_TRUE(admin->Locked());
    EXPECT_THROW(admin->SetActive(false), EQLboError);
}

TEST(User, PasswordIsKeptOnlyAsASaltedHash)
{
    const QString plain = QStringLiteral("Sign$hop-2024 ünïcode, longer than fifteen");
    auto user = NewBo<TQLboUser>("TQLboUser");
    user->SetPassword(plain);
    EXPECT_TRUE(user->HasPassword());
    EXPECT_TRUE(user->CheckPassword(plain));
    EXPECT_FALSE(user->CheckPassword(plain.left(plain.size() - 1)));
    EXPECT_FALSE(user->CheckPassword(QString()));

    const QString stored = user->Value(QStringLiteral("Password")).toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(stored.contains(plain));
    EXPECT_NE(stored.toLatin1(), kvEncryptString(plain.toUtf8()));
    bool deciphers = false;
    try {
        deciphers = kvDecryptString(stored.toLatin1()).contains(plain.toUtf8());
    } catch (const EkvError&) {
    }
    EXPECT_FALSE(deciphers);

    // A fresh salt every time: one password, two different hashes.
    auto other = NewBo<TQLboUser>("TQLboUser");
    other->SetPassword(plain);
    EXPECT_NE(other->PasswordHash(), stored);

    // An enciphered password of older data, or a damaged hash, matches
    // nothing; an empty password removes it.
    for (const QString& foreign : {QString::fromLatin1(kvEncryptString("secret")), QStringLiteral("$argon2id$v=19$broken")}) {
        user->SetValue(QStringLiteral("Password"), foreign);
        EXPECT_TRUE(user->HasPassword());
        EXPECT_FALSE(user->CheckPassword(QStringLiteral("secret")));
    }
    user->SetPassword(QString());
    EXPECT_FALSE(user->HasPassword());
}

class UsersDb : public ModelDbTest
{
};

TEST_P(UsersDb, StoredUsers)
{
    auto user = NewBo<TQLboUser>("TQLboUser");
    user->SetUniqueListName(QStringLiteral("Dana"));
    user->Permission()->SetPermissionLevel(plManager);
    user->SetPassword(QStringLiteral("correct horse"));
    user->StoreMe();
    const QString id = user->Id();
    user = {};

    QSqlQuery q = Broker()->Execute(QStringLiteral("SELECT Password FROM Users WHERE Id=?"), {id});
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toString().startsWith(QStringLiteral("$argon2id$")));
    auto reread = Reread<TQLboUser>("TQLboUser", id);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->CheckPassword(QStringLiteral("correct horse")));
    EXPECT_FALSE(reread->CheckPassword(QStringLiteral("Correct horse")));
    EXPECT_EQ(reread->PermissionLevel(), plManager);

    // A user without a name is refused.
    auto nameless = NewBo<TQLboUser>("TQLboUser");
    EXPECT_THROW(nameless->StoreMe(), EQLboInvalidOperation);
}

INSTANTIATE_BOTH_ENGINES(UsersDb);
