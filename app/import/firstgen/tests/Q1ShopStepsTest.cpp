// The shop defaults and the small lists: what each first-generation column
// becomes, with the built-in Ids, the rows passed over and the cut titles.
#include "Q1ImportTestSupport.h"

#include "kvLists.h"
#include "kvRegistry.h"
#include "qlboCompanyLogo.h"
#include "qlboDiscount.h"
#include "qlboJobStatusFlag.h"
#include "qlboLaborRate.h"
#include "qlboMeasure.h"
#include "qlboQuantityDiscount.h"
#include "qlboSalesTax.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>

namespace {

class Q1ShopSteps : public Q1ImportTest
{
};

TEST_F(Q1ShopSteps, ShopDefaultsBecomeTheBuiltInRatesTaxDiscountAndSettings)
{
    const QString title40 = QStringLiteral("Estimate for Signs and Banners of Quilla"); // 40 characters
    fgWriteImportTable(fFolder, QStringLiteral("shop"),
                       {{{"CombinedProductionRate", 60.0}, {"CombinedDesignRate", 75.5}, {"LogoWidth", 2.0},
                         {"LogoHeight", 1.25}, {"TaxRate", 8.25}, {"QDPBEvery", 10}, {"QDPercent", 1.5},
                         {"QDMax", 20.0}, {"DefEstimateTitle", title40}}});
    RunStep(&TkvQ1Importer::ImportShopDefaults);

    auto production = Member<TQLboLaborRate>(QStringLiteral("LaborRates_AcctLink"), QStringLiteral("Production"));
    ASSERT_TRUE(production);
    EXPECT_EQ(production->Id(), QStringLiteral("qSystem - Production Labor Rate"));
    EXPECT_EQ(production->BaseRate(), Currency::FromUnits(60));
    EXPECT_EQ(production->BaseRateInterval(), briHour);
    EXPECT_FALSE(production->IsDesignRate());
    auto design = Member<TQLboLaborRate>(QStringLiteral("LaborRates_AcctLink"), QStringLiteral("Design"));
    ASSERT_TRUE(design);
    EXPECT_EQ(design->Id(), QStringLiteral("qSystem - Design Labor Rate"));
    EXPECT_EQ(design->BaseRate(), Currency::Parse(QStringLiteral("75.5")));
    EXPECT_TRUE(design->IsDesignRate());

    // No DefSubstrate: the tax is called "Sales Tax", with its fixed Id.
    auto tax = Member<TQLboSalesTax>(QStringLiteral("SalesTaxes"), QStringLiteral("Sales Tax"));
    ASSERT_TRUE(tax);
    EXPECT_EQ(tax->Id(), QStringLiteral("Default Sales Tax"));
    EXPECT_EQ(tax->TaxType(), stRate);
    EXPECT_DOUBLE_EQ(tax->Percentage(), 8.25);
    ASSERT_TRUE(SystemSettings->GetDefaultSalesTax());
    EXPECT_EQ(SystemSettings->GetDefaultSalesTax()->Id(), QStringLiteral("Default Sales Tax"));

    // 1.5 % for every 10 pieces: 10 x 1.5 = 15 per step, at most 20.
    auto discount =
        Member<TQLboQuantityDiscount>(QStringLiteral("QuantityDiscounts"), QStringLiteral("Default Quantity Discount"));
    ASSERT_TRUE(discount);
    EXPECT_EQ(discount->Id(), QStringLiteral("qSystem - Default QuanDisc"));
    EXPECT_EQ(discount->GetNumPieces(), 10);
    EXPECT_DOUBLE_EQ(discount->GetDiscountPerNumPieces(), 15.0);
    EXPECT_DOUBLE_EQ(discount->GetMaxDiscount(), 20.0);

    // Titles cut to 35 characters; no "InvoiceTitle" in the first
    // generation's key gives "Invoice". The logo's size in inches.
    EXPECT_EQ(SystemSettings->GetDefaultEstimateTitle(), title40.left(35));
    EXPECT_EQ(SystemSettings->GetDefaultJobTitle(), QStringLiteral("Invoice"));
    EXPECT_EQ(SystemSettings->CompanyLogo()->Width()->GetUnitType(), euInches);
    EXPECT_DOUBLE_EQ(SystemSettings->CompanyLogo()->Width()->GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(SystemSettings->CompanyLogo()->Height()->GetValue(), 1.25);
    EXPECT_FALSE(SystemSettings->IsChanged());

    EXPECT_EQ(LogLines(QString()).filter(QRegularExpression(QStringLiteral("^(Production|Design) rate$|^Company Logo$|"
                                                                           "^Sales Tax$|^Quantity Discount$|^Miscellaneous "
                                                                           "settings$")))
                  .size(),
              6);
}

TEST_F(Q1ShopSteps, ANamedTaxMetricLogoAndTheInvoiceTitleOfTheFirstGeneration)
{
    RegGate->RegLMQuillary1()->WriteString(QString(), QStringLiteral("UseMM"), QStringLiteral("True"));
    RegGate->RegLMQuillary1()->WriteString(QString(), QStringLiteral("InvoiceTitle"), QStringLiteral("Work Order"));
    const auto restore = qScopeGuard([] {
        RegGate->RegLMQuillary1()->DeleteKey(QString(), QStringLiteral("UseMM"));
        RegGate->RegLMQuillary1()->DeleteKey(QString(), QStringLiteral("InvoiceTitle"));
    });
    fgWriteImportTable(fFolder, QStringLiteral("shop"),
                       {{{"LogoWidth", 50.0}, {"LogoHeight", 20.0}, {"DefSubstrate", QStringLiteral("County Tax")}}});
    RunStep(&TkvQ1Importer::ImportShopDefaults);

    EXPECT_EQ(Names(QStringLiteral("SalesTaxes")), QStringList{QStringLiteral("County Tax")});
    EXPECT_EQ(SystemSettings->GetDefaultSalesTax()->Id(), QStringLiteral("Default Sales Tax"));
    EXPECT_EQ(SystemSettings->GetDefaultJobTitle(), QStringLiteral("Work Order"));
    // No estimate title in the first generation: the shop's own stays.
    EXPECT_EQ(SystemSettings->GetDefaultEstimateTitle(), QStringLiteral("Estimate"));
    EXPECT_EQ(SystemSettings->CompanyLogo()->Width()->GetUnitType(), euMillimeters);
    EXPECT_DOUBLE_EQ(SystemSettings->CompanyLogo()->Width()->GetValue(), 50.0);
}

// A picture as PNG bytes: of one colour (a few bytes), or with every pixel
// different (about four bytes a pixel).
QByteArray Picture(int aWidth, int aHeight, bool aNoisy = false)
{
    QImage image(aWidth, aHeight, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    quint32 seed = 12345;
    if (aNoisy)
        for (int y = 0; y < aHeight; ++y)
            for (int x = 0; x < aWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                image.setPixel(x, y, seed >> 8);
            }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(Q1ShopSteps, TheLogoWithItsSizeAndLogosThatCannotBeRead)
{
    const QByteArray logo = Picture(4, 2);
    ASSERT_LT(logo.size(), 230); // held in the record whole
    fgWriteImportTable(fFolder, QStringLiteral("shop"), {{{"Logo", logo}, {"LogoWidth", 3.0}, {"LogoHeight", 1.5}}});
    RunStep(&TkvQ1Importer::ImportShopDefaults);
    EXPECT_EQ(SystemSettings->CompanyLogo()->Logo(), logo);
    EXPECT_DOUBLE_EQ(SystemSettings->CompanyLogo()->Width()->GetValue(), 3.0);
    EXPECT_DOUBLE_EQ(SystemSettings->CompanyLogo()->Height()->GetValue(), 1.5);

    // A logo of several KB, most of it in the blob file, comes in whole.
    const QByteArray large = Picture(60, 40, true);
    ASSERT_GT(large.size(), 4096);
    fgWriteImportTable(fFolder, QStringLiteral("shop"), {{{"Logo", large}, {"LogoWidth", 3.0}}});
    RunStep(&TkvQ1Importer::ImportShopDefaults);
    EXPECT_EQ(SystemSettings->CompanyLogo()->Logo(), large);
    EXPECT_TRUE(LogLines(QStringLiteral("Memo cut")).isEmpty());

    // A logo whose blob file is gone, and bytes that are no picture: the
    // logo stays as it was, the user is told, and the step goes on.
    fgWriteImportTable(fFolder, QStringLiteral("shop"), {{{"Logo", Picture(60, 40, true)}, {"TaxRate", 6.0}}});
    ASSERT_TRUE(QFile::remove(QDir(fFolder).filePath(QStringLiteral("shop.MB"))));
    RunStep(&TkvQ1Importer::ImportShopDefaults);
    fgWriteImportTable(fFolder, QStringLiteral("shop"), {{{"Logo", QByteArray("not a picture")}, {"TaxRate", 6.0}}});
    RunStep(&TkvQ1Importer::ImportShopDefaults);
    EXPECT_EQ(SystemSettings->CompanyLogo()->Logo(), large);
    EXPECT_EQ(LogLines(QStringLiteral("The logo is too large to be read and was not imported.")).size(), 1);
    EXPECT_EQ(LogLines(QStringLiteral("Memo cut")),
              QStringList{QStringLiteral("Memo cut: table shop, record 1, field Logo: only its first 230 bytes "
                                         "were read (the blob file shop.MB is missing).")});
    EXPECT_EQ(LogLines(QStringLiteral("The logo was not imported: ")).size(), 1);
    EXPECT_EQ(LogLines(QStringLiteral("Completed Shop Defaults")).size(), 4);
    EXPECT_DOUBLE_EQ(SystemSettings->GetDefaultSalesTax()->Percentage(), 6.0);
}

TEST_F(Q1ShopSteps, EstimateAndInvoiceTermsShareOneList)
{
    fgWriteImportTable(fFolder, QStringLiteral("terms"), {{{"Terms", QStringLiteral("50% deposit")}}});
    fgWriteImportTable(fFolder, QStringLiteral("invterms"),
                       {{{"Terms", QStringLiteral("Net 30")}}, {{"Terms", QStringLiteral("Due on receipt")}}});
    RunStep(&TkvQ1Importer::ImportEstimateTerms);
    RunStep(&TkvQ1Importer::ImportInvoiceTerms);

    EXPECT_EQ(Names(QStringLiteral("Terms")), (QStringList{"50% deposit", "Due on receipt", "Net 30"}));
    EXPECT_EQ(Member<TQLboTerms>(QStringLiteral("Terms"), QStringLiteral("50% deposit"))->GetTermsType(),
              ttEstimateTerms);
    EXPECT_EQ(Member<TQLboTerms>(QStringLiteral("Terms"), QStringLiteral("Net 30"))->GetTermsType(), ttInvoiceTerms);
    EXPECT_EQ(LogLines(QStringLiteral("Clearing List")).size(), 2);
    EXPECT_FALSE(kvgListRegistry->FindList(QStringLiteral("Terms"))->AutoRefresh());
}

TEST_F(Q1ShopSteps, RepeatLaborItemsPassOverDesignAndProductionInAnyCase)
{
    fgWriteImportTable(fFolder, QStringLiteral("shop"), {{{"CombinedProductionRate", 60.0}}});
    fgWriteImportTable(fFolder, QStringLiteral("rptlabor"),
                       {{{"Description", QStringLiteral("design")}, {"Rate", 99.0}},
                        {{"Description", QStringLiteral("PRODUCTION")}, {"Rate", 99.0}},
                        {{"Description", QStringLiteral("Sign Install")},
                         {"Rate", 45.5},
                         {"Longdesc", QStringLiteral("Installation on site")}}});
    RunStep(&TkvQ1Importer::ImportShopDefaults);
    RunStep(&TkvQ1Importer::ImportRepeatLaborItems);

    EXPECT_EQ(Names(QStringLiteral("LaborRates_AcctLink")), (QStringList{"Design", "Production", "Sign Install"}));
    auto install = Member<TQLboLaborRate>(QStringLiteral("LaborRates_AcctLink"), QStringLiteral("Sign Install"));
    EXPECT_EQ(install->BaseRate(), Currency::Parse(QStringLiteral("45.5")));
    EXPECT_EQ(install->Description(), QStringLiteral("Installation on site"));
    EXPECT_EQ(LogLines(QStringLiteral("Not Clearing List -- was cleared on labor rates import")).size(), 1);
    EXPECT_EQ(LogLines(QStringLiteral("Imported ")), QStringList{QStringLiteral("Imported Sign Install")});
}

// A row whose value cannot be read, or cannot be an amount, is skipped, and
// the log says which and why.
TEST_F(Q1ShopSteps, ARowThatCannotBeReadIsSkippedWithItsReason)
{
    fgWriteImportTable(fFolder, QStringLiteral("shop"), {{{"CombinedProductionRate", 60.0}}});
    fgWriteImportTable(fFolder, QStringLiteral("rptlabor"),
                       {{{"Description", QStringLiteral("Wiring")}, {"Rate", std::nan("")}},
                        {{"Description", QStringLiteral("Welding")}, {"Rate", 1e300}},
                        {{"Description", QStringLiteral("Sign Install")}, {"Rate", 45.5}}});
    RunStep(&TkvQ1Importer::ImportShopDefaults);
    RunStep(&TkvQ1Importer::ImportRepeatLaborItems);

    EXPECT_EQ(Names(QStringLiteral("LaborRates_AcctLink")), (QStringList{"Design", "Production", "Sign Install"}));
    const QStringList skipped = LogLines(QStringLiteral("Skipped "));
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_EQ(skipped[0], QStringLiteral("Skipped record 1 of the table rptlabor: The field Rate of record 1 of the "
                                         "table rptlabor of Quillary 1 cannot be read: it is not a number."));
    EXPECT_TRUE(skipped[1].startsWith(QStringLiteral("Skipped record 2 of the table rptlabor: The field Rate of record "
                                                     "2 of the table rptlabor of Quillary 1 cannot be read: ")))
        << skipped[1].toStdString();
    EXPECT_TRUE(skipped[1].contains(QStringLiteral("beyond the largest amount"))) << skipped[1].toStdString();
}

TEST_F(Q1ShopSteps, DiscountsSalespeopleAndTheBuiltInJobStatusFlags)
{
    fgWriteImportTable(fFolder, QStringLiteral("discount"),
                       {{{"Discount", QStringLiteral("Non-profit")}, {"Amount", 12.5}}});
    fgWriteImportTable(fFolder, QStringLiteral("salespeople"),
                       {{{"Name", QStringLiteral("Pat Quill")}}, {{"Name", QStringLiteral("Kim Ink")}}});
    fgWriteImportTable(fFolder, QStringLiteral("jobstatusflags"),
                       {{{"Description", QStringLiteral("Done")}},
                        {{"Description", QStringLiteral("Working")}},
                        {{"Description", QStringLiteral("Waiting on art")}}});
    RunStep(&TkvQ1Importer::ImportDiscounts);
    RunStep(&TkvQ1Importer::ImportSalespeople);
    RunStep(&TkvQ1Importer::ImportJobStatusFlags);

    EXPECT_DOUBLE_EQ(Member<TQLboDiscount>(QStringLiteral("Discounts"), QStringLiteral("Non-profit"))->Percentage(), 12.5);
    EXPECT_EQ(Names(QStringLiteral("Salespeople")), (QStringList{"Kim Ink", "Pat Quill"}));
    EXPECT_EQ(MemberByName(QStringLiteral("JobStatusFlags"), QStringLiteral("Done"))->Id(),
              QStringLiteral("qSystem - CompletedFlag"));
    EXPECT_EQ(MemberByName(QStringLiteral("JobStatusFlags"), QStringLiteral("Working"))->Id(),
              QStringLiteral("qSystem - InProcessFlag"));
    EXPECT_FALSE(MemberByName(QStringLiteral("JobStatusFlags"), QStringLiteral("Waiting on art"))
                     ->Id()
                     .startsWith(QStringLiteral("qSystem")));

    // One row: the completed flag alone.
    fgWriteImportTable(fFolder, QStringLiteral("jobstatusflags"), {{{"Description", QStringLiteral("Finished")}}});
    RunStep(&TkvQ1Importer::ImportJobStatusFlags);
    EXPECT_EQ(Names(QStringLiteral("JobStatusFlags")), QStringList{QStringLiteral("Finished")});
    EXPECT_EQ(MemberByName(QStringLiteral("JobStatusFlags"), QStringLiteral("Finished"))->Id(),
              QStringLiteral("qSystem - CompletedFlag"));
}

} // namespace
