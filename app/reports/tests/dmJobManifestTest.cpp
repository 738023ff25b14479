// The job manifest: groups unwrapped to their leaf lines at any depth, the
// materials each line's plug-in names, and the vendor columns of each.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "dmJobManifest.h"
#include "dmWorkOrder.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboPartItem.h"
#include "qlboVendor.h"

#include <QDir>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

TObjectRef<TQLboLineItem> ManifestLine(const QString& aDescription, const QString& aPlugin = QStringLiteral("PrintPlugin"))
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetDescription(aDescription);
    line->SetQuantity(3);
    line->SetPluginName(aPlugin);
    return line;
}

TEST(JobManifest, GroupsAreUnwrappedAndVendorsLookedUpPerMaterial)
{
    TkvPluginDetailsSource& plugins = kvPluginDetailsSource();
    const TkvPluginDetailsSource saved = plugins;
    // The guard restores the shared source even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] { plugins = saved; });
    // A name without a caption counts as an unregistered plug-in. The doubled ampersand is
    // expected to come out as a single one in the summary and the PDF.
    plugins.Caption = [](const QString& aName) {
        return aName == QLatin1String("PrintPlugin") ? QStringLiteral("Digital && Print") : QString();
    };
    plugins.Details = [](const QString&, TQLboLineItem* aLine, TkvPluginDetailsSource::TKind aKind) {
        EXPECT_EQ(aKind, TkvPluginDetailsSource::JobManifestDetails);
        // The line's description goes into the first material, so a row shows which line it came
        // from. Tape has neither ID nor list name and so has nothing to look up.
        return QStringLiteral(
                   "<LineItemDetails>"
                   "<Item><Description>Cast vinyl for %1</Description><Quantity>12 sq ft</Quantity>"
                   "<ID>VINYL</ID><ListName>PartItems</ListName></Item>"
                   "<Item><Description>Laminate</Description><Quantity>12 sq ft</Quantity>"
                   "<ID>LAM</ID><ListName>PartItems</ListName></Item>"
                   "<Item><Description>Tape</Description><Quantity>1</Quantity></Item>"
                   "</LineItemDetails>")
            .arg(aLine->Description());
    };
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    vendor->SetUniqueListName(QStringLiteral("Vinyl Depot"));
    vendor->SetPhone1(QStringLiteral("555-0123"));
    vendor->SetAccountNumber(QStringLiteral("AC-88"));
    auto vinyl = NewObject<TQLboPartItem>("TQLboPartItem");
    vinyl->SetVendor(vendor.Get());
    auto laminate = NewObject<TQLboPartItem>("TQLboPartItem");

    auto a = ManifestLine(QStringLiteral("Top sign"));
    auto outer = ManifestLine(QStringLiteral("Package"), QString());
    outer->SetIsGroupItem(true);
    auto inner = ManifestLine(QStringLiteral("Inner"), QString());
    inner->SetIsGroupItem(true);
    auto deep = ManifestLine(QStringLiteral("Deep decal"));
    auto unknown = ManifestLine(QStringLiteral("Library missing"), QStringLiteral("GonePlugin"));
    // The tree is Top sign, then Package holding Inner (with Deep decal) and Library missing. Read
    // depth first, its leaves give the three summary rows in that order.
    inner->AddLineItem(deep.Get());
    outer->AddLineItem(inner.Get());
    outer->AddLineItem(unknown.Get());
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetNumber(QStringLiteral("1001"));
    job->LineItem()->AddLineItem(a.Get());
    job->LineItem()->AddLineItem(outer.Get());

    TJobManifestReportDM dm;
    dm.Initialize(job.Get());
    dm.FindMember = [&](const QString& aList, const QString& aID) -> TObjectRef<TQLboListMember> {
        // A lookup for Tape would arrive with an empty list name and fail here.
        EXPECT_EQ(aList, QStringLiteral("PartItems"));
        if (aID == QLatin1String("VINYL"))
            return TObjectRef<TQLboListMember>(vinyl.Get());
        if (aID == QLatin1String("LAM"))
            return TObjectRef<TQLboListMember>(laminate.Get());
        return {};
    };
    TQLJobManifestReportSettings settings;
    settings.ReportTitle = QStringLiteral("Manifest for Job #1001");
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("manifest.pdf"));
    dm.ExportReport(&settings, file);

    ASSERT_EQ(dm.Summary().size(), 3);
    EXPECT_EQ(dm.Summary()[1].Description, QStringLiteral("Deep decal"));
    EXPECT_EQ(dm.Summary()[0].PluginName, QStringLiteral("Digital & Print"));
    // A line whose plug-in is unknown keeps its summary row, with an empty caption.
    EXPECT_EQ(dm.Summary()[2].PluginName, QString());
    ASSERT_EQ(dm.Details().size(), 6); // three materials of each registered line
    EXPECT_EQ(dm.Details()[0].Description, QStringLiteral("Cast vinyl for Top sign (12 sq ft)"));
    EXPECT_EQ(dm.Details()[0].Vendor, QStringLiteral("Vinyl Depot"));
    EXPECT_EQ(dm.Details()[0].AccountNumber, QStringLiteral("AC-88"));
    // Laminate is found but has no vendor, so a notice takes the vendor's place. Tape names no
    // list member, and its vendor columns stay blank.
    EXPECT_EQ(dm.Details()[1].Vendor, QStringLiteral("[No vendor associated with Laminate]"));
    EXPECT_EQ(dm.Details()[2].Vendor, QString());
    EXPECT_EQ(dm.Details()[2].Phone, QString());

    const QString text = Squeezed(PdfText(file));
    EXPECT_TRUE(text.contains(QStringLiteral("Manifest for Job #1001")));
    // Item numbers count the leaf lines and not the groups, which makes Deep decal item 2.
    EXPECT_TRUE(text.contains(QStringLiteral("Item 2 Detail: Digital & Print"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Item 3 Detail:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Cast vinyl for Deep decal (12 sq ft)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Vendor: Vinyl Depot")));
    EXPECT_FALSE(text.contains(QStringLiteral("Package")));
}

} // namespace
