// The update check against a small web site on the loopback interface: the
// redirector, the version description, the dialog and its notes, the
// declined version, and the failures said only when the user asked.
#include "QuillaryWait.h"
#include "UiTestSupport.h"
#include "kvRegistry.h"
#include "kvUpdateMessageDlg.h"
#include "kvuiAutoUpdateManagerDM.h"
#include "kvuiDialogScript.h"
#include "kvuiWebGateway.h"

#include <QCheckBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kUpdateSection = QStringLiteral("Update Check");

// Serves fixed pages by path and query; others are 404. A site that is
// Silent takes the request and never answers.
class TStubSite
{
public:
    TStubSite()
    {
        fServer.listen(QHostAddress::LocalHost);
        QObject::connect(&fServer, &QTcpServer::newConnection, &fServer, [this] {
            while (QTcpSocket* socket = fServer.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
        });
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(fServer.serverPort()); }

    QMap<QString, QByteArray> Pages;
    bool Silent = false;
    QStringList Requests;

private:
    void Serve(QTcpSocket* aSocket)
    {
        fBuffer[aSocket] += aSocket->readAll();
        if (!fBuffer[aSocket].contains("\r\n\r\n"))
            return;
        const QByteArray target = fBuffer[aSocket].split(' ').value(1);
        Requests << QString::fromUtf8(target);
        const bool found = Pages.contains(QString::fromUtf8(target));
        const QByteArray body = Pages.value(QString::fromUtf8(target), "not here");
        const QByteArray answer = (found ? QByteArray("HTTP/1.1 200 OK\r\n") : QByteArray("HTTP/1.1 404 Not Found\r\n")) +
                                  "Content-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body;
        if (Silent)
            return;
        aSocket->write(answer);
        aSocket->disconnectFromHost();
    }

    QTcpServer fServer;
    QMap<QTcpSocket*, QByteArray> fBuffer;
};

QByteArray Description(const QString& aVersion, const QString& aMinServer, const QString& aClientLink)
{
    return QStringLiteral("<?xml version=\"1.0\"?><quillaryautoupdate><client><name>setup.exe</name>"
                          "<link>%3</link><minreqserverversion>%2</minreqserverversion></client>"
                          "<server><name>server.exe</name><link>http://example.invalid/server.exe</link></server>"
                          "<date>2026-11-30</date><version>%1</version></quillaryautoupdate>")
        .arg(aVersion, aMinServer, aClientLink.toHtmlEscaped())
        .toUtf8();
}

class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TkvAutoUpdateMgr::SetRunningVersion(QStringLiteral("3.0.0.5"));
        RegGate->RegCU()->EraseSection(kUpdateSection);
        RegGate->RegCU()->WriteString(kUpdateSection, QStringLiteral("Address"), Site.Address());
        RegGate->RegCU()->WriteInteger(kUpdateSection, QStringLiteral("TimeoutMS"), QuillaryTest::EventCeilingMS);
        Site.Pages.insert(QStringLiteral("/go/3.0/geturl.php?_url=files"), (Site.Address() + "/files").toUtf8());
        Site.Pages.insert(QStringLiteral("/files/ReleaseNotes.htm"), "<h1>What is new</h1>");
    }
    void TearDown() override
    {
        TkvAutoUpdateMgr::SetRunningVersion(QString());
        RegGate->RegCU()->EraseSection(kUpdateSection);
    }
    void Offer(const QString& aVersion, const QString& aMinServer)
    {
        Site.Pages.insert(QStringLiteral("/files/CurrentVersion.xml"),
                          Description(aVersion, aMinServer, Site.Address() + QStringLiteral("/files/setup.exe")));
    }
    // Runs the check; when the dialog shows, aInspect sees it and closes it.
    bool Check(bool aSilent, const std::function<void(TdlgUpdateMessage&)>& aInspect = {})
    {
        // The check itself waits for the site with the event loop running, so
        // the dialog is looked for until it shows.
        TdlgUpdateMessage dialog;
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (!dialog.isVisible())
                return;
            poll.stop();
            shown = true;
            if (aInspect)
                aInspect(dialog);
            dialog.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        });
        poll.start(10);
        dialog.GoModal(aSilent);
        return shown;
    }

    TStubSite Site;
    TScopedMemorySettings Settings;
};

