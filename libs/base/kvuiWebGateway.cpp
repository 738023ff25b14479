#include "kvuiWebGateway.h"

#include "kvRegistry.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QUrl>

TkvIntfPtr<IWebGateway> WebGate;

namespace {

Q_LOGGING_CATEGORY(lcWeb, "quillary.web")

const QString cWebSection = QStringLiteral("Web");
const QString cWarnIdent = QStringLiteral("Warn Before Surfing");

TWebGateway::TConfirmFunction gConfirm;
TWebGateway::TOpenFunction gOpen;

} // namespace

const QString TWebGateway::WarningText =
    QStringLiteral("The link you have selected will launch a website in your internet browser.  Proceed?");

TWebGateway::TWebGateway()
{
    if (RegGate)
        FWarnBeforeSurfing = RegGate->RegCU()->ReadBool(cWebSection, cWarnIdent, true);
}

void TWebGateway::SetWarnBeforeSurfing(bool aValue)
{
    FWarnBeforeSurfing = aValue;
    if (RegGate)
        RegGate->RegCU()->WriteBool(cWebSection, cWarnIdent, aValue);
}

bool TWebGateway::SurfTo(const QString& aURL)
{
    // Only web addresses: no other scheme, no local path or program.
    const QUrl url(aURL.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty()) {
        qCWarning(lcWeb, "Refused to open %s: not a web address", qUtf8Printable(aURL));
        return false;
    }
    // Nobody to ask (no window layer): the link stays closed.
    if (FWarnBeforeSurfing && !(gConfirm && gConfirm(WarningText)))
        return false;
    // A failure of the desktop to open the address is not reported.
    if (gOpen)
        gOpen(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void TWebGateway::SetConfirmFunction(TConfirmFunction aFunction)
{
    gConfirm = std::move(aFunction);
}

void TWebGateway::SetOpenFunction(TOpenFunction aFunction)
{
    gOpen = std::move(aFunction);
}

void kvuiWebGatewayInitialize()
{
    if (!WebGate)
        WebGate = TkvIntfPtr<IWebGateway>(new TWebGateway);
}

void kvuiWebGatewayFinalize()
{
    WebGate = nullptr;
}
