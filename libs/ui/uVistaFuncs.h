#pragma once

// Look helpers of the newer Windows desktops. On this platform the window
// themes, glass frames and compositing they deal with do not exist: those
// calls are harmless no-ops that keep their names; the font helpers and the
// task dialog work with what the desktop offers.

#include <QRect>
#include <QString>

class QFont;
class QWidget;

// When False, SetVistaFonts and SetVistaContentFonts switch fonts whatever
// the desktop.
extern bool CheckOSVerForFonts;

// True only on Windows with a major version above 5: never here.
bool IsWindowsVista();
// No-op.
void SetVistaTreeView(QWidget* aTreeView);
// When on such a desktop, or CheckOSVerForFonts is False: "Segoe UI" one
// point larger, when that font is installed and not in use already.
void SetVistaFonts(QWidget* aForm);
// The same with "Calibri", two points larger.
void SetVistaContentFonts(QFont& aFont);
// The desktop's general font.
void SetDesktopIconFonts(QFont& aFont);
// False: no desktop compositing to ask.
bool CompositingEnabled();
// No-op.
void ExtendGlass(QWidget* aWindow, const QRect& aMargins);

// Task-dialog button bits and icons.
enum : int {
    TD_BUTTON_OK = 1,
    TD_BUTTON_YES = 2,
    TD_BUTTON_NO = 4,
    TD_BUTTON_CANCEL = 8,
    TD_BUTTON_RETRY = 16,
    TD_BUTTON_CLOSE = 32,
    TD_ICON_INFORMATION = 81,
    TD_ICON_WARNING = 84,
    TD_ICON_ERROR = 98,
    TD_ICON_QUESTION = 99,
};

// A standard message with the content, through the dialog service: returns
// the modal result of the pressed button (OK 1, Cancel 2, Abort/Close 3,
// Retry 4, Yes 6, No 7).
int TaskDialog(QWidget* aParent, const QString& aTitle, const QString& aDescription, const QString& aContent,
               int aButtons, int aIcon);
