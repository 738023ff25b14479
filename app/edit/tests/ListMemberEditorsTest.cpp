// The material and the other list-member editors on a real database:
// units, presets and coverage of the materials, the rate questions,
// passwords and levels, sales-tax groups, upcharge types, the labour
// item's time and rate source, the machine's production rates, status
// flags, cover letters and timesheet intervals.
#include "EditorTestSupport.h"
#include "kvuiEditCoverLetterForm.h"
#include "kvuiEditCustomMessageForm.h"
#include "kvuiEditDiscountForm.h"
#include "kvuiEditGarmentForm.h"
#include "kvuiEditLaborItemForm.h"
#include "kvuiEditLaborRateForm.h"
#include "kvuiEditLiquidForm.h"
#include "kvuiEditMachineForm.h"
#include "kvuiEditOneDimensionalItemForm.h"
#include "kvuiEditPartItemForm.h"
#include "kvuiEditSalesTaxForm.h"
#include "kvuiEditThreeDimItemForm.h"
#include "kvuiEditTwoDimItemForm.h"
#include "kvuiEditUpcharge.h"
#include "kvuiEditUserForm.h"
#include "louiEditJobStatusFlag.h"
#include "louiEditTimesheetIntervalForm.h"

#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "UiTestSupport.h"
#include "kvError.h"
#include "kvLists.h"
#include "kvWordProcessingFrame.h"
#include "kvuiListObjectNotInListDialog.h"
#include "kvuiLookupCombo.h"
#include "kvuiDialogScript.h"
#include "kvuiPartsTableModel.h"
#include "qlboCoverLetter.h"
#include "qlboCustomMessage.h"
#include "qlboDiscount.h"
#include "qlboGarment.h"
#include "qlboGarmentImageArea.h"
#include "qlboJobStatusFlag.h"
#include "qlboLaborItem.h"
#include "qlboLaborRate.h"
#include "qlboLiquidItem.h"
#include "qlboMachine.h"
#include "qlboOneDimensionalItem.h"
#include "qlboPartItem.h"
#include "qlboSalesTax.h"
#include "qlboThreeDimensionalItem.h"
#include "qlboTimesheet.h"
#include "qlboTwoDimensionalItem.h"
#include "qlboUpcharge.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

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
        ForgetCachedLists();
        fSettings = std::make_unique<TLoadedSettings>(euInches);
    }
    void TearDown() override
    {
        CloseOpenEditors();
        TBasicForm::SetPermissionLevelSource(nullptr);
        kvProcessEvents();
        for (const QString& name : std::as_const(fRegistered))
            kvgListRegistry->UnRegisterList(name);
        fSettings.reset();
        ModelDbTest::TearDown();
    }
    // Registers a list for this test only: the registry is shared by the
    // whole program, and a later test registering the same name would keep
    // this one's captions and flags.
    void Register(const char* aList, const char* aSingular, TkvListType aType)
    {
        const QString name = QString::fromLatin1(aList);
        if (!kvgListRegistry->FindList(name))
            fRegistered << name;
        kvgListRegistry->RegisterList(name, QString::fromLatin1(aSingular),
                                      QString::fromLatin1(aSingular) + QLatin1Char('s'), aType, QString(), {});
    }
    std::unique_ptr<TLoadedSettings> fSettings;
    QStringList fRegistered;
};

TObjectRef<TQLboLaborRate> StoredRate(const QString& aName, bool aDesign)
{
    auto rate = NewObject<TQLboLaborRate>("TQLboLaborRate");
    rate->SetUniqueListName(aName);
    rate->SetBaseRate(Currency::FromUnits(60));
    rate->SetIsDesignRate(aDesign);
    rate->Store();
    return rate;
}

// The names a look-up offers, in its order.
QStringList Offered(TkvLookupCombo* aCombo)
{
    QStringList names;
    for (int i = 0; i < aCombo->count(); ++i)
        names << aCombo->itemText(i);
    return names;
}

template <class TForm>
void CloseEditor(TForm* aEditor)
{
    aEditor->hide();
    kvProcessEvents();
    delete aEditor;
}

