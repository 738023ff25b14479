#include "loDM_SearchController.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "kvSQLTunnelNexus.h"
#include "kvSessions.h"
#include "kvUtils.h"
#include "kvuiDM_Assets.h"
#include "kvuiBasicForm.h"
#include "qlboErrors.h"
#include "qlboServices.h"
#include "qlboUser.h"

#include <QList>
#include <QLoggingCategory>
#include <QSqlQuery>

TDM_SearchController* DM_SearchController = nullptr;

namespace {

Q_LOGGING_CATEGORY(lcSearch, "quillary.search", QtWarningMsg)

class TloStringSearchBase
{
public:
    explicit TloStringSearchBase(const QString& aText) : fText(aText) {}

protected:
    QString fText;
};

template <class TIntf>
class TloTextSearch : public TkvInterfacedObject<TIntf>, public TloStringSearchBase
{
public:
    explicit TloTextSearch(const QString& aText) : TloStringSearchBase(aText) {}
    QString GetText() override { return fText; }
};

class TloNameSearch : public TloTextSearch<IloNameSearch>
{
public:
    using TloTextSearch::TloTextSearch;
    QString GetName() override { return fText; }
};

class TloCustomerPOSearch : public TloTextSearch<IloCustomerPOSearch>
{
public:
    using TloTextSearch::TloTextSearch;
    QString GetCustomerPO() override { return fText; }
};

class TloNumberSearch : public TloTextSearch<IloNumberSearch>
{
public:
    using TloTextSearch::TloTextSearch;
    QString GetNumber() override { return fText; }
};

class TloDescriptionSearch : public TloTextSearch<IloDescriptionSearch>
{
public:
    using TloTextSearch::TloTextSearch;
    QString GetDescription() override { return fText; }
};

class TloAmountSearch : public TkvInterfacedObject<IloAmountSearch>
{
public:
    TloAmountSearch(Currency aSmaller, Currency aBigger, TloSearchOperator aOperator)
        : FSmallerAmount(aSmaller), FBiggerAmount(aBigger), FSearchOperator(aOperator)
    {
    }
    Currency GetAmount() override { return FSmallerAmount; }
    Currency GetBiggerAmount() override { return FBiggerAmount; }
    Currency GetSmallerAmount() override { return FSmallerAmount; }
    TloSearchOperator GetSearchOperator() override { return FSearchOperator; }

private:
    Currency FSmallerAmount, FBiggerAmount;
    TloSearchOperator FSearchOperator;
};

class TloDateSearch : public TkvInterfacedObject<IloDateSearch>
{
public:
    TloDateSearch(const QDateTime& aEarlier, const QDateTime& aLater, TloSearchOperator aOperator)
        : fEarlierDate(aEarlier.date().startOfDay()),
          fLaterDate(QDateTime(aLater.date(), QTime(23, 59, 59, 999))),
          FSearchOperator(aOperator)
    {
    }
    QDateTime GetDate() override { return fEarlierDate; }
    QDateTime GetEarlierDate() override { return fEarlierDate; }
    QDateTime GetLaterDate() override { return fLaterDate; }
    TloSearchOperator GetSearchOperator() override { return FSearchOperator; }

private:
    QDateTime fEarlierDate, fLaterDate;
    TloSearchOperator FSearchOperator;
};

class TloSearchRequest : public TkvInterfacedObject<IloSearchRequest>
{
public:
    TloSearchRequest(TloSearchDetailLevel aDetailLevel, bool aIncludeArchives)
        : fDetailLevel(aDetailLevel), fIncludeArchives(aIncludeArchives)
    {
    }
    qint32 AddNameSearch(const QString& aName) override { return Add(new TloNameSearch(aName)); }
    qint32 AddDescriptionSearch(const QString& aDescription) override
    {
        return Add(new TloDescriptionSearch(aDescription));
    }
    qint32 AddAmountSearch(Currency aSmaller, Currency aBigger, TloSearchOperator aOperator) override
    {
        return Add(new TloAmountSearch(aSmaller, aBigger, aOperator));
    }
    qint32 AddDateSearch(const QDateTime& aEarlier, const QDateTime& aLater, TloSearchOperator aOperator) override
    {
        return Add(new TloDateSearch(aEarlier, aLater, aOperator));
    }
    qint32 AddNumberSearch(const QString& aNumber) override { return Add(new TloNumberSearch(aNumber)); }
    qint32 AddCustomerPOSearch(const QString& aCustomerPO) override
    {
        return Add(new TloCustomerPOSearch(aCustomerPO));
    }
    qint32 GetCount() override { return qint32(fSearches.size()); }
    TloSearchDetailLevel GetDetailLevel() override { return fDetailLevel; }
    bool GetIncludeArchives() override { return fIncludeArchives; }
    TkvIntfPtr<IloSearch> GetSearches(qint32 aIndex) override { return fSearches.value(aIndex); }

private:
    qint32 Add(IloSearch* aSearch)
    {
        fSearches.append(TkvIntfPtr<IloSearch>(aSearch));
        return qint32(fSearches.size() - 1);
    }

