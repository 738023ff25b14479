// A session's id is made from its secret: the id, which every station can
// read, proves nothing; the secret proves the session is the holder's.
#include "MUServerLibrary_Intf.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(SessionSecret, OnlyTheSecretAnIdWasMadeFromProvesIt)
{
    const QByteArray secret = kvNewSessionSecret();
    const QByteArray other = kvNewSessionSecret();
    ASSERT_EQ(secret.size(), 32);
    ASSERT_NE(secret, other);
    const QString id = kvSessionIdOf(secret);
    // The form of every object's Id, so the row stores it as any other.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(kvSessionIdOf(secret), id);
    EXPECT_NE(kvSessionIdOf(other), id);

    EXPECT_TRUE(kvSessionSecretProves(secret, id));
    EXPECT_FALSE(kvSessionSecretProves(other, id));
    EXPECT_FALSE(kvSessionSecretProves(QByteArray(), id));
    EXPECT_FALSE(kvSessionSecretProves(id.toLatin1(), id)); // the id is not its own secret
    EXPECT_FALSE(kvSessionSecretProves(secret, id.toLower()));
    EXPECT_FALSE(kvSessionSecretProves(secret, id.left(31)));
    // Nor is the empty secret's id open to an empty secret.
    EXPECT_FALSE(kvSessionSecretProves(QByteArray(), kvSessionIdOf(QByteArray())));
}
