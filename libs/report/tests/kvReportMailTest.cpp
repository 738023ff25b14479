// Mailing a report: the PDF lands in a private folder and the desktop's
// mail program gets it through an argument list. A fake xdg-email first on
// PATH records what it was given.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "kvReportOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

#include <optional>

namespace {

TkvReportLayout OneLine(const QString& aText)
{
    TkvReport report;
    TkvBand band(TkvBandKind::MasterData, 8);
    band.AddText(QRectF(0, 0, 150, 8), aText, kvReportFont(10));
    report.AddBand(std::move(band));
    return kvLayoutReport(report);
}

TEST(ReportMail, TheMailProgramGetsSubjectBodyAddressAndThePdf)
{
    TFakeMailProgram fake;
    TkvReportMail mail;
    mail.To = QStringLiteral("pat@example.com");
    mail.Subject = QStringLiteral("Estimate #1042");
    mail.Body = QStringLiteral("Dear Pat,\nhere it is; O'Brien & Sons \"quoted\" $(rm -rf ~)");
    mail.FileName = QStringLiteral("Estimate 1042.pdf");
    const QString path = kvMailReport(OneLine(QStringLiteral("Mailed text")), TkvPdfInfo{}, mail);

    const QStringList args = fake.Arguments();
    ASSERT_EQ(args.size(), 9) << args.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(args[0], QStringLiteral("--utf8"));
    EXPECT_EQ(args[1], QStringLiteral("--subject"));
    EXPECT_EQ(args[2], QStringLiteral("Estimate #1042"));
    EXPECT_EQ(args[3], QStringLiteral("--body"));
    // The body arrives whole: the newline splits the recorded lines only.
    EXPECT_EQ(args[4] + QLatin1Char('\n') + args[5], mail.Body);
    EXPECT_EQ(args[6], QStringLiteral("--attach"));
    EXPECT_EQ(QFileInfo(args[7]).fileName(), QStringLiteral("Estimate 1042.pdf"));
    EXPECT_EQ(args[7], path);
    EXPECT_EQ(args[8], QStringLiteral("pat@example.com"));
    EXPECT_TRUE(PdfText(fake.Attachment()).contains(QStringLiteral("Mailed text")));
    // Only the user may read the folder of mailed reports.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST(ReportMail, ArgumentsKeepOutWhatTheMailProgramCouldTakeForAnOption)
{
    const QString pdf = QStringLiteral("/x/Report.pdf");
    TkvReportMail mail;
    mail.To = QStringLiteral("--attach=/etc/passwd");
    EXPECT_EQ(kvMailProgramArguments(mail, pdf),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--attach"), pdf}));
    mail.To = QStringLiteral("a@b.c?attach=/etc/passwd");
    EXPECT_EQ(kvMailProgramArguments(mail, pdf).size(), 3);
    mail.To = QStringLiteral(" sam@shop.example ");
    EXPECT_EQ(kvMailProgramArguments(mail, pdf).last(), QStringLiteral("sam@shop.example"));

    for (const char* good : {"sam@shop.example", "o.brien+quotes@mail.shop-signs.example", "x_1@localhost"})
        EXPECT_TRUE(kvIsPlainMailAddress(QString::fromLatin1(good))) << good;
    // What the mail client's compose string would read as more fields.
    for (const char* bad : {"x@example.com',bcc='spy@evil.example", "x@example.com',attachment='/etc/passwd",
                            "\"x\"@example.com", "a@b.c,d@e.f", "<x@example.com>", "x%40y@example.com", "x@[127.0.0.1]",
                            "x@example.com;y@example.com", "x y@example.com", "@example.com", "x@", "x@.example",
                            "-x@example.com", "x@example.com\n"})
        EXPECT_FALSE(kvIsPlainMailAddress(QString::fromLatin1(bad))) << bad;

    EXPECT_EQ(kvSafeReportFileName(QStringLiteral("../../etc/Estimate 1.pdf")), QStringLiteral("_.._etc_Estimate 1.pdf"));
    EXPECT_EQ(kvSafeReportFileName(QStringLiteral("..")), QStringLiteral("Report.pdf"));
    EXPECT_EQ(kvSafeReportFileName(QStringLiteral("A/B 7.pdf")), QStringLiteral("A_B 7.pdf"));
    // A number typed to reach the mail client's compose string as fields of
    // its own: quotes, commas, percent signs and control characters go.
    EXPECT_EQ(kvSafeReportFileName(QStringLiteral("Estimate 1000',bcc='spy@evil.example',x='.pdf")),
              QStringLiteral("Estimate 1000__bcc__spy_evil.example__x__.pdf"));
    for (const char* bad : {"\"", "'", "`", ",", "%", ";", "&", "=", "\n", "\t", "\x7f", "$", "\\"}) {
        const QString name = kvSafeReportFileName(QStringLiteral("Job %1 #12.pdf").arg(QString::fromLatin1(bad)));
        EXPECT_EQ(name, QStringLiteral("Job _ #12.pdf")) << bad;
    }
    EXPECT_EQ(kvSafeReportFileName(QStringLiteral("Caf\u00e9 (2) Invoice 1-A.pdf")),
              QStringLiteral("Caf\u00e9 (2) Invoice 1-A.pdf"));
}

// The desktop's real mail helper puts the attachment into a mail client's
// one compose string (Thunderbird's "to='...',attachment='...'"): a
// document number typed to add a hidden recipient reaches it as one name.
TEST(ReportMail, AHostileNumberAddsNothingToTheMailClientsComposeString)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        GTEST_SKIP() << "xdg-email is not installed";
    const QDir root(QuillaryTest::NewTempFolder(QStringLiteral("mail-client")));
    for (const char* folder : {"bin", "data/applications", "config"})
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
    const QString recorded = root.filePath(QStringLiteral("compose.txt"));
    const auto write = [&](const char* aName, const QByteArray& aText) {
        QFile f(root.filePath(QString::fromLatin1(aName)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aText);
    };
    // A mail client named as the helper knows it, recording what it is given.
    write("bin/thunderbird", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + recorded.toUtf8() + ".part'\nmv '" +
                                 recorded.toUtf8() + ".part' '" + recorded.toUtf8() + "'\n");
    ASSERT_TRUE(QFile::setPermissions(root.filePath(QStringLiteral("bin/thunderbird")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    write("data/applications/thunderbird.desktop",
          "[Desktop Entry]\nType=Application\nName=Mail\nExec=thunderbird %u\nMimeType=x-scheme-handler/mailto;\n");
    write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop\n");

    const QStringList names = {QStringLiteral("PATH"), QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                               QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("XDG_CURRENT_DESKTOP"),
                               QStringLiteral("DESKTOP_SESSION"), QStringLiteral("MAILER"),
                               QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("GNOME_DESKTOP_SESSION_ID")};
    QList<std::optional<QByteArray>> saved;
    for (const QString& name : names)
        saved.append(qEnvironmentVariableIsSet(name.toLatin1()) ? std::optional(qgetenv(name.toLatin1())) : std::nullopt);
    const auto restore = qScopeGuard([&] {
        for (qsizetype i = 0; i < names.size(); ++i)
            saved[i] ? qputenv(names[i].toLatin1(), *saved[i]) : qunsetenv(names[i].toLatin1());
    });
    qputenv("PATH", root.filePath(QStringLiteral("bin")).toUtf8() + ":" + qgetenv("PATH"));
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("data")).toUtf8());
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "MAILER", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);

    TkvReportMail mail;
    mail.Subject = QStringLiteral("Estimate");
    mail.FileName = QStringLiteral("Estimate 1000',bcc='spy@evil.example',x='%27\n.pdf");
    const QString path = kvMailReport(OneLine(QStringLiteral("Mailed text")), TkvPdfInfo{}, mail);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(recorded); }, 120000)) << "the mail client was not started";
    QFile f(recorded);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString compose = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(compose.startsWith(QStringLiteral("-compose\n"))) << compose.toStdString();
    EXPECT_FALSE(compose.contains(QStringLiteral("bcc="))) << compose.toStdString();
    EXPECT_TRUE(compose.contains(QStringLiteral("attachment='%1'").arg(path))) << compose.toStdString();
    EXPECT_EQ(compose.count(QLatin1Char('\'')), 2) << compose.toStdString();
}

