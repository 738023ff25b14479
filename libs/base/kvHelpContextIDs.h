#pragma once

// Help-context numbers that windows and list registrations pass to the help
// file. A window whose number is 0 logs a warning.

#include <QtGlobal>

namespace kvHelpContextIDs {
constexpr qint32 HC_NONE = 0;
constexpr qint32 HC_MAIN_WINDOW = 1010;
constexpr qint32 HC_LOGIN = 1020;
constexpr qint32 HC_WELCOME_WIZARD = 1080;
constexpr qint32 HC_BACKUP_RESTORE = 1240;
constexpr qint32 HC_CHECK_OUT = 1270;
constexpr qint32 HC_CHECKED_OUT_COPY = 1270;
constexpr qint32 HC_PREPARE_MERGE_FILE = 1280;
constexpr qint32 HC_CHECK_IN = 1290;
constexpr qint32 HC_BROWSE_LISTS = 1480;
constexpr qint32 HC_NEW_DATABASE = 2520;
} // namespace kvHelpContextIDs
