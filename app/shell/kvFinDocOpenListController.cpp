#include "kvFinDocOpenListController.h"

#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboJobStatusFlag.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"

#include "kvRegistry.h"
#include "kvuiDialogService.h"
#include "louiMessageDlgIntf.h"

#include <QCoreApplication>

namespace {
const QString cMessagesSection = QStringLiteral("Messages");
const QString cWarnAboutCopyingArchives = QStringLiteral("WarnAboutCopyingArchives");
} // namespace

TkvFinDocOpenList::TkvFinDocOpenList()
{
    if (RegGate)
        FWarnAboutCopyingArchives = RegGate->RegCU()->ReadBool(cMessagesSection, cWarnAboutCopyingArchives, true);
}

QStringList TkvFinDocOpenList::Columns() const
{
    return {QStringLiteral("Id"),          QStringLiteral("Number"),     QStringLiteral("NumericNumber"),
            QStringLiteral("Class"),       QStringLiteral("Description"), QStringLiteral("Date"),
            QStringLiteral("CustomerPO"),  QStringLiteral("Archived"),   QStringLiteral("Customer"),
            QStringLiteral("Salesperson"), QStringLiteral("DueDate"),    QStringLiteral("Status")};
}

QString TkvFinDocOpenList::SelectSQL()
{
    const auto col = [this](const char* aAlias, const char* aName) {
        return QString::fromLatin1(aAlias) + QLatin1Char('.') + Ident(QString::fromLatin1(aName));
    };
    // Every column under the name the table gives it, so that the list's
    // order and filter can name it.
    return QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, TRIM(%9) AS %18, %10 AS %19, %11, %12 AS %20 "
                          "FROM %13 f "
                          "LEFT JOIN %14 j ON f.Id = j.Id "
                          "LEFT JOIN %15 c ON f.CustomerId = c.Id "
                          "LEFT JOIN %16 s ON f.SalespersonId = s.Id "
                          "LEFT JOIN %17 js ON f.StatusId = js.Id")
        .arg(col("f", "Id"), col("f", "Number"), col("f", "NumericNumber"), col("f", "Class"),
             col("f", "Description"), col("f", "Date"), col("f", "CustomerPO"), col("f", "Archived"),
             col("c", "UniqueListName"))
        .arg(col("s", "UniqueListName"), col("j", "DueDate"), col("js", "UniqueListName"),
             TableOf(QStringLiteral("TQLboFinDoc")), TableOf(QStringLiteral("TQLboJob")),
             TableOf(QStringLiteral("TQLboCustomer")), TableOf(QStringLiteral("TQLboSalesperson")),
             TableOf(QStringLiteral("TQLboJobStatusFlag")), Ident(QStringLiteral("Customer")),
             Ident(QStringLiteral("Salesperson")), Ident(QStringLiteral("Status")));
}

TkvOpenListSql TkvFinDocOpenList::GetListSQL()
{
    TkvOpenListSql sql;
    sql.Sql = SelectSQL();
    const QString conditions = FilterConditions(QStringLiteral("f"), sql.Params);
    if (!conditions.isEmpty())
        sql.Sql += QStringLiteral(" WHERE ") + conditions;
    return sql;
}

TkvOpenListSql TkvFinDocOpenList::GetCountSQL()
{
    TkvOpenListSql sql;
    sql.Sql = QStringLiteral("SELECT COUNT(*) FROM %1 f").arg(TableOf(QStringLiteral("TQLboFinDoc")));
    const QString conditions = FilterConditions(QStringLiteral("f"), sql.Params);
    if (!conditions.isEmpty())
        sql.Sql += QStringLiteral(" WHERE ") + conditions;
    return sql;
}

TkvOpenListSql TkvFinDocOpenList::GetRowSQL(const QString& aID)
{
    TkvOpenListSql sql;
    sql.Sql = SelectSQL() + QStringLiteral(" WHERE f.Id = :Id");
    sql.Params.insert(QStringLiteral(":Id"), aID);
    const QString conditions = FilterConditions(QStringLiteral("f"), sql.Params);
    if (!conditions.isEmpty())
        sql.Sql += QStringLiteral(" AND ") + conditions;
    return sql;
}

void TkvFinDocOpenList::PrepareCopy(TPersistentObject* aDocument)
{
    auto* document = dynamic_cast<TQLboFinDoc*>(aDocument);
    if (!document)
        return;
    auto* job = dynamic_cast<TQLboJob*>(aDocument);
    document->SetDate(qlServerNow());
    if (job && SystemSettings)
        job->SetStatus(SystemSettings->DefaultJobStatusFlag());
    document->SetFinDocID(QString());
    document->SetDescription(QStringLiteral("[Copy of #") + document->Number() + QStringLiteral("] ") +
                             document->Description());
    document->SetAcctLinkID(QString());
    if (!document->Archived())
        return;
    document->SetArchived(false);
    const QDateTime now = qlServerNow();
    document->SetDate(now);
    if (job)
        job->SetDueDate(now.addDays(SystemSettings ? SystemSettings->DefaultProductionDays() : 0));
    auto flag = TPersistentObject::Retrieve(QStringLiteral("TQLboJobStatusFlag"), kvDefaultJobStatusFlagID,
                                            aDocument->Broker());
    document->SetStatus(dynamic_cast<TQLboJobStatusFlag*>(flag.Get()));
    WarnAboutCopyingArchive(job != nullptr);
}

void TkvFinDocOpenList::WarnAboutCopyingArchive(bool aJob)
{
    if (!FWarnAboutCopyingArchives || FArcWarnShown || !DialogService)
        return;
    const QString text =
        aJob ? QCoreApplication::translate("TkvFinDocOpenList",
                                           "When copying an archived job, the copy will have today's date and be set "
                                           "to \"in process\" status.")
             : QCoreApplication::translate("TkvFinDocOpenList",
                                           "When copying an archived estimate, the copy will have today's date.");
    bool dontShowAgain = false;
    kvMessageDialog(text, mtInformation, mbOK, mbOK, dontShowAgain);
    FArcWarnShown = true;
    if (!dontShowAgain)
        return;
    FWarnAboutCopyingArchives = false;
    if (RegGate)
        RegGate->RegCU()->WriteBool(cMessagesSection, cWarnAboutCopyingArchives, false);
}
