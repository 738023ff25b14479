// The contact import's splitting of delimited text into rows and cells.
#include "kvContactConduitImpl.h"

#include "kvError.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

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
        // Two quotes in a row inside a quoted cell are one quote, as
        // spreadsheets save a quote in a text.
        TSplitCase{"DoubledQuoteIsOneQuote", "\"12\"\" sign\",x", ',', '"', {"12\" sign", "x"}},
        TSplitCase{"DoubledQuotesAroundAWord", "\"Single \"\"Q\"\" Co\",Al,Bo,1 Main", ',', '"',
                   {"Single \"Q\" Co", "Al", "Bo", "1 Main"}},
        TSplitCase{"DoubledInchMarksInALastCell", "Inch Co,Ed,Fa,\"24\"\" x 36\"\" panel\"", ',', '"',
                   {"Inch Co", "Ed", "Fa", "24\" x 36\" panel"}},
        TSplitCase{"DoubledQuotesAfterABlank", "Acme, \"Say \"\"hi\"\", Al\" ,x", ',', '"',
                   {"Acme", "Say \"hi\", Al", "x"}},
        TSplitCase{"DoubledQuoteAfterAQuotedLineBreak", "\"a\r\n\"\"b\"\"\",c", ',', '"', {"a\n\"b\"", "c"}},
        TSplitCase{"InchMarkIsText", "Acme,5\" letters", ',', '"', {"Acme", "5\" letters"}},
        TSplitCase{"EmptyFields", ",,", ',', '"', {"", "", ""}},
        TSplitCase{"TrailingDelimiter", "a,b,", ',', '"', {"a", "b", ""}},
        TSplitCase{"EmptyLineIsOneCell", "", ',', '"', {""}},
        TSplitCase{"Tabs", "a\tb, c\t\"d\"", '\t', '"', {"a", "b, c", "d"}},
        TSplitCase{"NoQuoting", "\"a,b\"", ',', 0, {"\"a", "b\""}},
        TSplitCase{"CustomQuote", "|a;b|;c", ';', '|', {"a;b", "c"}},
        // Blanks before an opening quote and after a closing one are not
        // part of the cell; elsewhere they are kept.
        TSplitCase{"BlankBeforeAQuote", "Acme, \"Main St, Suite 4\", Riverton", ',', '"',
                   {"Acme", "Main St, Suite 4", "Riverton"}},
        TSplitCase{"TabsAsBlanks", "Acme,\t \"Main St, Suite 4\"\t ,Riverton", ',', '"',
                   {"Acme", "Main St, Suite 4", "Riverton"}},
        TSplitCase{"BlankBeforeAQuoteBetweenTabs", "Acme\t \"Main St\tSuite 4\" \tRiverton", '\t', '"',
                   {"Acme", "Main St\tSuite 4", "Riverton"}},
        TSplitCase{"BlankBeforeAQuoteBetweenSemicolons", "Acme;  \"Main St; Suite 4\";Riverton", ';', '"',
                   {"Acme", "Main St; Suite 4", "Riverton"}},
        TSplitCase{"BlankBeforeAQuoteAtTheLineStart", " \"Acme, Inc.\",1", ',', '"', {"Acme, Inc.", "1"}},
        TSplitCase{"QuoteClosingAtTheLineEnd", "Acme, \"Main St\"  ", ',', '"', {"Acme", "Main St"}},
        TSplitCase{"InchMarkAfterABlankAndText", "Acme, 5\" letters, \"x\"", ',', '"',
                   {"Acme", "5\" letters", "x"}},
        // Blanks around a cell without quotes go as they do around a
        // quoted one; blanks inside stay.
        TSplitCase{"BlanksAroundAPlainCell", "Riverton, Acme Signs \t,\t x", ',', '"',
                   {"Riverton", "Acme Signs", "x"}},
        TSplitCase{"ACellOfBlanksIsEmpty", "a,  ,b", ',', '"', {"a", "", "b"}},
        // A quote after blanks that its line leaves open is text: the
        // ditto mark of a hand-written list, or a quote typed once.
        TSplitCase{"DittoMarkAfterABlank", "Bolt, \", Riverton", ',', '"', {"Bolt", "\"", "Riverton"}},
        TSplitCase{"AQuoteAfterBlanksLeftOpen", "a, \"b\"\", c;d", ',', '"', {"a", "\"b\"\"", "c;d"}},
        TSplitCase{"DittoMarkBetweenSemicolons", "Bolt ; \" ; Riverton", ';', '"', {"Bolt", "\"", "Riverton"}},
        // A quote after blanks opens a cell only when the cell is well
        // formed on its line, else it is text: a ditto mark pairs with no
        // later quote, nor with another ditto mark.
        TSplitCase{"DittoMarkBeforeAnInchMark", "Bolt, \", 5\" letters, Salem", ',', '"',
                   {"Bolt", "\"", "5\" letters", "Salem"}},
        TSplitCase{"DittoMarkBeforeAQuotedCell", "Dyer, \", \"Salem, OR\",97302,555-0101", ',', '"',
                   {"Dyer", "\"", "Salem, OR", "97302", "555-0101"}},
        TSplitCase{"TwoDittoMarks", "Bolt, \", \", Salem", ',', '"', {"Bolt", "\"", "\"", "Salem"}},
        TSplitCase{"DittoMarkBeforeAnInchMarkEndingItsCell", "Bolt, \", 24\", Salem", ',', '"',
                   {"Bolt", "\"", "24\"", "Salem"}},
        TSplitCase{"AQuoteAfterBlanksClosedBeforeText", "Acme, \"Main\" St, x", ',', '"',
                   {"Acme", "\"Main\" St", "x"}},
        // Text after a closing quote joins the cell, blanks and quotes
        // with it.
        TSplitCase{"TextAfterAClosingQuote", "\"Main St\" Suite \"4\",x", ',', '"',
                   {"Main St Suite \"4\"", "x"}},
        TSplitCase{"SpreadsheetSaved", "\"Acme, Inc.\",\"Say \"\"hi\"\"\",,\"\",\"a\r\nb\"", ',', '"',
                   {"Acme, Inc.", "Say \"hi\"", "", "", "a\nb"}}),
    [](const ::testing::TestParamInfo<TSplitCase>& aInfo) { return std::string(aInfo.param.Name); });

