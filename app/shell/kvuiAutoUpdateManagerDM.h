#pragma once

// Whether a newer Quillary exists: the redirector of the update site turns
// a short name into the current address ("<site>/go/3.0/geturl.php?_url=
// files"), and "CurrentVersion.xml" in the "files" folder describes the
// newest version. The site's address is a user setting ("Update Check",
// "Address"); none set means no check at all, and no error. Every request
// gives up after the time-out ("Update Check", "TimeoutMS", default 10 s).

#include <QDate>
#include <QString>

#include <memory>

enum TkvURLCode { urlFiles, urlUpdatePage, urlAutoUpdate };

// The largest reply the update check reads: a release's description and
// notes are a few kilobytes.
constexpr qint64 kvMaxHttpReplyBytes = 1024 * 1024;

// One HTTP GET, waited for with the event loop running; raises EkvError
// with the reason on a network error, an HTTP error, the time-out or a
// reply larger than aMaxBytes (which is not read past the bound).
QByteArray kvHttpGet(const QString& aUrl, int aTimeoutMS, qint64 aMaxBytes = kvMaxHttpReplyBytes);

class TkvURLGetter
{
public:
    // The site's address from the settings; empty: none configured.
    static QString SiteAddress();
    static int TimeoutMS();
    // The address a name stands for, as the redirector answers it (the
    // whole body, untrimmed); empty for a code it has no name for or when
    // no site is configured.
    QString GetURL(TkvURLCode aURLCode) const;
};

// The description of the newest version.
class TkvUpdateInfo
{
public:
    // A text that is not XML leaves every field at its default.
    explicit TkvUpdateInfo(const QString& aXml);

    const QString& Xml() const { return fXml; }
    const QString& ClientFilename() const { return FClientFilename; }
    const QString& ClientLink() const { return FClientLink; }
    const QString& ServerVersionReqForClient() const { return FServerVersionReqForClient; }
    const QString& ServerFileName() const { return FServerFileName; }
    const QString& ServerLink() const { return FServerLink; }
    const QDate& Date() const { return FDate; }
    const QString& Version() const { return FVersion; }

    // Whether the offered version is newer than aVersionString (raises for
    // a text that is not a version).
    bool VersionIsGreaterThan(const QString& aVersionString) const;
    // The server must be updated too when the lowest server version the new
    // program accepts is not older than the new version itself.
    bool ServerUpdateIsRequired() const;
    // The release notes beside the program's installer.
    QString ReleaseNotesURL() const;

private:
    QString fXml;
    QString FClientFilename;
    QString FClientLink;
    QString FServerVersionReqForClient;
    QString FServerFileName;
    QString FServerLink;
    QDate FDate{1980, 1, 1};
    QString FVersion;
};

class TkvAutoUpdateMgr
{
public:
    // Whether a site is configured at all.
    static bool CheckConfigured();
    // Fetches the description (raises on failure); true when it offers a
    // version newer than the running one.
    bool UpdateIsAvailable(std::unique_ptr<TkvUpdateInfo>& aUpdateInfo) const;
    // The running version: this build's, unless a test sets another.
    static QString RunningVersion();
    static void SetRunningVersion(const QString& aVersion);
    // Opens the update page in the web browser.
    static void SurfToUpdatePage();
};
