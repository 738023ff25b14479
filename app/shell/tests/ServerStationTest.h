#pragma once
// A station as the program makes it, for the window tests that meet a
// throwaway quillary-server: the program's database module and session
// manager with the shell's own hosts (so the multi-user service is the
// program's, and questions and messages go through the dialog service),
// and the main window. The server is started once per test suite and holds
// the station's database; a local data folder of the test's own is there
// to compare with.
#include <QString>

#include <gtest/gtest.h>

#include <memory>

class TDM_DB;
class TMainForm;
class TTestServer;

// Ends what a station opened: its main window, its session manager and its
// database module; forgets its logins, its connection settings and the
// server's two lines.
void CloseStation(std::unique_ptr<TMainForm>& aForm, TDM_DB*& aDB);

class ServerStationTest : public ::testing::Test
{
protected:
    // How the user reaches a database.
    enum class TWay {
        // Typed into "Server to connect to" and joined with Connect To
        // Selected Server.
        ServerBox,
        // Chosen in the folder dialog of Connect To Local Folder.
        LocalFolderCommand,
    };

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static TTestServer& Server() { return *sServer; }
    // Joins aPath from the main window as a user does; the user is the
    // built-in administrator of a station that has not logged in before.
    void Join(TWay aWay, const QString& aPath);
    // A command as a click runs it.
    void Run(const char* aName);

    TDM_DB* fDB = nullptr;
    // The local data folder, with its database.
    QString fFolder;
    std::unique_ptr<TMainForm> Form;

private:
    static TTestServer* sServer;
    static QString sStartError;
};
