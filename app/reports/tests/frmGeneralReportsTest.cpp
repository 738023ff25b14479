// The management reports as the user reaches them: their registrations,
// the Reports menu of each level, and their dialogs driven as a user would
// (defaults, choices lists with their "[All ...]" entries, the sort choice,
// the pick list's links), each previewing a report.
#include "ShopReportsFixture.h"

#include "Broker.h"
#include "ReportsTestSupport.h"
#include "dmPartyReports.h"
#include "frmDocumentListReports.h"
#include "frmPartyReports.h"
#include "kvGeneralReports.h"
#include "kvLists.h"
#include "kvReportExport.h"
#include "kvReportRegistries.h"
#include "loDateRangePickerFrame.h"
#include "qlboCustomer.h"
#include "qlboVendor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(GeneralReportRegistrations, AreInOrderWithTheirCategoriesAndLevels)
{
    ASSERT_NE(ReportRegistry, nullptr);
    const struct
    {
        const char* Caption;
        TkvReportCategory Category;
        int Level;
    } expected[] = {
        {"Open Estimates", rcGeneral, 0},
        {"Transactions By Date", rcGeneral, 1},
        {"Customer History", rcGeneral, 1},
        {"Work In Progress Report", rcJobManagement, 0},
        {"Materials By Vendor", rcGeneral, 1},
        {"Estimate to Job Conversion Report", rcJobManagement, 1},
        {"Sales By Salesperson", rcGeneral, 1},
        {"Work In Progress Report (Summary)", rcJobManagement, 0},
    };
    ASSERT_EQ(ReportRegistry->ReportCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const TkvReportDef* def = ReportRegistry->GetReport(i);
        EXPECT_EQ(def->Caption, QString::fromLatin1(expected[i].Caption));
        EXPECT_EQ(def->Category, expected[i].Category) << expected[i].Caption;
        EXPECT_EQ(def->PermissionLevel, expected[i].Level) << expected[i].Caption;
        std::unique_ptr<TBaseReportForm> form(def->ReportFormClass());
        EXPECT_NE(form, nullptr);
    }
    EXPECT_EQ(cCustomerHistoryCaption, QStringLiteral("Customer History"));
    EXPECT_EQ(ReportRegistry->MenuCaptions(plGeneralUser),
              (QStringList{QStringLiteral("Open Estimates"), QStringLiteral("Work In Progress Report"),
                           QStringLiteral("Work In Progress Report (Summary)")}));
    EXPECT_EQ(ReportRegistry->MenuCaptions(plManager).size(), 8);
}

// The previews a dialog asks for, as text.
struct TPreviewCapture
{
    QStringList Texts;
    QStringList Captions;
    TkvReportTargets Saved = kvReportTargets();
    TPreviewCapture()
    {
        kvReportTargets().Preview = [this](const TkvReportLayout& aLayout, const QString& aCaption) {
            Texts << Squeezed(kvReportAsText(aLayout));
            Captions << aCaption;
        };
    }
    ~TPreviewCapture() { kvReportTargets() = Saved; }
};

class GeneralReportDialogs : public ShopReports
{
protected:
    void SetUp() override
    {
        ShopReports::SetUp();
        if (IsSkipped())
            return;
        kvgListRegistry->MarkAllListsForRefreshment();
    }

    // Opens the dialog modally for aObj and runs aScript in it.
    template <class TForm>
    void Run(TPersistentObject* aObj, std::function<void(TForm*)> aScript)
    {
        TForm form;
        QTimer::singleShot(0, [&] {
            aScript(&form);
            if (form.isVisible())
                Click(&form, "CancelButton");
        });
        form.GoModal(aObj);
    }

    TPreviewCapture fCapture;
};

QStringList ComboItems(QComboBox* aCombo)
{
    QStringList items;
    for (int i = 0; i < aCombo->count(); ++i)
        items << aCombo->itemText(i);
    return items;
}