QStringList ColumnNames(const TkvContactTable& aTable)
{
    QStringList names;
    for (qint32 i = 0; i < aTable.ColumnCount(); ++i)
        names.append(aTable.ColumnName(i));
    return names;
}

QStringList Row(const TkvContactTable& aTable, qint32 aRow)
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
    const TkvContactTable& table = conduit.GetMemTable();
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
    const TkvContactTable& table = conduit.GetMemTable();
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(Row(table, 0), (QStringList{"Acme", "1"}));
    EXPECT_EQ(Row(table, 1), (QStringList{"Beta", ""}));
    EXPECT_EQ(Row(table, 2), (QStringList{"Gamma\nAnnex", "5"}));
    // Each row knows its lines; the one read from several is named, and
    // so is a header read from several.
    EXPECT_EQ(table.RowLines(0), (TkvLineSpan{2, 2}));
    EXPECT_EQ(table.RowLines(2), (TkvLineSpan{5, 6}));
    EXPECT_EQ(conduit.HeaderLines(), (TkvLineSpan{1, 1}));
    EXPECT_EQ(conduit.JoinedLines(), (QList<TkvLineSpan>{{5, 6}}));
    conduit.SetRawText(QStringLiteral("\"Company\nName\",Phone\nAcme,1"));
    EXPECT_EQ(conduit.HeaderLines(), (TkvLineSpan{1, 2}));
    EXPECT_EQ(conduit.JoinedLines(), (QList<TkvLineSpan>{{1, 2}}));
    EXPECT_EQ(table.RowLines(0), (TkvLineSpan{3, 3}));
    conduit.SetImportFirstRow(true);
    EXPECT_EQ(conduit.HeaderLines(), TkvLineSpan());
    EXPECT_EQ(table.RowLines(0), (TkvLineSpan{1, 2}));
}