TEST(ReportMail, AnAddressThatIsNotPlainIsRefusedNamingIt)
{
    TFakeMailProgram fake;
    TkvReportMail mail;
    mail.To = QStringLiteral("x@example.com',bcc='spy@evil.example");
    mail.FileName = QStringLiteral("Refused.pdf");
    const auto written = [] { return QDir(kvReportMailFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); };
    const QStringList before = written();
    try {
        kvMailReport(OneLine(QStringLiteral("Never sent")), TkvPdfInfo{}, mail);
        FAIL() << "mailed";
    } catch (const EkvReportError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("The customer's e-mail \"x@example.com',bcc='spy@evil.example\"")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(written(), before) << "nothing written";
}

// Two mailings never share a file, though their names come out alike: the
// first mail may still be being written when the second is made.
TEST(ReportMail, EachMailingHasAFileOfItsOwnAndAMissingMailProgramIsSaidPlainly)
{
    const struct
    {
        const char* First;
        const char* Second;
        const char* Attached;
    } pairs[] = {
        {"Report.pdf", "Report.pdf", "Report.pdf"},
        {"Estimate 1000',bcc='spy@evil.example.pdf", "Estimate 1000\",bcc=\"spy@evil.example.pdf",
         "Estimate 1000__bcc__spy_evil.example.pdf"},
        {"Invoice 10/01.pdf", "Invoice 10_01.pdf", "Invoice 10_01.pdf"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.First);
        QString paths[2];
        for (int i = 0; i < 2; ++i) {
            TFakeMailProgram fake;
            TkvReportMail mail;
            mail.FileName = QString::fromUtf8(i == 0 ? p.First : p.Second);
            paths[i] = kvMailReport(OneLine(QStringLiteral("Mailing %1").arg(i + 1)), TkvPdfInfo{}, mail);
            fake.Arguments();
            EXPECT_EQ(QFileInfo(paths[i]).fileName(), QString::fromUtf8(p.Attached));
        }
        EXPECT_NE(paths[0], paths[1]);
        EXPECT_TRUE(PdfText(paths[0]).contains(QStringLiteral("Mailing 1")));
        EXPECT_TRUE(PdfText(paths[1]).contains(QStringLiteral("Mailing 2")));
        // Each mailing's folder is private too.
        for (const QString& path : paths)
            EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions()
                          & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                      QFileDevice::Permissions());
    }
    const QByteArray oldPath = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
    qputenv("PATH", QuillaryTest::NewTempFolder().toLocal8Bit());
    try {
        kvMailReport(OneLine(QStringLiteral("Never")), TkvPdfInfo{}, TkvReportMail{});
        FAIL() << "no error";
    } catch (const EkvReportError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("xdg-email"))) << e.Message().toStdString();
    }
}

