// The system-settings record, its company logo and working week, on both
// engines.
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "kvAssert.h"
#include "qlboCompanyLogo.h"
#include "qlboControlData.h"
#include "qlboErrors.h"
#include "qlboHRW.h"
#include "qlboJobStatusFlag.h"
#include "qlboMeasure.h"
#include "qlboSalesTax.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboWorkHours.h"

#include <QDate>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

TObjectRef<TQLboSystemSettings> NewSettings()
{
    return NewObject<TQLboSystemSettings>("TQLboSystemSettings");
}

struct TLogoSize
{
    double Width;
    double Height;
};

TLogoSize Inches(TQLboCompanyLogo* aLogo)
{
    return {aLogo->Width()->ValueAsUnit(euInches), aLogo->Height()->ValueAsUnit(euInches)};
}

} // namespace

TEST(SystemSettings, NewRecordDefaultsAndTexts)
{
    auto settings = NewSettings();
    EXPECT_EQ(settings->Id(), QStringLiteral("qSystem - System Settings Object"));
    EXPECT_EQ(settings->NextEstimateNumber(), QStringLiteral("1000"));
    EXPECT_EQ(settings->DefaultProductionDays(), 1);
    EXPECT_EQ(settings->DefaultEstimateTitle(), QStringLiteral("Estimate"));
    EXPECT_EQ(settings->DefaultJobTitle(), QStringLiteral("Job"));
    EXPECT_EQ(settings->ProfitLaborPercentage(), 20);
    EXPECT_EQ(settings->DefaultUnits(), euInches);
    EXPECT_EQ(settings->DefaultSquareUnits(), euSqInches);
    EXPECT_EQ(settings->DefaultCubicUnits(), euCubicInches);
    EXPECT_EQ(settings->EstimateDefaultProductionDays(), 0);
    EXPECT_FALSE(settings->CheckedOut() || settings->PreloadLists() || settings->Q1DataImported()
                 || settings->WelcomeWizardCompleted());
    EXPECT_TRUE(settings->GetDefSalesTaxID().isEmpty());
    EXPECT_EQ(settings->DefaultJobStatusFlag(), nullptr);
    EXPECT_EQ(settings->EstimateSignatureLine(),
              QStringLiteral("By my signature, I authorize work to begin and agree to pay the above amount in full "
                             "according to the terms on this agreement."));
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(settings->CopyrightTextForProof(),
              QStringLiteral("This artwork is Copyright (c) %1 \r\nUse of this artwork by any party other than  for "
                             "any purpose whatever is prohibited without a signed release from ")
                  .arg(year));
    EXPECT_EQ(TQLboSystemSettings::CopyrightTextFor(QStringLiteral("Acme Signs"), 2024),
              QStringLiteral("This artwork is Copyright (c) 2024 Acme Signs\r\nUse of this artwork by any party other "
                             "than Acme Signs for any purpose whatever is prohibited without a signed release from "
                             "Acme Signs"));
    auto* week = settings->WorkHours();
    EXPECT_EQ(week->Monday(), 8);
    EXPECT_EQ(week->Friday(), 8);
    EXPECT_EQ(week->Sunday(), 0);
    ASSERT_NE(settings->HourlyRateWorksheet(), nullptr);
    EXPECT_EQ(settings->ShopInfo()->ListID(), QString());

    const std::pair<TQLUnit, std::pair<TQLUnit, TQLUnit>> units[] = {
        {euMeters, {euSqMeters, euCubicMeters}},
        {euFeet, {euSqFeet, euCubicFeet}},
        {euOunces, {euUnknown, euUnknown}},
        {euUnknown, {euUnknown, euUnknown}},
    };
    for (const auto& [unit, derived] : units) {
        settings->SetDefaultUnits(unit);
        EXPECT_EQ(settings->DefaultSquareUnits(), derived.first) << unit;
        EXPECT_EQ(settings->DefaultCubicUnits(), derived.second) << unit;
    }

    // Plug-ins see part of it.
    auto intf = qlQueryBo<IkvSystemSettings>(settings.Get());
    ASSERT_TRUE(intf);
    intf->SetProfitLaborPercentage(25);
    EXPECT_EQ(settings->ProfitLaborPercentage(), 25);
    EXPECT_EQ(intf->GetDefaultUnits(), euUnknown);
    EXPECT_FALSE(intf->GetCheckedOut());
}

