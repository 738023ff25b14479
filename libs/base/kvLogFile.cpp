#include "kvLogFile.h"

#include "kvUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

TkvLogFile::TkvLogFile(const QString& aFolder) : fFolder(aFolder)
{
}

QString TkvLogFile::Folder() const
{
    // The data folder is looked up when asked, not when logging starts up.
    return fFolder.isEmpty() ? DefaultFolder() : fFolder;
}

QString TkvLogFile::DefaultFolder()
{
    return kvCommonAppDataFolderPath() + QStringLiteral("Logs");
}

QString TkvLogFile::FileName(const QDate& aDay)
{
    return aDay.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

void TkvLogFile::Write(const QDateTime& aWhen, const QString& aLine)
{
    const QMutexLocker locked(&fLock);
    if (!fFile.isOpen() || aWhen.date() != fDay)
        OpenDay(aWhen.date());
    if (!fFile.isOpen())
        return;
    fFile.write((aWhen.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + aLine + QLatin1Char('\n')).toUtf8());
    fFile.flush();
}

void TkvLogFile::OpenDay(const QDate& aDay)
{
    fFile.close();
    fDay = aDay;
    const QString folder = Folder();
    QDir().mkpath(folder);
    fFile.setFileName(QDir(folder).filePath(FileName(aDay)));
    if (fFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        RemoveOldFiles();
}

void TkvLogFile::RemoveOldFiles()
{
    static const QRegularExpression dated(QStringLiteral("^\\d{8}\\.log$"));
    const QDir folder(QFileInfo(fFile).absolutePath());
    QStringList files = folder.entryList(QDir::Files, QDir::Name | QDir::Reversed);
    files.removeIf([](const QString& aName) { return !dated.match(aName).hasMatch(); });
    // Names sort by date: the newest come first.
    for (qsizetype i = KeepFiles; i < files.size(); ++i)
        QFile::remove(folder.filePath(files.at(i)));
}
