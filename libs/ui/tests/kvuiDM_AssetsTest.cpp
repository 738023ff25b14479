#include "kvuiDM_Assets.h"

#include <QPixmap>

#include <gtest/gtest.h>

TEST(DM_Assets, GlyphsBelongToExactClassesOnly)
{
    ASSERT_NE(DM_Assets, nullptr);
    const std::pair<const char*, int> table[] = {
        {"TQLboEstimate", 0},  {"TQLboCustomer", 2},   {"TQLboSalesperson", 3},        {"TQLboLaborRate", 4},
        {"TQLboItem", 5},      {"TQLboSalesTax", 6},   {"TQLboVendor", 7},             {"TQLboUser", 10},
        {"TQLboPartItem", 12}, {"TQLboDimensionalItem", 13}, {"TQLboJob", 14},         {"TQLboTwoDimensionalItem", -1},
        {"TQLboPurchaseOrder", -1},
    };
    for (const auto& [name, index] : table)
        EXPECT_EQ(DM_Assets->GlyphIndexForClass(QString::fromLatin1(name)), index) << name;
    EXPECT_GE(DM_Assets->QLboClassImages.Count(), 16);

    QPixmap bitmap(3, 3);
    DM_Assets->GetGlyphForClass(QStringLiteral("TQLboTwoDimensionalItem"), bitmap);
    EXPECT_EQ(bitmap.size(), QSize(3, 3)); // unchanged
    DM_Assets->GetGlyphForClass(QStringLiteral("TQLboJob"), bitmap);
    EXPECT_EQ(bitmap.toImage(), DM_Assets->QLboClassImages.Image(14).convertToFormat(bitmap.toImage().format()));
}
