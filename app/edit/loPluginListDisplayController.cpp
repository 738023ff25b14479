/*
 * Keeps one shown-or-hidden flag per plug-in as text lines in memory and answers from them whether
 * a plug-in is offered. The lines come in from the setting on each login event and go back only
 * through Save, so a flag that was set but not saved is lost at the next load. The query and the
 * setter find a line through the same lookup. The global instance exists only between the
 * Initialize and Finalize calls and is null outside them.
 */
#include "loPluginListDisplayController.h"

#include "kvError.h"
#include "kvEvents.h"
#include "kvHooks.h"
#include "kvIntf.h"
#include "kvuiDMCodeSite.h"

TPluginListDisplayController* PluginListDisplayController = nullptr;

namespace {

const QString SettingName = QStringLiteral("PluginDisplayList");

// The string-to-Boolean conversion the stored values are read with: "0" and
// "False" are false, any other whole number and "True" true.
bool StrToBool(const QString& aText)
{
    const QString text = aText.trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        throw EkvError(QStringLiteral("'%1' is not a valid boolean value").arg(aText));
    return number != 0;
}

} // namespace

// Compares the text before the first "=" without regard to letter case, so the line "abc=0"
// answers for "ABC". If two lines carry the same ID, the first one counts for reading and writing
// alike; -1 means there is no line.
int TPluginListDisplayController::IndexOf(const QString& aPluginID) const
{
    for (int i = 0; i < FPluginDisplayList.size(); ++i)
        if (FPluginDisplayList[i].section(QLatin1Char('='), 0, 0).compare(aPluginID, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TPluginListDisplayController::ShouldShowPluginInLists(const QString& aPluginID) const
{
    const int index = IndexOf(aPluginID);
    if (index < 0)
        return true;
    try {
        // Takes everything after the first "=": "ID=-1" gives "-1", a number other than 0, hence
        // true. A line without "=" gives an empty text, which is no number and so ends in the
        // handler below.
        return StrToBool(FPluginDisplayList[index].section(QLatin1Char('='), 1));
    } catch (const EkvError& e) {
        // A damaged setting must not stop the program from starting: the
        // plug-in stays offered and the fault is logged.
        CSErrors.SendError(QStringLiteral("The setting %1 holds a damaged line: %2 (%3)")
                               .arg(SettingName, FPluginDisplayList[index], e.Message()));
        return true;
    }
}

void TPluginListDisplayController::SetPluginDisplayValue(const QString& aPluginID, bool aShouldShow)
{
    const QString line = aPluginID + QLatin1Char('=') + (aShouldShow ? QStringLiteral("-1") : QStringLiteral("0"));
    const int index = IndexOf(aPluginID);
    if (index < 0)
        FPluginDisplayList << line;
    else
        FPluginDisplayList[index] = line;
}

void TPluginListDisplayController::Save()
{
    if (kvgSettings)
        kvgSettings->UpdateSetting(SettingName, FPluginDisplayList.join(QLatin1Char('\n')));
}

void TPluginListDisplayController::Clear(bool aAlsoClearDatabase)
{
    FPluginDisplayList.clear();
    if (aAlsoClearDatabase && kvgSettings)
        kvgSettings->UpdateSetting(SettingName, QString());
}

void TPluginListDisplayController::LoadFromSettings()
{
    FPluginDisplayList.clear();
    if (!kvgSettings)
        return;
    const QString text = kvgSettings->GetSettingValue(SettingName, QString());
    for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Trimming also drops a carriage return that the split at line feeds leaves behind; a line
        // of blanks only is left out.
        line = line.trimmed();
        if (!line.isEmpty())
            FPluginDisplayList << line;
    }
}

void TPluginListDisplayController::InternalObserveEvent(const TkvEvent& aEvent)
{
    TkvObject::InternalObserveEvent(aEvent);
    if (aEvent.Code() == kvecLoggedIn)
        LoadFromSettings();
}

void loPluginListDisplayControllerInitialize()
{
    if (!PluginListDisplayController)
        PluginListDisplayController = new TPluginListDisplayController;
}

void loPluginListDisplayControllerFinalize()
{
    delete PluginListDisplayController;
    PluginListDisplayController = nullptr;
}
