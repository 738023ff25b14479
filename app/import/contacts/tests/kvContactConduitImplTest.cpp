// The contact import's splitting of delimited text into rows and cells.
#include "kvContactConduitImpl.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TSplitCase
{
    const char* Name;
    const char* Line;
    char Delimiter;
    char Separator; // 0: no quoting
    QStringList Cells;
};

class SplitLineTest : public ::testing::TestWithParam<TSplitCase>
{
};

TEST_P(SplitLineTest, GivesTheCells)
{
    const TSplitCase& c = GetParam();
    TkvContactConduit2 conduit;
    conduit.SetDelimiter(QLatin1Char(c.Delimiter));
    conduit.SetSeparator(c.Separator ? QChar(QLatin1Char(c.Separator)) : QChar());
    QStringList cells{QStringLiteral("left over")};
    conduit.SplitLine(QString::fromUtf8(c.Line), cells);
    EXPECT_EQ(cells, c.Cells);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLineTest,
    ::testing::Values(
        TSplitCase{"Plain", "Acme,555-1234,Main St", ',', '"', {"Acme", "555-1234", "Main St"}},
        TSplitCase{"DelimiterInsideQuotes", "Acme,\"Springfield, IL\",62701", ',', '"',
                   {"Acme", "Springfield, IL", "62701"}},
        TSplitCase{"ApostrophesKept", "Shop's Signs,O'Brien", ',', '"', {"Shop's Signs", "O'Brien"}},
        TSplitCase{"DoubledQuotesVanish", "\"12\"\" sign\",x", ',', '"', {"12 sign", "x"}},
        TSplitCase{"EmptyFields", ",,", ',', '"', {"", "", ""}},
        TSplitCase{"TrailingDelimiter", "a,b,", ',', '"', {"a", "b", ""}},
        TSplitCase{"EmptyLineIsOneCell", "", ',', '"', {""}},
        TSplitCase{"Tabs", "a\tb, c\t\"d\"", '\t', '"', {"a", "b, c", "d"}},
        TSplitCase{"NoQuoting", "\"a,b\"", ',', 0, {"\"a", "b\""}},
        TSplitCase{"CustomQuote", "|a;b|;c", ';', '|', {"a;b", "c"}}),
    [](const ::testing::TestParamInfo<TSplitCase>& aInfo) { return std::string(aInfo.param.Name); });

QStringList ColumnNames(const MemTable& aTable)
{
    QStringList names;
    for (qint32 i = 0; i < aTable.ColumnCount(); ++i)
        names.append(aTable.ColumnName(i));
    return names;
}

QStringList Row(const MemTable& aTable, qint32 aRow)
{
    QStringList cells;
    for (qint32 i = 1; i < aTable.ColumnCount(); ++i)
        cells.append(aTable.Value(aRow, i).toString());
    return cells;
}

TEST(ContactConduitTable, TheHeaderRowNamesTheColumnsOrIsData)
{
    TkvContactConduit2 conduit;
    conduit.SetRawText(QStringLiteral("Name,Phone,Fax\r\nAcme,1,2\r\nBeta,3,4\r\n"));
    const MemTable& table = conduit.GetMemTable();
    EXPECT_EQ(ColumnNames(table), (QStringList{"Import", "Name", "Phone", "Fax"}));
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(Row(table, 1), (QStringList{"Beta", "3", "4"}));
    EXPECT_FALSE(conduit.Checked(0));
    EXPECT_EQ(conduit.SelectedContactCount(), 0);

    conduit.SetImportFirstRow(true);
    EXPECT_EQ(ColumnNames(table), (QStringList{"Import", "C1", "C2", "C3"}));
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(Row(table, 0), (QStringList{"Name", "Phone", "Fax"}));
}

