// The material and the other list-member editors on a real SQLite
// database: units, presets and coverage of the materials, the rate
// questions, passwords and levels, sales-tax groups and upcharge types.
#include "EditorTestSupport.h"
#include "kvuiEditCustomMessageForm.h"
#include "kvuiEditDiscountForm.h"
#include "kvuiEditGarmentForm.h"
#include "kvuiEditLaborRateForm.h"
#include "kvuiEditLiquidForm.h"
#include "kvuiEditOneDimensionalItemForm.h"
#include "kvuiEditPartItemForm.h"
#include "kvuiEditSalesTaxForm.h"
#include "kvuiEditTwoDimItemForm.h"
#include "kvuiEditUpcharge.h"
#include "kvuiEditUserForm.h"

#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "UiTestSupport.h"
#include "kvLists.h"
#include "kvuiDialogScript.h"
#include "kvuiPartsTableModel.h"
#include "qlboCustomMessage.h"
#include "qlboDiscount.h"
#include "qlboGarment.h"
#include "qlboGarmentImageArea.h"
#include "qlboLaborRate.h"
#include "qlboLiquidItem.h"
#include "qlboOneDimensionalItem.h"
#include "qlboPartItem.h"
#include "qlboSalesTax.h"
#include "qlboTwoDimensionalItem.h"
#include "qlboUpcharge.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

template <class TForm>
TForm* Open(TQLboObject* aObject)
{
    auto* form = new TForm;
    form->GoModeless(aObject);
    QApplication::setActiveWindow(form);
    return form;
}

class ListEditorDb : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        kvgListRegistry->MarkAllListsForRefreshment();
        fSettings = std::make_unique<TLoadedSettings>(euInches);
    }
    void TearDown() override
    {
        CloseOpenEditors();
        TBasicForm::SetPermissionLevelSource(nullptr);
        kvProcessEvents();
        fSettings.reset();
        ModelDbTest::TearDown();
    }
    static void Register(const char* aList, const char* aSingular, TkvListType aType)
    {
        kvgListRegistry->RegisterList(QString::fromLatin1(aList), QString::fromLatin1(aSingular),
                                      QString::fromLatin1(aSingular) + QLatin1Char('s'), aType, QString(), {});
    }
    std::unique_ptr<TLoadedSettings> fSettings;
};

TObjectRef<TQLboUser> StoredUser(const QString& aName, const QString& aPassword, TkvUserPermissionLevel aLevel)
{
    auto user = New<TQLboUser>("TQLboUser");
    user->SetUniqueListName(aName);
    user->SetPassword(aPassword);
    user->Permission()->SetPermissionLevel(aLevel);
    user->Store();
    return user;
}

} // namespace

TEST_P(ListEditorDb, CostMarkupAndPriceFollowEachOtherAndLettersAreRefused)
{
    Register("Hardware", "Hardware Part", ltPartItem);
    auto part = New<TQLboPartItem>("TQLboPartItem");
    part->SetListID(QStringLiteral("Hardware"));
    part->SetUniqueListName(QStringLiteral("Standoff"));
    auto* editor = Open<TEditPartItemForm>(part.Get());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("New Hardware Part"));
    TypeInto(Child<QLineEdit>(editor, "edMarkup"), QStringLiteral("50"));
    QTest::keyClick(Child<QLineEdit>(editor, "edMarkup"), Qt::Key_Tab);
    auto* cost = Child<QLineEdit>(editor, "edCost");
    TypeInto(cost, QStringLiteral("12a.50"));
    EXPECT_EQ(cost->text(), QStringLiteral("12.50")); // the letter never got in
    QTest::keyClick(cost, Qt::Key_Tab);
    EXPECT_EQ(part->Cost(), Currency::FromString(QStringLiteral("12.5")).value());
    EXPECT_EQ(Child<QLineEdit>(editor, "edTotal")->text(), QStringLiteral("18.75"));
    TypeInto(cost, QStringLiteral("1,2"));
    EXPECT_TRUE(TBasicEditForm::IsMarkedInvalid(cost));
    {
        TkvDialogScript script;
        script.Expect(QString(), mrOk);
        QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
        ASSERT_EQ(script.Prompts().size(), 1);
        EXPECT_TRUE(script.Prompts().front().Text.startsWith(QStringLiteral("Cost: ")));
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(RowCount(QStringLiteral("PartItems")), 0);
}

