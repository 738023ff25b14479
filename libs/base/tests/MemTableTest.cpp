#include "MemTable.h"

#include "kvAssert.h"

#include <gtest/gtest.h>

namespace {

// A small list cache: Id, name, active flag, price.
MemTable ListTable()
{
    MemTable t;
    t.AddColumn(QStringLiteral("ID"), QMetaType::fromType<QString>());
    t.AddColumn(QStringLiteral("UniqueListName"), QMetaType::fromType<QString>());
    t.AddColumn(QStringLiteral("Active"), QMetaType::fromType<bool>());
    t.AddColumn(QStringLiteral("Total"), QMetaType::fromType<double>());
    t.AppendRow({QStringLiteral("A1"), QStringLiteral("vinyl"), true, 12.5});
    t.AppendRow({QStringLiteral("A2"), QStringLiteral("Banner"), false, 3.0});
    t.AppendRow({QStringLiteral("A3"), QStringLiteral("acrylic"), true, 100.0});
    t.AppendRow({QStringLiteral("A4"), QStringLiteral("Aluminum"), true, QVariant()});
    t.AddIndex(QStringLiteral("UniqueListName"), {QStringLiteral("UniqueListName")}, true);
    return t;
}

QStringList Column(const MemTable& t, const QString& aName)
{
    QStringList values;
    for (int r = 0; r < t.RowCount(); ++r)
        values << t.Value(r, aName).toString();
    return values;
}

TEST(MemTable, ColumnsAreFoundByNameInAnyCase)
{
    MemTable t = ListTable();
    EXPECT_EQ(t.ColumnCount(), 4);
    EXPECT_EQ(t.ColumnIndex(QStringLiteral("uniquelistname")), 1);
    EXPECT_EQ(t.ColumnIndex(QStringLiteral("Missing")), -1);
    EXPECT_THROW(t.AddColumn(QStringLiteral("id")), EkvAssertionFailed);
    // a column added later reaches the rows there already
    t.AddColumn(QStringLiteral("Notes"));
    EXPECT_TRUE(t.Value(0, QStringLiteral("Notes")).isNull());
    EXPECT_THROW(t.Value(0, QStringLiteral("Nope")), EkvAssertionFailed);
    EXPECT_THROW(t.Value(4, 0), EkvAssertionFailed);
}

TEST(MemTable, ManyColumnsAreAddedAndFoundOneByOne)
{
    // A wide table: each column is added and found without a search
    // through those before it.
    constexpr qint32 kColumns = 200000;
    MemTable t;
    for (qint32 n = 0; n < kColumns; ++n)
        t.AddColumn(QStringLiteral("C%1").arg(n));
    EXPECT_EQ(t.ColumnIndex(QStringLiteral("c199999")), kColumns - 1);
    EXPECT_THROW(t.AddColumn(QStringLiteral("c7")), EkvAssertionFailed);
    t.Clear();
    EXPECT_EQ(t.ColumnIndex(QStringLiteral("C7")), -1);
    t.AddColumn(QStringLiteral("C7"));
    EXPECT_EQ(t.ColumnIndex(QStringLiteral("C7")), 0);
}

TEST(MemTable, TheActiveIndexOrdersTheViewAndFindsKeys)
{
    MemTable t = ListTable();
    EXPECT_EQ(Column(t, QStringLiteral("ID")), QStringList({"A1", "A2", "A3", "A4"})); // insertion order
    t.SetActiveIndex(QStringLiteral("UniqueListName"));
    EXPECT_EQ(Column(t, QStringLiteral("UniqueListName")),
              QStringList({"acrylic", "Aluminum", "Banner", "vinyl"}));
    EXPECT_EQ(t.Find({QStringLiteral("BANNER")}), 2);
    EXPECT_EQ(t.Find({QStringLiteral("steel")}), -1);

    // numbers sort as numbers, nulls first, and a descending index turns it round
    t.AddIndex(QStringLiteral("ByTotal"), {QStringLiteral("Total")}, false, true);
    t.SetActiveIndex(QStringLiteral("ByTotal"));
    EXPECT_EQ(Column(t, QStringLiteral("ID")), QStringList({"A3", "A1", "A2", "A4"}));
    EXPECT_THROW(t.SetActiveIndex(QStringLiteral("NoSuchIndex")), EkvAssertionFailed);

    // editing a key moves the row
    t.SetActiveIndex(QStringLiteral("UniqueListName"));
    t.SetValue(0, QStringLiteral("UniqueListName"), QStringLiteral("zinc"));
    EXPECT_EQ(t.Value(3, QStringLiteral("ID")).toString(), QStringLiteral("A3"));
    t.SetActiveIndex(QString());
    EXPECT_EQ(Column(t, QStringLiteral("ID")), QStringList({"A1", "A2", "A3", "A4"}));
}

TEST(MemTable, TheActiveOnlyFilterHidesInactiveRows)
{
    MemTable t = ListTable();
    t.SetActiveIndex(QStringLiteral("UniqueListName"));
    t.SetActiveOnly(true);
    EXPECT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.TotalRowCount(), 4);
    EXPECT_EQ(Column(t, QStringLiteral("ID")), QStringList({"A3", "A4", "A1"}));
    EXPECT_EQ(t.Find({QStringLiteral("banner")}), -1);
    // a new inactive row is stored but not shown
    EXPECT_EQ(t.AppendRow({QStringLiteral("A5"), QStringLiteral("Magnet"), false}), -1);
    EXPECT_EQ(t.AppendRow({QStringLiteral("A6"), QStringLiteral("Board"), true}), 2);
    // deactivating a shown row hides it
    t.SetValue(0, QStringLiteral("Active"), false);
    EXPECT_EQ(Column(t, QStringLiteral("ID")), QStringList({"A4", "A6", "A1"}));
    t.RemoveRow(0);
    t.SetActiveOnly(false);
    EXPECT_EQ(t.RowCount(), 5);
    EXPECT_EQ(t.Locate(QStringLiteral("ID"), QStringLiteral("A4")), -1);
}