TEST(ContactConduitTable, RowsFitTheFirstLinesColumns)
{
    TkvContactConduit2 conduit;
    // More cells than the header: the extra ones go; fewer: left empty. A
    // quoted line break stays in its cell; the last line has no line end.
    conduit.SetRawText(QStringLiteral("Name,Phone\nAcme,1,extra\nBeta\n\n\"Gamma\nAnnex\",5"));
    const MemTable& table = conduit.GetMemTable();
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(Row(table, 0), (QStringList{"Acme", "1"}));
    EXPECT_EQ(Row(table, 1), (QStringList{"Beta", ""}));
    EXPECT_EQ(Row(table, 2), (QStringList{"Gamma\nAnnex", "5"}));
}

TEST(ContactConduitTable, AQuotedDelimiterInAFirstLineOfDataLosesNoLaterCell)
{
    TkvContactConduit2 conduit;
    conduit.SetImportFirstRow(true);
    conduit.SetRawText(QStringLiteral("\"Acme, Inc.\",555-1234\nBeta,555-9876,beta@example.com"));
    const MemTable& table = conduit.GetMemTable();
    EXPECT_EQ(ColumnNames(table), (QStringList{"Import", "C1", "C2", "C3"}));
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(Row(table, 0), (QStringList{"Acme, Inc.", "555-1234", ""}));
    EXPECT_EQ(Row(table, 1), (QStringList{"Beta", "555-9876", "beta@example.com"}));
}

TEST(ContactConduitTable, OddHeadersAndEmptyText)
{
    TkvContactConduit2 conduit;
    EXPECT_EQ(conduit.SelectedContactCount(), -1);
    conduit.SetRawText(QString());
    EXPECT_EQ(conduit.GetMemTable().ColumnCount(), 0);
    EXPECT_EQ(conduit.SelectedContactCount(), -1);
    // A quoted delimiter in the header makes no column; empty and repeated
    // names still give distinct columns.
    conduit.SetRawText(QStringLiteral("\"Name, full\",,Phone,Phone,Import\nA,b,c,d,e"));
    EXPECT_EQ(ColumnNames(conduit.GetMemTable()),
              (QStringList{"Import", "Name, full", "C2", "Phone", "Phone (C4)", "Import (C5)"}));
}

TEST(ContactConduitTable, EveryChangeOfASettingSplitsAgainAndClearsTheChecks)
{
    TkvContactConduit2 conduit;
    conduit.SetRawText(QStringLiteral("a;b,c\n1;2,3"));
    ASSERT_EQ(conduit.GetMemTable().ColumnCount(), 3);
    conduit.SetChecked(0, true);
    EXPECT_EQ(conduit.SelectedContactCount(), 1);
    conduit.SetDelimiter(QLatin1Char(';'));
    EXPECT_EQ(ColumnNames(conduit.GetMemTable()), (QStringList{"Import", "a", "b,c"}));
    EXPECT_EQ(conduit.SelectedContactCount(), 0);
}

TEST(ContactConduitFile, Utf8AndWindows1252ReadAlike)
{
    const QString expected = QStringLiteral("Caf\u00e9 \u201cN\u00fa\u00f1ez\u201d \u20ac5");
    const QByteArray utf8 = expected.toUtf8();
    EXPECT_EQ(kvDecodeContactFile(utf8), expected);
    EXPECT_EQ(kvDecodeContactFile(QByteArray("\xEF\xBB\xBF") + utf8), expected);
    EXPECT_EQ(kvDecodeContactFile(QByteArray("Caf\xE9 \x93N\xFA\xF1" "ez\x94 \x80" "5")), expected);
}

TEST(ContactConduitMap, StartsUnmappedAndNamesEveryProperty)
{
    const TkvContactMap map;
    for (const TkvContactMap::TEntry& entry : TkvContactMap::Entries())
        EXPECT_EQ(map.*entry.Column, -1) << entry.Property;
    EXPECT_TRUE(map.Text().startsWith(QStringLiteral("CompanyCol=-1, ContactCol=-1")));
}

} // namespace
