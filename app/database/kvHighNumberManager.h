#pragma once

// Document numbering: one counter per kind of document in the table
// HighNumbers, holding the highest number handed out so far as text. A new
// document shows a placeholder (the counter's next number, nothing stored);
// its first store takes a reliable number, which advances the counter.
// Numbers are texts: the last run of digits counts up and any text before it
// stays, so that a shop may put a prefix or a year before the running number.

#include "kvError.h"
#include "kvObject.h"

#include <QString>

class TBroker;

inline const QString kvHighEstimateNumber = QStringLiteral("HighEstimateNumber");
inline const QString kvHighJobNumber = QStringLiteral("HighJobNumber");
inline const QString kvHighPurchaseOrderNumber = QStringLiteral("HighPurchaseOrderNumber");
inline const QString kvHighDepositNumber = QStringLiteral("HighDepositNumber");
inline const QString kvHighInventoryTransactionNumber = QStringLiteral("HighInventoryTransactionNumber");

// A number that no counter can hold, or a counter that could not be taken.
class EkvHighNumberError : public EkvError
{
public:
    using EkvError::EkvError;
};

class TkvHighNumberManager : public TkvObject
{
public:
    TkvHighNumberManager();
    // The counter's next number; stores nothing.
    QString PlaceholderNumber(const QString& aHighNumbersID);
    // Takes the counter's next number and records it as the counter's value
    // in one step that no other station can interleave: the counter is
    // advanced only from the value it was read with (compare-and-set,
    // retried while another station advanced it first), inside the broker's
    // transaction, so a number is never handed out twice and a store that
    // rolls back gives its number back.
    QString ReliableNumber(const QString& aHighNumbersID);
    // Sets the counter (an empty number sets "999"). Refuses, with
    // EkvHighNumberError, a number that cannot count on: one that does not
    // end in digits, or whose digits do not make a 32-bit number (documents
    // keep their number's digits as one).
    void SetHighNumber(const QString& aHighNumbersID, const QString& ATransactionNumber);
    // The stored value of the counter of exactly that name (no resolution),
    // created with "999" when missing.
    QString GetHighNumber(const QString& aHighNumbersID);
    // Removes every counter, when asked for real.
    void Clear(bool aDoYouReallyMeanIt);

    // "HighJobNumber" is the estimate counter unless jobs are counted
    // separately; every other name stands for itself.
    QString ResolveCounterName(const QString& aHighNumbersID) const;
    bool TrackNumsSeparately() const { return fTrackNumsSeparately; }
    void SetTrackNumsSeparately(bool aValue) { fTrackNumsSeparately = aValue; }

    // The last run of digits with whatever follows it, as a number; -1 when
    // there are no digits or something other than digits (a blank too)
    // follows them (or they make no 32-bit number).
    static qint32 NumericPortion(const QString& ATransactionNumber);
    // What a document's number counts as wherever numbers are compared or
    // counted on: NumericPortion of the number with the blanks around it
    // removed, as IncrementTransactionNumber reads it.
    static qint32 CountingNumber(const QString& aNumber);
    // The number with its last run of digits counted up by ADelta (written
    // without leading zeros), blanks around it removed; unchanged when
    // NumericPortion finds nothing to count.
    static QString IncrementTransactionNumber(const QString& ATransactionNumber, qint32 ADelta);
    // Raises EkvHighNumberError for a number that SetHighNumber refuses.
    static void CheckCounterNumber(const QString& aNumber);

protected:
    // At login (4001): the separate-tracking setting, and the five counters
    // on a database that has never had them.
    void InternalObserveEvent(const TkvEvent& Event) override;

private:
    bool fTrackNumsSeparately = false;
};

// Created by QuillaryDatabaseInitialize, freed by QuillaryDatabaseFinalize.
extern TkvHighNumberManager* kvgHighNumberManager;

// Creates the counter with "999" when it does not exist (also when another
// station creates it at the same moment).
void EnsureHighNumber(const QString& aHighNumberID);
