#pragma once

// Which visual plug-ins the lists that offer plug-ins show (the main
// window's quick-quote commands, the Add menu of the line-items frame): one
// flag per plug-in ID, kept as "ID=-1" (shown) or "ID=0" (hidden) lines in
// the setting "PluginDisplayList". A plug-in without a line is shown. The
// flags are read again whenever a user logs in, so they always belong to
// the database just opened.

#include "kvObject.h"

#include <QString>
#include <QStringList>

class TPluginListDisplayController : public TkvObject
{
public:
    TPluginListDisplayController() = default;

    // True when the list has no line for the ID; else the line's value as
    // a Boolean. A value that is no Boolean text is logged and counts as
    // shown.
    bool ShouldShowPluginInLists(const QString& aPluginID) const;
    void SetPluginDisplayValue(const QString& aPluginID, bool aShouldShow);
    // Writes the whole list to the setting.
    void Save();
    // Empties the list; with aAlsoClearDatabase the setting too.
    void Clear(bool aAlsoClearDatabase);
    void LoadFromSettings();
    const QStringList& Lines() const { return FPluginDisplayList; }

    void InternalObserveEvent(const TkvEvent& aEvent) override;

private:
    int IndexOf(const QString& aPluginID) const;

    QStringList FPluginDisplayList;
};

// Made by loPluginListDisplayControllerInitialize, freed by ...Finalize.
extern TPluginListDisplayController* PluginListDisplayController;

void loPluginListDisplayControllerInitialize();
void loPluginListDisplayControllerFinalize();
