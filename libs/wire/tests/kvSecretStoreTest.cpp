// The station's secret: in the keyring, else in a file only the user can
// read; never in an INI file.
#include "QuillaryTest.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "kvUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Every INI file under the configuration root that holds aText.
QStringList IniFilesHolding(const QByteArray& aText)
{
    // Searches the raw bytes of the files, subfolders included. It returns names instead of a
    // flag, so that a failed comparison with the empty list shows which file holds the text.
    QStringList found;
    QDirIterator it(TRegistryGateway::ConfigRoot(), {QStringLiteral("*.ini")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        if (f.readAll().contains(aText))
            found << f.fileName();
    }
    return found;
}

class SecretStoreTest : public ::testing::Test
{
protected:
    // An empty secret clears both the store and the old INI value, so one test's server secret
    // cannot turn up in the next, even after a failed expectation.
    void TearDown() override { kvSetServerAccessSecret(QByteArray()); }
};

} // namespace

TEST_F(SecretStoreTest, WithoutKeyringAFileOnlyTheUserCanRead)
{
    TkvSecretStore store;
    // The test starts from an empty entry; a "Probe" left behind by something else would fail
    // here.
    EXPECT_TRUE(store.Read(QStringLiteral("Probe")).isEmpty());
    store.Write(QStringLiteral("Probe"), "first");
    // The second write has to replace an existing entry, which for the file means renaming over
    // it.
    store.Write(QStringLiteral("Probe"), "second");
    EXPECT_EQ(store.Read(QStringLiteral("Probe")), QByteArray("second"));
    // What follows looks at the file and its rights, and there is none when the keyring took the
    // secret.
    if (store.LastPlace() == TkvSecretStore::TPlace::Keyring)
        GTEST_SKIP() << "a desktop keyring answered";
    EXPECT_EQ(store.LastPlace(), TkvSecretStore::TPlace::File);
    const QFileInfo file(store.FileName(QStringLiteral("Probe")));
    EXPECT_TRUE(file.absoluteFilePath().startsWith(TRegistryGateway::ConfigRoot()));
    // Qt lists the owner's rights again as the current user's, so mode 0600 shows up as these four
    // flags.
    EXPECT_EQ(file.permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                               | QFileDevice::WriteUser);
    EXPECT_FALSE(QFileInfo(file.absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther));
    // A file someone opened to others is closed again when read.
    QFile::setPermissions(file.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ReadOther);
    EXPECT_EQ(store.Read(QStringLiteral("Probe")), QByteArray("second"));
    // A new QFileInfo is needed, as the one above may still hold the rights it cached before they
    // were changed.
    EXPECT_FALSE(QFileInfo(file.absoluteFilePath()).permissions() & QFileDevice::ReadOther);
    store.Remove(QStringLiteral("Probe"));
    EXPECT_TRUE(store.Read(QStringLiteral("Probe")).isEmpty());
    // The empty Read alone would not show that the file itself is gone.
    EXPECT_FALSE(QFileInfo::exists(file.absoluteFilePath()));
}

TEST_F(SecretStoreTest, ServerSecretNeverInAnIniFile)
{
    TkvRegIniFile* reg = RegGate->RegCU();
    // An earlier version's enciphered password moves out of the INI.
    const QByteArray old = "old-shop-secret-1234";
    // Puts the enciphered value where kvServerAccessSecret looks when the store has nothing.
    reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerPassword"),
                     QString::fromUtf8(kvEncryptString(old)));
    reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerUserName"), QStringLiteral("quillary"));
    // This first call does the move: it deciphers, stores and deletes. With the INI value gone,
    // the call after it can get the secret from the store alone.
    EXPECT_EQ(kvServerAccessSecret(), old);
    EXPECT_FALSE(reg->ValueExists(QStringLiteral("Connection"), QStringLiteral("ServerPassword")));
    EXPECT_EQ(kvServerAccessSecret(), old) << "read back from the store";

    const QByteArray secret = "kJCnx0l5P15NgD2zIu1sb-6mzQmXhli4";
    kvSetServerAccessSecret(secret);
    EXPECT_EQ(kvServerAccessSecret(), secret);
    RegGate->RegCU()->WriteString(QStringLiteral("Connection"), QStringLiteral("Touched"), QStringLiteral("1"));
    // Enciphered forms are searched for as well as plain ones, because a cipher left in an INI
    // would not match the plain text. Both the moved secret and the newly set one are covered.
    for (const QByteArray& text : {secret, old, kvEncryptString(secret), kvEncryptString(old)})
        EXPECT_EQ(IniFilesHolding(text), QStringList()) << text.constData();
}