QString Text(TdlgUpdateMessage& aDialog, const char* aName)
{
    return aDialog.findChild<QLabel*>(QString::fromLatin1(aName))->text();
}

TEST(UpdateInfoTest, ReadsTheDescriptionAndFindsTheReleaseNotes)
{
    TkvUpdateInfo info(QString::fromUtf8(Description("3.1.0.0", "3.0.0.2", "http://example.invalid/download/setup.exe")));
    EXPECT_EQ(info.Version(), QStringLiteral("3.1.0.0"));
    EXPECT_EQ(info.ClientFilename(), QStringLiteral("setup.exe"));
    EXPECT_EQ(info.ServerFileName(), QStringLiteral("server.exe"));
    EXPECT_EQ(info.Date(), QDate(2026, 11, 30));
    EXPECT_TRUE(info.VersionIsGreaterThan(QStringLiteral("3.0.9.9")));
    EXPECT_FALSE(info.VersionIsGreaterThan(QStringLiteral("3.1.0.0")));
    EXPECT_FALSE(info.ServerUpdateIsRequired());

    const std::pair<QString, QString> links[] = {
        {"http://example.invalid/download/setup.exe", "http://example.invalid/download/ReleaseNotes.htm"},
        {"http://example.invalid/get.php?version=3.1.0.0&lang=en", "http://example.invalid/3.1.0.0/ReleaseNotes.htm"},
        {"http://example.invalid/get.php?version=3.1.0.0", "http://example.invalid/3.1.0.0/ReleaseNotes.htm"},
    };
    for (const auto& [link, notes] : links) {
        TkvUpdateInfo withLink(QString::fromUtf8(Description("3.1.0.0", "3.0.0.2", link)));
        EXPECT_EQ(withLink.ReleaseNotesURL().toStdString(), notes.toStdString()) << link.toStdString();
    }

    TkvUpdateInfo garbage(QStringLiteral("<html>not the description"));
    EXPECT_TRUE(garbage.Version().isEmpty());
    EXPECT_EQ(garbage.Date(), QDate(1980, 1, 1));
}

TEST_F(UpdateCheckTest, TheCurrentVersionIsSaidOnlyOnRequest)
{
    Offer(QStringLiteral("3.0.0.5"), QStringLiteral("3.0.0.0"));
    {
        TkvDialogScript script;
        script.Expect(TdlgUpdateMessage::CurrentMessage(), mrOk);
        EXPECT_FALSE(Check(false));
    }
    EXPECT_FALSE(Check(true));
    EXPECT_TRUE(Site.Requests.contains(QStringLiteral("/go/3.0/geturl.php?_url=files")));
}