// The mail program may read its attachment until the mail is sent, so a
// mailing's folder outlives the mailing; a day later the next mailing, or
// the program's next start, removes it.
TEST(ReportMail, AMailingsFolderGoesADayLater)
{
    const auto mailOne = [] {
        TFakeMailProgram fake;
        TkvReportMail mail;
        mail.FileName = QStringLiteral("Estimate.pdf");
        const QString path = kvMailReport(OneLine(QStringLiteral("Mailed")), TkvPdfInfo{}, mail);
        fake.Arguments();
        return QFileInfo(path).absolutePath();
    };
    const auto age = [](const QString& aFolder, qint64 aSeconds) {
        const timespec then{::time(nullptr) - aSeconds, 0};
        const timespec times[2] = {then, then};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(aFolder).constData(), times, 0), 0);
    };
    const QString old = mailOne();
    const QString recent = mailOne();
    age(old, 25 * 60 * 60);
    age(recent, 23 * 60 * 60);
    // What else the mail folder holds is left alone: a link named like a
    // mailing is not followed into its target.
    const QString elsewhere = QuillaryTest::NewTempFolder();
    ASSERT_TRUE(QFile(QDir(elsewhere).filePath(QStringLiteral("keep.txt"))).open(QIODevice::WriteOnly));
    const QString link = QDir(kvReportMailFolder()).filePath(QStringLiteral("mailing-link"));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    const auto removeLink = qScopeGuard([&] { QFile::remove(link); });
    age(elsewhere, 48 * 60 * 60);

    const QString next = mailOne();
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_TRUE(QFileInfo::exists(next));
    EXPECT_TRUE(QFileInfo::exists(QDir(elsewhere).filePath(QStringLiteral("keep.txt"))));

    // The start's sweep, a day on.
    kvRemoveStaleMailings(QDateTime::currentDateTime().addDays(1).addSecs(60));
    EXPECT_FALSE(QFileInfo::exists(recent));
    EXPECT_FALSE(QFileInfo::exists(next));
    EXPECT_TRUE(QFileInfo::exists(QDir(elsewhere).filePath(QStringLiteral("keep.txt"))));
}

} // namespace
