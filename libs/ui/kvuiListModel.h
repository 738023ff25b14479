#pragma once

// A named list (the customers, the sales taxes...) as an item model that
// follows the event bus row by row: a stored member (1002) is read again
// from its list and changes or joins its row, a disposed one (1007) leaves,
// and no store or dispose resets the model. The list's data comes through
// IkvListSource, which the application answers from its cached lists; the
// window layer knows nothing of them beyond this.

#include "kvuiMemTableModel.h"

#include <QHash>

#include <memory>

class TkvEvent;
class TkvEventObserver;

class IkvListSource
{
public:
    virtual ~IkvListSource() = default;
    // Whether an object of that class can be a member of the list.
    virtual bool HoldsClass(const QString& aClassName) const = 0;
    // The list's members: its columns (one of them the key "ID") and rows.
    virtual MemTable Members() const = 0;
    // The current values of one member, in the columns of Members(); empty
    // when the list does not hold it. The list's own cache hears of a store
    // before any window does, so it answers with the stored values.
    virtual QVariantList Member(const QString& aId) const = 0;
};

class TkvListModel : public TkvMemTableModel
{
    Q_OBJECT
public:
    // The source must outlive the model.
    explicit TkvListModel(const IkvListSource* aSource, QObject* aParent = nullptr);
    ~TkvListModel() override;

    // Reads the whole list again (a reset: for a new login or database).
    void Reload();
    // Reads one member again: changes, adds or removes its row.
    void MemberChanged(const QString& aId);

private:
    void ObserveEvent(const TkvEvent& aEvent);

    const IkvListSource* fSource;
    std::unique_ptr<TkvEventObserver> fObserver;
};

// A list source over a memory table of the list's shape, kept by the caller
// (rows in stored order). Members are found through an index of the keys,
// made again when the table has changed under it.
class TkvMemTableListSource : public IkvListSource
{
public:
    TkvMemTableListSource(const MemTable* aTable, const QString& aClassName,
                          const QString& aKeyColumn = QStringLiteral("ID"));

    bool HoldsClass(const QString& aClassName) const override { return aClassName == fClassName; }
    MemTable Members() const override { return *fTable; }
    QVariantList Member(const QString& aId) const override;

private:
    qint32 RowOf(const QString& aId) const;

    const MemTable* fTable;
    QString fClassName;
    QString fKeyColumn;
    mutable QHash<QString, qint32> fRows;
};
