#pragma once

// Look-ups of an editor over a named list: a look-up combo showing the
// list's members by unique name, kept current by the event bus, and the
// "Item Not In List" question for a typed name that no member has. OK there
// reads the list again and chooses the new member; anything else puts the
// combo back, gives it the focus and ends the input without a word.

#include "kvuiListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TkvCachedList;
#include "kvuiLookupCombo.h"
class TQLboListMember;

// A cached list as the window layer's list models read it.
class TkvCachedListSource : public IkvListSource
{
public:
    explicit TkvCachedListSource(TkvCachedList* aList) : fList(aList) {}

    bool HoldsClass(const QString& aClassName) const override;
    MemTable Members() const override;
    QVariantList Member(const QString& aId) const override;

    // Which members the list offers (all when unset).
    std::function<bool(const QString& aId)> Accept;

private:
    TkvCachedList* fList;
};

class TkvListLookup : public QObject
{
    Q_OBJECT
public:
    // Fills aCombo from the list; aQuickAddOK offers "Quick Add" for a name
    // not in it.
    // aOwner (the editor window) frees the look-up after the combo.
    TkvListLookup(QObject* aOwner, TkvLookupCombo* aCombo, const QString& aListName, bool aQuickAddOK);
    ~TkvListLookup() override;

    TkvLookupCombo* Combo() const { return fCombo.data(); }
    TkvListModel* Model() const { return fModel; }
    TkvCachedList* List() const { return fList; }
    // Reads the list again, keeping the choice.
    void Reload();
    // Offers only the members aAccept takes (by Id); a member that changes
    // is asked again.
    void SetFilter(std::function<bool(const QString& aId)> aAccept);

    // Makes the member to offer for a typed name (default: a new member of
    // the list's class named so, in the list); the dialog may quick-add it.
    std::function<TQLboListMember*(const QString& aName)> MakeTemplate;

private:
    void NotInList(const QString& aText);

    QPointer<TkvLookupCombo> fCombo;
    TkvCachedList* fList;
    bool fQuickAddOK;
    std::unique_ptr<TkvCachedListSource> fSource;
    TkvListModel* fModel;
};
