/*
 * Hands out document numbers from counters kept as text in a database table. A number is reversed
 * so that its last digits come first, counted up and turned round again; PlaceholderNumber shows
 * that result, while ReliableNumber writes it back under a compare-and-set. Both, like
 * SetHighNumber, pass the counter name through ResolveCounterName, so jobs may share the estimate
 * counter, depending on a flag read at login. Reading a missing counter creates it.
 */
#include "kvHighNumberManager.h"

#include "Broker.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "kvEvents.h"
#include "kvSettingsConst.h"
#include "kvSettingsController.h"
#include "kvUtils.h"
#include "qlboHighNumbers.h"
#include "qlboServices.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

TkvHighNumberManager* kvgHighNumberManager = nullptr;

namespace {

const QString kCounterClass = QStringLiteral("TQLboHighNumber");
// Stands for the highest number already used, so a new counter hands out 1000 first.
const QString kDefaultNumber = QStringLiteral("999");
// Stations that keep advancing a counter between our read and our write
// would have to win this many times in a row.
const int kMaxAttempts = 1000;

// Reversed by characters, so that a character outside the basic plane
// keeps its two halves in order and the text stays valid for matching.
QString Reversed(const QString& aText)
{
    QString r;
    r.reserve(aText.size());
    for (qsizetype i = aText.size() - 1; i >= 0; --i) {
        if (i > 0 && aText[i].isLowSurrogate() && aText[i - 1].isHighSurrogate()) {
            r += aText[i - 1];
            r += aText[i];
            --i;
        } else {
            r += aText[i];
        }
    }
    return r;
}

TBroker* CounterBroker()
{
    TBroker* broker = qlBroker();
    if (!broker || !broker->IsConnected())
        throw EPersistenceError(QStringLiteral("There is no database connection"));
    return broker;
}

QString CounterTable(TBroker* aBroker)
{
    return aBroker->Identifier(TPersistentModel::Live()->TableName(kCounterClass));
}

// The stored value of the counter; false when there is no such counter.
bool ReadCounter(TBroker* aBroker, const QString& aName, QString& aValue)
{
    QSqlQuery q = aBroker->Execute(QStringLiteral("SELECT HighNumber FROM %1 WHERE Id = ?").arg(CounterTable(aBroker)),
                                   {aName});
    if (!q.next())
        return false;
    aValue = q.value(0).toString();
    return true;
}

// A counter that is already there keeps its value: the conflict clause turns the insert into
// nothing, also when another station inserted the row a moment earlier.
void InsertCounterIfMissing(TBroker* aBroker, const QString& aName)
{
    aBroker->Execute(QStringLiteral("INSERT INTO %1 (Class, Id, UpdateCount, HighNumber) VALUES (?, ?, 1, ?) "
                                    "ON CONFLICT DO NOTHING")
                         .arg(CounterTable(aBroker)),
                     {kCounterClass, aName, kDefaultNumber});
}

// The counter's value, created with "999" first when missing.
QString CounterValue(TBroker* aBroker, const QString& aName)
{
    QString value;
    if (!ReadCounter(aBroker, aName, value)) {
        InsertCounterIfMissing(aBroker, aName);
        // Read again rather than assumed to be 999: the insert may have given way to another
        // station's row, whose value can have moved on.
        if (!ReadCounter(aBroker, aName, value))
            throw EkvHighNumberError(QStringLiteral("The number counter %1 cannot be created").arg(aName));
    }
    return value;
}

// A number whose last digits count up; any other stays the same number.
void CheckCountsOn(const QString& aNumber)
{
    if (TkvHighNumberManager::CountingNumber(aNumber) == -1)
        throw EkvHighNumberError(
            QStringLiteral("The number \"%1\" cannot be used to number documents: it must end in digits, which "
                           "count up with every document.")
                .arg(aNumber));
}

// Documents keep their number's digits as one 32-bit number.
void CheckDocumentNumber(const QString& aNumber)
{
    // The whole number counts here, not just its last run of digits: 2024-1000 gives 20241000 and
    // fits, while 2024-1000000 gives 20241000000 and is refused although its last run is small.
    try {
        kvExtractNumbersFromString(aNumber);
    } catch (const EkvError&) {
        throw EkvHighNumberError(QStringLiteral("The number \"%1\" cannot be used to number documents: all its "
                                                "digits together must make a number no larger than 2147483647.")
                                     .arg(aNumber));
    }
}

} // namespace