TEST_P(GeneralReportDialogs, OpenEstimatesOffersItsSortOrdersAndTheDollarSwitch)
{
    Run<TOpenEstimatesReportForm>(nullptr, [&](TOpenEstimatesReportForm* f) {
        EXPECT_EQ(ComboItems(f->cbSortBy), (QStringList{QStringLiteral("Date"), QStringLiteral("Customer"),
                                                   QStringLiteral("Contact"), QStringLiteral("Phone"),
                                                   QStringLiteral("Salesperson"), QStringLiteral("Status"),
                                                   QStringLiteral("Total")}));
        EXPECT_FALSE(f->cbSortBy->isEditable());
        EXPECT_EQ(f->cbSortBy->currentIndex(), 0);
        EXPECT_TRUE(f->cbIncludeDollarFigures->isChecked());
        f->cbSortBy->setCurrentText(QStringLiteral("Customer"));
        f->cbIncludeDollarFigures->setChecked(false);
        Click(f, "PreviewButton");
    });
    ASSERT_EQ(fCapture.Texts.size(), 1);
    const QString text = fCapture.Texts[0];
    EXPECT_TRUE(text.trimmed().startsWith(QStringLiteral("Open Estimates Report"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("#1002 for Acme")), text.indexOf(QStringLiteral("#1001 for O'Brien")));
    EXPECT_FALSE(text.contains(QStringLiteral("$")));
}

TEST_P(GeneralReportDialogs, WorkInProgressSortsByTheChoiceWithoutBlanks)
{
    Run<TWIPSummaryReportForm>(nullptr, [&](TWIPSummaryReportForm* f) {
        EXPECT_EQ(f->cbSortBy->currentText(), QStringLiteral("Due Date"));
        f->ApplyUIToSettingsNow();
        EXPECT_EQ(f->ReportSettings()->SortedBy, QStringLiteral("DueDate"));
        EXPECT_EQ(f->ReportSettings()->ReportTitle, QStringLiteral("Work In Progress Report"));
        Click(f, "PreviewButton");
    });
    ASSERT_EQ(fCapture.Texts.size(), 1);
    EXPECT_TRUE(fCapture.Texts[0].contains(QStringLiteral("Total of All Jobs $411.75"))) << fCapture.Texts[0].toStdString();
}

TEST_P(GeneralReportDialogs, TransactionsByDateStartWithTheirDefaults)
{
    Run<TTransactionsByDateReportForm>(nullptr, [&](TTransactionsByDateReportForm* f) {
        EXPECT_EQ(f->lblSortBy->text(), QStringLiteral("Group report by"));
        EXPECT_TRUE(f->rbEstimatesAndJobs->isChecked());
        EXPECT_TRUE(f->cbCompletedOnly->isChecked());
        EXPECT_FALSE(f->cbShowArchives->isChecked());
        EXPECT_EQ(f->DateRange->Range(), drCurrentMonthToDate);
        f->rbJobsOnly->setChecked(true);
        f->ApplyUIToSettingsNow();
        const auto* s = static_cast<TQLTransactionsByDateReportSettings*>(f->ReportSettings());
        EXPECT_EQ(s->ShowFinDocTypes, 2);
        EXPECT_EQ(s->SortedBy, QStringLiteral("Type"));
        EXPECT_EQ(s->StartDate, f->DateRange->StartDate());
    });
}

TEST_P(GeneralReportDialogs, CustomerReportsStartWithTheDashboardsCustomer)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetUniqueListName(cOBrien);
    Run<TCustomerHistoryReportForm>(customer.Get(), [&](TCustomerHistoryReportForm* f) {
        EXPECT_EQ(ComboItems(f->cbCustomer), (QStringList{QStringLiteral("Acme"), cOBrienLookalike, cOBrien}));
        EXPECT_EQ(f->cbCustomer->currentText(), cOBrien);
        EXPECT_EQ(f->DateRange->Range(), drCurrentMonthToDate);
        f->ApplyUIToSettingsNow();
        EXPECT_EQ(f->ReportSettings()->ReportTitle, cOBrien + QStringLiteral("  Report"));
    });
    Run<TCustomerHistoryReportForm>(nullptr, [&](TCustomerHistoryReportForm* f) {
        EXPECT_EQ(f->cbCustomer->currentText(), QStringLiteral("Acme"));
    });
    Run<TConversionReportForm>(customer.Get(), [&](TConversionReportForm* f) {
        EXPECT_EQ(f->lblSortBy->text(), QStringLiteral("Group Report By"));
        EXPECT_EQ(ComboItems(f->cbSortBy), (QStringList{QStringLiteral("Customer"), QStringLiteral("Salesperson")}));
        EXPECT_EQ(ComboItems(f->cbCustomer), (QStringList{cAllCustomers, QStringLiteral("Acme"), cOBrienLookalike, cOBrien}));
        EXPECT_EQ(f->cbCustomer->currentText(), cOBrien);
    });
    Run<TConversionReportForm>(nullptr, [&](TConversionReportForm* f) {
        EXPECT_EQ(f->cbCustomer->currentText(), cAllCustomers);
        f->DateRange->SetRange(drAllDates);
        Click(f, "PreviewButton");
    });
    ASSERT_EQ(fCapture.Texts.size(), 1);
    EXPECT_TRUE(fCapture.Texts[0].contains(QStringLiteral("No Customer"))) << fCapture.Texts[0].toStdString();
}