TEST_P(ListEditorDb, UnitSwitchKeepsTheNumber)
{
    Register("Trims", "Trim", ltOneDimensionalItem);
    auto trim = New<TQLboOneDimensionalItem>("TQLboOneDimensionalItem");
    trim->SetListID(QStringLiteral("Trims"));
    trim->Length()->SetMeasurement(12, euInches);
    auto* editor = Open<TEditOneDimensionalItemForm>(trim.Get());
    auto* units = Child<QComboBox>(editor, "cbUnits");
    EXPECT_EQ(units->currentText(), QStringLiteral("Inches"));
    units->setCurrentText(QStringLiteral("Feet"));
    EXPECT_EQ(trim->Length()->GetUnitType(), euFeet);
    EXPECT_DOUBLE_EQ(trim->Length()->GetValue(), 12);
    EXPECT_EQ(Child<QLineEdit>(editor, "edLength")->text(), QStringLiteral("12.00"));
}

TEST_P(ListEditorDb, OnlySubstratesOfferTheAutomaticSize)
{
    Register("Substrates_AcctLink", "Substrate", ltTwoDimensionalItem);
    Register("Banners", "Banner", ltTwoDimensionalItem);
    for (const auto& [list, shown] : {std::pair{"Substrates_AcctLink", true}, std::pair{"Banners", false}}) {
        auto item = New<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem");
        item->SetListID(QString::fromLatin1(list));
        auto* editor = Open<TEditTwoDimItemForm>(item.Get());
        EXPECT_EQ(Child<QCheckBox>(editor, "cbAutoEnterSize")->isVisible(), shown) << list;
        editor->hide();
        kvProcessEvents();
        delete editor;
    }
}

TEST_P(ListEditorDb, GarmentPresetsReplaceTheAreasAndOneAreaIsNeeded)
{
    Register("Shirts", "Shirt", ltGarment);
    auto garment = New<TQLboGarment>("TQLboGarment");
    garment->SetListID(QStringLiteral("Shirts"));
    garment->SetUniqueListName(QStringLiteral("Tee"));
    auto* editor = Open<TEditGarmentForm>(garment.Get());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("There must be at least one image area defined"), mrOk);
        QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(editor->isVisible());
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(Child<QPushButton>(editor, "btnAddArea"), Qt::LeftButton);
    EXPECT_EQ(garment->ImageAreaCount(), 3);
    editor->ApplyPreset(QStringLiteral("Pocket T-Shirt"));
    ASSERT_EQ(garment->ImageAreaCount(), 8);
    EXPECT_EQ(garment->GetImageAreas(6)->Description(), QStringLiteral("On Pocket"));
    EXPECT_EQ(garment->GetImageAreas(7)->Description(), QStringLiteral("Above Pocket"));
    EXPECT_DOUBLE_EQ(garment->GetImageAreas(7)->Width()->GetValue(), 2);
    editor->ImageAreas()->SetCurrentRow(0);
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Are you sure you want to delete Front?"), mrCancel);
        QTest::mouseClick(Child<QPushButton>(editor, "btnDeleteArea"), Qt::LeftButton);
    }
    EXPECT_EQ(garment->ImageAreaCount(), 8);
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_EQ(RowCount(QStringLiteral("Garment")), 1);
}

TEST_P(ListEditorDb, LiquidCoverageFollowsTheContainerSize)
{
    Register("Paints", "Paint", ltLiquidItem);
    Register("InkjetInks", "Inkjet Ink", ltLiquidItem);
    for (const char* list : {"Paints", "InkjetInks"}) {
        auto liquid = New<TQLboLiquidItem>("TQLboLiquidItem");
        liquid->SetListID(QString::fromLatin1(list));
        liquid->GetVolume()->SetMeasurement(1, euQuarts);
        liquid->Coverage()->SetMeasurement(0, euSqFeet);
        auto* editor = Open<TEditLiquidForm>(liquid.Get());
        auto* coverage = Child<QLineEdit>(editor, "edCoverage");
        EXPECT_EQ(coverage->isVisible(), QLatin1String(list) == QLatin1String("Paints"));
        Child<QComboBox>(editor, "cbVolume")->setCurrentText(QStringLiteral("Gallons"));
        EXPECT_DOUBLE_EQ(liquid->Coverage()->GetValue(), 400); // 1 gallon
        auto* size = Child<QLineEdit>(editor, "edVolume");
        TypeInto(size, QStringLiteral("2"));
        QTest::keyClick(size, Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(liquid->Coverage()->GetValue(), 800);
        Child<QComboBox>(editor, "cbCoverage")->setCurrentText(QStringLiteral("Square Yards"));
        EXPECT_EQ(liquid->Coverage()->GetUnitType(), euSqYards);
        EXPECT_NEAR(liquid->Coverage()->GetValue(), 800.0 / 9, 1e-9);
        editor->hide();
        kvProcessEvents();
        delete editor;
    }
}

TEST_P(ListEditorDb, LabourRateQuestionsStopAtTheirBoundaries)
{
    const struct
    {
        const char* Rate;
        TQLBaseRateInterval Interval;
        const char* Question; // empty: none
    } cases[] = {
        {"20.00", briHour, ""},
        {"19.99", briHour, "fairly low hourly rate"},
        {"10.00", briMinute, ""},
        {"10.01", briMinute, "fairly high per-minute rate"},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto rate = New<TQLboLaborRate>("TQLboLaborRate");
        rate->SetUniqueListName(QStringLiteral("Rate %1").arg(++n));
        rate->SetBaseRateInterval(c.Interval);
        auto* editor = Open<TEditLaborRateForm>(rate.Get());
        TypeInto(Child<QLineEdit>(editor, "edBaseRate"), QString::fromLatin1(c.Rate));
        TkvDialogScript script;
        if (*c.Question) {
            script.Expect(QString(), [&](const TkvPrompt& aPrompt) {
                EXPECT_TRUE(aPrompt.Text.contains(QString::fromLatin1(c.Question))) << aPrompt.Text.toStdString();
                return TkvPromptAnswer::Result(mrYes);
            });
            script.Expect(QStringLiteral("The rate has been updated for you."), mrOk);
        }
        QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0) << c.Rate;
        EXPECT_EQ(rate->BaseRateInterval(), *c.Question ? TQLBaseRateInterval(1 - c.Interval) : c.Interval) << c.Rate;
        EXPECT_FALSE(editor->isVisible());
    }
}

