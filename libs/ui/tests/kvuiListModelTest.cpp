#include "kvCurrency.h"
#include "kvEvents.h"
#include "kvuiListModel.h"
#include "kvuiSortFilterProxyModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString cCustomer = QStringLiteral("TQLboCustomer");

// A customer list in a memory table, shown sorted by name, active ones only.
class ListModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fTable.AddColumn(QStringLiteral("ID"));
        fTable.AddColumn(QStringLiteral("UniqueListName"));
        fTable.AddColumn(QStringLiteral("Active"));
        fTable.AddColumn(QStringLiteral("Balance"));
        Add(QStringLiteral("C1"), QStringLiteral("delta signs"), true, "10");
        Add(QStringLiteral("C2"), QStringLiteral("Alpha Print"), true, "-2.5");
        Add(QStringLiteral("C3"), QStringLiteral("Charlie Wraps"), false, "0");
        Add(QStringLiteral("C4"), QStringLiteral("bravo Graphics"), true, "100");
        fModel = std::make_unique<TkvListModel>(&fSource);
        fProxy.setSourceModel(fModel.get());
        fProxy.SetActiveOnly(true, fModel->ColumnIndex(QStringLiteral("Active")));
        fProxy.sort(fModel->ColumnIndex(QStringLiteral("UniqueListName")));
        fModelTester = std::make_unique<QAbstractItemModelTester>(fModel.get(),
                                                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
        fProxyTester = std::make_unique<QAbstractItemModelTester>(&fProxy,
                                                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void Add(const QString& aId, const QString& aName, bool aActive, const char* aBalance)
    {
        fTable.AppendRow({aId, aName, aActive, QVariant::fromValue(Currency::FromString(QString::fromLatin1(aBalance)).value())});
    }
    // Changes the member in the list's own table and tells the bus.
    void Store(const QString& aId, const QString& aName, bool aActive)
    {
        int row = fTable.Locate(QStringLiteral("ID"), aId);
        if (row < 0)
            row = fTable.AppendRow({aId, aName, aActive, QVariant::fromValue(Currency())});
        fTable.SetValue(row, QStringLiteral("UniqueListName"), aName);
        fTable.SetValue(row, QStringLiteral("Active"), aActive);
        Send(kvecObjectStored, aId);
    }
    void Send(quint16 aCode, const QString& aId, const QString& aClass = cCustomer)
    {
        kvEventDispatcher->SendEvent(QByteArray(), aCode, QString(), 0, 1, aClass, aId);
    }
    QStringList Names() const
    {
        QStringList names;
        for (int r = 0; r < fProxy.rowCount(); ++r)
            names << fProxy.index(r, 1).data().toString();
        return names;
    }

    MemTable fTable;
    TkvMemTableListSource fSource{&fTable, cCustomer};
    std::unique_ptr<TkvListModel> fModel;
    TkvSortFilterProxyModel fProxy;
    std::unique_ptr<QAbstractItemModelTester> fModelTester, fProxyTester;
};

} // namespace

TEST_F(ListModelTest, SortsWithoutRegardToCaseAndFilters)
{
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Alpha Print"), QStringLiteral("bravo Graphics"),
                                    QStringLiteral("delta signs")}));
    EXPECT_EQ(fModel->index(1, 3).data().toString(), QStringLiteral("(2.50)"));
    fProxy.sort(3, Qt::DescendingOrder); // money by value
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("bravo Graphics"), QStringLiteral("delta signs"),
                                    QStringLiteral("Alpha Print")}));
    fProxy.SetFilterText(QStringLiteral("GRAPH"), {1});
    EXPECT_EQ(Names(), QStringList{QStringLiteral("bravo Graphics")});
    fProxy.SetFilterText(QString());
    fProxy.SetActiveOnly(false, -1);
    EXPECT_EQ(fProxy.rowCount(), 4);
}

