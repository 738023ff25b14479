// A general report read by a query: its values are bound, never pasted, so
// quotes and wildcards find what they say; the rows come out in the query's
// order under the title band; and nothing of a run stays open afterwards,
// whether the report came out or failed.
#include "Broker.h"
#include "EngineTestSupport.h"
#include "dmBaseReport.h"
#include "kvReportExport.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The smallest report that reads a query: it supplies the SQL, the one bound value and a band for
// each row, and leaves opening and closing the rows to the base class. Its public fields let a
// test steer a run and look into it afterwards.
class TQueryReportDM : public TBaseGeneralReportDM
{
public:
    using TBaseGeneralReportDM::TBaseGeneralReportDM;
    QString Pattern;
    bool FailWhileBuilding = false;
    // Stays -1 until BuildBody runs, which tells "never got that far" from "ran with no rows".
    int RowsWhileBuilding = -1;
    // Adds rows and columns, so it is 0 only when both are gone; a result that is still open but
    // empty would show through its two columns.
    int RowsNow() const { return ReportRows().RowCount() + ReportRows().ColumnCount(); }

protected:
    bool UsesQuery() const override { return true; }
    QString GetSQL() const override
    {
        // Naming '!' as the escape character leaves the backslash an ordinary character on either
        // engine, whatever its default. The single question mark takes the one value from
        // SetParams.
        return QStringLiteral("SELECT Name, Amount FROM ReportRows WHERE Name LIKE ? ESCAPE '!' ORDER BY Amount");
    }
    void SetParams(QVariantList& aParams) const override { aParams << Pattern; }
    void BuildBody(TkvReport& aReport) override
    {
        // Noted before the throw, so that a failing run still shows how many rows were open at
        // that moment.
        RowsWhileBuilding = ReportRows().RowCount();
        if (FailWhileBuilding)
            throw EkvReportError(QStringLiteral("no paper"));
        for (int row = 0; row < ReportRows().RowCount(); ++row) {
            TkvBand band(TkvBandKind::MasterData, 7);
            // Name and amount stand at the same height in the band, so they read back as one line
            // such as "Plain 10".
            band.AddText(QRectF(0, 0, 100, 6), ReportRows().Value(row, QStringLiteral("Name")).toString(),
                         kvReportFont(10));
            band.AddText(QRectF(150, 0, 45, 6), ReportRows().Value(row, QStringLiteral("Amount")).toString(),
                         kvReportFont(10), Qt::AlignRight);
            aReport.AddBand(std::move(band));
        }
    }
};

// A table of five names on a scratch database, made anew for each test and engine.
class GeneralReportQuery : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, GetParam(), QStringLiteral("qlgenrep"));
        fBroker = fDatabase.NewBroker();
        TBroker::SetDefault(fBroker.get());
        fBroker->Execute(QStringLiteral("CREATE TABLE ReportRows (Name varchar(60), Amount integer)"));
        const QStringList names = {QStringLiteral("O'Brien Signs"), QStringLiteral("100% Vinyl"),
                                   QStringLiteral("Back\\slash"), QStringLiteral("Plain"), QStringLiteral("O_Brien")};
        // Lowered before each insert, so the names get 40, 30, 20, 10 and 0. That is the reverse
        // of the order by amount, so rows that come out ascending were sorted by the query.
        int amount = 50;
        for (const QString& name : names)
            fBroker->Execute(QStringLiteral("INSERT INTO ReportRows (Name, Amount) VALUES (?, ?)"),
                             {name, amount -= 10});
    }
    void TearDown() override
    {
        // There is no broker if SetUp ended early. Otherwise the default is cleared before the
        // object goes, and the connection is closed before the drop.
        if (fBroker) {
            fBroker->Disconnect();
            TBroker::SetDefault(nullptr);
            fBroker.reset();
        }
        fDatabase.Drop();
    }

    // Returns every line, title and page footer included; the caller cuts them off.
    QStringList Printed(TQueryReportDM& aReport)
    {
        TQLReportSettings settings;
        settings.ReportTitle = QStringLiteral("Customers by Amount");
        QStringList lines = kvReportAsText(aReport.LayoutReport(&settings)).split(u'\n', Qt::SkipEmptyParts);
        for (QString& line : lines)
            line = line.simplified();
        return lines;
    }

    TScratchDatabase fDatabase;
    std::unique_ptr<TBroker> fBroker;
};

