// The list reports and mailing labels: their registrations, the list
// query (the list's name bound, active members only when asked), the
// templates on both engines, the label stocks read from the table, where
// the labels land on the sheet, and labels printed without a preview.
#include "ShopReportsFixture.h"

#include "Broker.h"
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "dmListReports.h"
#include "frLabelDefs.h"
#include "frLabelSelector.h"
#include "kvLists.h"
#include "kvReportExport.h"
#include "kvReportRegistries.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Checks list reports from their registration to the printed rows, and label stocks from their
// table row to the place of a label on the sheet. The report ids are looked up in a registry, the
// data module turns an id, a list and the active flag into a job, and the job's layout is read
// back as text lines. The ListReports fixture adds inactive customers to the shop's data and runs
// against a database, while the registration, query, stock and selector tests do without it. Tests
// that change the default locale or the report targets put them back.
TEST(ListReportRegistrations, CountFromTenThousandInTheirOrder)
{
    ASSERT_NE(ListReportRegistry, nullptr);
    // The names are templates: the placeholder is still in the registered definition and is filled
    // with the list's own name when a report or menu entry is made.
    const std::pair<const char*, TkvListType> expected[] = {
        {"%s Phone List", ltCustomer},       {"%s Phone List", ltVendor},
        {"%s List Complete", ltCustomer},    {"%s List Complete", ltVendor},
        {"%s List", ltPartItem},             {"%s List", ltOneDimensionalItem},
        {"%s List", ltTwoDimensionalItem},   {"%s List", ltThreeDimensionalItem},
        {"%s List", ltSalesTax},             {"%s List", ltTerms},
        {"%s List", ltLaborRate},            {"%s List", ltDiscount},
        {"%s List", ltGarment},
    };
    ASSERT_EQ(ListReportRegistry->ListReportCount(), 13);
    for (int i = 0; i < 13; ++i) {
        // An id is 10000 plus the position in this table, so a registration added in the middle
        // would shift the ids of those after it.
        const TkvListReportDef* def = ListReportRegistry->FindById(10000 + i);
        ASSERT_NE(def, nullptr) << i;
        EXPECT_EQ(def->ReportName, QString::fromLatin1(expected[i].first));
        EXPECT_EQ(def->ListType, expected[i].second) << i;
    }
    // Position 2 is the complete customer list and position 12 the garments, which share the
    // template for materials.
    EXPECT_EQ(ListReportsDataModule->TemplateFor(10002), TkvListTemplate::ContactCompleteList);
    EXPECT_EQ(ListReportsDataModule->TemplateFor(10012), TkvListTemplate::MaterialItems);
    // Entries pair the filled-in title with its id, and the vendor reports of the same names are
    // left out.
    EXPECT_EQ(ListReportRegistry->EntriesForList(ltCustomer, QStringLiteral("Customer")),
              (QStringList{QStringLiteral("Customer Phone List=10000"), QStringLiteral("Customer List Complete=10002")}));
    // 9999 lies just below the first id, and an unknown id throws instead of giving an empty job.
    EXPECT_THROW(ListReportsDataModule->JobForId(9999, nullptr, false), EkvReportError);
}

TEST(ListReportQuery, AddsTheActiveConditionBeforeTheOrder)
{
    TkvCachedList* customers = kvgListRegistry->FindList(QStringLiteral("Customers"));
    ASSERT_NE(customers, nullptr);
    // Id comes second in the order so that members with equal names still have a fixed sequence.
    EXPECT_EQ(TListReportDM::ListSQL(*customers, false),
              QStringLiteral("SELECT * FROM Customers WHERE ListID = ? ORDER BY UniqueListName, Id"));
    // The active condition brings a second placeholder after the first, so the list's name has to
    // be bound before the flag.
    EXPECT_EQ(TListReportDM::ListSQL(*customers, true),
              QStringLiteral("SELECT * FROM Customers WHERE ListID = ? AND Active = ? ORDER BY UniqueListName, Id"));
}

