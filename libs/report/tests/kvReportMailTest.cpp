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
#include <QThread>

#include <gtest/gtest.h>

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
}

TEST(ReportMail, AnAddressThatIsNotPlainIsRefusedNamingIt)
{
    TFakeMailProgram fake;
    TkvReportMail mail;
    mail.To = QStringLiteral("x@example.com',bcc='spy@evil.example");
    mail.FileName = QStringLiteral("Refused.pdf");
    try {
        kvMailReport(OneLine(QStringLiteral("Never sent")), TkvPdfInfo{}, mail);
        FAIL() << "mailed";
    } catch (const EkvReportError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("The customer's e-mail \"x@example.com',bcc='spy@evil.example\"")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(kvReportMailFolder()).filePath(mail.FileName)));
}

TEST(ReportMail, MailingTwiceOverwritesAndAMissingMailProgramIsSaidPlainly)
{
    {
        TFakeMailProgram fake;
        TkvReportMail mail;
        mail.FileName = QStringLiteral("Report.pdf");
        kvMailReport(OneLine(QStringLiteral("First")), TkvPdfInfo{}, mail);
        fake.Arguments();
    }
    {
        TFakeMailProgram fake;
        TkvReportMail mail;
        mail.FileName = QStringLiteral("Report.pdf");
        const QString path = kvMailReport(OneLine(QStringLiteral("Second")), TkvPdfInfo{}, mail);
        fake.Arguments();
        EXPECT_TRUE(PdfText(path).contains(QStringLiteral("Second")));
        EXPECT_FALSE(PdfText(path).contains(QStringLiteral("First")));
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

} // namespace