TObjectRef<TQLboUser> StoredUser(const QString& aName, const QString& aPassword, TkvUserPermissionLevel aLevel)
{
    auto user = NewObject<TQLboUser>("TQLboUser");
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
    auto part = NewObject<TQLboPartItem>("TQLboPartItem");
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
    auto trim = NewObject<TQLboOneDimensionalItem>("TQLboOneDimensionalItem");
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
        auto item = NewObject<TQLboTwoDimensionalItem>("TQLboTwoDimensionalItem");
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
    auto garment = NewObject<TQLboGarment>("TQLboGarment");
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
        auto liquid = NewObject<TQLboLiquidItem>("TQLboLiquidItem");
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
        auto rate = NewObject<TQLboLaborRate>("TQLboLaborRate");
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
    auto first = NewObject<TQLboUser>("TQLboUser");
    first->SetUniqueListName(QStringLiteral("Mia"));
    first->Permission()->SetPermissionLevel(plAdmin);
    auto* editor = Open<TEditUserForm>(first.Get());
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(RowCount(QStringLiteral("Users")), 1);

    // A second one may not; a typed pair that differs keeps OK disabled.
    auto second = NewObject<TQLboUser>("TQLboUser");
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
        auto t = NewObject<TQLboSalesTax>("TQLboSalesTax");
        t->SetUniqueListName(aName);
        t->SetTaxType(aType);
        t->SetPercentage(aPercent);
        t->Store();
        return t;
    };
    auto state = tax(QStringLiteral("State"), 6);
    auto county = tax(QStringLiteral("County"), 1.5);
    auto group = NewObject<TQLboSalesTax>("TQLboSalesTax");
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
    auto upcharge = NewObject<TQLboUpcharge>("TQLboUpcharge");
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

    auto message = NewObject<TQLboCustomMessage>("TQLboCustomMessage");
    auto* messages = Open<TEditCustomMessageForm>(message.Get());
    EXPECT_EQ(messages->windowTitle(), QStringLiteral("Custom Messages"));

    auto discount = NewObject<TQLboDiscount>("TQLboDiscount");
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

TEST_P(ListEditorDb, LabourItemTimeFollowsItsUnitAndItsRateSource)
{
    auto design = StoredRate(QStringLiteral("Layout"), true);
    auto item = NewObject<TQLboLaborItem>("TQLboLaborItem");
    item->SetUniqueListName(QStringLiteral("Weeding"));
    item->SetBaseRateInterval(briMinute);
    item->SetMinutes(90);
    item->SetUseCustomRate(false);
    auto* editor = Open<TEditLaborItemForm>(item.Get());
    auto* time = Child<QLineEdit>(editor, "edTime");
    auto* unit = Child<QComboBox>(editor, "cbTimeUnit");
    EXPECT_EQ(unit->currentText(), QStringLiteral("Minute(s)"));
    EXPECT_EQ(time->text(), QStringLiteral("90"));
    // Another unit shows the same time in it.
    unit->setCurrentIndex(0);
    EXPECT_EQ(item->GetBaseRateInterval(), briHour);
    EXPECT_EQ(time->text(), QStringLiteral("1.5"));
    EXPECT_EQ(item->Seconds(), 5400);
    TypeInto(time, QStringLiteral("2"));
    QTest::keyClick(time, Qt::Key_Tab);
    EXPECT_EQ(item->Seconds(), 7200);

    // The rate comes from the list until a custom one is chosen.
    auto* existing = Child<QRadioButton>(editor, "rbExistingRate");
    auto* custom = Child<QRadioButton>(editor, "rbCustomRate");
    auto* rates = Child<TkvLookupCombo>(editor, "cbLaborRate");
    auto* customRate = Child<QLineEdit>(editor, "edCustomRate");
    auto* per = Child<QComboBox>(editor, "cbCustomPer");
    EXPECT_TRUE(existing->isChecked());
    EXPECT_TRUE(rates->isEnabled());
    EXPECT_FALSE(customRate->isEnabled());
    EXPECT_FALSE(per->isEnabled());
    EXPECT_EQ(Offered(rates), QStringList{QStringLiteral("Layout")});
    custom->click();
    EXPECT_TRUE(item->UseCustomRate());
    EXPECT_FALSE(rates->isEnabled());
    EXPECT_TRUE(customRate->isEnabled());
    TypeInto(customRate, QStringLiteral("1.25"));
    per->setCurrentIndex(1);
    ASSERT_TRUE(item->GetCustomLaborRate());
    EXPECT_EQ(item->GetCustomLaborRate()->BaseRateInterval(), briMinute);
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(item->GetCustomLaborRate()->BaseRate(), Currency::Parse(QStringLiteral("1.25")));
    EXPECT_EQ(item->Seconds(), 7200);
    EXPECT_EQ(RowCount(QStringLiteral("LaborItems")), 1);

    // Opened again, each control shows what was stored.
    editor = Open<TEditLaborItemForm>(item.Get());
    EXPECT_EQ(Child<QComboBox>(editor, "cbTimeUnit")->currentText(), QStringLiteral("Hour(s)"));
    EXPECT_EQ(Child<QLineEdit>(editor, "edTime")->text(), QStringLiteral("2"));
    EXPECT_TRUE(Child<QRadioButton>(editor, "rbCustomRate")->isChecked());
    EXPECT_EQ(Child<QComboBox>(editor, "cbCustomPer")->currentText(), QStringLiteral("Minute"));
}