// Adds two inactive customers to the shop's data: one with a full address, for the active filter
// and the address line, and one with a city alone.
class ListReports : public ShopReports
{
protected:
    void SetUp() override
    {
        ShopReports::SetUp();
        // A skip in the base returns from the base's SetUp alone, so it is checked here before the
        // broker is used.
        if (IsSkipped())
            return;
        Insert(fBroker.get(), QStringLiteral("Customers"),
               {{QStringLiteral("Class"), QStringLiteral("TQLboCustomer")},
                {QStringLiteral("Id"), QStringLiteral("C9")},
                {QStringLiteral("UniqueListName"), QStringLiteral("Zed Gone")},
                {QStringLiteral("ListID"), QStringLiteral("Customers")},
                {QStringLiteral("Active"), false},
                {QStringLiteral("CompanyName"), QStringLiteral("Zed Gone Inc")},
                {QStringLiteral("BAddress1"), QStringLiteral("9 Elm")},
                {QStringLiteral("BCity"), QStringLiteral("Salem")},
                {QStringLiteral("BState"), QStringLiteral("OR")},
                {QStringLiteral("BZip"), QStringLiteral("97301")}});
        Insert(fBroker.get(), QStringLiteral("Customers"),
               {{QStringLiteral("Class"), QStringLiteral("TQLboCustomer")},
                {QStringLiteral("Id"), QStringLiteral("C10")},
                {QStringLiteral("UniqueListName"), QStringLiteral("Yarrow Farm")},
                {QStringLiteral("ListID"), QStringLiteral("Customers")},
                {QStringLiteral("Active"), false},
                {QStringLiteral("CompanyName"), QStringLiteral("Yarrow Farm")},
                {QStringLiteral("BCity"), QStringLiteral("Riverton")}});
        fCustomers = kvgListRegistry->FindList(QStringLiteral("Customers"));
    }
    void TearDown() override
    {
        // The list registry is global, so the list one test registers is removed here; the same
        // name is registered again when the test runs on the other engine. A test that never
        // registered it finds nothing to remove.
        if (kvgListRegistry->FindList(cOddList))
            kvgListRegistry->UnRegisterList(cOddList);
        ShopReports::TearDown();
    }

    QStringList Report(qint32 aId, TkvCachedList* aList, bool aActiveOnly)
    {
        // The text comes from the layout, with no PDF in between. Runs of blanks shrink to one and
        // blank lines are dropped, so a row can be compared as its cells joined by single spaces.
        const QString text = kvReportAsText(ListReportsDataModule->JobForId(aId, aList, aActiveOnly)->Layout());
        QStringList lines;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.simplified().isEmpty())
                lines << line.simplified();
        return lines;
    }

    // Holds both kinds of quote, the LIKE wildcards and a backslash, characters that would change
    // a query if the name were pasted into its text.
    const QString cOddList = QStringLiteral("Pat's \"Best\" 100%_\\");
    TkvCachedList* fCustomers = nullptr;
};

TEST_P(ListReports, ThePhoneListShowsTheListsMembersActiveOnlyWhenAsked)
{
    QStringList lines = Report(10000, fCustomers, false);
    EXPECT_EQ(lines.first(), QStringLiteral("Customer Phone List"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Company Contact Phone Email"))) << lines.join('\n').toStdString();
    // The filter drops headings and the other customers, so the comparison covers both the rows
    // and their order by list name. Zed Gone has no phone, and its row is the name alone.
    const QStringList members = lines.filter(QRegularExpression(QStringLiteral("^(Acme|O'Brien|Zed)")));
    EXPECT_EQ(members, (QStringList{QStringLiteral("Acme Ann Lane 555-0202"), cOBrienLookalike + QStringLiteral(" Kim"),
                                    cOBrien + QStringLiteral(" Pat O'Brien 555-0101"), QStringLiteral("Zed Gone")}))
        << lines.join('\n').toStdString();
    lines = Report(10000, fCustomers, true);
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Zed Gone")));

    lines = Report(10002, fCustomers, false);
    EXPECT_EQ(lines.first(), QStringLiteral("Customer List Complete"));
    // The complete list prints the company name, Zed Gone Inc, where the phone list prints the
    // list name, Zed Gone.
    EXPECT_TRUE(lines.contains(QStringLiteral("Zed Gone Inc"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("Salem, OR 97301")));
    // A city alone leaves no separator behind it.
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("Riverton"))) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Riverton,")));
}

TEST_P(ListReports, AListNamedWithQuotesFindsItsOwnMembers)
{
    TkvCachedList* list = kvgListRegistry->RegisterList(cOddList, QStringLiteral("Odd Part"),
                                                        QStringLiteral("Odd Parts"), ltPartItem, QString(), {});
    // The second part belongs to a list whose name is the start of the odd one, so a match on part
    // of the name would bring Other into the report.
    for (const auto& [id, listId, name] : {std::tuple{"P1", cOddList, "Grommet"}, std::tuple{"P2", QStringLiteral("Pat's"), "Other"}})
        Insert(fBroker.get(), QStringLiteral("PartItems"),
               {{QStringLiteral("Class"), QStringLiteral("TQLboPartItem")},
                {QStringLiteral("Id"), QString::fromLatin1(id)},
                {QStringLiteral("ListID"), listId},
                {QStringLiteral("UniqueListName"), QString::fromLatin1(name)},
                {QStringLiteral("PartNumber"), QStringLiteral("G-1")},
                {QStringLiteral("Cost"), QVariant::fromValue(Currency::Parse(QStringLiteral("0.35")))},
                {QStringLiteral("Total"), QVariant::fromValue(Currency::Parse(QStringLiteral("1.05")))}});
    // 10004 is the part item report, and its title takes the singular name given at registration.
    const QStringList lines = Report(10004, list, false);
    EXPECT_EQ(lines.first(), QStringLiteral("Odd Part List"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Name Part Number Cost Total")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Grommet G-1 $0.35 $1.05"))) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Other")));
}

