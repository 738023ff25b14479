#include "kvuiGuard.h"

#include "kvError.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"

#include <QCoreApplication>

namespace {

void Show(const QString& aMessage)
{
    CSErrors.SendError(aMessage);
    if (DialogService)
        DialogService->ShowError(aMessage);
    else
        qWarning("%s", qUtf8Printable(aMessage));
}

} // namespace

bool kvRunGuarded(const std::function<void()>& aWork)
{
    try {
        aWork();
        return true;
    } catch (const EkvSilentAbort&) {
    } catch (const std::exception& e) {
        Show(kvErrorMessage(e));
    } catch (...) {
        Show(QCoreApplication::translate("kvuiGuard", "An unexpected error occurred."));
    }
    return false;
}