TEST(MemTable, ValuesTakeTheColumnsTypeAndCopiesAreIndependent)
{
    MemTable t = ListTable();
    t.SetValue(1, QStringLiteral("Total"), QStringLiteral("7.25"));
    EXPECT_EQ(t.Value(1, QStringLiteral("Total")).metaType(), QMetaType::fromType<double>());
    EXPECT_DOUBLE_EQ(t.Value(1, QStringLiteral("Total")).toDouble(), 7.25);
    EXPECT_THROW(t.SetValue(1, QStringLiteral("Total"), QStringLiteral("seven")), EkvAssertionFailed);
    EXPECT_THROW(t.AppendRow({1, 2, 3, 4, 5}), EkvAssertionFailed);

    // a clone carries structure, indexes, view settings and data
    t.SetActiveIndex(QStringLiteral("UniqueListName"));
    MemTable clone = t;
    clone.SetValue(0, QStringLiteral("UniqueListName"), QStringLiteral("zz"));
    EXPECT_EQ(t.Value(0, QStringLiteral("UniqueListName")).toString(), QStringLiteral("acrylic"));
    EXPECT_EQ(clone.IndexNames(), QStringList({"UniqueListName"}));
    EXPECT_EQ(clone.Value(3, QStringLiteral("UniqueListName")).toString(), QStringLiteral("zz"));

    clone.ClearRows();
    EXPECT_EQ(clone.RowCount(), 0);
    EXPECT_EQ(clone.ColumnCount(), 4);
    clone.Clear();
    EXPECT_EQ(clone.ColumnCount(), 0);
    EXPECT_TRUE(clone.IndexNames().isEmpty());
}

} // namespace

TEST(MemTable, RowsAppendedUnderAnIndexAndFilterLandWhereARebuildPutsThem)
{
    MemTable t = ListTable();
    t.SetActiveIndex(QStringLiteral("UniqueListName"));
    t.SetActiveOnly(true);
    const QStringList names = {"mesh", "Acrylic", "vinyl", "coroplast", "MESH", "banner", "zinc", "Banner"};
    for (int i = 0; i < names.size(); ++i) {
        const bool active = i % 3 != 1;
        const qint32 at = t.AppendRow({QStringLiteral("B%1").arg(i), names[i], active, double(i)});
        if (active)
            EXPECT_EQ(t.Value(at, QStringLiteral("ID")).toString(), QStringLiteral("B%1").arg(i));
        else
            EXPECT_EQ(at, -1);
    }
    const QStringList incremental = Column(t, QStringLiteral("ID"));
    MemTable rebuilt = t;
    rebuilt.SetActiveIndex(QString());
    rebuilt.SetActiveIndex(QStringLiteral("UniqueListName")); // forces a full rebuild
    EXPECT_EQ(Column(rebuilt, QStringLiteral("ID")), incremental);
    // equal keys keep insertion order; the search finds the first of them
    EXPECT_EQ(t.Find({QStringLiteral("mesh")}), incremental.indexOf(QStringLiteral("B0")));
    EXPECT_EQ(t.Find({QStringLiteral("Banner")}), incremental.indexOf(QStringLiteral("B5"))); // A2, B7 inactive
    EXPECT_EQ(t.Find({QStringLiteral("coroplast")}), incremental.indexOf(QStringLiteral("B3")));

    // a value outside the keys and the filter leaves the view alone
    const qint32 row = t.Find({QStringLiteral("zinc")});
    t.SetValue(row, QStringLiteral("Total"), 1.5);
    EXPECT_EQ(Column(t, QStringLiteral("ID")), incremental);
    // clearing the active flag hides the row
    t.SetValue(row, QStringLiteral("Active"), false);
    EXPECT_EQ(t.Find({QStringLiteral("zinc")}), -1);
}
