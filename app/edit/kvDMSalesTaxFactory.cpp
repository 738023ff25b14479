/*
 * Reads the sales taxes through a selector, copies their IDs and names, sorts the copies in memory
 * and rebuilds the caller's table from them. One global factory serves the callers and exists only
 * between its initialize and finalize calls.
 */
#include "kvDMSalesTaxFactory.h"

#include "Selector.h"
#include "qlboSalesTax.h"
#include "qlboServices.h"

#include <algorithm>
#include <vector>

TDMSalesTaxFactory* DMSalesTaxFactory = nullptr;

bool kvNameLess(const QString& a, const QString& b)
{
    // Comparing "abc" with "ABC" gives 0 here, so the exact comparison decides and "ABC" comes
    // first. Only identical names are left as equals.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

const QString TDMSalesTaxFactory::NoTaxCaption = QStringLiteral("[No Tax]");

void TDMSalesTaxFactory::LoadMemTableWithSalesTaxes(MemTable& aMemTable, bool aAddNoTaxEntry)
{
    struct TRow
    {
        QString ID;
        QString UniqueListName;
    };
    std::vector<TRow> rows;
    {
        // The inner scope ends the selector before the table is touched; the rows hold their own
        // strings and outlast the objects found.
        TSelector selector(qlBroker());
        selector.SetCommand(QStringLiteral("SELECT * FROM TQLboSalesTax"));
        for (const auto& found : selector.Open()) {
            if (const auto* tax = dynamic_cast<const TQLboSalesTax*>(found.Get()))
                rows.push_back({tax->Id(), tax->UniqueListName()});
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TRow& a, const TRow& b) { return kvNameLess(a.UniqueListName, b.UniqueListName); });

    aMemTable.Clear();
    aMemTable.AddColumn(QStringLiteral("ID"), QMetaType::fromType<QString>());
    aMemTable.AddColumn(QStringLiteral("UniqueListName"), QMetaType::fromType<QString>());
    aMemTable.AddIndex(QStringLiteral("ID"), {QStringLiteral("ID")});
    aMemTable.AddIndex(QStringLiteral("UniqueListName"), {QStringLiteral("UniqueListName")}, true);
    for (const TRow& row : rows)
        aMemTable.AppendRow({row.ID, row.UniqueListName});
    // Added after the sort, so it stays last whatever the names are.
    if (aAddNoTaxEntry)
        aMemTable.AppendRow({QString(), NoTaxCaption});
}

void kvDMSalesTaxFactoryInitialize()
{
    if (!DMSalesTaxFactory)
        DMSalesTaxFactory = new TDMSalesTaxFactory;
}

void kvDMSalesTaxFactoryFinalize()
{
    delete DMSalesTaxFactory;
    DMSalesTaxFactory = nullptr;
}