TEST_F(UpdateCheckTest, ANewerVersionShowsItsLinksNoteAndReleaseNotes)
{
    struct TCase
    {
        QString MinServer;
        QString Note;
        QString Colour;
    };
    const TCase cases[] = {
        {"3.1.0.0",
         "NOTE: This version of Quillary requires that the Multi-User Server be updated as well.  You can download "
         "it below.",
         "red"},
        {"3.0.2.0",
         "NOTE: This version of Quillary is certifed for any version of the Multi-User Server 3.0.2.0 or better.  If "
         "you are already running version 3.0.2.0 or greater of the Multi-User Server then you can skip the "
         "download below.",
         "green"},
    };
    for (const TCase& c : cases) {
        Offer(QStringLiteral("3.1.0.0"), c.MinServer);
        EXPECT_TRUE(Check(true, [&](TdlgUpdateMessage& aDialog) {
            EXPECT_EQ(aDialog.windowTitle(), QStringLiteral("Update Available"));
            EXPECT_EQ(Text(aDialog, "lblServerRequiredOrNot"), c.Note);
            EXPECT_TRUE(aDialog.findChild<QLabel*>(QStringLiteral("lblServerRequiredOrNot"))
                            ->styleSheet()
                            .contains(c.Colour));
            EXPECT_EQ(Text(aDialog, "lblBuildNum"),
                      QStringLiteral("You are currently using version 3.0.0.5,\nand the latest version is 3.1.0.0."));
            EXPECT_TRUE(Text(aDialog, "ClientLabel").contains(QStringLiteral(">Quillary 3.1.0.0<")));
            EXPECT_TRUE(Text(aDialog, "ServerLabel").contains(QStringLiteral(">Quillary Multi-User Server 3.1.0.0<")));
            EXPECT_TRUE(aDialog.findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("What is new")));
        }));
    }
}

TEST_F(UpdateCheckTest, ADeclinedVersionIsOfferedOnlyOnRequest)
{
    Offer(QStringLiteral("3.1.0.0"), QStringLiteral("3.0.0.0"));
    EXPECT_TRUE(Check(true, [](TdlgUpdateMessage& aDialog) {
        aDialog.findChild<QCheckBox*>(QStringLiteral("cbDontAsk"))->setChecked(true);
    }));
    EXPECT_EQ(Settings->Values().value(QStringLiteral("DontAskAboutVersion")), QStringLiteral("3.1.0.0"));
    EXPECT_FALSE(Check(true));
    EXPECT_TRUE(Check(false));
    // A newer one than the declined is offered again, compared part by
    // part: 3.10 is newer than 3.9.
    Offer(QStringLiteral("3.9.0.0"), QStringLiteral("3.0.0.0"));
    EXPECT_TRUE(Check(true, [](TdlgUpdateMessage& aDialog) {
        aDialog.findChild<QCheckBox*>(QStringLiteral("cbDontAsk"))->setChecked(true);
    }));
    EXPECT_FALSE(Check(true));
    Offer(QStringLiteral("3.10.0.0"), QStringLiteral("3.0.0.0"));
    EXPECT_TRUE(Check(true));
}

// Where in the release notes the text aWords lies, for a click.
QPoint TextPoint(QTextBrowser* aBrowser, const QString& aWords)
{
    const QTextCursor found = aBrowser->document()->find(aWords);
    EXPECT_FALSE(found.isNull()) << aWords.toStdString();
    QTextCursor inside(aBrowser->document());
    inside.setPosition(found.selectionStart() + 1);
    return aBrowser->cursorRect(inside).center();
}

