// The registries of general and list reports, the Reports menu's filter,
// and the report dialog's run from the registry: Preview keeps the dialog
// and its data module, Print closes it, options are stored on Preview and
// Close but never on Cancel.
#include "ReportsTestSupport.h"
#include "dmBaseReport.h"
#include "frmBaseReport.h"
#include "kvError.h"
#include "kvReportRegistries.h"
#include "kvuiModalResult.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class TTestReportDM : public TBaseGeneralReportDM
{
public:
    using TBaseGeneralReportDM::TBaseGeneralReportDM;
    int Runs = 0;

protected:
    void FillData() override { ++Runs; }
    void BuildBody(TkvReport& aReport) override
    {
        TkvBand band(TkvBandKind::MasterData, 8);
        band.AddText(QRectF(0, 0, 100, 8), QStringLiteral("run %1").arg(Runs), kvReportFont(10));
        aReport.AddBand(std::move(band));
    }
};

class TTestReportForm : public TBaseReportForm
{
public:
    TTestReportForm() { setWindowTitle(QStringLiteral("Test Report")); }
    int Stored = 0;
    int DMCreated = 0;
    int SettingsCreated = 0;

protected:
    TBaseReportDM* CreateReportDM() override
    {
        ++DMCreated;
        return new TTestReportDM(this);
    }
    TQLReportSettings* CreateSettings() override
    {
        ++SettingsCreated;
        return new TQLReportSettings;
    }
    void ApplyUIToSettings() override { ReportSettings()->ReportTitle = QStringLiteral("Title of the test"); }
    void StoreOptions() override { ++Stored; }
};

struct TCapturedOutput
{
    int Previews = 0;
    int Prints = 0;
    QString Caption;
    TkvReportTargets Saved = kvReportTargets();
    TCapturedOutput()
    {
        kvReportTargets().Preview = [this](const TkvReportLayout&, const QString& aCaption) {
            ++Previews;
            Caption = aCaption;
        };
        kvReportTargets().Print = [this](const TkvReportLayout&) { ++Prints; };
    }
    ~TCapturedOutput() { kvReportTargets() = Saved; }
};

// Runs aScript on the modal dialog once it is shown.
void WhenShown(std::function<void(TTestReportForm*)> aScript)
{
    QTimer::singleShot(0, [aScript] {
        auto* form = dynamic_cast<TTestReportForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        aScript(form);
    });
}

TEST(ReportRegistry, ARepeatedCaptionKeepsTheFirstRegistration)
{
    TkvReportRegistry registry;
    registry.RegisterReport(QStringLiteral("Open Estimates"), rcGeneral, 0, [] { return nullptr; });
    registry.RegisterReport(QStringLiteral("Open Estimates"), rcJobManagement, 1, {});
    registry.RegisterReport(QStringLiteral("open estimates"), rcGeneral, 0, {});
    ASSERT_EQ(registry.ReportCount(), 2);
    EXPECT_EQ(registry.GetReport(0)->Category, rcGeneral);
    EXPECT_EQ(registry.GetReport(0)->PermissionLevel, 0);
    EXPECT_TRUE(bool(registry.GetReport(0)->ReportFormClass));
    EXPECT_EQ(registry.GetReport(2), nullptr);
}

TEST(ReportRegistry, TheMenuListsByCaptionWhatTheUserMaySee)
{
    TkvReportRegistry registry;
    registry.RegisterReport(QStringLiteral("Sales by Salesperson"), rcGeneral, 1, {});
    registry.RegisterReport(QStringLiteral("Customer History"), rcJobManagement, 0, {});
    registry.RegisterReport(QStringLiteral("Phone List"), rcListReport, 0, {});
    registry.RegisterReport(QStringLiteral("Open Estimates"), rcGeneral, 0, {});
    EXPECT_EQ(registry.MenuCaptions(plGeneralUser),
              (QStringList{QStringLiteral("Customer History"), QStringLiteral("Open Estimates")}));
    EXPECT_EQ(registry.MenuCaptions(plManager),
              (QStringList{QStringLiteral("Customer History"), QStringLiteral("Open Estimates"),
                           QStringLiteral("Sales by Salesperson")}));
    EXPECT_EQ(registry.MenuCaptions(plAdmin).size(), 3);
}

