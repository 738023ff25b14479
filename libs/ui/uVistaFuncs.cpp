/*
 * Switches widget fonts on request, answers questions about the desktop with fixed values, and
 * turns a task-dialog call into a prompt for DialogService. As IsWindowsVista returns false,
 * SetVistaFonts and SetVistaContentFonts change nothing until CheckOSVerForFonts is set to false;
 * both then go through SwitchFont.
 */
#include "uVistaFuncs.h"

#include "kvuiDialogService.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QWidget>

#include <utility>

bool CheckOSVerForFonts = true;

namespace {

void SwitchFont(QFont& aFont, const QString& aFamily, int aEnlargeBy)
{
    // The test for the family in use keeps a repeated call from enlarging the font again. When the
    // family is not installed, the size stays as it was too.
    if (aFont.family() == aFamily || !QFontDatabase::families().contains(aFamily))
        return;
    aFont.setFamily(aFamily);
    // A QFont is sized in points or in pixels and gives -1 for the other, so the enlargement goes
    // to the unit in use: 9 points and 1 give 10.
    if (aFont.pointSize() > 0)
        aFont.setPointSize(aFont.pointSize() + aEnlargeBy);
    else if (aFont.pixelSize() > 0)
        aFont.setPixelSize(aFont.pixelSize() + aEnlargeBy);
}

} // namespace

bool IsWindowsVista()
{
    return false;
}

void SetVistaTreeView(QWidget*)
{
}

void SetVistaFonts(QWidget* aForm)
{
    if (!aForm || (CheckOSVerForFonts && !IsWindowsVista()))
        return;
    QFont font = aForm->font();
    SwitchFont(font, QStringLiteral("Segoe UI"), 1);
    aForm->setFont(font);
}

void SetVistaContentFonts(QFont& aFont)
{
    if (CheckOSVerForFonts && !IsWindowsVista())
        return;
    SwitchFont(aFont, QStringLiteral("Calibri"), 2);
}

void SetDesktopIconFonts(QFont& aFont)
{
    aFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

bool CompositingEnabled()
{
    return false;
}

void ExtendGlass(QWidget*, const QRect&)
{
}

int TaskDialog(QWidget* aParent, const QString& aTitle, const QString& aDescription, const QString& aContent,
               int aButtons, int aIcon)
{
    Q_UNUSED(aParent);
    Q_UNUSED(aDescription);
    TkvPrompt prompt;
    prompt.Title = aTitle;
    prompt.Text = aContent;
    switch (aIcon) {
    case TD_ICON_INFORMATION: prompt.Type = mtInformation; break;
    case TD_ICON_WARNING: prompt.Type = mtWarning; break;
    case TD_ICON_ERROR: prompt.Type = mtError; break;
    case TD_ICON_QUESTION: prompt.Type = mtConfirmation; break;
    default: prompt.Type = mtCustom; break;
    }
    static constexpr std::pair<int, TMsgDlgButtons> kButtons[] = {
        {TD_BUTTON_OK, mbOK},         {TD_BUTTON_YES, mbYes},     {TD_BUTTON_NO, mbNo},
        {TD_BUTTON_CANCEL, mbCancel}, {TD_BUTTON_RETRY, mbRetry}, {TD_BUTTON_CLOSE, mbAbort},
    };
    prompt.Buttons = 0;
    // Bits add up: 2 | 4 gives mbYes | mbNo. Bits outside the table are dropped, and when nothing
    // remains the prompt gets an OK button.
    for (const auto& [bit, button] : kButtons)
        if (aButtons & bit)
            prompt.Buttons |= button;
    if (!prompt.Buttons)
        prompt.Buttons = mbOK;
    // The pressed button's modal result: cancel 2, close 3, retry 4, yes 6,
    // no 7, OK 1.
    return DialogService->Ask(prompt).ModalResult;
}