// ---- numbers as text

qint32 TkvHighNumberManager::NumericPortion(const QString& ATransactionNumber)
{
    static const QRegularExpression lastDigits(QStringLiteral("([0-9]+).*"),
                                               QRegularExpression::DotMatchesEverythingOption);
    // Reversed, the last run of digits is the first one a match can find, and everything after it
    // is cut off. INV-0042 becomes 2400-VNI, then 2400, and turned back 0042, so 42. Text behind
    // the digits stands before the match and stays: 42a comes back as 42a and gives -1 below.
    QString reversed = Reversed(ATransactionNumber);
    const QRegularExpressionMatch m = lastDigits.match(reversed);
    if (m.hasMatch())
        reversed.replace(m.capturedStart(0), m.capturedLength(0), m.captured(1));
    const QString portion = Reversed(reversed);
    // Digits only: toInt would let blanks after them pass.
    if (portion.isEmpty() || !std::all_of(portion.cbegin(), portion.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return -1;
    // Digits too large for 32 bits, such as 2147483648, fail here and give -1.
    bool ok = false;
    const qint32 value = portion.toInt(&ok);
    return ok ? value : -1;
}

qint32 TkvHighNumberManager::CountingNumber(const QString& aNumber)
{
    return NumericPortion(aNumber.trimmed());
}

QString TkvHighNumberManager::IncrementTransactionNumber(const QString& ATransactionNumber, qint32 ADelta)
{
    static const QRegularExpression digitsAndRest(QStringLiteral("[0-9]+(.*)"),
                                                  QRegularExpression::DotMatchesEverythingOption);
    const QString t = ATransactionNumber.trimmed();
    const qint32 n = CountingNumber(t);
    if (n == -1)
        return ATransactionNumber;
    // With a delta of 1, INV-0099 is reversed to 9900-VNI; its digits give way to 001, the
    // reversed 100, and turning 001-VNI back gives INV-100. The sum is made in 64 bits, so
    // 2147483647 becomes 2147483648 instead of overflowing, which CheckCountsOn then refuses.
    QString reversed = Reversed(t);
    const QRegularExpressionMatch m = digitsAndRest.match(reversed);
    if (m.hasMatch())
        reversed.replace(m.capturedStart(0), m.capturedLength(0),
                         Reversed(QString::number(qint64(n) + ADelta)) + m.captured(1));
    return Reversed(reversed);
}

void TkvHighNumberManager::CheckCounterNumber(const QString& aNumber)
{
    // Must come first: a number that does not count on would come back unchanged from
    // IncrementTransactionNumber, and the test of its successor would test nothing new. The
    // successor is tested because a counter set to 2147483647 could not hand out another number.
    CheckCountsOn(aNumber);
    for (const QString& number : {aNumber, IncrementTransactionNumber(aNumber, 1)})
        CheckDocumentNumber(number);
}

// ---- counters

QString TkvHighNumberManager::ResolveCounterName(const QString& aHighNumbersID) const
{
    if (aHighNumbersID == kvHighJobNumber && !fTrackNumsSeparately)
        return kvHighEstimateNumber;
    return aHighNumbersID;
}

QString TkvHighNumberManager::GetHighNumber(const QString& aHighNumbersID)
{
    TBroker* broker = CounterBroker();
    // Runs in a transaction because reading may create the counter.
    return qlInTransaction(broker, [&] { return CounterValue(broker, aHighNumbersID); });
}

QString TkvHighNumberManager::PlaceholderNumber(const QString& aHighNumbersID)
{
    // Another station may take this number before the document is stored, so it is for show only.
    return IncrementTransactionNumber(GetHighNumber(ResolveCounterName(aHighNumbersID)), 1);
}

QString TkvHighNumberManager::ReliableNumber(const QString& aHighNumbersID)
{
    const QString name = ResolveCounterName(aHighNumbersID);
    TBroker* broker = CounterBroker();
    // The old value in the condition makes this a compare-and-set. When two stations both read
    // 1041, the first update changes one row and yields 1042; the second finds no row with 1041,
    // changes none and goes round again.
    const QString update =
        QStringLiteral("UPDATE %1 SET HighNumber = ?, UpdateCount = UpdateCount + 1 WHERE Id = ? AND HighNumber = ?")
            .arg(CounterTable(broker));
    return qlInTransaction(broker, [&] {
        for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
            const QString current = CounterValue(broker, name);
            const QString next = IncrementTransactionNumber(current, 1);
            // The number handed out must count on and fit a document;
            // whether the one after it fits is the next taker's question.
            CheckCountsOn(next);
            CheckDocumentNumber(next);
            QSqlQuery q = broker->Execute(update, {next, name, current});
            if (q.numRowsAffected() == 1)
                return next;
        }
        throw EkvHighNumberError(
            QStringLiteral("No number could be taken from the counter %1: other stations kept taking them first.")
                .arg(name));
    });
}

void TkvHighNumberManager::SetHighNumber(const QString& aHighNumbersID, const QString& ATransactionNumber)
{
    const QString number = ATransactionNumber.isEmpty() ? kDefaultNumber : ATransactionNumber;
    CheckCounterNumber(number);
    const QString name = ResolveCounterName(aHighNumbersID);
    TBroker* broker = CounterBroker();
    qlInTransaction(broker, [&] {
        // Called for its side effect: a missing counter is created, so that the update below has a
        // row to change. Unlike the one in ReliableNumber, that update does not look at the old
        // value.
        CounterValue(broker, name);
        broker->Execute(QStringLiteral("UPDATE %1 SET HighNumber = ?, UpdateCount = UpdateCount + 1 WHERE Id = ?")
                            .arg(CounterTable(broker)),
                        {number, name});
        return true;
    });
}

void TkvHighNumberManager::Clear(bool aDoYouReallyMeanIt)
{
    if (!aDoYouReallyMeanIt)
        return;
    TBroker* broker = CounterBroker();
    QStringList ids;
    {
        QSqlQuery q = qlCreateQuery(QStringLiteral("SELECT ID FROM HighNumbers"));
        while (q.next())
            ids << q.value(0).toString();
    }
    for (const QString& id : std::as_const(ids))
        if (auto counter = TPersistentObject::Retrieve(kCounterClass, id, broker))
            counter->Dispose(TConflictAction::Ignore);
}

TkvHighNumberManager::TkvHighNumberManager()
{
    ObserveOnly({kvecLoggedIn});
}

void TkvHighNumberManager::InternalObserveEvent(const TkvEvent& Event)
{
    TkvObject::InternalObserveEvent(Event);
    if (Event.Code() != kvecLoggedIn || !kvgSettingsStore)
        return;
    using namespace kvSettingsConst;
    // Read at each login, before the early return below, which only concerns creating the
    // counters.
    fTrackNumsSeparately = kvgSettingsStore->GetSettingValue(QString(kvSettingsConst::TrackNumsSeparately),
                                                             QString(kvSettingsConst::TrackNumsSeparatelyDefault))
                        == QLatin1String("1");
    if (kvgSettingsStore->SettingExists(QString(HighNumbersInitialized)))
        return;
    // The names go in unresolved, so jobs get a counter row of their own even while they share the
    // estimate counter.
    for (const QString& name : {kvHighEstimateNumber, kvHighPurchaseOrderNumber, kvHighJobNumber, kvHighDepositNumber,
                                kvHighInventoryTransactionNumber})
        EnsureHighNumber(name);
    // Written last: if creating a counter raises, the next login tries again, and counters already
    // made keep their values.
    kvgSettingsStore->AddSetting(QString(HighNumbersInitialized), QString(ConversionDoneValue));
}

void EnsureHighNumber(const QString& aHighNumberID)
{
    TBroker* broker = CounterBroker();
    qlInTransaction(broker, [&] {
        InsertCounterIfMissing(broker, aHighNumberID);
        return true;
    });
}