TEST_P(GeneralReportDialogs, SalesBySalespersonOffersEveryoneAndEveryStatus)
{
    Run<TSalesBySalespersonReportForm>(nullptr, [&](TSalesBySalespersonReportForm* f) {
        EXPECT_EQ(ComboItems(f->cbSalesperson), (QStringList{cAllSalespeople, QStringLiteral("Dana"), QStringLiteral("Lee")}));
        EXPECT_EQ(ComboItems(f->cbStatus), (QStringList{cAllStatuses, QStringLiteral("Completed"), QStringLiteral("Proofing")}));
        EXPECT_EQ(f->cbSalesperson->currentIndex(), 0);
        EXPECT_EQ(f->DateRange->Range(), drCurrentYearToDate);
        EXPECT_FALSE(f->cbDetailedReport->isChecked());
        EXPECT_FALSE(f->cbIncludeEstimates->isChecked());
    });
}

TEST_P(GeneralReportDialogs, MaterialsByVendorPicksVendorsWithItsLinks)
{
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    vendor->SetUniqueListName(QStringLiteral("Vinyl Co"));
    Run<TMaterialsByVendorReportForm>(vendor.Get(), [&](TMaterialsByVendorReportForm* f) {
        EXPECT_EQ(f->lblInstructions->text(), QStringLiteral("Select the items you wish to include in this report."));
        EXPECT_EQ(f->CheckedItems(), QStringList{QStringLiteral("Vinyl Co")});
        EXPECT_EQ(f->PickList->currentItem()->text(), QStringLiteral("Vinyl Co"));
        emit f->lblInvertSelection->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(f->CheckedItems(), QStringList{QStringLiteral("Signs Supply")});
        emit f->lblSelectAll->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(f->CheckedItems().size(), 2);
        emit f->lblSelectNone->linkActivated(QStringLiteral("#"));
        EXPECT_TRUE(f->CheckedItems().isEmpty());
        emit f->lblInvertSelection->linkActivated(QStringLiteral("#"));
        Click(f, "PreviewButton");
    });
    ASSERT_EQ(fCapture.Texts.size(), 1);
    EXPECT_TRUE(fCapture.Texts[0].contains(QStringLiteral("Materials Purchased From Signs Supply")));
    EXPECT_TRUE(fCapture.Texts[0].contains(QStringLiteral("Materials Purchased From Vinyl Co")));
}

INSTANTIATE_TEST_SUITE_P(SQLite, GeneralReportDialogs, ::testing::Values(TTestEngine::SQLite), EngineName);