TEST_P(ListEditorDb, AnUnknownRateIsOfferedWithoutQuickAddAndCancelPutsTheBoxBack)
{
    auto production = StoredRate(QStringLiteral("Production"), false);
    auto item = NewObject<TQLboLaborItem>("TQLboLaborItem");
    item->SetUniqueListName(QStringLiteral("Install"));
    item->SetUseCustomRate(false);
    item->SetReferencedLaborRate(production.Get());
    Register("Machines", "Machine", ltMachine);
    auto machine = NewObject<TQLboMachine>("TQLboMachine");
    machine->SetListID(QStringLiteral("Machines"));
    machine->SetUniqueListName(QStringLiteral("Router"));
    machine->SetLaborRate(production.Get());
    for (TBasicEditListObjectForm* editor :
         std::initializer_list<TBasicEditListObjectForm*>{Open<TEditLaborItemForm>(item.Get()),
                                                          Open<TEditMachineForm>(machine.Get())}) {
        auto* rates = Child<TkvLookupCombo>(editor, "cbLaborRate");
        EXPECT_EQ(rates->currentText(), QStringLiteral("Production"));
        rates->setFocus();
        rates->lineEdit()->selectAll();
        QTest::keyClicks(rates->lineEdit(), QStringLiteral("Overtime"));
        bool offered = false;
        kvWhenModal([&] {
            auto* dialog = qobject_cast<TListObjectNotInListDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            offered = true;
            EXPECT_EQ(dialog->ListObjectClass(), QStringLiteral("TQLboLaborRate"));
            EXPECT_FALSE(Child<QPushButton>(dialog, "QuickAddButton")->isVisible());
            QTest::mouseClick(Child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
        });
        // Leaving the box settles it: the question, then the input ends.
        EXPECT_THROW(rates->Commit(), EkvSilentAbort);
        EXPECT_TRUE(offered);
        EXPECT_EQ(rates->currentText(), QStringLiteral("Production"));
        EXPECT_EQ(rates->Key(), production->Id());
        // The box is the window's focus again (the window itself need not
        // be active when the dialog closes offscreen).
        EXPECT_TRUE(editor->focusWidget() == rates || editor->focusWidget() == rates->lineEdit());
        CloseEditor(editor);
    }
    EXPECT_EQ(RowCount(QStringLiteral("LaborRates")), 1);
}

TEST_P(ListEditorDb, MachinesAreOfferedProductionRatesOnly)
{
    auto layout = StoredRate(QStringLiteral("Layout"), true);
    auto cutting = StoredRate(QStringLiteral("Cutting"), false);
    auto printing = StoredRate(QStringLiteral("Printing"), false);
    Register("Machines", "Machine", ltMachine);
    auto machine = NewObject<TQLboMachine>("TQLboMachine");
    machine->SetListID(QStringLiteral("Machines"));
    machine->SetUniqueListName(QStringLiteral("Plotter"));
    auto* editor = Open<TEditMachineForm>(machine.Get());
    auto* rates = Child<TkvLookupCombo>(editor, "cbLaborRate");
    QStringList offered = Offered(rates);
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Cutting"), QStringLiteral("Printing")}));
    rates->setFocus();
    rates->lineEdit()->selectAll();
    QTest::keyClicks(rates->lineEdit(), QStringLiteral("printing"));
    rates->Commit();
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    ASSERT_TRUE(machine->LaborRate());
    EXPECT_EQ(machine->LaborRate()->Id(), printing->Id());
    EXPECT_EQ(RowCount(QStringLiteral("Machines")), 1);

    // A rate that becomes a design rate leaves the machine's list.
    editor = Open<TEditMachineForm>(machine.Get());
    rates = Child<TkvLookupCombo>(editor, "cbLaborRate");
    cutting->SetIsDesignRate(true);
    cutting->Store();
    kvProcessEvents();
    EXPECT_EQ(Offered(rates), QStringList{QStringLiteral("Printing")});
}

TEST_P(ListEditorDb, ThreeDimensionalHeightTakesTheUnitItsListShows)
{
    Register("Blocks", "Block", ltThreeDimensionalItem);
    auto block = NewObject<TQLboThreeDimensionalItem>("TQLboThreeDimensionalItem");
    block->SetListID(QStringLiteral("Blocks"));
    block->Height()->SetMeasurement(12, euInches);
    auto* editor = Open<TEditThreeDimItemForm>(block.Get());
    EXPECT_TRUE(Child<QCheckBox>(editor, "cbAutoEnterSize")->isVisible());
    auto* heightUnits = Child<QComboBox>(editor, "cbHUnits");
    EXPECT_EQ(heightUnits->currentText(), QStringLiteral("Inches"));
    // The height's unit changed behind the window; a typed height is in
    // the unit the window shows.
    block->Height()->SetUnitType(euFeet);
    auto* height = Child<QLineEdit>(editor, "edHeight");
    TypeInto(height, QStringLiteral("18"));
    QTest::keyClick(height, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(block->Height()->GetValue(), 18);
    EXPECT_EQ(block->Height()->GetUnitType(), euInches);
    // The other lists set their own measure only, keeping the number.
    block->Depth()->SetMeasurement(2, euInches);
    Child<QComboBox>(editor, "cbDUnits")->setCurrentText(QStringLiteral("Feet"));
    EXPECT_EQ(block->Depth()->GetUnitType(), euFeet);
    EXPECT_DOUBLE_EQ(block->Depth()->GetValue(), 2);
    EXPECT_EQ(block->Height()->GetUnitType(), euInches);
}

TEST_P(ListEditorDb, StatusFlagTypeFollowsItsDropDown)
{
    auto flag = NewObject<TQLboJobStatusFlag>("TQLboJobStatusFlag");
    flag->SetUniqueListName(QStringLiteral("Awaiting Proof"));
    flag->SetStatusFlagType(sftEstimate);
    auto* editor = Open<TEditJobStatusFlagForm>(flag.Get());
    auto* type = Child<QComboBox>(editor, "cbStatusFlagType");
    EXPECT_EQ(type->currentText(), QStringLiteral("Estimates"));
    type->setCurrentIndex(2);
    EXPECT_EQ(flag->StatusFlagType(), sftPurchaseOrder);
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(RowCount(QStringLiteral("JobStatusFlags"), QStringLiteral("StatusFlagType = 2")), 1);
    // Cancel puts the type back.
    editor = Open<TEditJobStatusFlagForm>(flag.Get());
    Child<QComboBox>(editor, "cbStatusFlagType")->setCurrentIndex(0);
    QTest::mouseClick(editor->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(flag->StatusFlagType(), sftPurchaseOrder);
}

TEST_P(ListEditorDb, CoverLetterKeepsItsFormattingAndOlderPlainText)
{
    auto letter = NewObject<TQLboCoverLetter>("TQLboCoverLetter");
    letter->SetUniqueListName(QStringLiteral("Thanks"));
    letter->SetCoverLetterText(QStringLiteral("Dear customer,\nthank you & see you soon."));
    letter->Store();
    auto* editor = Open<TEditCoverLetterForm>(letter.Get());
    TWordProcessingFrame* frame = editor->LetterFrame();
    EXPECT_EQ(frame->PlainText(), QStringLiteral("Dear customer,\nthank you & see you soon."));
    EXPECT_FALSE(Child<QPlainTextEdit>(editor, "memoDescription")->isVisible());
    // Opened and confirmed untouched, the older text stays as it was.
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(letter->CoverLetterText(), QStringLiteral("Dear customer,\nthank you & see you soon."));

    // Bold typed in the frame is stored as rich text and comes back bold.
    editor = Open<TEditCoverLetterForm>(letter.Get());
    frame = editor->LetterFrame();
    frame->Editor->setFocus();
    frame->Editor->moveCursor(QTextCursor::End);
    frame->BoldButton->click();
    QTest::keyClicks(frame->Editor, QStringLiteral(" Bye"));
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(Qt::mightBeRichText(letter->CoverLetterText()));
    EXPECT_EQ(RowCount(QStringLiteral("CoverLetters"), QStringLiteral("CoverLetterText LIKE '%font-weight%'")), 1);
    editor = Open<TEditCoverLetterForm>(letter.Get());
    frame = editor->LetterFrame();
    EXPECT_TRUE(frame->PlainText().endsWith(QStringLiteral("soon. Bye")));
    frame->Editor->moveCursor(QTextCursor::End);
    EXPECT_TRUE(frame->BoldButton->isChecked());
    // Cancel after an edit leaves the stored letter alone.
    const QString stored = letter->CoverLetterText();
    QTest::keyClicks(frame->Editor, QStringLiteral("!"));
    QTest::mouseClick(editor->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(letter->CoverLetterText(), stored);
}

TEST_P(ListEditorDb, TimesheetIntervalNeedsADescriptionThatIsNotBlank)
{
    auto user = StoredUser(QStringLiteral("Bob"), QStringLiteral("pw"), plGeneralUser);
    auto interval = NewObject<TQLboTimesheetInterval>("TQLboTimesheetInterval");
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
    interval->SetStartDateTime(start);
    interval->SetEndDateTime(start.addSecs(3909));
    interval->SetUser(user.Get());
    auto* editor = Open<TEditTimesheetIntervalForm>(interval.Get());
    EXPECT_EQ(Child<QLabel>(editor, "lblElapsed")->text(), QStringLiteral("1h:05m:09s"));
    EXPECT_EQ(Child<QLabel>(editor, "lblUser")->text(), QStringLiteral("Bob"));
    auto* description = Child<QPlainTextEdit>(editor, "memoDescription");
    EXPECT_FALSE(editor->OKButton()->isEnabled());
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("   "));
    EXPECT_FALSE(editor->OKButton()->isEnabled());
    QTest::keyClick(description, Qt::Key_Return);
    EXPECT_FALSE(editor->OKButton()->isEnabled());
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClicks(description, QStringLiteral("Weeding"));
    EXPECT_TRUE(editor->OKButton()->isEnabled());
    auto* end = Child<QDateTimeEdit>(editor, "edEndTime");
    end->setDateTime(start.addSecs(7200));
    EXPECT_EQ(Child<QLabel>(editor, "lblElapsed")->text(), QStringLiteral("2h:00m:00s"));
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(interval->ElapsedSeconds(), 7200);
    EXPECT_EQ(RowCount(QStringLiteral("TimesheetIntervals")), 1);
}

INSTANTIATE_BOTH_ENGINES(ListEditorDb);
