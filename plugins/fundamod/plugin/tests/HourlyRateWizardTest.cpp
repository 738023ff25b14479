// The hourly-rate wizard as the host shows it: created by name from the real
// library, opened against the in-memory host, driven through its controls
// and the scripted dialog service.
#include "PluginHostTest.h"
#include "TestHost.h"

#include "Attribute.h"
#include "PersistentXML.h"
#include "kvError.h"
#include "kvPluginObject.h"
#include "kvuiDialogScript.h"
#include "kvuiModalResult.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace {

const QString cWizardID = QStringLiteral("F6ECC4AA226249CBBDA35AB30C88B9A8");
const QString cObjectID = QStringLiteral("Quillary:HourlyRateWizardObject");
const QString cDesign = QStringLiteral("qSystem - Design Labor Rate");
const QString cProduction = QStringLiteral("qSystem - Production Labor Rate");

Currency M(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

// A host whose first store of a plug-in object fails.
class TFailingStoreHost : public TTestHost
{
public:
    void StorePluginObject(const QString& aPluginID, const QString& aUniqueID,
                           TPersistentObject* aPluginObject) override
    {
        if (std::exchange(FailNext, false))
            throw EkvError(QStringLiteral("The database cannot be reached."));
        TTestHost::StorePluginObject(aPluginID, aUniqueID, aPluginObject);
    }
    bool FailNext = true;
};

class HourlyRateWizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host = TkvIntfPtr<TTestHost>(new TTestHost);
        Host->AddLaborRates(M("1"), M("2"));
        PluginModules->SetHost(Host->AsInterface());
    }
    void TearDown() override
    {
        Visual = {};
        PluginModules->ReleaseInstance(Plugin);
        PluginModules->SetHost(nullptr);
    }

    // Creates the wizard and shows it, which opens the worksheet.
    QWidget* Open()
    {
        Plugin = PluginModules->CreateVisualPlugin(QStringLiteral("HourlyRateWizard"));
        EXPECT_TRUE(Plugin);
        Visual = kvQuery<IkvVisualPlugin>(Plugin.Get());
        Form = Visual->GetForm();
        Form->show();
        return Form;
    }
    template <class T>
    T* Child(const QString& aName) const
    {
        T* child = Form->findChild<T*>(aName);
        EXPECT_TRUE(child) << aName.toStdString();
        return child;
    }
    // The stored worksheet, read back from the host's store.
    TPersistentObjectRef Stored() const
    {
        const auto it = Host->PluginObjects.constFind({cWizardID, cObjectID});
        return it == Host->PluginObjects.constEnd() ? TPersistentObjectRef() : TPersistentXML::ObjectFromXML(*it);
    }
    TTestLaborRate* Rate(const QString& aID) const
    {
        return static_cast<TTestLaborRate*>(Host->Lists[QStringLiteral("LaborRates_AcctLink")][aID].Get());
    }
    // Types an amount into one of the 40 expense lines, on their page.
    void TypeAmount(int aItem, const QString& aText) const
    {
        Child<QTabWidget>(QStringLiteral("pcWizard"))->setCurrentIndex(1);
        auto* edit = Child<QLineEdit>(QStringLiteral("HRWItemEdit%1").arg(aItem));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, aText);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    bool CanClose() const
    {
        bool canClose = true;
        Visual->CloseQuery(canClose);
        return canClose;
    }

    TkvIntfPtr<TTestHost> Host;
    TkvIntfPtr<IHYVisualPlugin> Plugin;
    TkvIntfPtr<IkvVisualPlugin> Visual;
    QWidget* Form = nullptr;
};