TEST_F(UpdateCheckTest, LinksOpenThroughTheWebGateway)
{
    QStringList opened;
    TWebGateway::SetOpenFunction([&](const QUrl& aUrl) {
        opened << aUrl.toString();
        return true;
    });
    const auto restore = qScopeGuard([] { TWebGateway::SetOpenFunction({}); });
    Site.Pages.insert(QStringLiteral("/files/ReleaseNotes.htm"),
                      "<p><a href=\"https://example.invalid/more.htm\">Read more</a></p>"
                      "<p><a href=\"guide.htm\">The guide</a></p>"
                      "<p><a href=\"file:///etc/passwd\">A local file</a></p>");
    Offer(QStringLiteral("3.1.0.0"), QStringLiteral("3.0.0.0"));
    TkvDialogScript script;
    EXPECT_TRUE(Check(true, [&](TdlgUpdateMessage& aDialog) {
        // The program's download link, as the user clicks it.
        auto* client = aDialog.findChild<QLabel*>(QStringLiteral("ClientLabel"));
        script.Expect(TWebGateway::WarningText, mrOk);
        QTest::mouseClick(client, Qt::LeftButton, {}, QPoint(8, client->height() / 2));
        // The release notes' links.
        auto* tabs = aDialog.findChild<QTabWidget*>(QStringLiteral("pcPages"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        auto* notes = aDialog.findChild<QTextBrowser*>(QStringLiteral("ReleaseNotesBrowser"));
        ASSERT_TRUE(notes->isVisible());
        script.Expect(TWebGateway::WarningText, mrCancel);
        QTest::mouseClick(notes->viewport(), Qt::LeftButton, {}, TextPoint(notes, QStringLiteral("Read more")));
        script.Expect(TWebGateway::WarningText, mrOk);
        QTest::mouseClick(notes->viewport(), Qt::LeftButton, {}, TextPoint(notes, QStringLiteral("The guide")));
        QTest::mouseClick(notes->viewport(), Qt::LeftButton, {}, TextPoint(notes, QStringLiteral("A local file")));
        // The notes themselves stay where they are.
        EXPECT_TRUE(notes->toPlainText().contains(QStringLiteral("Read more")));
    }));
    // The declined question opened nothing; the local file was not asked
    // about and not opened.
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(script.Prompts().size(), 3);
    EXPECT_EQ(opened, (QStringList{Site.Address() + QStringLiteral("/files/setup.exe"),
                                   Site.Address() + QStringLiteral("/files/guide.htm")}));
}

TEST_F(UpdateCheckTest, FailuresAreSaidOnlyWhenAsked)
{
    const auto failsWith = [this](const QString& aReason) {
        EXPECT_FALSE(Check(true)) << "silent";
        TkvDialogScript script;
        script.Expect(QString(), mrOk);
        EXPECT_FALSE(Check(false));
        ASSERT_EQ(script.Prompts().size(), 1);
        const QString text = script.Prompts().first().Text;
        EXPECT_TRUE(text.startsWith(TdlgUpdateMessage::ErrorMessage() + QStringLiteral("\n\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(aReason)) << text.toStdString();
    };
    Site.Pages.insert(QStringLiteral("/files/CurrentVersion.xml"), "this is not XML");
    failsWith(QStringLiteral("is not a Version String"));
    Site.Pages.remove(QStringLiteral("/files/CurrentVersion.xml"));
    failsWith(QString());
    Offer(QStringLiteral("3.1.0.0"), QStringLiteral("3.0.0.0"));
    RegGate->RegCU()->WriteInteger(kUpdateSection, QStringLiteral("TimeoutMS"), 300);
    Site.Silent = true;
    failsWith(QStringLiteral("did not answer"));
}

TEST_F(UpdateCheckTest, AReplyPastTheBoundIsRefusedUnread)
{
    Site.Pages.insert(QStringLiteral("/small"), QByteArray(100, 'x'));
    Site.Pages.insert(QStringLiteral("/huge"), QByteArray(kvMaxHttpReplyBytes + 1, 'x'));
    EXPECT_EQ(kvHttpGet(Site.Address() + QStringLiteral("/small"), QuillaryTest::EventCeilingMS, 100).size(), 100);
    for (const auto& [path, bound] : {std::pair{"/small", qint64(99)}, std::pair{"/huge", kvMaxHttpReplyBytes}}) {
        try {
            kvHttpGet(Site.Address() + QLatin1String(path), QuillaryTest::EventCeilingMS, bound);
            ADD_FAILURE() << path;
        } catch (const EkvError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("more than"))) << e.Message().toStdString();
        }
    }
}

TEST_F(UpdateCheckTest, NoSiteConfiguredMeansNoCheck)
{
    RegGate->RegCU()->EraseSection(kUpdateSection);
    EXPECT_FALSE(TkvAutoUpdateMgr::CheckConfigured());
    EXPECT_FALSE(Check(true));
    TkvDialogScript script;
    script.Expect(QString(), mrOk);
    EXPECT_FALSE(Check(false));
    EXPECT_EQ(script.Prompts().first().Type, mtInformation);
    EXPECT_TRUE(Site.Requests.isEmpty());
}

} // namespace