TEST(ReportRegistry, AnUnknownCaptionIsAnError)
{
    TkvReportRegistry registry;
    registry.RegisterReport(QStringLiteral("Open Estimates"), rcGeneral, 0, {});
    try {
        registry.ShowReport(QStringLiteral("Open Jobs"), nullptr);
        FAIL() << "no error";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Open Jobs report not registered!"));
    }
}

TEST(ListReportRegistry, IdsCountFromTenThousandAndNamesTakeTheListName)
{
    TkvListReportRegistry registry;
    registry.RegisterReportDef(QStringLiteral("%s Phone List"), ltCustomer, nullptr);
    registry.RegisterReportDef(QStringLiteral("%s Phone List"), ltVendor, nullptr);
    registry.RegisterReportDef(QStringLiteral("%s Phone List"), ltCustomer, nullptr); // ignored
    ASSERT_EQ(registry.ListReportCount(), 2);
    EXPECT_EQ(registry.GetListReports(0)->UniqueID, 10000);
    EXPECT_EQ(registry.GetListReports(1)->UniqueID, 10001);
    EXPECT_EQ(registry.FindById(9999), nullptr);
    EXPECT_EQ(registry.FindById(10001)->ListType, ltVendor);
    EXPECT_EQ(registry.FindReportDef(QStringLiteral("%s Phone List"), ltVendor), registry.GetListReports(1));
    EXPECT_EQ(registry.FindReportDef(QStringLiteral("%s phone list"), ltVendor), nullptr);
    EXPECT_EQ(registry.GetListReports(0)->FormattedReportName(QStringLiteral("Customer")),
              QStringLiteral("Customer Phone List"));
    EXPECT_EQ(registry.EntriesForList(ltVendor, QStringLiteral("Vendor")),
              QStringList{QStringLiteral("Vendor Phone List=10001")});
    EXPECT_EQ(registry.NextReportNumber(), 10002);
    EXPECT_EQ(registry.NextReportNumber(), 10003);
}

TEST(ReportForm, PreviewTwiceReusesItsObjectsAndPrintCloses)
{
    TCapturedOutput output;
    TkvReportRegistry registry;
    registry.RegisterReport(QStringLiteral("Test Report"), rcGeneral, 0, [] { return new TTestReportForm; });
    int stored = -1, dms = -1, settings = -1;
    WhenShown([&](TTestReportForm* form) {
        EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("CaptionLabel"))->text(), QStringLiteral("Test Report"));
        Click(form, "PreviewButton");
        Click(form, "PreviewButton");
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(static_cast<TTestReportDM*>(form->ReportDM())->Runs, 2);
        Click(form, "PrintButton");
        stored = form->Stored;
        dms = form->DMCreated;
        settings = form->SettingsCreated;
    });
    EXPECT_EQ(registry.ShowReport(QStringLiteral("Test Report"), nullptr), mrOk);
    EXPECT_EQ(output.Previews, 2);
    EXPECT_EQ(output.Prints, 1);
    EXPECT_EQ(output.Caption, QStringLiteral("Title of the test"));
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(dms, 1);
    EXPECT_EQ(settings, 1);
}

// Return runs the report: its default button is the first action, not
// Close.
TEST(ReportForm, ReturnPreviewsTheReport)
{
    TCapturedOutput output;
    TTestReportForm form;
    bool stillOpen = false;
    WhenShown([&](TTestReportForm* f) {
        EXPECT_TRUE(f->findChild<QPushButton*>(QStringLiteral("PreviewButton"))->isDefault());
        QTest::keyClick(f, Qt::Key_Return);
        stillOpen = f->isVisible();
        Click(f, "CloseButton");
    });
    EXPECT_EQ(form.GoModal(static_cast<TPersistentObject*>(nullptr)), mrOk);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(output.Previews, 1);
    EXPECT_EQ(output.Prints, 0);
}

TEST(ReportForm, CloseStoresTheOptionsAndCancelDoesNot)
{
    TCapturedOutput output;
    for (const char* button : {"CloseButton", "CancelButton"}) {
        TTestReportForm form;
        int stored = -1;
        WhenShown([&](TTestReportForm* f) {
            Click(f, button);
            stored = f->Stored;
        });
        const int result = form.GoModal(static_cast<TPersistentObject*>(nullptr));
        EXPECT_EQ(result, QByteArray(button) == "CloseButton" ? mrOk : mrCancel);
        EXPECT_EQ(stored, QByteArray(button) == "CloseButton" ? 1 : 0) << button;
    }
    EXPECT_EQ(output.Previews + output.Prints, 0);
}

} // namespace
