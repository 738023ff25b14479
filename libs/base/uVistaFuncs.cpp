#include "uVistaFuncs.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>
#include <QWidget>

bool CheckOSVerForFonts = true;

namespace {

void SwitchFont(QFont& aFont, const QString& aFamily, int aEnlargeBy)
{
    if (aFont.family() == aFamily || !QFontDatabase::families().contains(aFamily))
        return;
    aFont.setFamily(aFamily);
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
    Q_UNUSED(aDescription);
    QMessageBox box(aParent);
    box.setWindowTitle(aTitle);
    box.setText(aContent);
    switch (aIcon) {
    case TD_ICON_INFORMATION: box.setIcon(QMessageBox::Information); break;
    case TD_ICON_WARNING: box.setIcon(QMessageBox::Warning); break;
    case TD_ICON_ERROR: box.setIcon(QMessageBox::Critical); break;
    case TD_ICON_QUESTION: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButtons buttons;
    if (aButtons & TD_BUTTON_OK) buttons |= QMessageBox::Ok;
    if (aButtons & TD_BUTTON_YES) buttons |= QMessageBox::Yes;
    if (aButtons & TD_BUTTON_NO) buttons |= QMessageBox::No;
    if (aButtons & TD_BUTTON_CANCEL) buttons |= QMessageBox::Cancel;
    if (aButtons & TD_BUTTON_RETRY) buttons |= QMessageBox::Retry;
    if (aButtons & TD_BUTTON_CLOSE) buttons |= QMessageBox::Abort;
    if (!buttons)
        buttons = QMessageBox::Ok;
    box.setStandardButtons(buttons);
    switch (box.exec()) {
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Abort: return 3;
    case QMessageBox::Retry: return 4;
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    default: return 1;
    }
}