    QList<TkvIntfPtr<IloSearch>> fSearches;
    TloSearchDetailLevel fDetailLevel;
    bool fIncludeArchives;
};

class TloSearchResult : public TkvInterfacedObject<IloSearchResult>
{
public:
    Currency FAmount;
    bool FArchived = false;
    QDateTime FDate;
    QString FInstantClassName, FDescription, FInstantID, fName, FNumber;
    qint32 FImageIndex = -1;

    Currency GetAmount() override { return FAmount; }
    bool GetArchived() override { return FArchived; }
    QDateTime GetDate() override { return FDate; }
    QString GetInstantClassName() override { return FInstantClassName; }
    QString GetDescription() override { return FDescription; }
    qint32 GetImageIndex() override { return FImageIndex; }
    QString GetInstantID() override { return FInstantID; }
    QString GetName() override { return fName; }
    QString GetNumber() override { return FNumber; }
};

class TloSearchResults : public TkvInterfacedObject<IloSearchResults>
{
public:
    qint32 GetCount() override { return qint32(fResults.size()); }
    TkvIntfPtr<IloSearchResult> GetSearchResults(qint32 aIndex) override { return fResults.value(aIndex); }
    qint32 AddSearchResult(IloSearchResult* aSearchResult) override
    {
        fResults.append(TkvIntfPtr<IloSearchResult>(aSearchResult));
        return qint32(fResults.size() - 1);
    }
    void AddSearchResults(IloSearchResults* aSearchResults) override
    {
        for (qint32 i = 0; aSearchResults && i < aSearchResults->GetCount(); ++i)
            fResults.append(aSearchResults->GetSearchResults(i));
    }

private:
    QList<TkvIntfPtr<IloSearchResult>> fResults;
};

// Whether a text can be bound: no NUL and no half of a surrogate pair,
// which no stored text holds either (so such a search finds nothing).
bool Bindable(const QString& aText)
{
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText.at(i);
        if (c.isNull())
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= aText.size() || !aText.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// A LIKE pattern that finds aText anywhere, its wildcards taken literally
// ("!" escapes, the same in both engines).
QString ContainsPattern(const QString& aText)
{
    QString escaped;
    escaped.reserve(aText.size() + 8);
    for (const QChar c : aText) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

Currency Cents(Currency aAmount)
{
    return Currency::FromDouble(kvRoundTo2(aAmount.ToLongDouble()));
}

bool SearchesAsGeneralUser()
{
    if (TQLboUser* user = LoggedInUser())
        return user->PermissionLevel() == plGeneralUser;
    return TBasicForm::LoggedInPermissionLevel().value_or(plGeneralUser) == plGeneralUser;
}

QDateTime SearchDate(const QVariant& aValue)
{
    if (aValue.typeId() == QMetaType::QDateTime)
        return aValue.toDateTime();
    return QDateTime::fromString(aValue.toString(), Qt::ISODateWithMs);
}

} // namespace

TkvIntfPtr<IloSearchRequest> TDM_SearchController::CreateSearchRequest(TloSearchDetailLevel aDetailLevel,
                                                                       bool aIncludeArchives)
{
    return TkvIntfPtr<IloSearchRequest>(new TloSearchRequest(aDetailLevel, aIncludeArchives));
}

TloSearchStatement TDM_SearchController::Statement(IloSearchRequest* aRequest, bool aPurchaseOrders,
                                                   TBroker* aBroker) const
{
    if (aRequest->GetCount() == 0 && aRequest->GetIncludeArchives())
        throw EQLboInvalidOperation(QStringLiteral("A search needs at least one criterion"));
    const auto ident = [aBroker](const QString& aName) { return aBroker->Identifier(aName); };
    const auto table = [&](const char* aClass) {
        return ident(TPersistentModel::Live()->TableName(QString::fromLatin1(aClass)));
    };
    const QString d = aPurchaseOrders ? QStringLiteral("p") : QStringLiteral("f");
    const QString n = aPurchaseOrders ? QStringLiteral("v") : QStringLiteral("c");
    const auto col = [&](const QString& aAlias, const char* aName) {
        return aAlias + QLatin1Char('.') + ident(QString::fromLatin1(aName));
    };
    TloSearchStatement s;
    s.Sql = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8 FROM %9 %10 INNER JOIN %11 %12 ON %12.Id = %10.%13")
                .arg(col(d, "Id"), col(d, "Class"), col(d, "Description"), col(n, "UniqueListName"), col(d, "Total"),
                     col(d, "Date"), col(d, "Number"), col(d, "Archived"),
                     aPurchaseOrders ? table("TQLboPurchaseOrder") : table("TQLboFinDoc"))
                .arg(d, aPurchaseOrders ? table("TQLboVendor") : table("TQLboCustomer"), n,
                     aPurchaseOrders ? QStringLiteral("VendorId") : QStringLiteral("CustomerId"));
    QStringList where;
    const bool pg = aBroker->EngineName().contains(QLatin1String("Postgre"), Qt::CaseInsensitive);
    const auto contains = [&](const QString& aColumn, const QString& aText) {
        if (!Bindable(aText))
            return QStringLiteral("(1 = 0)");
        s.Params << ContainsPattern(aText);
        return QStringLiteral("(%1 %2 ? ESCAPE '!')").arg(aColumn, pg ? QStringLiteral("ILIKE") : QStringLiteral("LIKE"));
    };
    const auto equals = [&](const QString& aColumn, const QString& aText) {
        if (!Bindable(aText))
            return QStringLiteral("(1 = 0)");
        s.Params << aText;
        return QStringLiteral("(%1 = ?)").arg(aColumn);
    };
    const auto compare = [&](const QString& aColumn, TloSearchOperator aOperator, const QVariant& aLow,
                             const QVariant& aHigh) {
        switch (aOperator) {
        case soLessThan:
            s.Params << aLow;
            return QStringLiteral("(%1 < ?)").arg(aColumn);
        case soEquals:
            s.Params << aLow;
            return QStringLiteral("(%1 = ?)").arg(aColumn);
        case soGreaterThan:
            s.Params << aLow;
            return QStringLiteral("(%1 > ?)").arg(aColumn);
        case soBetween:
            s.Params << aLow << aHigh;
            return QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(aColumn);
        }
        return QString();
    };
    for (qint32 i = 0; i < aRequest->GetCount(); ++i) {
        const TkvIntfPtr<IloSearch> search = aRequest->GetSearches(i);
        if (auto name = kvQuery<IloNameSearch>(search.Get()))
            where << contains(col(n, "UniqueListName"), name->GetName());
        else if (auto po = kvQuery<IloCustomerPOSearch>(search.Get())) {
            if (!aPurchaseOrders)
                where << contains(col(d, "CustomerPO"), po->GetCustomerPO());
        } else if (auto number = kvQuery<IloNumberSearch>(search.Get()))
            where << equals(col(d, "Number"), number->GetNumber());
        else if (auto description = kvQuery<IloDescriptionSearch>(search.Get()))
            where << contains(col(d, "Description"), description->GetDescription());
        else if (auto amount = kvQuery<IloAmountSearch>(search.Get()))
            where << compare(col(d, "Total"), amount->GetSearchOperator(),
                             aBroker->BindCurrency(Cents(amount->GetSmallerAmount()).Raw()),
                             aBroker->BindCurrency(Cents(amount->GetBiggerAmount()).Raw()));
        else if (auto date = kvQuery<IloDateSearch>(search.Get()))
            where << compare(col(d, "Date"), date->GetSearchOperator(), aBroker->BindDateTime(date->GetEarlierDate()),
                             aBroker->BindDateTime(date->GetLaterDate()));
    }
    if (!aRequest->GetIncludeArchives()) {
        where << QStringLiteral("(%1 = ?)").arg(col(d, "Archived"));
        s.Params << aBroker->BindBoolean(false);
    }
    if (!where.isEmpty())
        s.Sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return s;
}

TkvIntfPtr<IloSearchResults> TDM_SearchController::Run(IloSearchRequest* aRequest, bool aPurchaseOrders)
{
    TBroker* broker = fBroker ? fBroker : qlBroker();
    if (!broker || !broker->IsConnected())
        throw EQLboError(QStringLiteral("There is no database connection"));
    TkvIntfPtr<IloSearchResults> results(new TloSearchResults);
    const TloSearchStatement statement = Statement(aRequest, aPurchaseOrders, broker);
    if (!aPurchaseOrders)
        qCDebug(lcSearch) << "Executing Query" << statement.Sql;
    kvApplyStatementTimeout(broker, QueryTimeoutMS);
    QSqlQuery query = broker->Execute(statement.Sql, statement.Params);
    while (query.next()) {
        auto* result = new TloSearchResult;
        result->FInstantID = query.value(0).toString();
        result->FInstantClassName = query.value(1).toString();
        result->FDescription = query.value(2).toString();
        result->fName = query.value(3).toString();
        result->FAmount = TBroker::ReadMoney(query.value(4));
        result->FDate = SearchDate(query.value(5));
        result->FNumber = query.value(6).toString();
        result->FArchived = query.value(7).toBool();
        result->FImageIndex = aPurchaseOrders ? 15 : TDM_Assets::DocumentGlyphIndex(result->FInstantClassName);
        results->AddSearchResult(result);
    }
    return results;
}

TkvIntfPtr<IloSearchResults> TDM_SearchController::Execute(IloSearchRequest* aSearchRequest)
{
    TkvIntfPtr<IloSearchResults> results = Run(aSearchRequest, false);
    if (!SearchesAsGeneralUser())
        results->AddSearchResults(Run(aSearchRequest, true).Get());
    return results;
}