TEST_F(HourlyRateWizardTest, FirstOpeningStoresTheDefaultsAtOnce)
{
    TkvDialogScript script;
    Open();
    const TPersistentObjectRef stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Id(), cObjectID);
    EXPECT_EQ(stored->Attribute(QStringLiteral("HourlyRate"))->AsCurrency(), M("107.4074"));
    EXPECT_EQ(Child<QLineEdit>(QStringLiteral("HRWItemEdit40"))->text(), QStringLiteral("10,000.00"));
    EXPECT_EQ(Child<QLabel>(QStringLiteral("HRWItemCombo1"))->text(), QStringLiteral("Accountant"));
    EXPECT_TRUE(Child<QLineEdit>(QStringLiteral("HRWItemCombo34"))); // the "Other" lines are named by the user
    EXPECT_EQ(Child<QTabWidget>(QStringLiteral("pcWizard"))->count(), 4);
    EXPECT_FALSE(Child<QPushButton>(QStringLiteral("btnPrev"))->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(QStringLiteral("btnSave"))->isDefault());
}

TEST_F(HourlyRateWizardTest, TrailingEmptyEmployeesAreDroppedOnOpening)
{
    // A stored worksheet whose last three employees have neither a name nor
    // hours; the unnamed one with hours before them stays.
    auto worksheet = TPersistentObject::Create(QStringLiteral("TkvpboHRW"));
    worksheet->SetId(cObjectID);
    TAttribute* employees = worksheet->Attribute(QStringLiteral("Employees"));
    for (int i = 0; i < 4; ++i)
        employees->Insert(1, TPersistentObject::Create(QStringLiteral("TkvpboHRWEmployee")).Get());
    employees->Item(1)->Attribute(QStringLiteral("Hours"))->SetAsFloat(3);
    ASSERT_EQ(employees->Count(), 5);
    Host->StorePluginObject(cWizardID, cObjectID, worksheet.Get());

    TkvDialogScript script;
    Open();
    EXPECT_EQ(Child<QTableView>(QStringLiteral("grdEmployees"))->model()->rowCount(), 2);
}

TEST_F(HourlyRateWizardTest, ADamagedWorksheetIsReplacedByTheDefaults)
{
    Host->PluginObjects[{cWizardID, cObjectID}] = QStringLiteral("<TkvpboHRW><broken");
    TkvDialogScript script;
    Open();
    ASSERT_TRUE(Stored());
    EXPECT_EQ(Stored()->Attribute(QStringLiteral("HourlyRate"))->AsCurrency(), M("107.4074"));
}

// A stored worksheet whose hours no count holds (the wizard's own edits
// cannot enter them) is shown with the error, and is not stored again with
// a rate that does not follow from it.
TEST_F(HourlyRateWizardTest, AbsurdStoredHoursAreAnErrorNotAZeroRate)
{
    auto worksheet =
        kvObjectAs<TkvpboPluginObject>(TPersistentObject::Create(QStringLiteral("TkvpboHRW")), "plug-in object");
    worksheet->SetId(cObjectID);
    worksheet->RecalculateOff();
    TPersistentObject* owner = worksheet->Attribute(QStringLiteral("Employees"))->Item(0);
    owner->Attribute(QStringLiteral("Hours"))->SetAsFloat(9e6); // x 5 x 48 = 2,160,000,000 hours
    Host->StorePluginObject(cWizardID, cObjectID, worksheet.Get());

    TkvDialogScript script;
    script.Expect(QString(), mrOk);
    Open();
    ASSERT_EQ(script.Prompts().size(), 1);
    EXPECT_TRUE(TkvDialogScript::Words(script.Prompts()[0]).contains(QStringLiteral("billable hours per year")));
    Host->PluginObjects.clear(); // so that a store would show
    script.Expect(QString(), mrOk);
    QTest::mouseClick(Child<QPushButton>(QStringLiteral("btnSave")), Qt::LeftButton);
    ASSERT_EQ(script.Prompts().size(), 2);
    EXPECT_TRUE(TkvDialogScript::Words(script.Prompts()[1]).contains(QStringLiteral("billable hours per year")));
    EXPECT_TRUE(Host->PluginObjects.isEmpty());
}