TEST_P(GeneralReportQuery, BoundValuesFindWhatTheySayInTheQuerysOrder)
{
    TQueryReportDM report;
    // '!' makes the next character literal: "100!%%" is "100%" and then anything. "O!_%" must find
    // O_Brien alone, while a bare underscore would also match the quote in O'Brien Signs. The last
    // pattern would return every row if it were pasted into the statement; bound, it is only a
    // name that nobody has.
    const struct
    {
        QString Pattern;
        QStringList Rows;
    } cases[] = {
        {QStringLiteral("O'Brien%"), {QStringLiteral("O'Brien Signs 40")}},
        {QStringLiteral("100!%%"), {QStringLiteral("100% Vinyl 30")}},
        {QStringLiteral("O!_%"), {QStringLiteral("O_Brien 0")}},
        {QStringLiteral("Back\\%"), {QStringLiteral("Back\\slash 20")}},
        {QStringLiteral("%"),
         {QStringLiteral("O_Brien 0"), QStringLiteral("Plain 10"), QStringLiteral("Back\\slash 20"),
          QStringLiteral("100% Vinyl 30"), QStringLiteral("O'Brien Signs 40")}},
        {QStringLiteral("' OR 1=1 --"), {}},
    };
    // One report object serves all the cases, so rows left over from one run would show up in the
    // next.
    for (const auto& c : cases) {
        report.Pattern = c.Pattern;
        const QStringList lines = Printed(report);
        // Guards first() and the cut below, which need at least a title and a footer.
        ASSERT_GE(lines.size(), 2) << c.Pattern.toStdString();
        EXPECT_EQ(lines.first(), QStringLiteral("Customers by Amount"));
        // Title, company, date line; then the rows; then the page footer.
        QStringList rows = lines.mid(1, lines.size() - 2);
        // Keeps lines that end in a blank and digits, as the rows do. A footer such as "1 / 1" has
        // that shape too, which is why it was cut off beforehand.
        rows.removeIf([](const QString& aLine) { return !aLine.contains(QRegularExpression(QStringLiteral(" \\d+$"))); });
        EXPECT_EQ(rows, c.Rows) << c.Pattern.toStdString();
        EXPECT_EQ(report.RowsNow(), 0);
    }
}

TEST_P(GeneralReportQuery, NothingOfARunStaysOpenWhenTheReportFails)
{
    TQueryReportDM report;
    report.Pattern = QStringLiteral("%");
    report.FailWhileBuilding = true;
    TQLReportSettings settings;
    EXPECT_THROW(report.LayoutReport(&settings), EkvReportError);
    // All five rows were loaded when the error was thrown, so the zero below means they were
    // released, not that they were never read.
    EXPECT_EQ(report.RowsWhileBuilding, 5);
    EXPECT_EQ(report.RowsNow(), 0);
}

INSTANTIATE_BOTH_ENGINES(GeneralReportQuery);

// Relies on no default broker being set, which the fixture's TearDown sees to after each of its
// tests.
TEST(GeneralReportQueryWithoutDatabase, IsAClearError)
{
    TQueryReportDM report;
    TQLReportSettings settings;
    try {
        report.LayoutReport(&settings);
        // Reached only if nothing was thrown. An exception of another type passes the catch and
        // fails the test through the framework.
        ADD_FAILURE() << "no error";
    } catch (const EkvReportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The report cannot be made: no database is open."));
    }
}

} // namespace
