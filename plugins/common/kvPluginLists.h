#pragma once

// What a plug-in library registers when its controller is handed the host:
// its visual plug-in in one of the host's menus and the lists it brings,
// each list under the plug-in's caption as its category and the plug-in's
// ID.

#include "kvIntf.h"

#include <QImage>

#include <span>

// One list of a plug-in library.
struct TkvPluginListRow
{
    const char* Name;
    const char* Singular;
    const char* Plural;
    TkvListType Type;
    qint32 HelpContext;
    // The list-member editor plug-in of its members; none when empty.
    const char* Editor = "";
    bool InItemsMenu = true;
};

// The host services aHost offers; raises "Interface not supported" when it
// offers none.
TkvIntfPtr<IQLHostServices> kvHostServicesOf(IInterface* aHost);

// Registers the visual plug-in aName (aPluginID, aCaption) in aMenu with
// aMenuImage, then each of aLists.
void kvRegisterPluginAndLists(const TkvIntfPtr<IQLHostServices>& aServices, const QString& aName,
                              const QString& aPluginID, TkvRootMenu aMenu, const QString& aCaption,
                              const QImage& aMenuImage, std::span<const TkvPluginListRow> aLists);
