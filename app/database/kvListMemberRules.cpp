/*
 * Decides what may be done with list members: copying, deleting, and switching between active and
 * inactive. The Can... functions only look, answering false with a message for the user;
 * DeleteMembers and ToggleStatus ask them first and turn a refusal into an exception carrying that
 * message. Deleting through DeleteMembers also needs single-user mode. No state is kept here
 * between calls; the answers come from the database, the session manager, the system settings and
 * the member itself.
 */
#include "kvListMemberRules.h"

#include "PersistentModel.h"
#include "kvConst.h"
#include "kvSQLTunnelNexus.h"
#include "kvSessions.h"
#include "qlboErrors.h"
#include "qlboListMember.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"

#include <QSqlQuery>

namespace kvListMemberRules {

namespace {

const QString cCustomerClass = QStringLiteral("TQLboCustomer");
const QString cUserClass = QStringLiteral("TQLboUser");

bool HasRow(const QString& aSql, const QVariantMap& aParams)
{
    QSqlQuery q = kvgSqlTunnel->kvCreateQuery(aSql, aParams);
    return q.next();
}

// A LIKE pattern that finds aText anywhere, with the pattern characters of
// aText taken literally (escaped with a backslash).
QString ContainsPattern(const QString& aText)
{
    // The text 5%_a becomes %5\%\_a%. The escapes work only in a LIKE that names the backslash
    // with ESCAPE, as the one in CanDeleteMember does.
    QString escaped;
    escaped.reserve(aText.size() + 2);
    for (const QChar c : aText) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

bool IsA(const TQLboListMember* aMember, const QString& aClass)
{
    return TPersistentModel::Live()->IsA(aMember->ClassName(), aClass);
}

} // namespace

QString MultiUserDeleteMessage()
{
    return QStringLiteral(
        "Item(s) cannot be deleted in multi-user mode.  You must switch to single-user mode to delete this item.  "
        "To switch to single-user mode click the application button in the top-left of Quillary, and select "
        "\"Switch to Single-User mode.\"");
}

void RequireSingleUserModeToDelete()
{
    // With no session manager the mode is unknown, and deleting is refused as in multi-user mode.
    TSessionManager* manager = TSessionManager::AccessInstance(0);
    if (!manager || !manager->SingleUserMode())
        throw EQLboInvalidOperation(MultiUserDeleteMessage());
}

QString CopyName(const QString& aName, const std::function<bool(const QString&)>& aTaken)
{
    // For Oak the candidates are "Copy of Oak", "Copy (1) of Oak", "Copy (2) of Oak" and so on.
    // The loop ends only when aTaken answers false.
    QString candidate = QStringLiteral("Copy of ") + aName;
    for (qint64 n = 1; aTaken(candidate); ++n) {
        // The text after the first " of " of the previous candidate is
        // always aName itself.
        candidate = QStringLiteral("Copy (%1) of ").arg(n) + aName;
    }
    return candidate;
}

bool UniqueNameTaken(const QString& aClassName, const QString& aName)
{
    const QString table = TPersistentModel::Live()->TableName(aClassName);
    if (table.isEmpty())
        return false;
    return HasRow(QStringLiteral("SELECT Id FROM %1 WHERE UniqueListName = :Name").arg(table),
                  {{QStringLiteral("Name"), aName}});
}

TObjectRef<TQLboListMember> CopyMember(const TQLboListMember* aMember)
{
    const TObjectRef<TPersistentObject> stored = TPersistentObject::Retrieve(aMember->ClassName(), aMember->Id());
    if (!stored)
        throw EQLboInvalidOperation(
            QStringLiteral("%1 no longer exists and cannot be copied.").arg(aMember->UniqueListName()));
    // The stored values are copied. The object in memory may hold edits not
    // stored yet (an open editor's): they are set aside while the stored
    // values are read, and put back afterwards.
    const bool changed = stored->IsChanged();
    const TObjectRef<TPersistentObject> edits = stored->Clone();
    stored->Refresh();
    const TObjectRef<TPersistentObject> clone = stored->Clone();
    // SetChanged follows Assign so that the flag ends as it was found, whatever Assign did to it.
    // Both come before the failed cast below can throw, so a refused copy leaves the object with
    // its edits.
    stored->Assign(*edits);
    stored->SetChanged(changed);
    auto* copy = dynamic_cast<TQLboListMember*>(clone.Get());
    if (!copy)
        throw EQLboInvalidOperation(QStringLiteral("Only list members can be copied."));
    const QString className = aMember->ClassName();
    copy->SetUniqueListName(CopyName(dynamic_cast<const TQLboListMember*>(stored.Get())->UniqueListName(),
                                     [&](const QString& aName) { return UniqueNameTaken(className, aName); }));
    copy->Store();
    return TObjectRef<TQLboListMember>(copy);
}

bool CanDeleteCustomer(TQLboListMember* aCustomer, QString& aMessage)
{
    // One document that names the customer is enough to refuse. aMessage is left untouched when
    // the answer is true.
    if (HasRow(QStringLiteral("SELECT Id FROM FinDocs WHERE CustomerId = :Id"),
               {{QStringLiteral("Id"), aCustomer->Id()}})) {
        aMessage = QStringLiteral("Cannot delete %1 because this customer is referenced in one or more transactions.")
                       .arg(aCustomer->UniqueListName());
        return false;
    }
    return true;
}

// Users and customers are settled by their own rules and return early. Every other member must
// pass three tests in turn: line items, purchase orders and its own CanDelete. The first one
// failed supplies the message.
bool CanDeleteMember(TQLboListMember* aMember, QString& aMessage)
{
    const QString name = aMember->UniqueListName();
    if (IsA(aMember, cUserClass)) {
        bool allowed = true;
        if (name == UNL_ADMIN_USER()) {
            aMessage = QStringLiteral("The Admin user cannot be deleted");
            allowed = false;
        }
        // Runs even after the Admin test has refused: for an Admin who is logged in, this message
        // replaces the one above. Without a session manager no one counts as logged in.
        TSessionManager* manager = TSessionManager::AccessInstance(0);
        if (manager && manager->UserIsLoggedIn(dynamic_cast<TQLboUser*>(aMember))) {
            aMessage = QStringLiteral("User %1 is currently logged in and cannot be deleted.").arg(name);
            allowed = false;
        }
        return allowed;
    }
    if (IsA(aMember, cCustomerClass))
        return CanDeleteCustomer(aMember, aMessage);
    const QString usedMessage = QStringLiteral("Cannot delete ") + name +
                                QStringLiteral(" because it is used in one or more transactions.");
    // The plug-in object is searched as text, since the id may lie anywhere inside it. An id that
    // merely occurs within longer text counts as well, so the test leans towards refusing.
    if (HasRow(QStringLiteral("SELECT Id FROM LineItems WHERE PluginDataObject LIKE :Pattern ESCAPE '\\'"),
               {{QStringLiteral("Pattern"), ContainsPattern(aMember->Id())}})) {
        aMessage = usedMessage;
        return false;
    }
    if (HasRow(QStringLiteral("SELECT Id FROM PurchaseOrderLineItems WHERE ItemID = :Id"),
               {{QStringLiteral("Id"), aMember->Id()}})) {
        aMessage = usedMessage;
        return false;
    }
    if (!aMember->CanDelete()) {
        aMessage = QStringLiteral("Cannot delete %1 because it is referenced by other transactions.").arg(name);
        return false;
    }
    return true;
}

bool IsCheckedOutCopy()
{
    // Without system settings the database counts as not checked out.
    return SystemSettings && SystemSettings->CheckedOut();
}

bool CanToggleStatus(TQLboListMember* aMember, QString& aMessage, const QString& aCheckedOutMessage)
{
    bool allowed = true;
    if (IsA(aMember, cUserClass)) {
        TSessionManager* manager = TSessionManager::AccessInstance(0);
        if (manager && manager->UserIsLoggedIn(dynamic_cast<TQLboUser*>(aMember))) {
            aMessage = QStringLiteral("User %1 is currently logged in and cannot be made inactive.")
                           .arg(aMember->UniqueListName());
            allowed = false;
        }
    }
    // Concerns deactivating only: this rule lets an inactive member be made active in a
    // checked-out copy. When the user test failed too, this message replaces that one.
    if (IsCheckedOutCopy() && aMember->Active()) {
        aMessage = aCheckedOutMessage.isEmpty()
                     ? QStringLiteral("Cannot deactivate list members while using a checked out copy of the database.")
                     : aCheckedOutMessage;
        allowed = false;
    }
    return allowed;
}

void ToggleStatus(TQLboListMember* aMember, const QString& aCheckedOutMessage)
{
    QString message;
    if (!CanToggleStatus(aMember, message, aCheckedOutMessage))
        throw EQLboInvalidOperation(message);
    aMember->SetActive(!aMember->Active());
    aMember->Store();
}

void DeleteMembers(const QList<TObjectRef<TQLboListMember>>& aMembers)
{
    RequireSingleUserModeToDelete();
    // Each member is tested just before it is disposed of. A refusal ends the loop there, with the
    // members before it already disposed of and those after it untouched.
    for (const TObjectRef<TQLboListMember>& member : aMembers) {
        QString message;
        if (!CanDeleteMember(member.Get(), message))
            throw EQLboInvalidOperation(message);
        member->Dispose();
    }
}

} // namespace kvListMemberRules
