#include "kvuiDMCodeSite.h"

#include "kvAssert.h"
#include "kvLogFile.h"

#include <QDateTime>
#include <QMessageLogger>

#include <atomic>
#include <cstdio>
#include <memory>

Q_LOGGING_CATEGORY(lcCSFlow, "Method Traces")
Q_LOGGING_CATEGORY(lcCSErrors, "Errors & Warnings")
Q_LOGGING_CATEGORY(lcCSVars, "Variables")
Q_LOGGING_CATEGORY(lcCSMisc, "Misellaneous")
Q_LOGGING_CATEGORY(lcCSComments, "Comments")

const TkvLogChannel CSFlow(&lcCSFlow);
const TkvLogChannel CSErrors(&lcCSErrors);
const TkvLogChannel CSVars(&lcCSVars);
const TkvLogChannel CSMisc(&lcCSMisc);
const TkvLogChannel CSComments(&lcCSComments);

TDMCodeSite* DMCodeSite = nullptr;

namespace {

// Off until the debug switch turns it on; also covers writes made before the
// logging module exists.
std::atomic<bool> gLoggingOn = false;

// While logging is on, every message also goes to the day's log file; all
// go on to the handler that was there before.
std::unique_ptr<TkvLogFile> gLogFile;
QtMessageHandler gPreviousHandler = nullptr;

QString TypeName(QtMsgType aType)
{
    switch (aType) {
    case QtWarningMsg: return QStringLiteral("Warning");
    case QtCriticalMsg: return QStringLiteral("Error");
    case QtFatalMsg: return QStringLiteral("Fatal");
    case QtInfoMsg: return QStringLiteral("Info");
    default: return QStringLiteral("Debug");
    }
}

void WriteMessage(QtMsgType aType, const QMessageLogContext& aContext, const QString& aMessage)
{
    if (gLoggingOn && gLogFile)
        gLogFile->Write(QDateTime::currentDateTime(), TypeName(aType) + QStringLiteral(" [")
                                                          + QString::fromUtf8(aContext.category) + QStringLiteral("] ")
                                                          + aMessage);
    if (gPreviousHandler)
        gPreviousHandler(aType, aContext, aMessage);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(aType, aContext, aMessage)));
}

const TkvLogChannel* const cChannels[] = {&CSFlow, &CSErrors, &CSVars, &CSMisc, &CSComments};

void SetChannels(bool aOn)
{
    for (const TkvLogChannel* channel : cChannels) {
        auto& category = const_cast<QLoggingCategory&>(channel->Category());
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            category.setEnabled(type, aOn);
    }
}

void LogPairs(const char* aHeading, const char* aAssertion, const QStringList& aNames, const QVariantList& aValues)
{
    kvAssert(aNames.size() == aValues.size(), QLatin1String(aAssertion));
    CSVars.Send(QLatin1String(aHeading));
    for (qsizetype i = 0; i < aNames.size(); ++i)
        CSVars.Send(aNames.at(i), aValues.at(i));
}

} // namespace

// ------------------------------------------------------------ TkvLogChannel

bool TkvLogChannel::IsEnabled() const
{
    return gLoggingOn && Category().isDebugEnabled();
}

void TkvLogChannel::Write(QtMsgType aType, const QString& aText) const
{
    const QLoggingCategory& category = Category();
    if (!gLoggingOn || !category.isEnabled(aType))
        return;
    QMessageLogger logger(nullptr, 0, nullptr, category.categoryName());
    switch (aType) {
    case QtWarningMsg: logger.warning("%s", qUtf8Printable(aText)); break;
    case QtCriticalMsg: logger.critical("%s", qUtf8Printable(aText)); break;
    case QtInfoMsg: logger.info("%s", qUtf8Printable(aText)); break;
    default: logger.debug("%s", qUtf8Printable(aText)); break;
    }
}

void TkvLogChannel::Send(const QString& aMessage) const
{
    Write(QtDebugMsg, aMessage);
}

