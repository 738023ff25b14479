#pragma once

// Customer synchronisation with the accounting program: the active
// QuickBooks customers are read into contact rows the user ticks, and each
// ticked customer is matched with a customer of the list "Customers" (by
// its accounting-link ID, and with the name check also by its unique name).
// A customer not found is created; one found is updated in the direction
// the conflict mode says. Each customer ends in one result line; a failure
// marks its own line only. The customers are stored in batches of a few
// hundred to a transaction.

#include "kvIntf.h"
#include "qbTypes.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class IqbConnection;

// How a customer held on both sides is synchronised.
enum class TkvQBConflictMode {
    NewestWins = 0,     // the side changed last gives its data
    Skip = 1,           // left alone on both sides
    QuickBooksWins = 2, // the program's customer takes QuickBooks' data
    QuillaryWins = 3    // QuickBooks' customer takes the program's data
};

// The texts of the conflict modes, in mode order.
QStringList kvQBConflictModeTexts();

// One QuickBooks customer as the contact grid shows it.
struct TkvQBContactRow
{
    int ResultIDX = 0; // position in the search results
    bool ImportMe = false;
    QString CompanyName; // the QuickBooks customer name
    QString ContactName;
    QString Phone;
};

// Splits a contact name at its last blank: "Anna Maria Lopez" gives "Anna
// Maria" and "Lopez"; a single word is the last name.
void kvSplitContactName(const QString& aText, QString& aFirst, QString& aLast);

// A QuickBooks modification time (2026-03-04T09:15:30-07:00) as the moment
// it names, read in its fixed form whatever the user's locale; raises
// EqbError for a text of another form.
QDateTime kvQBTimestampToDateTime(const QString& aText);

// The list the customers are synchronised with.
inline const QString kvQBCustomersList = QStringLiteral("Customers");

class TkvQBCustomerSynchronizer
{
public:
    TkvQBCustomerSynchronizer(IQLListManager* aListManager, std::shared_ptr<IqbConnection> aConnection);
    ~TkvQBCustomerSynchronizer();

    void SetConflictMode(TkvQBConflictMode aMode) { fMode = aMode; }
    TkvQBConflictMode ConflictMode() const { return fMode; }
    // "Also check names (slower)".
    void SetCheckNames(bool aCheck) { fCheckNames = aCheck; }

    // Reads the active QuickBooks customers and makes one unticked row per
    // customer, in the accounting program's order.
    void RetrieveQuickBooksCustomers();
    QList<TkvQBContactRow>& Rows() { return fRows; }
    const QList<TqbCustomer>& Customers() const { return fCustomers; }

    // Synchronises the ticked rows in row order; aStatus is told each
    // customer's line as it starts. Returns the result lines.
    QStringList SynchronizeContacts(const std::function<void(const QString&)>& aStatus = {});
    // The results as the results page shows them: a heading, a rule of 55
    // "=", then the lines.
    static QStringList ResultText(const QStringList& aResults);

    // How many customers are stored in one transaction.
    static constexpr qsizetype cBatchSize = 500;

private:
    // One ticked row's result line; none when it is skipped.
    std::optional<QString> SynchronizeOne(const TkvQBContactRow& aRow,
                                          const std::function<void(const QString&)>& aStatus);
    // One ticked row; aLine and aDirection are built as far as it gets.
    void SynchronizeRow(const TkvQBContactRow& aRow, QString& aLine, QString& aDirection, bool& aSkipped,
                        const std::function<void(const QString&)>& aStatus);
    void ImportQuickBooksCustomer(IkvCustomer* aCustomer, const TqbCustomer& aQB);
    void UpdateQuickBooksCustomer(IkvCustomer* aCustomer, TqbCustomer& aQB);

    TkvIntfPtr<IQLListManager> fListManager;
    std::shared_ptr<IqbConnection> fConnection;
    TkvQBConflictMode fMode = TkvQBConflictMode::NewestWins;
    bool fCheckNames = false;
    QList<TqbCustomer> fCustomers;
    QList<TkvQBContactRow> fRows;
};