TEST(SystemSettings, LoadedRecordGivesNewMeasuresTheirUnits)
{
    const auto unload = qScopeGuard([] { SetSystemSettings(nullptr); });
    auto settings = NewSettings();
    settings->SetDefaultUnits(euCentimeters);
    SetSystemSettings(settings.Get());
    EXPECT_EQ(SystemSettings, settings.Get());
    auto measure = NewObject<TQLboDistanceMeasure>("TQLboDistanceMeasure");
    EXPECT_EQ(measure->GetUnitType(), euCentimeters);
    SetSystemSettings(nullptr);
    EXPECT_EQ(SystemSettings, nullptr);
    EXPECT_EQ(NewObject<TQLboDistanceMeasure>("TQLboDistanceMeasure")->GetUnitType(), euUnknown);
}

TEST(CompanyLogo, SizeFollowsThePictureWithinTheCaps)
{
    struct TCase
    {
        int Pixels[2];        // width, height
        TLogoSize New;        // after the picture is set
        double SetWidth;      // then the width is set to this (inches; 0: not)
        TLogoSize AfterWidth; // and the size becomes
    };
    const TCase cases[] = {
        {{900, 600}, {3, 2}, 4.5, {4.5, 3}},
        {{3000, 600}, {10, 2}, 12, {7.75, 1.55}},
        {{1800, 1200}, {4.5, 3}, 0, {4.5, 3}}, // 4 in high, capped to 3
        {{600, 3000}, {0.6, 3}, 2, {2, 10}},   // the follower is not capped
    };
    for (const TCase& c : cases) {
        auto logo = NewObject<TQLboCompanyLogo>("TQLboCompanyLogo");
        logo->SetLogo(TestPng(c.Pixels[0], c.Pixels[1]));
        const TLogoSize fresh = Inches(logo.Get());
        EXPECT_NEAR(fresh.Width, c.New.Width, 1e-9) << c.Pixels[0] << "x" << c.Pixels[1];
        EXPECT_NEAR(fresh.Height, c.New.Height, 1e-9) << c.Pixels[0] << "x" << c.Pixels[1];
        if (c.SetWidth > 0)
            logo->Width()->SetMeasurement(c.SetWidth, euInches);
        const TLogoSize after = Inches(logo.Get());
        EXPECT_NEAR(after.Width, c.AfterWidth.Width, 1e-9) << c.Pixels[0] << "x" << c.Pixels[1];
        EXPECT_NEAR(after.Height, c.AfterWidth.Height, 1e-9) << c.Pixels[0] << "x" << c.Pixels[1];
        EXPECT_EQ(logo->LogoAsPicture().size(), QSize(c.Pixels[0], c.Pixels[1]));
    }
}

// A picture whose printed height is the height the logo has already: the
// height does not change, and the width must follow the picture still.
TEST(CompanyLogo, ThePictureSetsTheWidthWhenTheHeightStaysTheSame)
{
    auto logo = NewObject<TQLboCompanyLogo>("TQLboCompanyLogo");
    logo->Height()->SetMeasurement(1, euInches);
    logo->Width()->SetMeasurement(1, euInches);
    logo->SetLogo(TestPng(600, 300));
    EXPECT_NEAR(Inches(logo.Get()).Height, 1, 1e-9);
    EXPECT_NEAR(Inches(logo.Get()).Width, 2, 1e-9);
}

