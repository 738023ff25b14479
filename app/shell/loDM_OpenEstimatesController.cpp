#include "loDM_OpenEstimatesController.h"

#include "Broker.h"
#include "IsoDateTime.h"
#include "PersistentModel.h"
#include "kvEvents.h"
#include "kvuiMemTableModel.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboServices.h"

#include <QSortFilterProxyModel>
#include <QSqlQuery>

TDMOpenEstimates* DMOpenEstimates = nullptr;

namespace {

const QStringList kColumns = {"Class", "Id", "Number", "Date", "UniqueListName", "ContactName", "Phone1", "Email"};
constexpr int kDateColumn = 3;

// The rows dated within the period, by date.
class TPeriodFilter : public QSortFilterProxyModel
{
public:
    explicit TPeriodFilter(const TDMOpenEstimates* aOwner) : fOwner(aOwner)
    {
        setSortRole(TkvMemTableModel::RawValueRole);
    }
    void Refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int aRow, const QModelIndex& aParent) const override
    {
        const QDateTime date = sourceModel()->index(aRow, kDateColumn, aParent).data(TkvMemTableModel::RawValueRole).toDateTime();
        return date.isValid() && fOwner->StartDate() <= date && date <= fOwner->EndDate();
    }

private:
    const TDMOpenEstimates* fOwner;
};

QDateTime DateOf(const QVariant& aValue)
{
    if (aValue.typeId() == QMetaType::QDateTime)
        return aValue.toDateTime();
    return ParseIsoDateTime(aValue.toString());
}

} // namespace

TDMOpenEstimates::TDMOpenEstimates()
    : mtblOpenEstimates(std::make_unique<TkvMemTableModel>())
{
    fShown = std::make_unique<TPeriodFilter>(this);
    fShown->setSourceModel(mtblOpenEstimates.get());
    fShown->setDynamicSortFilter(true);
    fShown->sort(kDateColumn, Qt::AscendingOrder);
    fEventObserver = std::make_unique<TkvEventObserver>([this](const TkvEvent& aEvent) { ObserveEvent(aEvent); });
    fStartDate = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    fEndDate = QDateTime(Now().date(), QTime(23, 59, 59, 999));
}

TDMOpenEstimates::~TDMOpenEstimates() = default;

QDateTime TDMOpenEstimates::Now() const
{
    return fClock ? fClock() : QDateTime::currentDateTime();
}

void TDMOpenEstimates::SetOlderThanDays(qint32 aDays)
{
    FOlderThanDays = aDays;
    fEndDate = Now().date().addDays(-aDays).startOfDay();
    static_cast<TPeriodFilter*>(fShown.get())->Refilter();
}

void TDMOpenEstimates::ObserveEvent(const TkvEvent& aEvent)
{
    // Loaded again when the server is back: what the other stations did
    // while it was away never came.
    if (aEvent.Code() == kvecLoggedIn || (aEvent.Code() == kvecServerLinkRestored && fOpen))
        Load();
    else if (aEvent.Code() == kvecLoggedOut)
        Clear();
    if (!fOpen)
        return;
    const TkvInstantObjectInfo& info = aEvent.InstantObjectInfo();
    if (info.InstantClassName != QLatin1String("TQLboEstimate"))
        return;
    if (aEvent.Code() == kvecTransactionCommitted)
        UpdateRow(info.InstantID);
    else if (aEvent.Code() == kvecObjectDisposed)
        DeleteRow(info.InstantID);
}

void TDMOpenEstimates::Load()
{
    Clear();
    TBroker* broker = fBroker ? fBroker : qlBroker();
    if (!broker || !broker->IsConnected())
        return;
    const auto table = [&](const char* aClass) {
        return broker->Identifier(TPersistentModel::Live()->TableName(QString::fromLatin1(aClass)));
    };
    const auto col = [&](const char* aAlias, const char* aName) {
        return QString::fromLatin1(aAlias) + QLatin1Char('.') + broker->Identifier(QString::fromLatin1(aName));
    };
    QSqlQuery query = broker->Execute(
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8 FROM %9 f INNER JOIN %10 c ON c.Id = f.CustomerId "
                       "WHERE %1 = ? AND %11 = ?")
            .arg(col("f", "Class"), col("f", "Id"), col("f", "Number"), col("f", "Date"), col("c", "UniqueListName"),
                 col("c", "ContactName"), col("c", "Phone1"), col("c", "Email"), table("TQLboFinDoc"))
            .arg(table("TQLboCustomer"), col("f", "Archived")),
        {QStringLiteral("TQLboEstimate"), broker->BindBoolean(false)});
    MemTable rows;
    for (const QString& column : kColumns)
        rows.AddColumn(column);
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < kColumns.size(); ++c)
            row << (c == kDateColumn ? QVariant(DateOf(query.value(c))) : QVariant(query.value(c).toString()));
        rows.AppendRow(row);
    }
    mtblOpenEstimates->SetTable(std::move(rows), QStringLiteral("Id"));
    fOpen = true;
}

void TDMOpenEstimates::Clear()
{
    if (!fOpen)
        return;
    mtblOpenEstimates->SetTable(MemTable(), QStringLiteral("Id"));
    fOpen = false;
}

void TDMOpenEstimates::UpdateRow(const QString& aId)
{
    // An estimate created after login shows after the next one; one
    // archived meanwhile keeps its row as it was.
    if (!fOpen || mtblOpenEstimates->KeyRow(aId) < 0)
        return;
    TObjectRef<TPersistentObject> object = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), aId, fBroker ? fBroker : qlBroker());
    auto* estimate = dynamic_cast<TQLboEstimate*>(object.Get());
    if (!estimate || estimate->Archived())
        return;
    TQLboCustomer* customer = estimate->Customer();
    mtblOpenEstimates->StoreRow({estimate->ClassName(), aId, estimate->Number(), estimate->Date(),
                                 customer ? customer->UniqueListName() : QString(),
                                 customer ? customer->ContactName() : QString(),
                                 customer ? customer->Phone1() : QString(),
                                 customer ? customer->Email() : QString()});
}

void TDMOpenEstimates::DeleteRow(const QString& aId)
{
    if (fOpen)
        mtblOpenEstimates->RemoveKey(aId);
}

TObjectRef<TQLboEstimate> TDMOpenEstimates::CurrentEstimate(int aShownRow) const
{
    if (!fOpen || aShownRow < 0 || aShownRow >= fShown->rowCount())
        return {};
    const QString id = fShown->index(aShownRow, 1).data(TkvMemTableModel::RawValueRole).toString();
    TObjectRef<TPersistentObject> object = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), id, fBroker ? fBroker : qlBroker());
    return TObjectRef<TQLboEstimate>(dynamic_cast<TQLboEstimate*>(object.Get()));
}
