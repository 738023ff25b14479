// The diagnostic log on disk: switched on from the environment as the
// README shows, the logging module writes the day's file in the data
// folder and keeps only the newest files.
#include "QuillaryTest.h"
#include "kvLogFile.h"
#include "kvuiDMCodeSite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

QString ReadAll(const QString& aPath)
{
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(LogFile, SwitchedOnFromTheStartItWritesTheDaysFileInTheDataFolder)
{
    const QByteArray dataRoot = qgetenv("QUILLARY_DATA_ROOT");
    const QString root = QuillaryTest::NewTempFolder();
    // The logging module starts again, as the program starts it, with
    // QUILLARY_LOG=1 in its environment.
    qputenv("QUILLARY_DATA_ROOT", root.toLocal8Bit());
    qputenv(TDMCodeSite::SwitchVariable, "1");
    const auto restore = qScopeGuard([dataRoot] {
        qunsetenv(TDMCodeSite::SwitchVariable);
        qputenv("QUILLARY_DATA_ROOT", dataRoot);
        kvuiDMCodeSiteFinalize();
        kvuiDMCodeSiteInitialize();
    });
    kvuiDMCodeSiteFinalize();
    kvuiDMCodeSiteInitialize();
    ASSERT_TRUE(DMCodeSite->Enabled());

    const QDate before = QDate::currentDate();
    CSFlow.Send(QStringLiteral("Enter TMainForm.Login"));
    CSErrors.SendError(QStringLiteral("Failed to store user session"));
    const QDate after = QDate::currentDate();

    const QDir logs(root + QStringLiteral("/Quillary/Logs"));
    const QStringList files = logs.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(files.first() == TkvLogFile::FileName(before) || files.first() == TkvLogFile::FileName(after))
        << files.first().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}\\.log$")).match(files.first()).hasMatch());
    const QString text = ReadAll(logs.filePath(files.first()));
    EXPECT_TRUE(text.contains(QStringLiteral("[Method Traces] Enter TMainForm.Login"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Error [Errors & Warnings] Failed to store user session")))
        << text.toStdString();

    // Switched off, nothing more is written.
    DMCodeSite->SetEnabled(false);
    CSErrors.SendError(QStringLiteral("not written"));
    EXPECT_FALSE(ReadAll(logs.filePath(files.first())).contains(QStringLiteral("not written")));
}

TEST(LogFile, KeepsTheNewestFilesAndLeavesOthersAlone)
{
    const QString folder = QuillaryTest::NewTempFolder();
    const QDate first(2020, 1, 1);
    for (int day = 0; day < 20; ++day) {
        QFile old(QDir(folder).filePath(TkvLogFile::FileName(first.addDays(day))));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    for (const char* other : {"notes.txt", "2020.log"}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(other)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    TkvLogFile log(folder);
    const QDateTime today(QDate(2026, 3, 2), QTime(9, 30));
    log.Write(today, QStringLiteral("first line"));
    log.Write(today.addSecs(60), QStringLiteral("second line"));
    QStringList expected;
    for (int day = 7; day < 20; ++day)
        expected << TkvLogFile::FileName(first.addDays(day));
    expected << QStringLiteral("20260302.log") << QStringLiteral("2020.log") << QStringLiteral("notes.txt");
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    EXPECT_EQ(ReadAll(QDir(folder).filePath(QStringLiteral("20260302.log"))),
              QStringLiteral("2026-03-02 09:30:00.000 first line\n2026-03-02 09:31:00.000 second line\n"));

    // A new day opens its own file.
    log.Write(today.addDays(1), QStringLiteral("next day"));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("20260303.log"))));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(TkvLogFile::FileName(first.addDays(7)))));
}