TEST(ContactConduitTable, AQuotedDelimiterInAFirstLineOfDataLosesNoLaterCell)
{
    TkvContactConduit2 conduit;
    conduit.SetImportFirstRow(true);
    conduit.SetRawText(QStringLiteral("\"Acme, Inc.\",555-1234\nBeta,555-9876,beta@example.com"));
    const TkvContactTable& table = conduit.GetMemTable();
    EXPECT_EQ(ColumnNames(table), (QStringList{"Import", "C1", "C2", "C3"}));
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(Row(table, 0), (QStringList{"Acme, Inc.", "555-1234", ""}));
    EXPECT_EQ(Row(table, 1), (QStringList{"Beta", "555-9876", "beta@example.com"}));
}

TEST(ContactConduitTable, AFirstRowOfDataReadFromSeveralLinesCountsItsFirstLineAndKeepsItsCells)
{
    TkvContactConduit2 conduit;
    conduit.SetImportFirstRow(true);
    const TkvContactTable& table = conduit.GetMemTable();
    // Delimiters quoted on its later lines make no column.
    conduit.SetRawText(QStringLiteral("\"Acme\nSigns, Inc.\nNorth, Annex\",555\nBeta,556,beta@example.com"));
    EXPECT_EQ(ColumnNames(table), (QStringList{"Import", "C1", "C2"}));
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(Row(table, 0), (QStringList{"Acme\nSigns, Inc.\nNorth, Annex", "555"}));
    EXPECT_EQ(Row(table, 1), (QStringList{"Beta", "556"}));
    // A quote left open that an inch mark closes 103 lines on: the
    // delimiters of the lines it took in make no column either.
    QString text = QStringLiteral("Acme,\"Best Signs,red\n");
    for (int i = 1; i <= 101; ++i)
        text += QStringLiteral("Customer %1,Pat,555-%2\n").arg(i).arg(1000 + i);
    conduit.SetRawText(text + QStringLiteral("Bolt,24\",blue\nCafe,1,2,3"));
    EXPECT_EQ(ColumnNames(table), (QStringList{"Import", "C1", "C2", "C3"}));
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.RowLines(0), (TkvLineSpan{1, 103}));
    EXPECT_EQ(Row(table, 1), (QStringList{"Cafe", "1", "2"}));
    // The first row's own cells all have a column, those after its first
    // line too.
    conduit.SetRawText(QStringLiteral("\"Acme\nAnnex\",Pat,555\nBeta,Kim,556"));
    EXPECT_EQ(ColumnNames(table), (QStringList{"Import", "C1", "C2", "C3"}));
    EXPECT_EQ(Row(table, 0), (QStringList{"Acme\nAnnex", "Pat", "555"}));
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
    bool windows1252 = true;
    EXPECT_EQ(kvDecodeContactFile(utf8, &windows1252), expected);
    EXPECT_FALSE(windows1252);
    EXPECT_EQ(kvDecodeContactFile(QByteArray("Caf\xE9 \x93N\xFA\xF1" "ez\x94 \x80" "5"), &windows1252), expected);
    EXPECT_TRUE(windows1252);
}

struct TSkipCase
{
    const char* Name;
    QString Text;
    QStringList Lines;
    QList<TkvSkippedLine> Skipped;
    // The records kept that join several lines.
    QList<TkvLineSpan> Joined;
};

class SkippedLinesTest : public ::testing::TestWithParam<TSkipCase>
{
};

TEST_P(SkippedLinesTest, SayWhichLineWentAndWhy)
{
    const TSkipCase& c = GetParam();
    TkvContactConduit2 conduit;
    QList<TkvSkippedLine> skipped;
    QList<TkvLineSpan> joined;
    EXPECT_EQ(conduit.SplitLines(c.Text, &skipped, &joined), c.Lines);
    EXPECT_EQ(skipped, c.Skipped);
    EXPECT_EQ(joined, c.Joined);
}

// aCount customer lines, numbered from aFirst, each with its line end.
QString CustomerLines(int aFirst, int aCount)
{
    QString lines;
    for (int i = aFirst; i < aFirst + aCount; ++i)
        lines += QStringLiteral("Customer %1,Pat,555-%2\n").arg(i).arg(i, 4, 10, QLatin1Char('0'));
    return lines;
}