void TkvLogChannel::Send(const QString& aCaption, const QVariant& aValue) const
{
    if (IsEnabled())
        Write(QtDebugMsg, aCaption + QStringLiteral(" = ") + aValue.toString());
}

void TkvLogChannel::Send(const QString& aCaption, const QStringList& aValues) const
{
    if (IsEnabled())
        Write(QtDebugMsg, aCaption + QStringLiteral(" = [") + aValues.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

void TkvLogChannel::Send(const QString& aCaption, const QObject* aObject) const
{
    if (!IsEnabled())
        return;
    const QString text = aObject ? QString::fromLatin1(aObject->metaObject()->className()) + QStringLiteral(" \"")
                                       + aObject->objectName() + QLatin1Char('"')
                                 : QStringLiteral("nil");
    Write(QtDebugMsg, aCaption + QStringLiteral(" = ") + text);
}

void TkvLogChannel::SendError(const QString& aMessage) const
{
    Write(QtCriticalMsg, aMessage);
}

void TkvLogChannel::SendWarning(const QString& aMessage) const
{
    Write(QtWarningMsg, aMessage);
}

void TkvLogChannel::SendException(const std::exception& aException) const
{
    Write(QtCriticalMsg, kvErrorMessage(aException));
}

void TkvLogChannel::AddSeparator() const
{
    Write(QtDebugMsg, QString(40, QLatin1Char('-')));
}

void TkvLogChannel::EnterMethod(const QString& aName) const
{
    Write(QtDebugMsg, QStringLiteral("Enter ") + aName);
}

void TkvLogChannel::ExitMethod(const QString& aName) const
{
    Write(QtDebugMsg, QStringLiteral("Exit ") + aName);
}

// -------------------------------------------------------------- TDMCodeSite

TDMCodeSite::TDMCodeSite()
{
    UpdateLogSettings();
    gLogFile = std::make_unique<TkvLogFile>();
    gPreviousHandler = qInstallMessageHandler(&WriteMessage);
    // Asked for from the start (for a problem before any window is up).
    if (qEnvironmentVariableIntValue(SwitchVariable) != 0)
        SetEnabled(true);
}

TDMCodeSite::~TDMCodeSite()
{
    SetEnabled(false);
    // Someone who installed a handler after this one keeps theirs.
    const QtMessageHandler current = qInstallMessageHandler(gPreviousHandler);
    if (current != &WriteMessage)
        qInstallMessageHandler(current);
    gPreviousHandler = nullptr;
    gLogFile.reset();
}

QString TDMCodeSite::LogFolder() const
{
    return gLogFile ? gLogFile->Folder() : QString();
}

void TDMCodeSite::UpdateLogSettings()
{
    SetEnabled(false);
}

bool TDMCodeSite::Enabled() const
{
    return gLoggingOn;
}

void TDMCodeSite::SetEnabled(bool aEnabled)
{
    gLoggingOn = aEnabled;
    SetChannels(aEnabled);
}

void kvuiDMCodeSiteInitialize()
{
    if (!DMCodeSite)
        DMCodeSite = new TDMCodeSite;
}

void kvuiDMCodeSiteFinalize()
{
    delete DMCodeSite;
    DMCodeSite = nullptr;
}

// ------------------------------------------------------------------ helpers

void kvLogReturnValue(const QVariant& aValue)
{
    CSVars.Send(QStringLiteral("Return Value"), aValue);
}

void kvLogParameters(const QStringList& aNames, const QVariantList& aValues)
{
    LogPairs("Incoming method parameters:", "Cannot call kvLogParameters with param arrays of differing lengths",
             aNames, aValues);
}

void kvLogReturnValues(const QStringList& aNames, const QVariantList& aValues)
{
    LogPairs("Return values:", "Cannot call kvLogReturnValues with param arrays of differing lengths", aNames,
             aValues);
}
