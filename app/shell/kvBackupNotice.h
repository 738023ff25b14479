#pragma once

// The reminder at logout: when the last backup made through the backup
// dialog is more than six whole days old, the user is offered one.

#include <QDate>
#include <QString>

#include <functional>

class TkvBackupNotice
{
public:
    // The day of the last backup from the settings store; a store without
    // one records aToday (so the first logout of a new database shows
    // nothing). When more than six days lie between them, asks through the
    // program's message window (which the user may tell not to ask again);
    // Yes runs aOpenBackupDialog (by default the backup dialog on the open
    // database). Returns whether the user was asked. Never raises: a
    // reminder that fails is skipped.
    static bool Execute(const QDate& aToday = QDate::currentDate(),
                        const std::function<void()>& aOpenBackupDialog = {});
    // The day a setting text names (ISO, or the locale's short form); an
    // invalid date when it names none.
    static QDate ParseBackupDate(const QString& aText);
    static QString ReminderKey() { return QStringLiteral("DB_BACKUP_NOTICE"); }
};
