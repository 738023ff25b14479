#pragma once

// What may be done to the members of the named lists, and how: the names
// given to copies ("Copy of X", then "Copy (1) of X", "Copy (2) of X"...),
// copying, the checks before a member is deleted or made inactive, and the
// deletion of several members that stops at the first refusal. The list
// browsers and the dashboards call these; each rule is checked here, so a
// command's handler refuses the same whether a button or a test called it.
//
// Every query binds its values; a member's Id is never pasted into SQL.

#include "PersistentObject.h"

#include <QList>
#include <QString>

#include <functional>

class TQLboListMember;

namespace kvListMemberRules {

// "Item(s) cannot be deleted in multi-user mode. ..."
QString MultiUserDeleteMessage();
// Raises EQLboInvalidOperation with MultiUserDeleteMessage() unless the
// session is in single-user mode (no session counts as not).
void RequireSingleUserModeToDelete();

// The name of a copy of aName: "Copy of " + aName, then "Copy (n) of " +
// aName with n = 1, 2, 3... while aTaken says the candidate is in use.
QString CopyName(const QString& aName, const std::function<bool(const QString&)>& aTaken);
// Whether a stored member of the member's table (any list, active or not)
// has exactly that unique name.
bool UniqueNameTaken(const QString& aClassName, const QString& aName);
// A stored copy of the stored member (read again first): every attribute,
// a new Id, and the name CopyName gives.
TObjectRef<TQLboListMember> CopyMember(const TQLboListMember* aMember);

// Whether the member may be deleted; aMessage says why not. Users: the
// administrator and logged-in users are refused; customers: any document of
// theirs refuses; anything else: a line item's plug-in data or a purchase
// order line naming it refuses, then the member's own CanDelete.
bool CanDeleteMember(TQLboListMember* aMember, QString& aMessage);
// Whether a customer may be deleted (its documents, archived or not, refuse).
bool CanDeleteCustomer(TQLboListMember* aCustomer, QString& aMessage);
// Whether the member's Active flag may be turned over: a logged-in user may
// not be made inactive, nor any active member in a checked-out copy
// (aCheckedOutMessage; the default names list members).
bool CanToggleStatus(TQLboListMember* aMember, QString& aMessage,
                     const QString& aCheckedOutMessage = QString());
// Turns the Active flag over and stores the member, after CanToggleStatus;
// a refusal raises EQLboInvalidOperation with its message.
void ToggleStatus(TQLboListMember* aMember, const QString& aCheckedOutMessage = QString());

// Deletes the members in order after the single-user check. The first one
// CanDeleteMember refuses raises EQLboInvalidOperation with its message;
// those before it stay deleted and those after it are left alone.
void DeleteMembers(const QList<TObjectRef<TQLboListMember>>& aMembers);

// Whether the logged-in session works on a checked-out copy.
bool IsCheckedOutCopy();

} // namespace kvListMemberRules
