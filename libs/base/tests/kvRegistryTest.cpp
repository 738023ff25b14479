#include "QuillaryTest.h"
#include "kvRegistry.h"
#include "kvUtils.h"

#include <gtest/gtest.h>

TEST(TRegistryGateway, SectionsPointAtTheirKeysAndFiles)
{
    const QString root = QuillaryTest::NewTempFolder(QStringLiteral("registry"));
    TRegistryGateway gate(root);
    EXPECT_EQ(gate.RegCU()->Root(), TkvRegRoot::CurrentUser);
    EXPECT_EQ(gate.RegCU()->Path(), QStringLiteral("SOFTWARE\\Quillary\\3.0"));
    EXPECT_EQ(gate.RegLM()->Root(), TkvRegRoot::LocalMachine);
    EXPECT_EQ(gate.RegLM()->Path(), QStringLiteral("SOFTWARE\\Quillary\\3.0"));
    EXPECT_EQ(gate.RegCU_V2()->Path(), QStringLiteral("SOFTWARE\\Quillary\\2.0"));
    EXPECT_EQ(gate.RegLMQuillary1()->Path(), QStringLiteral("SOFTWARE\\Quillary"));

    gate.SetBasePath(QStringLiteral("Quillary\\Test"));
    EXPECT_EQ(gate.BasePath(), QStringLiteral("Quillary\\Test"));
    EXPECT_EQ(gate.RegCU()->Path(), QStringLiteral("SOFTWARE\\Quillary\\Test"));
    EXPECT_EQ(gate.RegLM()->Path(), QStringLiteral("SOFTWARE\\Quillary\\Test"));
    EXPECT_EQ(gate.RegCU_V2()->Path(), QStringLiteral("SOFTWARE\\Quillary\\2.0"));
    EXPECT_EQ(gate.RegLMQuillary1()->Path(), QStringLiteral("SOFTWARE\\Quillary"));

    // The older generations live in files of their own: empty until written.
    gate.SetBasePath(QStringLiteral("Quillary\\3.0"));
    gate.RegCU()->WriteString(QStringLiteral("ConnectionInfo"), QStringLiteral("PathToDatabase"), QStringLiteral("/a"));
    EXPECT_EQ(gate.RegCU_V2()->ReadString(QStringLiteral("ConnectionInfo"), QStringLiteral("PathToDatabase"),
                                          QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(gate.RegLM()->ReadString(QStringLiteral("ConnectionInfo"), QStringLiteral("PathToDatabase"),
                                       QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_NE(gate.RegCU()->FileName(), gate.RegCU_V2()->FileName());
    EXPECT_NE(gate.RegLM()->FileName(), gate.RegLMQuillary1()->FileName());
}

TEST(TRegistryGateway, RoundTripKeepsOrderAndOddNamesAcrossProcesses)
{
    const QString root = QuillaryTest::NewTempFolder(QStringLiteral("registry"));
    const QString recent = QStringLiteral("Recent/Connections\\2");
    const QStringList idents = {QStringLiteral("zeta"), QStringLiteral("a/b"), QStringLiteral("c\\d"),
                                QStringLiteral("50%"), QStringLiteral("%order"), QStringLiteral("%2F"),
                                QStringLiteral(""), QStringLiteral("alpha")};
    {
        TRegistryGateway gate(root);
        TkvRegIniFile* cu = gate.RegCU();
        for (int i = 0; i < idents.size(); ++i)
            cu->WriteString(recent, idents[i], QStringLiteral("value %1 ; = \n/\\").arg(i));
        cu->WriteString(recent, QStringLiteral("zeta"), QStringLiteral("rewritten")); // keeps its place
        cu->WriteInteger(QString(), QStringLiteral("Count"), -42);
        cu->WriteBool(QStringLiteral("Web"), QStringLiteral("Warn Before Surfing"), false);
        cu->WriteString(QStringLiteral("Form States\\MainFormState"), QStringLiteral("Width"), QStringLiteral("800"));
        cu->WriteString(QStringLiteral("Form States\\BrowseState"), QStringLiteral("Width"), QStringLiteral("600"));
    }

    TRegistryGateway gate(root);
    TkvRegIniFile* cu = gate.RegCU();
    EXPECT_EQ(cu->ReadSection(recent), idents);
    EXPECT_EQ(cu->ReadString(recent, QStringLiteral("zeta"), QString()), QStringLiteral("rewritten"));
    EXPECT_EQ(cu->ReadString(recent, QStringLiteral("c\\d"), QString()), QStringLiteral("value 2 ; = \n/\\"));
    EXPECT_EQ(cu->ReadString(recent, QString(), QString()), QStringLiteral("value 6 ; = \n/\\"));
    EXPECT_EQ(cu->ReadInteger(QString(), QStringLiteral("Count"), 0), -42);
    EXPECT_FALSE(cu->ReadBool(QStringLiteral("Web"), QStringLiteral("Warn Before Surfing"), true));
    EXPECT_TRUE(cu->ReadBool(QStringLiteral("Web"), QStringLiteral("Missing"), true));
    EXPECT_EQ(cu->ReadInteger(QStringLiteral("Web"), QStringLiteral("Missing"), 7), 7);
    // The "/" of a key name is no key separator.
    EXPECT_FALSE(cu->SectionExists(QStringLiteral("Recent")));
    EXPECT_TRUE(cu->SectionExists(QStringLiteral("Form States")));
    EXPECT_EQ(cu->ReadSections(QStringLiteral("Form States")),
              (QStringList{QStringLiteral("BrowseState"), QStringLiteral("MainFormState")}));

    cu->DeleteKey(recent, QStringLiteral("a/b"));
    EXPECT_FALSE(cu->ValueExists(recent, QStringLiteral("a/b")));
    EXPECT_EQ(cu->ReadSection(recent).size(), idents.size() - 1);

    cu->EraseSection(QStringLiteral("Form States"));
    EXPECT_FALSE(cu->SectionExists(QStringLiteral("Form States")));
    EXPECT_TRUE(cu->ReadSection(QStringLiteral("Form States\\MainFormState")).isEmpty());
    EXPECT_EQ(cu->ReadInteger(QString(), QStringLiteral("Count"), 0), -42);
}

TEST(TRegistryGateway, FormStateKeysAreNamedAfterTheWindowClass)
{
    const QString root = QuillaryTest::NewTempFolder(QStringLiteral("registry"));
    TRegistryGateway gate(root);
    const QString shortKey = kvFormStateRegistryKey(QStringLiteral("TMainForm"), false);
    const QString fullKey = kvFormStateRegistryKey(QStringLiteral("TMainForm"), true);
    EXPECT_EQ(shortKey, QStringLiteral("Form States\\MainFormState"));
    EXPECT_EQ(fullKey, QStringLiteral("SOFTWARE\\Quillary\\3.0\\Form States\\MainFormState"));
    // The short key is a section of the user's key; the full one names the same place.
    EXPECT_EQ(gate.RegCU()->KeyPath(shortKey), fullKey);
}
