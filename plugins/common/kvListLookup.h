#pragma once

// A look-up of one of the host's named lists as the plug-in windows use it:
// a combo box over a copy of the list (its members' unique names, keyed by
// Id), the list-edit button beside it that opens the host's browser of the
// list, and a binding of the chosen member's Id to a text attribute of an
// object. A name typed that the list does not hold goes to the host to be
// added; when it is not added the box goes back to its member and keeps the
// focus. A filled box follows its list: it fills itself again when the
// list's browser closes and whenever a member of the list's class is stored
// or deleted, keeping its member while the list still holds it.

#include "MemTable.h"
#include "PersistentObject.h"

#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;
class TkvEvent;
class TkvEventObserver;
class TkvLookupCombo;
class TkvMemTableModel;
class IQLHostServices;

class TkvListLookup : public QWidget
{
    Q_OBJECT
public:
    explicit TkvListLookup(const QString& aListName, QWidget* aParent = nullptr);
    ~TkvListLookup() override;

    const QString& ListName() const { return fListName; }
    TkvLookupCombo* Combo() const { return fCombo; }
    QToolButton* EditButton() const { return fEditButton; }
    MemTable& Table() { return fTable; }

    // A look-up whose box is named aComboName ("cbPanelMedia") and which is
    // named after it ("lookupPanelMedia"), for windows with two look-ups of
    // one list.
    static TkvListLookup* Named(const QString& aListName, const QString& aComboName, QWidget* aParent);
    // Fills the box from the host's list: active members, plus aKeepIDs.
    void Fill(IQLHostServices* aServices, const QStringList& aKeepIDs);
    // Fills the box from the members aMembers gives (the host's sales
    // taxes), now and again whenever the list may have changed.
    using TMembers = std::function<MemTable()>;
    void FillWith(IQLHostServices* aServices, TMembers aMembers);
    // Fills the box again as it was filled last, keeping the member chosen
    // (also an inactive one) while the list holds it.
    void Refill();
    // The host whose browser and "add" the box uses.
    void SetServices(IQLHostServices* aServices) { fServices = aServices; }
    // Fills the box from a table already made (it is copied), once.
    void FillFrom(const MemTable& aTable);
    // From the next fill on, the members in order of their category and
    // then of their names, the drop-down showing both under the headings
    // "Name" and "Category".
    void SortByCategory();
    bool SortedByCategory() const { return fByCategory; }
    // From the next fill on, the look-up is as wide as its longest member,
    // so no name is cut short whichever is chosen.
    void FitToMembers();
    // The IDs of aIDs that are not empty: the members a fill keeps even
    // when they are no longer active.
    static QStringList KeepIDs(std::initializer_list<QString> aIDs);
    // Binds the chosen Id to a text attribute (null object: none).
    void SetBinding(TPersistentObject* aObject, const QString& aAttributeName);
    // Shows the bound attribute's member.
    void RefreshFromObject();
    QString Key() const;
    void SetKey(const QString& aKey);
    QString Text() const;

signals:
    void KeyChanged(const QString& aKey);

private:
    void KeyChosen(const QString& aKey);
    void NameNotInList(const QString& aText);
    void Browse();
    // From now on fills again (once all that is pending has run) when a
    // member of the list is stored or deleted.
    void FollowList();
    void ObserveEvent(const TkvEvent& aEvent);
    bool HoldsClass(const QString& aClassName);

    QString fListName;
    TkvLookupCombo* fCombo;
    QToolButton* fEditButton;
    TkvMemTableModel* fModel;
    MemTable fTable;
    TObjectRef<TPersistentObject> fObject;
    QString fAttribute;
    int fObserver = 0;
    bool fShowing = false;
    bool fByCategory = false;
    bool fFitsMembers = false;
    IQLHostServices* fServices = nullptr;
    // How the box was filled last: the members, given the Ids to keep.
    std::function<MemTable(const QStringList& aKeepIDs)> fMembers;
    QStringList fKeepIDs;
    std::unique_ptr<TkvEventObserver> fListObserver;
    // The class of the list's members, asked of the host once.
    QString fMemberClass;
    bool fMemberClassKnown = false;
    bool fRefillPending = false;
};
