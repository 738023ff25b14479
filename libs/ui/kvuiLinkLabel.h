#pragma once

// Labels that read as links. A command link runs its work when it is
// followed (a click, or Enter, Return or Space when it takes the keyboard),
// through the slot guard; a web link leaves the program through the web
// gateway, which asks first and opens web addresses only; a mail link opens
// the user's mail program at the address it shows.

#include <QString>

#include <functional>

class QLabel;
class QWidget;

// The markup of a link that shows aCaption and leads to aTarget.
QString kvLinkMarkup(const QString& aCaption, const QString& aTarget = QStringLiteral("#"));

// Whether a command link is in the tab chain and followed with Enter, Return
// or Space too.
enum class TkvLinkKeys { MouseOnly, MouseAndKeyboard };

// A label named aName showing aCaption as a link; following it runs aClick.
QLabel* kvNewLinkLabel(QWidget* aParent, const char* aName, const QString& aCaption, std::function<void()> aClick,
                       TkvLinkKeys aKeys = TkvLinkKeys::MouseAndKeyboard);

// aLabel hands the links it shows to the web gateway.
void kvFollowWebLinks(QLabel* aLabel);

// aLabel opens the mail addresses it shows in the user's mail program.
void kvFollowMailLinks(QLabel* aLabel);
// The markup of a mail link to aAddress; nothing for no address.
QString kvMailLinkMarkup(const QString& aAddress);