TEST_P(ListEditorDb, PasswordsAreNeverShownAndBlankOnlyForTheFirstUser)
{
    TBasicForm::SetPermissionLevelSource([] { return std::optional<TkvUserPermissionLevel>(plAdmin); });
    // The first user may go without a password.
    auto first = New<TQLboUser>("TQLboUser");
    first->SetUniqueListName(QStringLiteral("Mia"));
    first->Permission()->SetPermissionLevel(plAdmin);
    auto* editor = Open<TEditUserForm>(first.Get());
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(RowCount(QStringLiteral("Users")), 1);

    // A second one may not; a typed pair that differs keeps OK disabled.
    auto second = New<TQLboUser>("TQLboUser");
    second->SetUniqueListName(QStringLiteral("Bob"));
    editor = Open<TEditUserForm>(second.Get());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Password cannot be blank if more than one user is defined."), mrOk);
        QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(editor->isVisible());
    TypeInto(Child<QLineEdit>(editor, "edPassword"), QStringLiteral("s3cret"));
    TypeInto(Child<QLineEdit>(editor, "edConfirmPassword"), QStringLiteral("s3cre"));
    EXPECT_FALSE(editor->OKButton()->isEnabled());
    QTest::keyClick(Child<QLineEdit>(editor, "edConfirmPassword"), Qt::Key_Return);
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClicks(Child<QLineEdit>(editor, "edConfirmPassword"), QStringLiteral("t"));
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(second->CheckPassword(QStringLiteral("s3cret")));

    // Opened again: nothing shown, and left empty the password stays.
    editor = Open<TEditUserForm>(second.Get());
    EXPECT_TRUE(Child<QLineEdit>(editor, "edPassword")->text().isEmpty());
    EXPECT_TRUE(Child<QLineEdit>(editor, "edConfirmPassword")->text().isEmpty());
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(second->CheckPassword(QStringLiteral("s3cret")));
    // The first user, still without one, must now choose one.
    editor = Open<TEditUserForm>(first.Get());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Password cannot be blank if more than one user is defined."), mrOk);
        QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(editor->isVisible());
}

TEST_P(ListEditorDb, BuiltInAdministratorAndLevelsByWhoIsLoggedIn)
{
    auto admin = TQLboUser::CreateDefaultAdmin();
    admin->SetPassword(QStringLiteral("pw"));
    admin->Store();
    auto bob = StoredUser(QStringLiteral("Bob"), QStringLiteral("pw"), plGeneralUser);
    TBasicForm::SetPermissionLevelSource([] { return std::optional<TkvUserPermissionLevel>(plAdmin); });
    auto* editor = Open<TEditUserForm>(admin.Get());
    EXPECT_FALSE(Child<QLineEdit>(editor, "edUNL")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(editor, "cbPermissionLevel")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(editor, "lblAdminNote")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(editor, "edPassword"));
    editor->hide();
    kvProcessEvents();
    delete editor;
    editor = Open<TEditUserForm>(bob.Get());
    auto* level = Child<QComboBox>(editor, "cbPermissionLevel");
    EXPECT_TRUE(Child<QGroupBox>(editor, "gbPermission")->isVisible());
    EXPECT_TRUE(Child<QLabel>(editor, "lblLevel")->text().startsWith(QStringLiteral("General Users are restricted from:")));
    level->setCurrentIndex(plManager);
    EXPECT_EQ(Child<QLabel>(editor, "lblLevel")->text(),
              QStringLiteral("Managers are restricted from:\n- Changing the global system settings\n"
                             "- Deleting / deactivating users"));
    EXPECT_EQ(bob->PermissionLevel(), plManager);
    editor->hide();
    kvProcessEvents();
    delete editor;
    TBasicForm::SetPermissionLevelSource([] { return std::optional<TkvUserPermissionLevel>(plManager); });
    editor = Open<TEditUserForm>(bob.Get());
    EXPECT_FALSE(Child<QGroupBox>(editor, "gbPermission")->isVisible());
}

