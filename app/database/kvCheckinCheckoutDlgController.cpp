/*
 * Guards and runs the check-in/check-out commands: each public command resolves its broker, tests
 * the stored checked-out flag and throws EQLboError on a mismatch before it does any work. The
 * work itself is passed on, to the backup controller for a check-out, to TkvCheckoutXMLGenerator
 * and TkvMergeFile for writing a merge file, and to TkvCheckin for applying one.
 */
#include "kvCheckinCheckoutDlgController.h"

#include "Broker.h"
#include "kvCheckout.h"
#include "kvMergeFile.h"
#include "qlboCheckoutTrail.h"
#include "qlboErrors.h"
#include "qldbBackupRestoreController.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>

namespace {

// Throws when neither broker exists, so callers use the result without a null test.
TBroker* BrokerOr(TBroker* aBroker)
{
    TBroker* broker = aBroker ? aBroker : TBroker::Default();
    if (!broker)
        throw EQLboError(QStringLiteral("There is no database connection"));
    return broker;
}

} // namespace

TkvCheckinCheckoutDlgController::TkvCheckinCheckoutDlgController(TkvProgressCallback aOnProgress,
                                                                 TkvProgressCallback aOnItemProgress)
    : FOnProgress(std::move(aOnProgress)), FOnItemProgress(std::move(aOnItemProgress))
{
}

QString TkvCheckinCheckoutDlgController::CheckedOutCopyCannotCheckOutMessage()
{
    return QStringLiteral("This is a checked out copy of the database: only the shop's database can be checked out.");
}

QString TkvCheckinCheckoutDlgController::CheckedOutCopyCannotCheckInMessage()
{
    return QStringLiteral("This is a checked out copy of the database: merge files are checked in at the shop's "
                          "database.");
}

QString TkvCheckinCheckoutDlgController::ShopDatabaseHasNoMergeFileMessage()
{
    return QStringLiteral("Merge files are prepared in a checked out copy of the database, not in the shop's "
                          "database.");
}

QString TkvCheckinCheckoutDlgController::NoChangesMessage()
{
    return QStringLiteral("Nothing was changed in this copy since the last merge file: there is nothing to merge.");
}

bool TkvCheckinCheckoutDlgController::IsCheckedOutCopy(TBroker* aBroker)
{
    // Asks the table itself, not the loaded settings object. One row with the flag set is enough;
    // an empty table or a NULL counts as the shop's database.
    QSqlQuery query = BrokerOr(aBroker)->Execute(QStringLiteral("SELECT CheckedOut FROM SystemSettings"));
    while (query.next())
        if (query.value(0).toBool())
            return true;
    return false;
}

void TkvCheckinCheckoutDlgController::CheckOut(TBackupRestoreControllerDM& aBackup, const QString& aQCOFilePath,
                                               TBroker* aBroker)
{
    TBroker* broker = BrokerOr(aBroker);
    if (IsCheckedOutCopy(broker))
        throw EQLboError(CheckedOutCopyCannotCheckOutMessage());
    // The check-out reads inside a transaction that it rolls back afterwards, so it must not begin
    // while another one holds changes.
    if (broker->InTransaction())
        throw EQLboError(QStringLiteral("The data cannot be checked out while changes are being stored."));
    aBackup.CheckOut(aQCOFilePath);
}

void TkvCheckinCheckoutDlgController::GenerateMergeFile(const QString& aQLGFilePath, TBroker* aBroker)
{
    TBroker* broker = BrokerOr(aBroker);
    if (!IsCheckedOutCopy(broker))
        throw EQLboError(ShopDatabaseHasNoMergeFileMessage());
    // The rows read, the file written and the trail cleared form one step:
    // a trail that could not be written out stays.
    broker->BeginTransaction();
    bool committed = false;
    // Covers every way out before the commit, including the exception for an empty trail. An error
    // of the rollback itself is swallowed: thrown from a guard during unwinding, it would end the
    // program.
    const auto undo = qScopeGuard([&] {
        if (committed)
            return;
        try {
            broker->RollbackTransaction();
        } catch (const std::exception&) {
        }
    });
    TkvCheckoutXMLGenerator generator(FOnItemProgress);
    const QList<TkvCheckinRecord> items = generator.MergeItems(broker);
    // Tested before the archive is written, so an empty trail produces no file.
    if (items.isEmpty())
        throw EQLboError(NoChangesMessage());
    // The trail is cleared only after the file is written. A rollback brings back the trail rows
    // but does not concern the file.
    TkvMergeFile::WriteArchive(aQLGFilePath, TkvMergeFile::BuildXML(items));
    TQLboCheckOutTrail::Clear(broker);
    broker->CommitTransaction();
    committed = true;
}

void TkvCheckinCheckoutDlgController::MergeCheckinFile(const QString& aQLGFilePath, TBroker* aBroker,
                                                       const TkvCheckinConflictResolver& aResolve)
{
    TBroker* broker = BrokerOr(aBroker);
    if (IsCheckedOutCopy(broker))
        throw EQLboError(CheckedOutCopyCannotCheckInMessage());
    TkvCheckin::MergeCheckinFile(aQLGFilePath, broker, FOnProgress, aResolve);
}

void TkvCheckinCheckoutDlgController::Merge(const QString& aFileName, TBroker* aBroker,
                                            const TkvCheckinConflictResolver& aResolve)
{
    const QFileInfo info(aFileName);
    // Only the last suffix counts: "Shop.May.XML" is converted to "Shop.May.qlg" in the same
    // folder, since completeBaseName keeps everything before the last dot.
    if (info.suffix().compare(QStringLiteral("xml"), Qt::CaseInsensitive) != 0) {
        MergeCheckinFile(aFileName, aBroker, aResolve);
        return;
    }
    // MergeCheckinFile makes the same test, but only after the conversion; testing here keeps a
    // refused command from writing the converted file.
    if (IsCheckedOutCopy(BrokerOr(aBroker)))
        throw EQLboError(CheckedOutCopyCannotCheckInMessage());
    const QString converted = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".qlg");
    TkvMergeFile::ConvertOldMergeFile(aFileName, converted);
    MergeCheckinFile(converted, aBroker, aResolve);
}
