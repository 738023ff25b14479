#pragma once

// Help-context numbers that windows and list registrations pass to the help
// file. A window whose number is 0 logs a warning; F1 there opens the
// guide's contents. Every number here has a page of the user guide (help/):
// the help project's keyword whose id is "context-<number>" names it. The
// windows name these constants, never bare numbers; a test reads this file
// and the sources and fails on a number without its page.

#include <QtGlobal>

namespace kvHelpContextIDs {
constexpr qint32 HC_NONE = 0;
// The guide's front page with its contents.
constexpr qint32 HC_CONTENTS = HC_NONE;

// Starting out and the windows every user meets.
constexpr qint32 HC_GENERAL = 1000;
constexpr qint32 HC_MAIN_WINDOW = 1010;
constexpr qint32 HC_LOGIN = 1020;
constexpr qint32 HC_WELCOME_WIZARD = 1080;
constexpr qint32 HC_SYSTEM_SETTINGS = 1090;
constexpr qint32 HC_USERS = 1120;

// Imports and the accounting link.
constexpr qint32 HC_IMPORT_FIRST_GENERATION = 1170;
constexpr qint32 HC_CONTACT_IMPORT = 1180;
constexpr qint32 HC_ACCOUNTING_CUSTOMERS = 1190;
constexpr qint32 HC_ACCOUNTING_CONFIGURE = 1310;
constexpr qint32 HC_ACCOUNTING_EXPORT = 1320;

// The hourly-rate wizard, page by page.
constexpr qint32 HC_HOURLY_RATE_WELCOME = 1200;
constexpr qint32 HC_HOURLY_RATE_OVERHEAD = 1210;
constexpr qint32 HC_HOURLY_RATE_WORK = 1220;
constexpr qint32 HC_HOURLY_RATE_SUMMARY = 1230;

// The database's life.
constexpr qint32 HC_BACKUP_RESTORE = 1240;
constexpr qint32 HC_CHECK_OUT = 1270;
constexpr qint32 HC_CHECKED_OUT_COPY = 1270;
constexpr qint32 HC_PREPARE_MERGE_FILE = 1280;
constexpr qint32 HC_CHECK_IN = 1290;
constexpr qint32 HC_NEW_DATABASE = 2520;

// Documents.
constexpr qint32 HC_ESTIMATE = 1350;
constexpr qint32 HC_JOB = 1360;
constexpr qint32 HC_PURCHASE_ORDER = 1370;
constexpr qint32 HC_PO_LINE_ITEM = 1371;
constexpr qint32 HC_TIMESHEET_INTERVAL = 1680;
constexpr qint32 HC_JOB_TIMER = 1690;
constexpr qint32 HC_FILE_ATTACHMENT = 1700;
constexpr qint32 HC_TEMPLATES = 2020;
constexpr qint32 HC_HARD_NUMBERS = 2070;
constexpr qint32 HC_DEPOSIT = 2450;

// Lists and their editors.
constexpr qint32 HC_BROWSE_LISTS = 1480;
constexpr qint32 HC_CUSTOMER = 1500;
constexpr qint32 HC_CUSTOMER_NOTES = 1510;
constexpr qint32 HC_CUSTOMER_SETTINGS = 1520;
constexpr qint32 HC_VENDOR = 1530;
constexpr qint32 HC_VENDOR_NOTES = 1540;
constexpr qint32 HC_SALESPEOPLE = 1550;
constexpr qint32 HC_LABOR_RATES = 1570;
constexpr qint32 HC_SALES_TAXES = 1580;
constexpr qint32 HC_DISCOUNTS = 1610;
constexpr qint32 HC_TERMS = 1620;
constexpr qint32 HC_CUSTOM_MESSAGES = 1630;
constexpr qint32 HC_COVER_LETTERS = 1640;
constexpr qint32 HC_QUANTITY_DISCOUNTS = 1650;
constexpr qint32 HC_UPCHARGES = 1660;
constexpr qint32 HC_JOB_STATUS_FLAGS = 1670;
constexpr qint32 HC_SUBSTRATES = 1710;
constexpr qint32 HC_TRANSFER_TAPES = 1720;
constexpr qint32 HC_PAINTS = 1880;
constexpr qint32 HC_INKJET_INKS = 1900;
constexpr qint32 HC_LAMINATES = 1910;
constexpr qint32 HC_PRINT_MEDIA = 1920;
constexpr qint32 HC_INKJET_PRINTERS = 1930;

// The pricing plug-ins' windows and lists.
constexpr qint32 HC_PREP_SOLUTIONS = 2626;
constexpr qint32 HC_LIQUID_ADHESIVES = 2627;
constexpr qint32 HC_LEAFS = 2630;
constexpr qint32 HC_SANDBLAST_MASKS = 2631;
constexpr qint32 HC_FLATBED_PRINTING = 2633;
constexpr qint32 HC_FLATBED_SETTINGS = 2634;
constexpr qint32 HC_FLATBED_INKS = 2637;
constexpr qint32 HC_FLATBED_MEDIA = 2638;
constexpr qint32 HC_FLATBED_PRINTERS = 2639;
constexpr qint32 HC_VEHICLE_WRAPS = 2640;
constexpr qint32 HC_VEHICLE_WRAP_SETTINGS = 2641;
constexpr qint32 HC_VEHICLES = 2642;
constexpr qint32 HC_SANDBLASTED_SIGNS = 2650;
constexpr qint32 HC_SANDBLASTED_SIGN_SETTINGS = 2651;

} // namespace kvHelpContextIDs
