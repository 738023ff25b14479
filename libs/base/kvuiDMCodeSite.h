#pragma once

// The diagnostic log channels every deliverable writes to. Each channel is a
// Qt logging category named by its caption; all five are switched off when
// the logging module starts, and the debug switch (or QUILLARY_LOG=1 in the
// environment, from the start) turns them on. While logging is on, every
// message also goes to a file named by its date in the data folder's "Logs"
// (TkvLogFile), besides the terminal.

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcCSFlow)
Q_DECLARE_LOGGING_CATEGORY(lcCSErrors)
Q_DECLARE_LOGGING_CATEGORY(lcCSVars)
Q_DECLARE_LOGGING_CATEGORY(lcCSMisc)
Q_DECLARE_LOGGING_CATEGORY(lcCSComments)

// One named log channel. Writing to a channel that is off does nothing.
class TkvLogChannel
{
public:
    using CategoryFunction = const QLoggingCategory& (*)();
    constexpr explicit TkvLogChannel(CategoryFunction aCategory) : fCategory(aCategory) {}

    const QLoggingCategory& Category() const { return fCategory(); }
    bool IsEnabled() const;

    void Send(const QString& aMessage) const;
    void Send(const QString& aCaption, const QVariant& aValue) const;
    void Send(const QString& aCaption, const QStringList& aValues) const;
    // An object: its class and object names.
    void Send(const QString& aCaption, const QObject* aObject) const;
    void SendError(const QString& aMessage) const;
    void SendWarning(const QString& aMessage) const;
    void SendException(const std::exception& aException) const;
    void AddSeparator() const;
    void EnterMethod(const QString& aName) const;
    void ExitMethod(const QString& aName) const;

private:
    void Write(QtMsgType aType, const QString& aText) const;

    CategoryFunction fCategory;
};

// "Method Traces", "Errors & Warnings", "Variables", "Misellaneous",
// "Comments".
extern const TkvLogChannel CSFlow;
extern const TkvLogChannel CSErrors;
extern const TkvLogChannel CSVars;
extern const TkvLogChannel CSMisc;
extern const TkvLogChannel CSComments;

// The logging module: one per process, the global DMCodeSite.
class TDMCodeSite
{
public:
    // The environment variable that switches logging on at the start ("1").
    static constexpr const char* SwitchVariable = "QUILLARY_LOG";

    TDMCodeSite();
    ~TDMCodeSite();
    TDMCodeSite(const TDMCodeSite&) = delete;
    TDMCodeSite& operator=(const TDMCodeSite&) = delete;

    // Where the dated log files go.
    QString LogFolder() const;

    // Switches every channel off.
    void UpdateLogSettings();
    // The global switch ("Toggle CodeSite"): all channels on or off.
    bool Enabled() const;
    void SetEnabled(bool aEnabled);
    void Toggle() { SetEnabled(!Enabled()); }
};

extern TDMCodeSite* DMCodeSite;

void kvuiDMCodeSiteInitialize();
void kvuiDMCodeSiteFinalize();

// ("Return Value", value) to the variables channel.
void kvLogReturnValue(const QVariant& aValue);
// "Incoming method parameters:" then one (name, value) pair per parameter.
// Names and values of differing lengths fail an assertion before anything
// is logged.
void kvLogParameters(const QStringList& aNames, const QVariantList& aValues);
// The same with "Return values:".
void kvLogReturnValues(const QStringList& aNames, const QVariantList& aValues);
