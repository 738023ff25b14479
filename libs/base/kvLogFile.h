#pragma once

// The diagnostic log on disk: one file a day, named by its date
// ("yyyyMMdd.log"), in the "Logs" folder of the program's data folder. When
// a day's file is first opened, dated files beyond the newest KeepFiles are
// removed; other files in the folder are left alone. Lines may come from
// any thread.

#include <QDate>
#include <QFile>
#include <QMutex>
#include <QString>

class QDateTime;

class TkvLogFile
{
public:
    static constexpr int KeepFiles = 14;

    // aFolder: where the files go; the data folder's "Logs" (as it is when
    // the first line is written) when empty.
    explicit TkvLogFile(const QString& aFolder = QString());

    // The folder of the log files under the data folder.
    static QString DefaultFolder();
    // The file name of a day's log.
    static QString FileName(const QDate& aDay);

    QString Folder() const;
    // Appends one line stamped with aWhen to the file of aWhen's day. A
    // failure to write is dropped: logging never stops the program.
    void Write(const QDateTime& aWhen, const QString& aLine);

private:
    void OpenDay(const QDate& aDay);
    void RemoveOldFiles();

    QString fFolder;
    QMutex fLock;
    QFile fFile;
    QDate fDay;
};