TEST_F(ListModelTest, StoresAndDisposesUpdateRowByRowKeepingTheSelection)
{
    QSignalSpy modelResets(fModel.get(), &QAbstractItemModel::modelReset);
    QSignalSpy proxyResets(&fProxy, &QAbstractItemModel::modelReset);
    QItemSelectionModel selection(&fProxy);
    selection.setCurrentIndex(fProxy.index(2, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const auto selectedId = [&] { return selection.currentIndex().siblingAtColumn(0).data().toString(); };
    ASSERT_EQ(selectedId(), QStringLiteral("C1"));

    Store(QStringLiteral("C1"), QStringLiteral("Able Signs"), true); // renamed: moves to the top
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Able Signs"), QStringLiteral("Alpha Print"),
                                    QStringLiteral("bravo Graphics")}));
    EXPECT_EQ(selectedId(), QStringLiteral("C1")); // the selection went with it
    EXPECT_EQ(selection.currentIndex().row(), 0);

    QSignalSpy inserted(&fProxy, &QAbstractItemModel::rowsInserted);
    Store(QStringLiteral("C5"), QStringLiteral("Echo Neon"), true); // a new member
    EXPECT_EQ(inserted.count(), 1);
    Store(QStringLiteral("C3"), QStringLiteral("Charlie Wraps"), true); // active again: shows
    EXPECT_EQ(Names().size(), 5);
    Store(QStringLiteral("C2"), QStringLiteral("Alpha Print"), false); // inactive: hidden
    EXPECT_FALSE(Names().contains(QStringLiteral("Alpha Print")));

    QSignalSpy removed(fModel.get(), &QAbstractItemModel::rowsRemoved);
    Send(kvecObjectDisposed, QStringLiteral("C4"));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(fModel->KeyRow(QStringLiteral("C4")), -1);
    EXPECT_EQ(fModel->KeyRow(QStringLiteral("C5")), 3); // keys behind it moved up
    Send(kvecObjectStored, QStringLiteral("C1"), QStringLiteral("TQLboVendor")); // another list's class
    EXPECT_EQ(selectedId(), QStringLiteral("C1"));

    EXPECT_EQ(modelResets.count(), 0);
    EXPECT_EQ(proxyResets.count(), 0);
}

TEST(ListSorting, TextsSortByTheLocalesCollationWithNumbersInNumericOrder)
{
    const QStringList expected{QStringLiteral("apple"), QStringLiteral("Émilie's Café"), QStringLiteral("Item 9"),
                               QStringLiteral("item 10"), QStringLiteral("Öl"), QStringLiteral("Ozean"),
                               QStringLiteral("Zed")};
    const QLocale previous;
    for (const char* locale : {"C", "en_US", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        MemTable table;
        table.AddColumn(QStringLiteral("ID"));
        table.AddColumn(QStringLiteral("UniqueListName"));
        for (const QString& name : {QStringLiteral("Zed"), QStringLiteral("item 10"), QStringLiteral("Öl"),
                                    QStringLiteral("Émilie's Café"), QStringLiteral("Item 9"), QStringLiteral("Ozean"),
                                    QStringLiteral("apple")})
            table.AppendRow({QStringLiteral("C%1").arg(table.RowCount()), name});
        const TkvMemTableListSource source(&table, cCustomer);
        TkvListModel model(&source);
        TkvSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.sort(1);
        QStringList names;
        for (int r = 0; r < proxy.rowCount(); ++r)
            names << proxy.index(r, 1).data().toString();
        EXPECT_EQ(names, expected) << locale;
        EXPECT_LT(TkvSortFilterProxyModel::Compare(QStringLiteral("Item 9"), QStringLiteral("Item 10")), 0) << locale;
        // A renamed member finds its place by the same rule.
        table.SetValue(table.Locate(QStringLiteral("ID"), QStringLiteral("C0")), QStringLiteral("UniqueListName"),
                       QStringLiteral("Item 11"));
        model.MemberChanged(QStringLiteral("C0"));
        EXPECT_EQ(proxy.index(4, 1).data().toString(), QStringLiteral("Item 11")) << locale;
    }
    QLocale::setDefault(previous);
}