TEST_F(HourlyRateWizardTest, ChangingThePeriodAsksWhetherToConvert)
{
    struct Case
    {
        int Answer;
        const char* Amount;
        const char* Total;
    };
    // Monthly to weekly: 1,300.00 x 12/52 = 300.00 a week, still 15,600.00 a
    // year; kept, 1,300.00 a week is 67,600.00 a year.
    for (const Case& c : {Case{mrYes, "300.00", "15,600.00"}, Case{mrNo, "1,300.00", "67,600.00"}}) {
        SCOPED_TRACE(c.Amount);
        TearDown();
        SetUp();
        TkvDialogScript script;
        Open();
        TypeAmount(40, QStringLiteral("0"));
        TypeAmount(7, QStringLiteral("1300"));
        script.Expect(QStringLiteral("Adjust figures to match new frequency?"), c.Answer);
        Child<QComboBox>(QStringLiteral("cbFrequency"))->setCurrentIndex(0);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(Child<QLineEdit>(QStringLiteral("HRWItemEdit7"))->text(), QString::fromLatin1(c.Amount));
        EXPECT_TRUE(Child<QLabel>(QStringLiteral("lblTotal"))->text().contains(QString::fromLatin1(c.Total)))
            << Child<QLabel>(QStringLiteral("lblTotal"))->text().toStdString();
    }
}

TEST_F(HourlyRateWizardTest, SaveWithNoStoresOnlyTheWorksheet)
{
    TkvDialogScript script;
    Open();
    TypeAmount(1, QStringLiteral("500"));
    script.Expect(QString(), mrNo);
    QTest::mouseClick(Child<QPushButton>(QStringLiteral("btnSave")), Qt::LeftButton);
    ASSERT_EQ(script.Prompts().size(), 1);
    EXPECT_TRUE(TkvDialogScript::Words(script.Prompts()[0])
                    .startsWith(QStringLiteral("Would you also like to update your Design and Production hourly rates "
                                               "with the calculated hourly rate of ")));
    // 10,500 x 12 = 126,000 + 34,666.6667 = 160,666.6667 / 1,440 = 111.5741.
    EXPECT_EQ(Stored()->Attribute(QStringLiteral("HourlyRate"))->AsCurrency(), M("111.5741"));
    EXPECT_TRUE(Host->StoreLog.isEmpty());
    EXPECT_EQ(Rate(cDesign)->GetBaseRate(), M("1"));
    EXPECT_EQ(Host->SystemSettings->ProfitLaborPercentage, 0);
    EXPECT_TRUE(CanClose());
}

TEST_F(HourlyRateWizardTest, SaveWithYesWritesTheRatesAndTheProfitShare)
{
    TkvDialogScript script;
    Open();
    script.Expect(QString(), mrYes);
    QTest::mouseClick(Child<QPushButton>(QStringLiteral("btnSave")), Qt::LeftButton);
    EXPECT_TRUE(TkvDialogScript::Words(script.Prompts().value(0)).contains(QStringLiteral("107.41 ?")));
    for (const QString& id : {cDesign, cProduction}) {
        EXPECT_EQ(Rate(id)->GetBaseRate(), M("107.4074")) << id.toStdString();
        EXPECT_EQ(Rate(id)->GetBaseRateInterval(), briHour);
    }
    // 120,000 / 1,440 = 83.3333; (107.4074 - 83.3333) / 107.4074 = 22.41 %.
    EXPECT_DOUBLE_EQ(Host->SystemSettings->ProfitLaborPercentage, 22.41);
    EXPECT_EQ(Host->StoreLog, (QStringList{QStringLiteral("qSystem - System Settings"), cDesign, cProduction}));
}

TEST_F(HourlyRateWizardTest, RefusedBelowTheManagementLevel)
{
    Host->PermissionLevel = plGeneralUser;
    TkvDialogScript script;
    script.Expect(QStringLiteral("Only a manager or an administrator can change the shop's hourly rates."), mrOk);
    Open();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(Stored());
    // Save does nothing either.
    QTest::mouseClick(Child<QPushButton>(QStringLiteral("btnSave")), Qt::LeftButton);
    EXPECT_FALSE(Stored());
}