// The sales taxes and the discounts print their percentages with two
// decimals and the user's decimal mark.
TEST_P(ListReports, PercentagesPrintWithTwoDecimalsInTheUsersLocale)
{
    FillEveryList(fBroker.get());
    TkvCachedList* taxes = kvgListRegistry->FindList(QStringLiteral("SalesTaxes"));
    TkvCachedList* discounts = kvgListRegistry->FindList(QStringLiteral("Discounts"));
    // A default-constructed QLocale copies the current default. The default holds for the whole
    // process, so the guard restores it however the test ends.
    const QLocale saved;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    const struct
    {
        QLocale::Language Language;
        QLocale::Territory Territory;
        const char* Tax;
        const char* Group;
        const char* Discount;
    } cases[] = {
        {QLocale::English, QLocale::UnitedStates, "State Tax Sales Tax 7.25%", "Metro Group Sales Tax Group 1.50%",
         "Repeat Customer 12.50%"},
        {QLocale::German, QLocale::Germany, "State Tax Sales Tax 7,25%", "Metro Group Sales Tax Group 1,50%",
         "Repeat Customer 12,50%"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(c.Language, c.Territory));
        SCOPED_TRACE(QLocale().name().toStdString());
        // 10008 is the sales tax list and 10011 the discount list. Both are laid out again for
        // each locale, since the numbers become text during layout.
        QStringList lines = Report(10008, taxes, false);
        EXPECT_EQ(lines.first(), QStringLiteral("Sales Tax List"));
        // The headings stay the same in both locales; the decimal mark in the rows is what
        // changes.
        EXPECT_TRUE(lines.contains(QStringLiteral("Sales Tax TaxType Percentage"))) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(QString::fromLatin1(c.Tax))) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(QString::fromLatin1(c.Group)));
        lines = Report(10011, discounts, false);
        EXPECT_TRUE(lines.contains(QStringLiteral("Discount Percentage"))) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(QString::fromLatin1(c.Discount))) << lines.join('\n').toStdString();
    }
}

