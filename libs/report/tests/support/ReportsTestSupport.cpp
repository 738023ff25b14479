#include "ReportsTestSupport.h"

#include "QuillaryTest.h"
#include "kvProgress.h"
#include "kvReportEngine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString Run(const QString& aProgram, const QStringList& aArguments)
{
    QProcess process;
    process.start(aProgram, aArguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << aProgram.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QStringList PdfPages(const QString& aFileName)
{
    // Ligatures the fonts set ("fi") read back as their letters.
    QStringList pages = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), aFileName, QStringLiteral("-")})
                            .replace(QChar(0xFB01), QLatin1String("fi"))
                            .replace(QChar(0xFB02), QLatin1String("fl"))
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString PdfText(const QString& aFileName)
{
    return PdfPages(aFileName).join(QLatin1Char('\n'));
}

QString PdfInfoField(const QString& aFileName, const QString& aField)
{
    const QString info = Run(QStringLiteral("pdfinfo"), {aFileName});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(aField + QLatin1Char(':')))
            return line.mid(aField.size() + 1).trimmed();
    return QString();
}

QString PdfMetadata(const QString& aFileName)
{
    return Run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), aFileName});
}

int Occurrences(const QString& aText, const QString& aNeedle)
{
    return int(aText.count(aNeedle));
}

QString Squeezed(const QString& aText)
{
    QString text = aText;
    text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    return text;
}

TFakeMailProgram::TFakeMailProgram()
{
    fFolder = QuillaryTest::NewTempFolder(QStringLiteral("fakemail"));
    const QString script = QDir(fFolder).filePath(QStringLiteral("xdg-email"));
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n"
               "out=\"$(dirname \"$0\")\"\n"
               "prev=\n"
               "for a in \"$@\"; do\n"
               "  printf '%s\\n' \"$a\" >> \"$out/args.tmp\"\n"
               "  if [ \"$prev\" = --attach ]; then cp \"$a\" \"$out/attached.pdf\"; fi\n"
               "  prev=\"$a\"\n"
               "done\n"
               "mv \"$out/args.tmp\" \"$out/args\"\n");
    file.close();
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    fOldPath = qgetenv("PATH");
    qputenv("PATH", fFolder.toLocal8Bit() + ':' + fOldPath);
}

TFakeMailProgram::~TFakeMailProgram()
{
    qputenv("PATH", fOldPath);
}

QStringList TFakeMailProgram::Arguments() const
{
    QFile file(QDir(fFolder).filePath(QStringLiteral("args")));
    QElapsedTimer timer;
    timer.start();
    while (!file.exists() && timer.elapsed() < 20000)
        QThread::msleep(20);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList args = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    args.removeLast();
    return args;
}

QString TFakeMailProgram::Attachment() const
{
    return QDir(fFolder).filePath(QStringLiteral("attached.pdf"));
}

void Click(QWidget* aForm, const char* aName)
{
    auto* button = aForm->findChild<QPushButton*>(QString::fromLatin1(aName));
    ASSERT_NE(button, nullptr) << aName;
    QTest::mouseClick(button, Qt::LeftButton);
}

void ExpectTextLinesApart(const TkvReportLayout& aLayout, int aPageIndex, double aApart)
{
    const std::vector<TkvPlacedTextLine> lines = kvPageTextLines(aLayout, aPageIndex);
    const double half = aApart / 2;
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const QRectF both =
                lines[i].Rect.adjusted(-half, 0, half, 0).intersected(lines[j].Rect.adjusted(-half, 0, half, 0));
            EXPECT_FALSE(both.width() > 0.05 && both.height() > 0.05)
                << '"' << lines[i].Text.toStdString() << "\" is drawn over or against \"" << lines[j].Text.toStdString()
                << '"';
        }
}

TCancelHalfWay::TCancelHalfWay()
{
    fPoll.setInterval(0);
    QObject::connect(&fPoll, &QTimer::timeout, [this] {
        if (fPressed || !ProgressDialog || !ProgressDialog->isVisible() || ProgressDialog->Position() < 50)
            return;
        fPressed = true;
        fCaption = ProgressDialog->Caption();
        fModal = ProgressDialog->isModal();
        fBusy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        QTest::mouseClick(ProgressDialog->CancelButton, Qt::LeftButton);
    });
    fPoll.start();
}

void ExpectProgressWindowPutAway()
{
    ASSERT_NE(ProgressDialog, nullptr);
    EXPECT_FALSE(ProgressDialog->isVisible());
    EXPECT_FALSE(ProgressDialog->Cancellable());
    EXPECT_EQ(ProgressDialog->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