TEST(CompanyLogo, WithoutAPictureOrWithBytesThatAreNone)
{
    // Without a picture the sides are only capped.
    auto logo = NewObject<TQLboCompanyLogo>("TQLboCompanyLogo");
    logo->Width()->SetMeasurement(10, euInches);
    logo->Height()->SetMeasurement(1, euInches);
    EXPECT_EQ(Inches(logo.Get()).Width, 7.75);
    EXPECT_EQ(Inches(logo.Get()).Height, 1);
    EXPECT_TRUE(logo->LogoAsPicture().isNull());

    // Bytes that are no picture change nothing; an empty picture removes
    // the logo and its height.
    const QByteArray png = TestPng(900, 600);
    logo->SetLogo(png);
    EXPECT_THROW(logo->SetLogo("not a picture"), EQLboError);
    EXPECT_THROW(logo->LoadLogoFile(WriteTestFile(QStringLiteral("logo.png"), png.left(40))), EQLboError);
    EXPECT_EQ(logo->Logo(), png);
    logo->LoadLogoFile(WriteTestFile(QStringLiteral("logo.png"), png));
    EXPECT_EQ(Inches(logo.Get()).Width, 3);
    logo->SetLogo(QByteArray());
    EXPECT_TRUE(logo->Logo().isEmpty());
    EXPECT_EQ(Inches(logo.Get()).Height, 0);
    EXPECT_EQ(Inches(logo.Get()).Width, 3);
}

// Every write of the picture sizes the logo, the same picture again too.
TEST(CompanyLogo, WritingTheSamePictureAgainSizesItAgain)
{
    auto logo = NewObject<TQLboCompanyLogo>("TQLboCompanyLogo");
    const QByteArray png = TestPng(900, 600);
    logo->SetLogo(png);
    logo->Width()->SetMeasurement(1.5, euInches);
    ASSERT_NEAR(Inches(logo.Get()).Height, 1, 1e-9);
    logo->SetLogo(png);
    EXPECT_NEAR(Inches(logo.Get()).Height, 2, 1e-9);
    EXPECT_NEAR(Inches(logo.Get()).Width, 3, 1e-9);
}

TEST(CompanyLogo, MetricSidesKeepTheRatio)
{
    const auto unload = qScopeGuard([] { SetSystemSettings(nullptr); });
    auto settings = NewSettings();
    settings->SetDefaultUnits(euCentimeters);
    SetSystemSettings(settings.Get());
    auto logo = NewObject<TQLboCompanyLogo>("TQLboCompanyLogo");
    EXPECT_EQ(logo->Width()->GetUnitType(), euCentimeters);
    logo->SetLogo(TestPng(900, 600));
    EXPECT_EQ(logo->Height()->GetUnitType(), euCentimeters);
    EXPECT_NEAR(logo->Height()->GetValue(), 5.08, 1e-9);
    EXPECT_NEAR(logo->Width()->GetValue(), 7.62, 1e-9);
    // 25 cm is wider than 7.75 in: capped in centimetres, and the height
    // follows the capped width.
    logo->Width()->SetMeasurement(25, euCentimeters);
    EXPECT_NEAR(logo->Width()->GetValue(), 19.685, 1e-9);
    EXPECT_EQ(logo->Width()->GetUnitType(), euCentimeters);
    EXPECT_NEAR(logo->Height()->ValueAsUnit(euInches), 7.75 * 600 / 900, 1e-9);
    EXPECT_EQ(logo->Height()->GetUnitType(), euCentimeters);
}

class SystemSettingsDb : public ModelDbTest
{
};