// Every report's query gives the same rows on both engines: the reports
// print alike, word for word.
TEST(GeneralReportEngines, EveryReportPrintsTheSameOnBothEngines)
{
    TScratchDatabase sqlite;
    TScratchDatabase postgres;
    CREATE_SCRATCH_DATABASE_OR_SKIP(postgres, TTestEngine::PostgreSQL, QStringLiteral("qlrepeq"));
    CREATE_SCRATCH_DATABASE_OR_SKIP(sqlite, TTestEngine::SQLite, QStringLiteral("qlrepeq"));
    std::unique_ptr<TBroker> sqliteBroker;
    std::unique_ptr<TBroker> postgresBroker;
    struct TFill : ShopReports
    {
        using ShopReports::Body;
        using ShopReports::FillShop;
        void TestBody() override {}
    };
    TFill::FillShop(sqlite, sqliteBroker);
    TFill::FillShop(postgres, postgresBroker);

    auto both = [&](TBaseReportDM& aReport, TQLReportSettings& aSettings, const char* aWhat) {
        TBroker::SetDefault(sqliteBroker.get());
        const QStringList onSqlite = TFill::Body(aReport, aSettings);
        TBroker::SetDefault(postgresBroker.get());
        const QStringList onPostgres = TFill::Body(aReport, aSettings);
        EXPECT_FALSE(onSqlite.isEmpty()) << aWhat;
        EXPECT_EQ(onSqlite, onPostgres) << aWhat;
    };
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    const QDateTime end(QDate(2026, 12, 31), QTime(23, 59));
    {
        TOpenEstimatesReportDM dm;
        TQLOpenEstimatesReportSettings s;
        for (const QString& sort : dm.GetSortableFields()) {
            s.SortedBy = sort;
            both(dm, s, "open estimates");
        }
    }
    {
        TTransactionsByDateReportDM dm;
        TQLTransactionsByDateReportSettings s;
        s.StartDate = start;
        s.EndDate = end;
        s.ShowArchives = true;
        for (const QString& sort : dm.GetSortableFields()) {
            s.SortedBy = sort;
            both(dm, s, "transactions");
        }
        s.ShowCompletedOnly = true;
        s.ShowFinDocTypes = 2;
        both(dm, s, "completed jobs");
    }
    {
        TWIPReportDM dm;
        TWIPSummaryReportDM summary;
        TQLWipReportSettings s;
        for (QString sort : dm.GetSortableFields()) {
            s.SortedBy = sort.remove(QLatin1Char(' '));
            both(dm, s, "work in progress");
            both(summary, s, "work in progress summary");
        }
    }
    {
        TCustomerHistoryReportDM dm;
        TQLCustomerHistoryReportSettings s;
        s.StartDate = start;
        s.EndDate = end;
        s.UniqueListName = cOBrien;
        both(dm, s, "customer history");
    }
    {
        TConversionReportDM dm;
        TQLConversionReportSettings s;
        s.StartDate = start;
        s.EndDate = end;
        for (const QString& customer : {cAllCustomers, QStringLiteral("Acme")})
            for (const QString& group : TConversionReportDM::GroupChoices()) {
                s.Customer = customer;
                s.SortedBy = group;
                both(dm, s, "conversion");
            }
    }
    {
        TSalesBySalespersonReportDM dm;
        TQLSalesBySalespersonReportSettings s;
        s.StartDate = start;
        s.EndDate = end;
        s.Status = cAllStatuses;
        s.DetailedReport = true;
        for (const QString& who : {cAllSalespeople, QStringLiteral("Dana")})
            for (bool estimates : {false, true}) {
                s.SalespersonName = who;
                s.IncludeEstimates = estimates;
                both(dm, s, "sales");
            }
    }
    {
        TMaterialsByVendorReportDM dm;
        TQLMaterialsByVendorSettings s;
        s.VendorsToPrint = {QStringLiteral("Signs Supply"), QStringLiteral("Vinyl Co")};
        both(dm, s, "materials");
    }
    TBroker::SetDefault(nullptr);
    sqliteBroker->Disconnect();
    postgresBroker->Disconnect();
}

} // namespace
