#pragma once

// The open estimates to follow up: one row per estimate that is not
// archived, with its customer's contact, read at login and emptied at
// logout. While the user works, a stored estimate updates its row and a
// deleted one leaves; the rows shown are those dated within the period
// (from 1 January 1980 to the start of today less OlderThanDays whole days,
// or to the end of the first day before OlderThanDays is set). The
// customer dashboard moves through the rows.

#include "PersistentObject.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QSortFilterProxyModel;
class TBroker;
class TkvEvent;
class TkvEventObserver;
class TkvMemTableModel;
class TQLboEstimate;


class TDMOpenEstimates
{
public:
    TDMOpenEstimates();
    ~TDMOpenEstimates();
    TDMOpenEstimates(const TDMOpenEstimates&) = delete;
    TDMOpenEstimates& operator=(const TDMOpenEstimates&) = delete;

    // Every row (Class, Id, Number, Date, UniqueListName, ContactName,
    // Phone1, Email), keyed by Id.
    TkvMemTableModel* Table() const { return mtblOpenEstimates.get(); }
    // The rows within the period, oldest first.
    QSortFilterProxyModel* Shown() const { return fShown.get(); }
    bool IsOpen() const { return fOpen; }

    qint32 OlderThanDays() const { return FOlderThanDays; }
    void SetOlderThanDays(qint32 aDays);
    QDateTime StartDate() const { return fStartDate; }
    QDateTime EndDate() const { return fEndDate; }

    // The estimate of a shown row; null when the list is closed, the row
    // does not exist or the estimate was deleted meanwhile.
    TObjectRef<TQLboEstimate> CurrentEstimate(int aShownRow) const;

    void Load();
    void Clear();
    void UpdateRow(const QString& aId);
    void DeleteRow(const QString& aId);
    void ObserveEvent(const TkvEvent& aEvent);

    // The clock (the workstation's by default) and the broker read (null:
    // the open database's).
    void SetClock(std::function<QDateTime()> aClock) { fClock = std::move(aClock); }
    void SetBroker(TBroker* aBroker) { fBroker = aBroker; }

private:
    QDateTime Now() const;

    std::unique_ptr<TkvMemTableModel> mtblOpenEstimates;
    std::unique_ptr<QSortFilterProxyModel> fShown;
    std::unique_ptr<TkvEventObserver> fEventObserver;
    std::function<QDateTime()> fClock;
    TBroker* fBroker = nullptr;
    qint32 FOlderThanDays = 0;
    QDateTime fStartDate;
    QDateTime fEndDate;
    bool fOpen = false;
};

// Created by QuillaryShellInitialize, freed by QuillaryShellFinalize.
extern TDMOpenEstimates* DMOpenEstimates;