TEST_P(SystemSettingsDb, StoredDefaultsRoundTripAndAnEmptyWeek)
{
    auto tax = NewObject<TQLboSalesTax>("TQLboSalesTax");
    tax->SetId(QStringLiteral("Default Sales Tax"));
    tax->SetUniqueListName(QStringLiteral("Default Sales Tax"));
    tax->SetPercentage(7);
    tax->StoreMe();
    StoredMember<TQLboJobStatusFlag>("TQLboJobStatusFlag", QStringLiteral("In Process"),
                                     QStringLiteral("qSystem - InProcessFlag"));

    auto settings = NewSettings();
    EXPECT_EQ(settings->GetDefSalesTaxID(), QStringLiteral("Default Sales Tax"));
    EXPECT_EQ(qlQueryBo<IkvSystemSettings>(settings.Get())->GetDefSalesTaxID(), QStringLiteral("Default Sales Tax"));
    ASSERT_NE(settings->DefaultJobStatusFlag(), nullptr);
    EXPECT_EQ(settings->DefaultJobStatusFlag()->UniqueListName(), QStringLiteral("In Process"));

    settings->ShopInfo()->SetCompanyName(QStringLiteral("Acme Signs"));
    settings->ShopInfo()->SetBCity(QStringLiteral("Town"));
    settings->CompanyLogo()->SetLogo(TestPng(900, 600));
    settings->WorkHours()->SetSaturday(4);
    settings->SetDefaultUnits(euFeet);
    settings->SetWelcomeWizardCompleted(true);
    settings->SetCopyrightTextForProof(TQLboSystemSettings::CopyrightTextFor(QStringLiteral("Acme Signs"), 2024));
    const QString copyright = settings->CopyrightTextForProof();
    settings->StoreMe();
    EXPECT_EQ(RowCount(QStringLiteral("ShopInfo")), 1);
    settings = {};

    auto stored = Reread<TQLboSystemSettings>("TQLboSystemSettings", kvSystemSettingsObjectID);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ShopInfo()->CompanyName(), QStringLiteral("Acme Signs"));
    EXPECT_EQ(stored->ShopInfo()->BCity(), QStringLiteral("Town"));
    EXPECT_EQ(stored->CompanyLogo()->LogoAsPicture().size(), QSize(900, 600));
    EXPECT_EQ(stored->CompanyLogo()->Width()->ValueAsUnit(euInches), 3);
    EXPECT_EQ(stored->WorkHours()->Saturday(), 4);
    EXPECT_EQ(stored->DefaultUnits(), euFeet);
    EXPECT_TRUE(stored->WelcomeWizardCompleted());
    // The defaults and texts come back as they were, line break included.
    EXPECT_EQ(stored->CopyrightTextForProof(), copyright);
    EXPECT_EQ(stored->EstimateSignatureLine(), NewSettings()->EstimateSignatureLine());
    EXPECT_EQ(stored->NextEstimateNumber(), QStringLiteral("1000"));
    EXPECT_EQ(stored->DefaultProductionDays(), 1);
    EXPECT_EQ(stored->DefaultEstimateTitle(), QStringLiteral("Estimate"));
    EXPECT_EQ(stored->DefaultJobTitle(), QStringLiteral("Job"));
    EXPECT_EQ(stored->ProfitLaborPercentage(), 20);
    EXPECT_FALSE(stored->CheckedOut() || stored->PreloadLists() || stored->Q1DataImported());
    EXPECT_EQ(stored->GetDefSalesTaxID(), QStringLiteral("Default Sales Tax"));
    EXPECT_EQ(stored->ControlData()->VersionString(), QStringLiteral("3.030"));
    ASSERT_NE(stored->DefaultSalesTax(), nullptr);
    EXPECT_EQ(stored->DefaultSalesTax()->Percentage(), 7);

    // A week without an open day is refused and the stored week stays.
    TQLboWorkHours* week = stored->WorkHours();
    for (auto setter : {&TQLboWorkHours::SetMonday, &TQLboWorkHours::SetTuesday, &TQLboWorkHours::SetWednesday,
                        &TQLboWorkHours::SetThursday, &TQLboWorkHours::SetFriday, &TQLboWorkHours::SetSaturday,
                        &TQLboWorkHours::SetSunday})
        (week->*setter)(0.9);
    try {
        stored->StoreMe();
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Must work at least one hour per week!"));
    }
    stored = {};
    auto again = Reread<TQLboSystemSettings>("TQLboSystemSettings", kvSystemSettingsObjectID);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->WorkHours()->Monday(), 8);
    EXPECT_EQ(again->WorkHours()->Saturday(), 4);
}

INSTANTIATE_BOTH_ENGINES(SystemSettingsDb);
