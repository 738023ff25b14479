#include "kvBackupNotice.h"

#include "kvDM_DB.h"
#include "kvSettingsController.h"
#include "kvUtils.h"
#include "kvuiBackupRestoreDataFilesDlg.h"
#include "louiMessageDlgIntf.h"
#include "qldbBackupRestoreController.h"

#include <QLocale>

QDate TkvBackupNotice::ParseBackupDate(const QString& aText)
{
    const QString text = aText.trimmed();
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QLocale().toDate(text, QLocale::ShortFormat);
    // A two-digit year of the short form is read in this century.
    if (date.isValid() && date.year() < 1970)
        date = date.addYears(100);
    return date;
}

bool TkvBackupNotice::Execute(const QDate& aToday, const std::function<void()>& aOpenBackupDialog)
{
    try {
        if (!kvgSettingsStore)
            return false;
        const QString setting = TBackupRestoreDataFilesDlg::LastBackupSetting();
        QString text = kvgSettingsStore->GetSettingValue(setting, QString());
        if (text.trimmed().isEmpty()) {
            text = aToday.toString(Qt::ISODate);
            kvgSettingsStore->UpdateSetting(setting, text);
        }
        const QDate last = ParseBackupDate(text);
        if (!last.isValid() || last.daysTo(aToday) <= 6)
            return false;
        const int answer = loMessageDlg(
            QStringLiteral("[Database Backup Reminder]The last time you backed up your database was %1 (a week or "
                           "more ago).||Would you like to back up your database now?")
                .arg(kvFormatDate(last)),
            mtConfirmation, mbYes | mbNo, 0, ReminderKey());
        if (answer == 0)
            return false;
        if (answer == mrYes) {
            if (aOpenBackupDialog) {
                aOpenBackupDialog();
            } else if (DM_DB && DM_DB->IsConnected()) {
                TBackupRestoreControllerDM controller(DM_DB);
                TBackupRestoreDataFilesDlg dialog;
                dialog.GoModal(&controller, true);
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