TEST_F(HourlyRateWizardTest, CancelAsksOnceAndOnlyAfterChanges)
{
    TkvDialogScript script;
    Open();
    // Nothing changed: no question.
    QTest::mouseClick(Child<QPushButton>(QStringLiteral("btnCancel")), Qt::LeftButton);
    EXPECT_TRUE(script.Prompts().isEmpty());
    EXPECT_TRUE(CanClose());

    TearDown();
    SetUp();
    TkvDialogScript changed;
    Open();
    TypeAmount(2, QStringLiteral("250"));
    changed.Expect(QStringLiteral("Discard Changes?"), mrNo);
    QTest::mouseClick(Child<QPushButton>(QStringLiteral("btnCancel")), Qt::LeftButton);
    EXPECT_FALSE(CanClose()); // stays open with the edits
    // (10,000.00 + 250.00) x 12.
    EXPECT_TRUE(Child<QLabel>(QStringLiteral("lblTotal"))->text().contains(QStringLiteral("123,000.00")));
    changed.Expect(QStringLiteral("Discard Changes?"), mrYes);
    QTest::mouseClick(Child<QPushButton>(QStringLiteral("btnCancel")), Qt::LeftButton);
    EXPECT_TRUE(CanClose()); // and no second question
    EXPECT_EQ(changed.Prompts().size(), 2);
    // The stored worksheet is as it was.
    EXPECT_EQ(Stored()->Attribute(QStringLiteral("HourlyRate"))->AsCurrency(), M("107.4074"));
}

// An opening that fails (its worksheet cannot be stored) is said, and the
// wizard does not go on ignoring its controls as if it were still opening.
TEST_F(HourlyRateWizardTest, AFailedOpeningLeavesTheControlsAnswering)
{
    const QLocale previous;
    const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Host = TkvIntfPtr<TTestHost>(new TFailingStoreHost);
    Host->AddLaborRates(M("1"), M("2"));
    PluginModules->SetHost(Host->AsInterface());
    TkvDialogScript script;
    script.Expect(QStringLiteral("The database cannot be reached."), mrOk);
    Open();
    auto* model = Child<QComboBox>(QStringLiteral("cbProfitModel"));
    auto* amount = Child<QDoubleSpinBox>(QStringLiteral("edProfitAmount"));
    model->setCurrentIndex(1); // "A Fixed Amount"
    model->setCurrentIndex(0);
    EXPECT_EQ(amount->suffix(), QStringLiteral("%"));
    model->setCurrentIndex(1);
    EXPECT_EQ(amount->prefix(), QStringLiteral("$"));
}

