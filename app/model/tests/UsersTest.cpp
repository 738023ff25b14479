// Salespeople with their commissions, users with their permissions and
// passwords.
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "kvUtils.h"
#include "qlboCommission.h"
#include "qlboErrors.h"
#include "qlboSalesperson.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

TEST(Salesperson, DefaultsNamesAndCommission)
{
    auto s = NewObject<TQLboSalesperson>("TQLboSalesperson");
    EXPECT_EQ(s->ListID(), QStringLiteral("Salespeople"));
    EXPECT_EQ(s->SingularName(), QStringLiteral("Salesperson"));
    EXPECT_EQ(s->PluralName(), QStringLiteral("Salespeople"));
    ASSERT_NE(s->Commission(), nullptr);
    EXPECT_EQ(s->Commission()->CommissionPercent(), 0);
    EXPECT_FALSE(s->Commission()->PayOnProfitsOnly());

    // Plug-ins reach the rule through the salesperson's interface.
    auto intf = qlQueryBo<IkvSalesperson>(s.Get());
    ASSERT_TRUE(intf);
    intf->SetCity(QStringLiteral("Town"));
    auto commission = intf->_GetCommission();
    ASSERT_TRUE(commission);
    commission->SetCommissionPercent(7.5);
    commission->SetPayOnProfitsOnly(true);
    EXPECT_EQ(s->Commission()->CommissionPercent(), 7.5);
    EXPECT_TRUE(s->Commission()->PayOnProfitsOnly());
    EXPECT_EQ(s->City(), QStringLiteral("Town"));
    EXPECT_TRUE(qlQueryBo<IkvContact>(s.Get()));
}

TEST(Salesperson, NamesFillOnlyAnEmptyUniqueName)
{
    struct TStep
    {
        const char* Field; // "F" first name, "L" last name, "U" unique name
        const char* Value;
        const char* UniqueName; // after the step
    };
    const std::vector<std::vector<TStep>> cases = {
        {{"L", "Lee", "Lee"}},
        {{"F", "Ann", "Ann"}, {"L", "Lee", "Ann"}},
        {{"F", "Ann", "Ann"}, {"U", "", ""}, {"L", "Lee", "Ann Lee"}},
        {{"U", "Top Seller", "Top Seller"}, {"F", "Ann", "Top Seller"}, {"L", "Lee", "Top Seller"}},
        {{"F", "", ""}, {"L", "", ""}},
    };
    for (const auto& steps : cases) {
        auto s = NewObject<TQLboSalesperson>("TQLboSalesperson");
        for (const TStep& step : steps) {
            const QString value = QString::fromLatin1(step.Value);
            switch (step.Field[0]) {
            case 'F': s->SetFirstName(value); break;
            case 'L': s->SetLastName(value); break;
            default: s->SetUniqueListName(value); break;
            }
            EXPECT_EQ(s->UniqueListName(), QString::fromLatin1(step.UniqueName))
                << step.Field << "=" << step.Value;
        }
    }
    // Through the contract interface the same rule holds.
    auto s = NewObject<TQLboSalesperson>("TQLboSalesperson");
    qlQueryBo<IkvContact>(s.Get())->SetLastName(QStringLiteral("Lee"));
    EXPECT_EQ(s->UniqueListName(), QStringLiteral("Lee"));
}