// A quote left open in the second line, aBetween customer lines, then a
// cell whose line break a spreadsheet quoted.
QString QuoteLeftOpenBefore(int aBetween)
{
    return QStringLiteral("Company,Note,Street\nAcme,\"Best Signs,red\n") + CustomerLines(1, aBetween) +
           QStringLiteral("\"Zed\",\"line one\nline two\",\"Oak\"\n");
}

QStringList QuoteLeftOpenBeforeAsRead(int aBetween)
{
    QStringList lines{"Company,Note,Street"};
    lines += CustomerLines(1, aBetween).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines += QStringLiteral("\"Zed\",\"line one\nline two\",\"Oak\"");
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkippedLinesTest,
    ::testing::Values(
        TSkipCase{"Clean", QStringLiteral("a,b\r\n\"c\nd\",e\r\n"), QStringList{"a,b", "\"c\nd\",e"}, {}, {{2, 3}}},
        TSkipCase{"NulByte", QStringLiteral("a,b\nc") + QChar(0) + QStringLiteral(",d\ne,f"),
                  {"a,b", "e,f"}, {{2, srNulByte}}, {}},
        // A record left out, for any reason, takes only its first line:
        // the lines after it are read again.
        TSkipCase{"ANulOnALaterLineOfAQuotedLineBreakLeavesOutThatLine",
                  QStringLiteral("a\n\"b\n") + QChar(0) + QStringLiteral("\",c\nd"), {"a", "d"},
                  {{2, srUnclosedQuote}, {3, srNulByte}}, {}},
        TSkipCase{"ANulBeforeAQuotedLineBreakLeavesOutItsLineOnly",
                  QStringLiteral("a\nx") + QChar(0) + QStringLiteral(",\"b\nc\",d\ne"), {"a", "c\",d", "e"},
                  {{2, srNulByte}}, {}},
        TSkipCase{"UnclosedQuoteSwallowsNothingAfterIt", QStringLiteral("a,b\r\n\"Acme,1\r\nBeta,2\r\nGamma,3\r\n"),
                  {"a,b", "Beta,2", "Gamma,3"}, {{2, srUnclosedQuote}}, {}},
        TSkipCase{"UnclosedQuoteOnTheLastLine", QStringLiteral("a\nb,\"c"), {"a"}, {{2, srUnclosedQuote}}, {}},
        TSkipCase{"InchMarksJoinNoLines", QStringLiteral("Name,Item\nAcme,5\" letters\nBolt,12\" panel\nCafe,menu"),
                  {"Name,Item", "Acme,5\" letters", "Bolt,12\" panel", "Cafe,menu"}, {}, {}},
        // Ditto marks after a blank are text: they join no lines.
        TSkipCase{"DittoMarksJoinNoLines",
                  QStringLiteral("Company,Contact,City\nAcme, Robin Hale, Riverton\nBolt, \", Riverton\n"
                                 "Cafe, Dale Ames, Salem\nDyer, \", Salem"),
                  {"Company,Contact,City", "Acme, Robin Hale, Riverton", "Bolt, \", Riverton",
                   "Cafe, Dale Ames, Salem", "Dyer, \", Salem"},
                  {}, {}},
        TSkipCase{"ACellAtTheBoundIsKeptALongerOneLeftOut",
                  QStringLiteral("a,") + QString(cMaxContactCellLength, QLatin1Char('x')) + QStringLiteral("\n\"") +
                      QString(cMaxContactCellLength + 1, QLatin1Char('y')) + QStringLiteral("\",b\nc"),
                  {QStringLiteral("a,") + QString(cMaxContactCellLength, QLatin1Char('x')), "c"}, {{2, srLongCell}},
                  {}},
        TSkipCase{"AllInLineOrder",
                  QStringLiteral("x") + QChar(0) + QStringLiteral("\n\n") +
                      QString(cMaxContactCellLength + 1, QLatin1Char('z')) + QStringLiteral("\n\"open\nclosed,y\nz"),
                  {"closed,y", "z"}, {{1, srNulByte}, {3, srLongCell}, {4, srUnclosedQuote}}, {}},
        // Each line that leaves a quote open goes alone, named; the lines
        // between are kept, an inch mark in them closing no quote.
        TSkipCase{"LinesLeavingAQuoteOpenGoOneByOne", QStringLiteral("Name,Note\nx\",\"\nx\",\"\nok,1\nx\",\"\n"),
                  {"Name,Note", "ok,1"}, {{2, srUnclosedQuote}, {3, srUnclosedQuote}, {5, srUnclosedQuote}}, {}},
        TSkipCase{"AnInchMarkClosesNoQuoteLeftOpenOnAnEarlierLine",
                  QStringLiteral("Company,Item,Street\r\nAcme 1,5\" letters,\"Main St\r\nBolt,12\" panel,Elm St\r\n"
                                 "Acme 2,5\" letters,\"Main St\r\nCafe,menu,Oak St\r\n"),
                  {"Company,Item,Street", "Bolt,12\" panel,Elm St", "Cafe,menu,Oak St"},
                  {{2, srUnclosedQuote}, {4, srUnclosedQuote}}, {}},
        // A quote left open runs on until a quote that could close a
        // quoted line break: a row made too long by it takes only its
        // first line with it, and a row it joins is named.
        TSkipCase{"AQuoteLeftOpenAndRunningTooLongTakesNoOtherLine", QuoteLeftOpenBefore(200),
                  QuoteLeftOpenBeforeAsRead(200), {{2, srUnclosedQuote}}, {{203, 204}}},
        TSkipCase{"AQuoteLeftOpenThatJoinsLinesIsNamed", QuoteLeftOpenBefore(100),
                  {"Company,Note,Street", QuoteLeftOpenBefore(100).section(QLatin1Char('\n'), 1, 103)}, {},
                  {{2, 104}}},
        TSkipCase{"AnInchMarkClosingAQuoteLeftOpenIsNamed",
                  QStringLiteral("Company,Note,Color\nAcme,\"Best Signs,red\nBolt,24\",blue\n"),
                  {"Company,Note,Color", "Acme,\"Best Signs,red\nBolt,24\",blue"}, {}, {{2, 3}}},
        TSkipCase{"AQuoteLeftOpenAtTheLineStartIsNamed",
                  QStringLiteral("Company,Contact,Phone\n\"Open never closed,Pat,555-0000\n"
                                 "\"Customer 1, Inc.\",Pat,555-0001\n"),
                  {"Company,Contact,Phone",
                   "\"Open never closed,Pat,555-0000\n\"Customer 1, Inc.\",Pat,555-0001"},
                  {}, {{2, 3}}},
        TSkipCase{"AQuotedLineBreakClosesBeforeADelimiterOrLineEnd",
                  QStringLiteral("\"a\nb\" ,c\n\"d\ne\"\"\"\n\"f\ng\"\"h\" \nk"),
                  {"\"a\nb\" ,c", "\"d\ne\"\"\"", "\"f\ng\"\"h\" ", "k"}, {}, {{1, 2}, {3, 4}, {5, 6}}}),
    [](const ::testing::TestParamInfo<TSkipCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST(ContactConduitTable, TheTableShowsOnlyTheLinesThatWereNotSkipped)
{
    TkvContactConduit2 conduit;
    conduit.SetRawText(QStringLiteral("Name,Phone\n\"Acme,1\nBeta,2"));
    ASSERT_EQ(conduit.GetMemTable().RowCount(), 1);
    EXPECT_EQ(Row(conduit.GetMemTable(), 0), (QStringList{"Beta", "2"}));
    EXPECT_EQ(conduit.SkippedLines(), (QList<TkvSkippedLine>{{2, srUnclosedQuote}}));
    conduit.SetSeparator(QChar());
    EXPECT_TRUE(conduit.SkippedLines().isEmpty());
}

TEST(ContactConduitTable, AFirstLineWiderThanTheBoundIsRefusedAndLeavesNoTable)
{
    const QString widest = QString(cMaxContactColumns - 1, QLatin1Char(','));
    for (const bool firstRowIsData : {false, true}) {
        SCOPED_TRACE(firstRowIsData ? "data" : "header");
        TkvContactConduit2 conduit;
        conduit.SetImportFirstRow(firstRowIsData);
        conduit.SetRawText(widest + QStringLiteral("\n") + widest);
        EXPECT_EQ(conduit.GetMemTable().ColumnCount(), cMaxContactColumns + 1);
        // A hostile line of 200,000 delimiters is turned away at once.
        const QString hostile = QString(200000, QLatin1Char(',')) + QStringLiteral("\na");
        try {
            conduit.SetRawText(hostile);
            ADD_FAILURE() << "no error";
        } catch (const EkvError& error) {
            EXPECT_EQ(error.Message(),
                      QStringLiteral("The first line of the file has 200001 columns; a contact import takes at most "
                                     "1000."));
        }
        EXPECT_EQ(conduit.GetMemTable().ColumnCount(), 0);
        EXPECT_EQ(conduit.SelectedContactCount(), -1);
    }
    // Quoted delimiters in a header make no columns, so they count for
    // nothing against the bound.
    TkvContactConduit2 conduit;
    const QString commas(cMaxContactColumns, QLatin1Char(','));
    conduit.SetRawText(QStringLiteral("\"") + commas + QStringLiteral("\",b\n1,2"));
    EXPECT_EQ(ColumnNames(conduit.GetMemTable()), (QStringList{"Import", commas, "b"}));
}

TEST(ContactConduitTable, MoreRowsThanTheBoundAreRefusedAndLeaveNoTable)
{
    for (const bool firstRowIsData : {false, true}) {
        SCOPED_TRACE(firstRowIsData ? "data" : "header");
        TkvContactConduit2 conduit;
        conduit.SetImportFirstRow(firstRowIsData);
        // Lines left out count too: they are rows of the file.
        const QString atTheBound = (firstRowIsData ? QString() : QStringLiteral("Name\n")) +
                                   QStringLiteral("x\n").repeated(cMaxContactRows - 1) + QStringLiteral("\"open");
        conduit.SetRawText(atTheBound);
        EXPECT_EQ(conduit.GetMemTable().RowCount(), cMaxContactRows - 1);
        EXPECT_EQ(conduit.SkippedLines().size(), 1);
        try {
            conduit.SetRawText(atTheBound + QStringLiteral("\ny"));
            ADD_FAILURE() << "no error";
        } catch (const EkvError& error) {
            EXPECT_EQ(error.Message(),
                      QStringLiteral("The file has more than 100000 rows; a contact import takes at most 100000."));
        }
        EXPECT_EQ(conduit.GetMemTable().ColumnCount(), 0);
        EXPECT_EQ(conduit.GetMemTable().RowCount(), 0);
        EXPECT_TRUE(conduit.SkippedLines().isEmpty());
    }
}

TEST(ContactConduitTable, InchMarksStayInTheirCellAndSpreadsheetQuotingStillReads)
{
    TkvContactConduit2 conduit;
    conduit.SetRawText(QStringLiteral("Name,Item\r\nAcme,5\" letters\r\nBolt,12\" panel\r\nCafe,menu\r\n"
                                      "\"Dine \"\"In\"\"\",\"two\r\nlines\"\r\n"));
    const TkvContactTable& table = conduit.GetMemTable();
    ASSERT_EQ(table.RowCount(), 4);
    EXPECT_EQ(Row(table, 0), (QStringList{"Acme", "5\" letters"}));
    EXPECT_EQ(Row(table, 1), (QStringList{"Bolt", "12\" panel"}));
    EXPECT_EQ(Row(table, 2), (QStringList{"Cafe", "menu"}));
    EXPECT_EQ(Row(table, 3), (QStringList{"Dine \"In\"", "two\nlines"}));
}

TEST(ContactConduitTable, AQuoteAfterBlanksOpensItsCellWithOrWithoutAHeader)
{
    // As hand-written files space their cells: the street keeps its comma,
    // the city stays in its column, no line is left out.
    const QString text = QStringLiteral("Company, Street, City\r\n"
                                        "Acme, \"Main St, Suite 4\", Riverton\r\n"
                                        "Bolt, 12\" panel, \"Ogdenville\"\r\n");
    TkvContactConduit2 conduit;
    conduit.SetRawText(text);
    const TkvContactTable& table = conduit.GetMemTable();
    EXPECT_EQ(ColumnNames(table), (QStringList{"Import", "Company", "Street", "City"}));
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(Row(table, 0), (QStringList{"Acme", "Main St, Suite 4", "Riverton"}));
    EXPECT_EQ(Row(table, 1), (QStringList{"Bolt", "12\" panel", "Ogdenville"}));
    EXPECT_TRUE(conduit.SkippedLines().isEmpty());

    // Without a header the first line counts its quoted comma as a column
    // too, so the lines keep every cell.
    conduit.SetRawText(text.mid(text.indexOf(QLatin1Char('\n')) + 1));
    conduit.SetImportFirstRow(true);
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(Row(table, 0), (QStringList{"Acme", "Main St, Suite 4", "Riverton", ""}));
    EXPECT_EQ(Row(table, 1), (QStringList{"Bolt", "12\" panel", "Ogdenville", ""}));

    // Tabs between the cells, blanks before the quotes.
    conduit.SetImportFirstRow(false);
    conduit.SetDelimiter(QLatin1Char('\t'));
    conduit.SetRawText(QStringLiteral("Company\tStreet\tCity\nAcme\t \"Main St\tSuite 4\"\tRiverton\n"));
    ASSERT_EQ(table.RowCount(), 1);
    EXPECT_EQ(Row(table, 0), (QStringList{"Acme", "Main St\tSuite 4", "Riverton"}));
}

TEST(ContactConduitTable, ALongCellPastTheFirstLinesColumnsCostsNoRow)
{
    TkvContactConduit2 conduit;
    conduit.SetRawText(QStringLiteral("Name\nAcme,") + QString(cMaxContactCellLength + 1, QLatin1Char('x')));
    ASSERT_EQ(conduit.GetMemTable().RowCount(), 1);
    EXPECT_EQ(Row(conduit.GetMemTable(), 0), (QStringList{"Acme"}));
    EXPECT_TRUE(conduit.SkippedLines().isEmpty());
}

TEST(ContactConduitTable, ALaterLineOfManyDelimitersKeepsTheFirstLinesColumns)
{
    TkvContactConduit2 conduit;
    conduit.SetRawText(QStringLiteral("a,b\n1,2") + QString(200000, QLatin1Char(',')));
    ASSERT_EQ(conduit.GetMemTable().RowCount(), 1);
    EXPECT_EQ(Row(conduit.GetMemTable(), 0), (QStringList{"1", "2"}));
}

TEST(ContactConduitFile, ReadingSaysHowItDecodedAndRefusesAnOversizedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& aName, const QByteArray& aBytes) {
        QFile file(dir.filePath(aName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aBytes);
        return file.fileName();
    };
    const TkvContactFileText utf8 = kvReadContactFile(write(QStringLiteral("u.csv"), "Caf\xC3\xA9,1"));
    EXPECT_EQ(utf8.Text, QStringLiteral("Caf\u00e9,1"));
    EXPECT_FALSE(utf8.Windows1252);
    const TkvContactFileText ansi = kvReadContactFile(write(QStringLiteral("w.csv"), "Caf\xE9,1"));
    EXPECT_EQ(ansi.Text, QStringLiteral("Caf\u00e9,1"));
    EXPECT_TRUE(ansi.Windows1252);

    const QString big = write(QStringLiteral("big.csv"), QByteArray(cMaxContactFileBytes + 1, 'x'));
    try {
        kvReadContactFile(big);
        ADD_FAILURE() << "no error";
    } catch (const EkvError& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("The file %1 is larger than 50 MB, more than a contact import takes.").arg(big));
    }
    EXPECT_THROW(kvReadContactFile(dir.filePath(QStringLiteral("missing.csv"))), EkvError);
}

TEST(ContactConduitMap, StartsUnmappedAndNamesEveryProperty)
{
    const TkvContactMap map;
    for (const TkvContactMap::TEntry& entry : TkvContactMap::Entries())
        EXPECT_EQ(map.*entry.Column, -1) << entry.Property;
    EXPECT_TRUE(map.Text().startsWith(QStringLiteral("CompanyCol=-1, ContactCol=-1")));
}

} // namespace