TEST_P(ListEditorDb, SalesTaxGroupsNeverIncludeThemselvesAndKeepTheirSumAsARate)
{
    const auto tax = [](const QString& aName, double aPercent, TQLboSalesTaxType aType = stRate) {
        auto t = New<TQLboSalesTax>("TQLboSalesTax");
        t->SetUniqueListName(aName);
        t->SetTaxType(aType);
        t->SetPercentage(aPercent);
        t->Store();
        return t;
    };
    auto state = tax(QStringLiteral("State"), 6);
    auto county = tax(QStringLiteral("County"), 1.5);
    auto group = New<TQLboSalesTax>("TQLboSalesTax");
    group->SetUniqueListName(QStringLiteral("State"));
    auto* editor = Open<TEditSalesTaxForm>(group.Get());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Sales Tax Rate"));
    Child<QComboBox>(editor, "RateTypeCombo")->setCurrentIndex(1);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Sales Tax Group"));
    EXPECT_EQ(editor->RateNames(), QStringList{QStringLiteral("County")}); // its own name left out
    group->SetUniqueListName(QStringLiteral("Both"));
    editor->hide();
    kvProcessEvents();
    delete editor;
    editor = Open<TEditSalesTaxForm>(group.Get());
    EXPECT_EQ(editor->RateNames(), (QStringList{QStringLiteral("State"), QStringLiteral("County")}));
    auto* rates = Child<QListWidget>(editor, "clbRates");
    for (int i = 0; i < rates->count(); ++i)
        rates->item(i)->setCheckState(Qt::Checked);
    EXPECT_EQ(group->SalesTaxCount(), 2);
    EXPECT_EQ(Child<QLineEdit>(editor, "edPercentage")->text(), QStringLiteral("7.50"));
    EXPECT_FALSE(Child<QLineEdit>(editor, "edPercentage")->isEnabled());
    Child<QComboBox>(editor, "RateTypeCombo")->setCurrentIndex(0);
    EXPECT_EQ(group->SalesTaxCount(), 0);
    EXPECT_DOUBLE_EQ(group->Percentage(), 7.5);
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    // Stored, its type is fixed.
    editor = Open<TEditSalesTaxForm>(group.Get());
    EXPECT_FALSE(Child<QComboBox>(editor, "RateTypeCombo")->isEnabled());
}

TEST_P(ListEditorDb, UpchargeTypesCaptionsAndRanges)
{
    auto upcharge = New<TQLboUpcharge>("TQLboUpcharge");
    auto* editor = Open<TEditUpchargeForm>(upcharge.Get());
    auto* task = Child<QComboBox>(editor, "cbTask");
    auto* unit = Child<QComboBox>(editor, "cbUnit");
    unit->setCurrentIndex(1);
    EXPECT_EQ(upcharge->GetUpchargeType(), utDesignPercent);
    task->setCurrentIndex(1);
    EXPECT_EQ(upcharge->GetUpchargeType(), utProductionPercent);
    task->setCurrentIndex(2);
    EXPECT_EQ(upcharge->GetUpchargeType(), utDollarAmount);
    EXPECT_FALSE(unit->isVisible());
    EXPECT_FALSE(Child<QLineEdit>(editor, "edValue")->isVisible());
    EXPECT_TRUE(Child<QLineEdit>(editor, "edAmount")->isVisible());

    auto message = New<TQLboCustomMessage>("TQLboCustomMessage");
    auto* messages = Open<TEditCustomMessageForm>(message.Get());
    EXPECT_EQ(messages->windowTitle(), QStringLiteral("Custom Messages"));

    auto discount = New<TQLboDiscount>("TQLboDiscount");
    discount->SetUniqueListName(QStringLiteral("Big"));
    auto* discounts = Open<TEditDiscountForm>(discount.Get());
    auto* percent = Child<QLineEdit>(discounts, "edPercentage");
    TypeInto(percent, QStringLiteral("150"));
    EXPECT_TRUE(TBasicEditForm::IsMarkedInvalid(percent));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Percentage must be from -100 to 100."), mrOk);
        QTest::mouseClick(discounts->OKButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(discounts->isVisible());
    TypeInto(percent, QStringLiteral("-100"));
    QTest::mouseClick(discounts->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(discounts->isVisible());
    EXPECT_DOUBLE_EQ(discount->Percentage(), -100);
}

INSTANTIATE_TEST_SUITE_P(SQLite, ListEditorDb, ::testing::Values(TTestEngine::SQLite), EngineName);
