#include "kvuiAutoUpdateManagerDM.h"

#include "kvError.h"
#include "kvRegistry.h"
#include "kvUtils.h"
#include "kvuiWebGateway.h"

#include <QDomDocument>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kSection = QStringLiteral("Update Check");
QString gRunningVersion;

QString ElementText(const QDomElement& aRoot, const QString& aPath)
{
    QDomElement e = aRoot;
    for (const QString& name : aPath.split(QLatin1Char('/'))) {
        e = e.firstChildElement(name);
        if (e.isNull())
            return QString();
    }
    return e.text();
}

bool HasElement(const QDomElement& aRoot, const QString& aPath)
{
    QDomElement e = aRoot;
    for (const QString& name : aPath.split(QLatin1Char('/'))) {
        e = e.firstChildElement(name);
        if (e.isNull())
            return false;
    }
    return true;
}

} // namespace

QByteArray kvHttpGet(const QString& aUrl, int aTimeoutMS, qint64 aMaxBytes)
{
    const QUrl url(aUrl);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw EkvError(QStringLiteral("\"%1\" is not a web address.").arg(aUrl));
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setTransferTimeout(aTimeoutMS);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // What arrives is taken as it comes, up to the bound.
    QByteArray body;
    bool tooLarge = false;
    const auto take = [&] {
        if (tooLarge)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((length.isValid() && length.toLongLong() > aMaxBytes) || body.size() + reply->bytesAvailable() > aMaxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        body += reply->readAll();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(aTimeoutMS);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    reply->deleteLater();
    if (!timedOut && reply->error() == QNetworkReply::NoError)
        take();
    if (tooLarge)
        throw EkvError(QStringLiteral("The update site sent more than %1 KB, more than a release's description; it "
                                      "was not read.")
                           .arg(aMaxBytes / 1024));
    if (timedOut)
        throw EkvError(QStringLiteral("The update site did not answer within %1 seconds.").arg(aTimeoutMS / 1000.0));
    if (reply->error() != QNetworkReply::NoError)
        throw EkvError(reply->errorString());
    return body;
}

// --- the redirector

QString TkvURLGetter::SiteAddress()
{
    return RegGate ? RegGate->RegCU()->ReadString(kSection, QStringLiteral("Address"), QString()).trimmed()
                   : QString();
}

int TkvURLGetter::TimeoutMS()
{
    const int value = RegGate ? RegGate->RegCU()->ReadInteger(kSection, QStringLiteral("TimeoutMS"), 10000) : 10000;
    return value > 0 ? value : 10000;
}

QString TkvURLGetter::GetURL(TkvURLCode aURLCode) const
{
    QString name;
    switch (aURLCode) {
    case urlFiles:
        name = QStringLiteral("files");
        break;
    case urlUpdatePage:
        name = QStringLiteral("updatepage");
        break;
    case urlAutoUpdate:
        name = QStringLiteral("autoupdate");
        break;
    }
    const QString site = SiteAddress();
    if (name.isEmpty() || site.isEmpty())
        return QString();
    QUrl url(site);
    url.setPath(url.path().section(QLatin1Char('/'), 0, -1, QString::SectionSkipEmpty).prepend(QLatin1Char('/')) +
                QStringLiteral("/go/3.0/geturl.php"));
    url.setPath(QString(url.path()).replace(QStringLiteral("//"), QStringLiteral("/")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("_url"), name);
    url.setQuery(query);
    return QString::fromUtf8(kvHttpGet(url.toString(), TimeoutMS()));
}

// --- the description

TkvUpdateInfo::TkvUpdateInfo(const QString& aXml)
    : fXml(aXml)
{
    QDomDocument doc;
    if (!doc.setContent(aXml))
        return;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("quillaryautoupdate"))
        return;
    FClientFilename = ElementText(root, QStringLiteral("client/name"));
    FClientLink = ElementText(root, QStringLiteral("client/link"));
    FServerVersionReqForClient = ElementText(root, QStringLiteral("client/minreqserverversion"));
    FServerFileName = ElementText(root, QStringLiteral("server/name"));
    FServerLink = ElementText(root, QStringLiteral("server/link"));
    if (HasElement(root, QStringLiteral("date")))
        FDate = kvDateFromYYYYMMDDDate(ElementText(root, QStringLiteral("date")));
    FVersion = ElementText(root, QStringLiteral("version"));
}

bool TkvUpdateInfo::VersionIsGreaterThan(const QString& aVersionString) const
{
    return kvCompareVersionStrings(aVersionString, FVersion) == -1;
}

bool TkvUpdateInfo::ServerUpdateIsRequired() const
{
    return !VersionIsGreaterThan(FServerVersionReqForClient);
}

QString TkvUpdateInfo::ReleaseNotesURL() const
{
    QString link = FClientLink;
    if (link.contains(QRegularExpression(QStringLiteral("version\\="))))
        return link.replace(QRegularExpression(QStringLiteral("(^.+)\\/[^/]+version=([^&]+).*$")),
                            QStringLiteral("\\1/\\2/ReleaseNotes.htm"));
    return link.replace(QRegularExpression(QStringLiteral("\\/[^/]+$")), QStringLiteral("/ReleaseNotes.htm"));
}

// --- the manager

bool TkvAutoUpdateMgr::CheckConfigured()
{
    return !TkvURLGetter::SiteAddress().isEmpty();
}

bool TkvAutoUpdateMgr::UpdateIsAvailable(std::unique_ptr<TkvUpdateInfo>& aUpdateInfo) const
{
    aUpdateInfo.reset();
    if (!CheckConfigured())
        return false;
    const QString files = TkvURLGetter().GetURL(urlFiles);
    const QByteArray text = kvHttpGet(files + QStringLiteral("/CurrentVersion.xml"), TkvURLGetter::TimeoutMS());
    aUpdateInfo = std::make_unique<TkvUpdateInfo>(QString::fromUtf8(text));
    return aUpdateInfo->VersionIsGreaterThan(RunningVersion());
}

QString TkvAutoUpdateMgr::RunningVersion()
{
    return gRunningVersion.isEmpty() ? kvBuildVersionStringTechnical() : gRunningVersion;
}

void TkvAutoUpdateMgr::SetRunningVersion(const QString& aVersion)
{
    gRunningVersion = aVersion;
}

void TkvAutoUpdateMgr::SurfToUpdatePage()
{
    const QString page = TkvURLGetter().GetURL(urlUpdatePage);
    if (!page.isEmpty() && WebGate)
        WebGate->SurfTo(page);
}