TEST_F(HourlyRateWizardTest, SummaryAndProfitModel)
{
    const QLocale previous;
    const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TkvDialogScript script;
    Open();
    auto* model = Child<QComboBox>(QStringLiteral("cbProfitModel"));
    auto* amount = Child<QDoubleSpinBox>(QStringLiteral("edProfitAmount"));
    EXPECT_EQ(amount->prefix(), QStringLiteral("$"));
    model->setCurrentIndex(0); // "A Percentage"
    EXPECT_TRUE(Child<QComboBox>(QStringLiteral("cbProfitFrequency"))->isHidden());
    EXPECT_EQ(amount->suffix(), QStringLiteral("%"));
    // A percentage of 100 or more cannot be entered, nor a tax of 100 %.
    EXPECT_LT(amount->maximum(), 100);
    EXPECT_LT(Child<QDoubleSpinBox>(QStringLiteral("edIncomeTax"))->maximum(), 100);
    model->setCurrentIndex(1);
    EXPECT_FALSE(Child<QComboBox>(QStringLiteral("cbProfitFrequency"))->isHidden());

    Child<QTabWidget>(QStringLiteral("pcWizard"))->setCurrentIndex(3);
    EXPECT_FALSE(Child<QPushButton>(QStringLiteral("btnNext"))->isEnabled());
    const auto label = [this](int i) { return Child<QLabel>(QStringLiteral("lblSummary%1").arg(i))->text(); };
    EXPECT_EQ(label(2), QStringLiteral("You can bill your customers 1440 hours per year"));
    // Amounts carry the currency sign, as the rate below them does.
    EXPECT_EQ(label(1), QStringLiteral("Your annual overhead is $120,000.00"));
    EXPECT_TRUE(label(3).contains(QStringLiteral("$83.33"))) << label(3).toStdString();
    EXPECT_EQ(label(9), QStringLiteral("you have to charge your customers a grand total of $107.41 per hour to meet "
                                       "your goals."));
    EXPECT_TRUE(label(5).startsWith(QStringLiteral("With a tax rate of 25.00 percent, you must then earn an additional ")));
    EXPECT_TRUE(label(5).contains(QStringLiteral("34,666.67"))) << label(5).toStdString();
    // 107.4074 - 120,000 / 1,440 = 24.0741.
    EXPECT_TRUE(label(7).contains(QStringLiteral("24.07"))) << label(7).toStdString();
    EXPECT_TRUE(label(9).endsWith(QStringLiteral(" per hour to meet your goals.")));
    EXPECT_TRUE(Child<QLabel>(QStringLiteral("lblNoHours"))->isHidden());

    // The owner deleted with the "X" column: no billable hours, a rate of 0
    // and a word on why.
    Child<QTabWidget>(QStringLiteral("pcWizard"))->setCurrentIndex(2);
    auto* grid = Child<QTableView>(QStringLiteral("grdEmployees"));
    script.Expect(QStringLiteral("Delete selected employee?"), mrOk);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 2)).center());
    EXPECT_EQ(grid->model()->rowCount(), 0);
    Child<QTabWidget>(QStringLiteral("pcWizard"))->setCurrentIndex(3);
    EXPECT_EQ(label(2), QStringLiteral("You can bill your customers 0 hours per year"));
    EXPECT_FALSE(Child<QLabel>(QStringLiteral("lblNoHours"))->isHidden());
}

// The summary writes its amounts in the user's currency, as the worksheet's
// total does: 120,000.00 of overhead and a rate of 107.4074; the tax rate
// of 25 % with the user's decimal mark.
TEST_F(HourlyRateWizardTest, SummaryAmountsInTheUsersCurrency)
{
    struct TCase
    {
        QLocale Locale;
        QString Overhead, Rate, Tax;
    };
    const TCase cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("£120,000.00"), QStringLiteral("£107.41"),
         QStringLiteral("25.00")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("120.000,00\u00a0€"), QStringLiteral("107,41\u00a0€"),
         QStringLiteral("25,00")},
    };
    const QLocale previous;
    const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Locale.name().toStdString());
        QLocale::setDefault(c.Locale);
        TkvDialogScript script;
        Open();
        Child<QTabWidget>(QStringLiteral("pcWizard"))->setCurrentIndex(3);
        const auto label = [this](int i) { return Child<QLabel>(QStringLiteral("lblSummary%1").arg(i))->text(); };
        EXPECT_EQ(Child<QLabel>(QStringLiteral("lblTotal"))->text().toStdString(), c.Overhead.toStdString());
        EXPECT_EQ(label(1).toStdString(), (QStringLiteral("Your annual overhead is ") + c.Overhead).toStdString());
        EXPECT_EQ(label(9).toStdString(), (QStringLiteral("you have to charge your customers a grand total of ") +
                                           c.Rate + QStringLiteral(" per hour to meet your goals."))
                                              .toStdString());
        EXPECT_EQ(Child<QLabel>(QStringLiteral("lblHourlyRate"))->text().toStdString(), c.Rate.toStdString());
        EXPECT_TRUE(label(5).startsWith(QStringLiteral("With a tax rate of %1 percent").arg(c.Tax)))
            << label(5).toStdString();
        for (int i = 1; i <= 9; ++i)
            EXPECT_FALSE(label(i).contains(QLatin1Char('$'))) << label(i).toStdString();
        Visual = {};
        PluginModules->ReleaseInstance(Plugin);
    }
}

} // namespace
