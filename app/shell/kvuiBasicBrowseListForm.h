#pragma once

// The base of the windows that browse one named list: it knows the list's
// name and finds the list's cache when it first shows. It holds the cache
// while it is open, so that a list unregistered meanwhile stays whole for
// it until it closes.

#include "kvuiBasicChildForm.h"

#include <memory>
#include <optional>

class QMimeData;
class TkvCachedList;

// A list member dragged out of a browser, as the drag carries it: the
// member's class and Id and the list it comes from. Dropped on another
// list's browser it becomes a new member of that list.
struct TDragListMemberObject
{
    static const QString MimeType;

    QString ClassName;
    QString Id;
    QString ListName;

    QMimeData* ToMimeData() const;
    // Empty unless the data carry a dragged member.
    static std::optional<TDragListMemberObject> FromMimeData(const QMimeData* aData);
};

class TBasicBrowseListForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TBasicBrowseListForm(QWidget* aParent = nullptr);

    const QString& ListName() const { return fListName; }
    TkvCachedList* CachedList() const { return fCachedList; }

    // Shows the list modally (centred) and returns the modal result.
    virtual int GoModal(const QString& aListName);
    // Shows the list as a child window of the main window.
    virtual void GoModeless(const QString& aListName);

    // Sets the list without showing the window (for windows shown by other
    // means, such as the gallery).
    void SetListName(const QString& aListName) { fListName = aListName; }

protected:
    void InitializeDefaults() override;
    // Each list's browser keeps its own size and place.
    QString FormStateSubject() const override { return fListName; }

    QString fListName;
    TkvCachedList* fCachedList = nullptr;

private:
    std::shared_ptr<TkvCachedList> fSharedList;
};