TEST_P(ListReports, MailingLabelsPrintedWithoutPreviewMakeTheSheetThePreviewShows)
{
    const TLabelDef stock = TLabelDef::FromRow(kvLabelStockRows().at(1));
    // Row 1 has to be the 5160, because the positions below are worked out for that sheet. A
    // reordered stock table stops the test here.
    ASSERT_EQ(stock.Name, QStringLiteral("5160"));
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("labels.pdf"));
    TkvReportLayout shown;
    // The targets are shared and the two replacements refer to locals of this test, so the old
    // ones must be back before it returns.
    const TkvReportTargets saved = kvReportTargets();
    kvReportTargets().Preview = [&](const TkvReportLayout& aLayout, const QString&) { shown = aLayout; };
    kvReportTargets().Print = [&](const TkvReportLayout& aLayout) { kvWriteReportPdf(aLayout, file, TkvPdfInfo{}); };
    // Both calls get the same stock, list and active flag, which makes the kept preview layout and
    // the written PDF comparable.
    ListReportsDataModule->ShowMailingLabels(stock, fCustomers, true);
    ListReportsDataModule->PrintMailingLabels(stock, fCustomers, true);
    // Restored before the first check that can leave the test early.
    kvReportTargets() = saved;

    // Three active customers: one row of three labels, first at the sheet's
    // first label (0.15625 in from the edge, 0.5 in from the top).
    ASSERT_EQ(shown.PageCount(), 1);
    const std::vector<TkvPlacedTextLine> lines = kvPageTextLines(shown, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().Text, QStringLiteral("Acme"));
    // The label starts at 0.15625 x 25.4 = 3.96875 mm, and the text sits another 1.5 mm inside it.
    EXPECT_NEAR(lines.front().Rect.left(), 3.96875 + 1.5, 0.01);
    EXPECT_NEAR(lines.front().Rect.top(), 12.7 + 1.5, 0.5);
    // Labels run across the row in name order, so the second customer is in the second column:
    // 3.96875 + 2.78125 x 25.4 = 74.6125 mm.
    const auto second = std::find_if(lines.begin(), lines.end(),
                                     [](const TkvPlacedTextLine& l) { return l.Text == cOBrienLookalike; });
    ASSERT_NE(second, lines.end());
    EXPECT_NEAR(second->Rect.left(), 74.6125 + 1.5, 0.01);
    EXPECT_NEAR(shown.PageSizeMM().width(), 215.9, 0.01);

    const QString text = Squeezed(PdfText(file));
    EXPECT_TRUE(text.contains(QStringLiteral("Acme"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pat O'Brien")));
    EXPECT_FALSE(text.contains(QStringLiteral("Zed Gone")));
    EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")), QStringLiteral("1"));
    // The page size is in points: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_TRUE(PdfInfoField(file, QStringLiteral("Page size")).startsWith(QStringLiteral("612 x 792")));
    // The printout is the preview's pages.
    EXPECT_EQ(Occurrences(text, QStringLiteral("Acme")), 1);
}

// The TEST_P tests above run through this line, once for each engine. The tests below use no
// fixture and run once.
INSTANTIATE_BOTH_ENGINES(ListReports);

TEST(LabelStock, IsReadWhateverTheLocale)
{
    const QLocale saved;
    // German uses the comma as its decimal mark, so the rows, which write 2.63 with a point, must
    // not be read by the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TLabelDef mini = TLabelDef::FromRow(QStringLiteral("Address,2160 - Mini,2.63,1,4.5,5,0.5,0,0.81,0,0,0,1,0"));
    // The fourteenth field counts the column positions that follow it: here 2, for 0.75 and 4.25.
    // The row above has 0 there, which still means one column.
    const TLabelDef card =
        TLabelDef::FromRow(QStringLiteral("Business Card,5371,3.5,2,8.5,11,0.5,0,0.75,0,0,0,1,2,0.75,4.25"));
    QLocale::setDefault(saved);
    EXPECT_EQ(mini.DisplayName(), QStringLiteral("Address - 2160 - Mini"));
    EXPECT_DOUBLE_EQ(mini.Width, 2.63);
    EXPECT_EQ(mini.ColumnCount(), 1);
    EXPECT_TRUE(mini.ColumnPositions.empty());
    EXPECT_DOUBLE_EQ(mini.RowPitch, 1.0); // none given: the label's height
    EXPECT_EQ(card.ColumnPositions, (TDoubleArray{0.75, 4.25}));
    // Three rows are refused: one with too few fields, one whose width is no number, and one that
    // promises three column positions but gives one.
    EXPECT_THROW(TLabelDef::FromRow(QStringLiteral("Address,1,2")), EkvError);
    EXPECT_THROW(TLabelDef::FromRow(QStringLiteral("Address,5160,x,1,8.5,11,0.5,0,0.19,0,0,0,1,0")), EkvError);
    EXPECT_THROW(TLabelDef::FromRow(QStringLiteral("Address,5160,2,1,8.5,11,0.5,0,0.19,0,0,0,1,3,0.1")), EkvError);
}

// The sheets as their makers publish them, in millimetres from the paper's
// edges.
TEST(LabelStock, PlacesTheColumnsAndRowsOfTheSheet)
{
    // The stocks are looked up by name, so these cases do not depend on the order of the table.
    std::map<QString, TLabelDef> byName;
    for (const TLabelDef& def : kvLabelDefinitions())
        byName.emplace(def.Name, def);
    const struct
    {
        const char* Name;
        std::vector<double> Lefts;
        double Width, Height, Top, Pitch;
        int Rows;
        // The default is letter width, 8.5 x 25.4 mm. The mini sheet sets its own, 4.5 x 25.4 =
        // 114.3.
        double PaperWidth = 215.9;
    } cases[] = {
        // 5160: three 2.625 x 1 in labels at 0.15625 in, 2.78125 in apart,
        // ten rows from 0.5 in.
        {"5160", {3.96875, 74.6125, 145.25625}, 66.675, 25.4, 12.7, 25.4, 10},
        // 5371: two 3.5 x 2 in cards at 0.75 in, five rows.
        {"5371", {19.05, 107.95}, 88.9, 50.8, 12.7, 50.8, 5},
        // 5165: one label filling the sheet.
        {"5165", {0}, 215.9, 279.4, 0, 279.4, 1},
        // 2160 - Mini: one column of 2.63 x 1 in labels at 0.81 in on a
        // 4.5 x 5 in sheet, four rows from 0.5 in.
        {"2160 - Mini", {20.574}, 66.802, 25.4, 12.7, 25.4, 4, 114.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(byName.count(QString::fromLatin1(c.Name)));
        const TkvLabelGeometry g = kvLabelGeometry(byName.at(QString::fromLatin1(c.Name)));
        // The sizes must agree before the loop below indexes both vectors.
        ASSERT_EQ(g.ColumnLefts.size(), c.Lefts.size());
        for (size_t i = 0; i < c.Lefts.size(); ++i)
            EXPECT_NEAR(g.ColumnLefts[i], c.Lefts[i], 1e-9);
        // The left margin is where the first column starts, also for a stock that lists no column
        // positions: 0.81 x 25.4 = 20.574 on the mini sheet.
        EXPECT_NEAR(g.MarginLeft, c.Lefts[0], 1e-9);
        EXPECT_NEAR(g.ColumnWidth, c.Width, 1e-9);
        EXPECT_NEAR(g.LabelHeight, c.Height, 1e-9);
        EXPECT_NEAR(g.MarginTop, c.Top, 1e-9);
        EXPECT_NEAR(g.RowPitch, c.Pitch, 1e-9);
        // Rows are whole labels that fit below the top margin. On the 5160, ten rows end at 10.5
        // in of 11, and an eleventh would run off the sheet.
        EXPECT_EQ(g.RowCount, c.Rows);
        // QPageSize rounds when it converts units, hence the wider tolerance.
        EXPECT_NEAR(g.PageSize.size(QPageSize::Millimeter).width(), c.PaperWidth, 0.01);
    }
}

TEST(LabelSelector, ListsTheStocksAndShowsTheChosensDetails)
{
    TLabelSelectorForm form;
    ASSERT_EQ(form.lbLabelTypes->count(), kvLabelStockRows().size());
    EXPECT_EQ(form.lbLabelTypes->item(0)->text(), QStringLiteral("Address - 2160 - Mini"));
    // Nothing has been selected by the test yet, so the form itself must open with the first stock
    // chosen and its details shown.
    EXPECT_EQ(form.lblPaperSize->text(), QStringLiteral("4.5\" x 5\""));
    EXPECT_EQ(form.lbLabelTypes->item(1)->text(), QStringLiteral("Address - 5160"));
    form.lbLabelTypes->setCurrentRow(1);
    EXPECT_EQ(form.lblPaperSize->text(), QStringLiteral("8.5\" x 11\""));
    EXPECT_EQ(form.lblHeight->text(), QStringLiteral("1\""));
    EXPECT_EQ(form.lblWidth->text(), QStringLiteral("2.625\""));
    EXPECT_EQ(form.lblType->text(), QStringLiteral("Address"));
    // The card is found by its display name, since its row in the list is not fixed here.
    const QList<QListWidgetItem*> cards = form.lbLabelTypes->findItems(QStringLiteral("Business Card - 5371"), Qt::MatchExactly);
    ASSERT_EQ(cards.size(), 1);
    form.lbLabelTypes->setCurrentItem(cards.first());
    EXPECT_EQ(form.SelectedLabelDefinition().Name, QStringLiteral("5371"));
    EXPECT_EQ(form.lblHeight->text(), QStringLiteral("2\""));
    // Row -1 clears the selection, and without a chosen stock the form must not be accepted.
    form.lbLabelTypes->setCurrentRow(-1);
    EXPECT_FALSE(form.OKButton->isEnabled());
}

} // namespace
