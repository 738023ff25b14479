#include "QuillaryTest.h"
#include "kvRegistry.h"
#include "loDBConnectionInfo.h"

#include <QDir>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

struct PathCase
{
    const char* path;
    bool remote;
    const char* serverIP;
};

class ConnectionInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegGate->RegCU()->EraseSection(QStringLiteral("ConnectionInfo"));
        RegGate->RegCU_V2()->EraseSection(QStringLiteral("ConnectionInfo"));
    }
};

} // namespace

// A path with a slash or a backslash, or the name of a folder that exists,
// is a folder; any other (a server's name and address as discovery reports
// it, or the address alone as a user types it) names a server, whose
// address (cut to 15 characters) follows its "@".
TEST_F(ConnectionInfoTest, PathRule)
{
    const QString folder = QuillaryTest::NewTempFolder();
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Data")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    const PathCase cases[] = {
        {"/var/lib/quillary/Data", false, ""},
        {"/", false, ""},
        {"Data", false, ""},
        {"./Data", false, ""},
        {"shop/data", false, ""},
        {"C:\\Data", false, ""},
        {"/srv/a@b", false, ""},
        {"", false, ""},
        {"Backroom", true, "Backroom"},
        {"192.168.1.5", true, "192.168.1.5"},
        {"127.0.0.1:25811", true, "127.0.0.1:25811"},
        {"[::1]:25811", true, "[::1]:25811"},
        {"QuillaryServer2011@192.168.1.20", true, "192.168.1.20"},
        {"QuillaryServer2011@192.168.100.200:16000", true, "192.168.100.200"},
        {"name@", true, ""},
    };
    for (const PathCase& c : cases) {
        TConnectionInfo info;
        info.SetPathToDatabase(QString::fromUtf8(c.path));
        EXPECT_EQ(info.IsRemotePath(), c.remote) << c.path;
        EXPECT_EQ(info.ConnectionMode(), c.remote ? cmMultiUser : cmSingleUser) << c.path;
        EXPECT_EQ(info.ServerIP(), QString::fromUtf8(c.serverIP)) << c.path;
    }
}

TEST_F(ConnectionInfoTest, StoredModeWinsAndAssignCopiesTheResolvedMode)
{
    TConnectionInfo info;
    info.SetPathToDatabase(QStringLiteral("server@10.0.0.1"));
    info.SetConnectionMode(cmSingleUser);
    EXPECT_EQ(info.ConnectionMode(), cmSingleUser);

    TConnectionInfo local;
    local.SetPathToDatabase(QStringLiteral("/data"));
    TConnectionInfo copy;
    copy.Assign(local);
    copy.SetPathToDatabase(QStringLiteral("server@10.0.0.1"));
    EXPECT_EQ(copy.ConnectionMode(), cmSingleUser) << "Assign keeps the resolved mode, not cmAuto";

    copy.Clear();
    EXPECT_TRUE(copy.PathToDatabase().isEmpty());
    EXPECT_EQ(copy.ConnectionMode(), cmSingleUser) << "an empty path names no server";
}

TEST_F(ConnectionInfoTest, RegistryRoundTrip)
{
    EXPECT_FALSE(TConnectionInfo().LoadLastSessionFromRegistry());

    TConnectionInfo info;
    info.SetPathToDatabase(QStringLiteral("server@10.0.0.1"));
    info.SaveToRegistry();
    EXPECT_EQ(RegGate->RegCU()->ReadInteger(QStringLiteral("ConnectionInfo"), QStringLiteral("ConnectionMode"), 0),
              cmMultiUser)
        << "cmAuto is saved resolved";

    TConnectionInfo read;
    ASSERT_TRUE(read.LoadLastSessionFromRegistry());
    EXPECT_EQ(read.PathToDatabase(), QStringLiteral("server@10.0.0.1"));
    EXPECT_EQ(read.ConnectionMode(), cmMultiUser);
    EXPECT_FALSE(read.LoadVersion2ConnectionInfoFromRegistry());

    // Without a stored mode the default is single-user, even for a server.
    RegGate->RegCU_V2()->WriteString(QStringLiteral("ConnectionInfo"), QStringLiteral("PathToDatabase"),
                                     QStringLiteral("old@10.0.0.2"));
    ASSERT_TRUE(read.LoadVersion2ConnectionInfoFromRegistry());
    EXPECT_EQ(read.ConnectionMode(), cmSingleUser);

    TConnectionInfo empty;
    empty.SaveToRegistry();
    EXPECT_FALSE(RegGate->RegCU()->SectionExists(QStringLiteral("ConnectionInfo")));
    EXPECT_FALSE(read.LoadLastSessionFromRegistry());
}