TEST(User, DefaultsAndTheBuiltInAdministrator)
{
    auto user = NewObject<TQLboUser>("TQLboUser");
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
    auto user = NewObject<TQLboUser>("TQLboUser");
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
    auto other = NewObject<TQLboUser>("TQLboUser");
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

// Passwords are hashed in normalisation form C; hashes made before that
// (of the raw UTF-8) keep matching what was typed then. Half of a
// surrogate pair is no character: such a password is refused, and matches
// nothing (it used to become "?", so that any such half matched "x?").
TEST(User, PasswordsAreNormalisedAndWholeCharacters)
{
    const QString composed = QStringLiteral("caf\u00e9"), decomposed = QStringLiteral("cafe\u0301");
    const QString lone = QStringLiteral("x") + QChar(0xD800), otherLone = QStringLiteral("x") + QChar(0xDC00);
    auto user = NewObject<TQLboUser>("TQLboUser");
    user->SetPassword(decomposed);
    EXPECT_TRUE(user->CheckPassword(composed));
    EXPECT_TRUE(user->CheckPassword(decomposed));
    EXPECT_FALSE(user->CheckPassword(QStringLiteral("cafe")));
    const QString kept = user->PasswordHash();
    EXPECT_THROW(user->SetPassword(lone), EQLboError);
    EXPECT_EQ(user->PasswordHash(), kept);
    EXPECT_THROW(qlboHashPassword(QChar(0xDFFF)), EQLboError);

    const struct
    {
        const char* Hash; // made from the raw UTF-8 of the typed text
        QString Typed;
        std::vector<QString> Matches, Others;
    } before[] = {
        {"$argon2id$v=19$m=19456,t=5,p=1$yHHECo50Vyz9JEYBoaOFhg$x+WYHsVzhOdvcKWTlw3Y92Sv3MEDmSbTkj8llhj9h78",
         QStringLiteral("Sign$hop-2024"), {QStringLiteral("Sign$hop-2024")}, {QStringLiteral("sign$hop-2024")}},
        {"$argon2id$v=19$m=19456,t=5,p=1$pLrXn1verEUKD9pkQf+zpw$MKzMrZjtDbtYjKWSwl5MJTUBy09Io8duhEP+i0WiHfM",
         composed, {composed, decomposed}, {QStringLiteral("cafe")}},
        {"$argon2id$v=19$m=19456,t=5,p=1$B7l6O0XoizARAdS2+fqPSg$+c29SJ85phipd6QWAg4IPHTIyXFL1xvXFWTlzAeKXzA",
         QStringLiteral("x?"), {QStringLiteral("x?")}, {lone, otherLone}},
    };
    for (const auto& b : before) {
        SCOPED_TRACE(b.Typed.toStdString());
        user->SetValue(QStringLiteral("Password"), QString::fromLatin1(b.Hash));
        for (const QString& typed : b.Matches)
            EXPECT_TRUE(user->CheckPassword(typed));
        for (const QString& typed : b.Others)
            EXPECT_FALSE(user->CheckPassword(typed));
    }
}

class UsersDb : public ModelDbTest
{
};

TEST_P(UsersDb, StoredUsersAndSalespeople)
{
    auto user = NewObject<TQLboUser>("TQLboUser");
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

    // A user and a salesperson without a name are refused.
    auto nameless = NewObject<TQLboUser>("TQLboUser");
    EXPECT_THROW(nameless->StoreMe(), EQLboInvalidOperation);
    auto salesperson = NewObject<TQLboSalesperson>("TQLboSalesperson");
    try {
        salesperson->StoreMe();
        FAIL();
    } catch (const EQLboInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot save Salesperson: Name cannot be blank"));
    }
    salesperson->SetFirstName(QStringLiteral("Ann"));
    salesperson->Commission()->SetCommissionPercent(4);
    salesperson->Commission()->SetPayOnProfitsOnly(true);
    salesperson->StoreMe();
    const QString salespersonId = salesperson->Id();
    salesperson = {};
    auto storedSalesperson = Reread<TQLboSalesperson>("TQLboSalesperson", salespersonId);
    ASSERT_TRUE(storedSalesperson);
    EXPECT_EQ(storedSalesperson->UniqueListName(), QStringLiteral("Ann"));
    EXPECT_EQ(storedSalesperson->Commission()->CommissionPercent(), 4);
    EXPECT_TRUE(storedSalesperson->Commission()->PayOnProfitsOnly());
}

TEST_P(UsersDb, StoredAdministratorStaysActiveAndCannotBeDeleted)
{
    auto admin = TQLboUser::CreateDefaultAdmin();
    admin->StoreMe();
    admin = {};
    auto stored = Reread<TQLboUser>("TQLboUser", kvDefaultAdminUserID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->UniqueListName(), QStringLiteral("Admin"));
    EXPECT_EQ(stored->PermissionLevel(), plAdmin);
    EXPECT_TRUE(stored->Locked());
    EXPECT_FALSE(stored->CanDelete());
    EXPECT_THROW(stored->SetActive(false), EQLboError);
    EXPECT_THROW(stored->Dispose(), EQLboError);
    EXPECT_EQ(RowCount(QStringLiteral("Users"), QStringLiteral("Id=?"), {kvDefaultAdminUserID}), 1);
}

// No store leaves the shop without an active administrator, whatever wrote
// the attributes (a bound check box writes Active directly): neither the
// built-in Admin made inactive, nor the last administrator lowered or made
// inactive. With another administrator stored, the Admin may be lowered.
TEST_P(UsersDb, AnActiveAdministratorAlwaysRemains)
{
    const auto level = [](TQLboUser* aUser, int aLevel) {
        aUser->Permission()->SetValue(QStringLiteral("PermissionLevel"), aLevel);
    };
    const auto active = [](TQLboUser* aUser, bool aActive) { aUser->SetValue(QStringLiteral("Active"), aActive); };
    const auto refused = [](TQLboUser* aUser) {
        try {
            aUser->StoreMe();
        } catch (const EQLboInvalidOperation& e) {
            return e.Message();
        }
        return QString();
    };

    // Users stored before any administrator exists are no concern.
    auto dana = NewObject<TQLboUser>("TQLboUser");
    dana->SetUniqueListName(QStringLiteral("Dana"));
    dana->StoreMe();
    TQLboUser::CreateDefaultAdmin()->StoreMe();
    auto admin = Reread<TQLboUser>("TQLboUser", kvDefaultAdminUserID);
    ASSERT_TRUE(admin);

    active(admin.Get(), false);
    EXPECT_EQ(refused(admin.Get()), QStringLiteral("Cannot save User: This item cannot be made inactive because it "
                                                   "is a basic part of Quillary."));
    active(admin.Get(), true);
    for (const int lowered : {plGeneralUser, plManager}) {
        level(admin.Get(), lowered);
        EXPECT_EQ(refused(admin.Get()), QStringLiteral("Cannot save User: Admin is the only active administrator; "
                                                       "make another user an active administrator first."));
    }
    // Dana becomes an administrator: now the Admin may be lowered, and
    // Dana is the last one.
    level(dana.Get(), plAdmin);
    dana->StoreMe();
    const QString danaId = dana->Id();
    dana = {};
    dana = Reread<TQLboUser>("TQLboUser", danaId); // as read from its row
    ASSERT_TRUE(dana);
    level(admin.Get(), plManager);
    EXPECT_EQ(refused(admin.Get()), QString());
    level(dana.Get(), plManager);
    EXPECT_FALSE(refused(dana.Get()).isEmpty());
    level(dana.Get(), plAdmin);
    active(dana.Get(), false);
    EXPECT_FALSE(refused(dana.Get()).isEmpty());
    // The Admin an administrator again: Dana may go.
    level(admin.Get(), plAdmin);
    EXPECT_EQ(refused(admin.Get()), QString());
    EXPECT_EQ(refused(dana.Get()), QString());
}

INSTANTIATE_BOTH_ENGINES(UsersDb);
