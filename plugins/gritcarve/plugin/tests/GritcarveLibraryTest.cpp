// The sandblasted-sign library as the program meets it: loaded by the host
// module from the plug-ins folder, its registrations, its sample data, and
// its window in the host's pricing window on a real database: the controls
// shown for what is chosen, the substrate's size taken over, the preview of
// the leafed share, a quantity that cannot be priced, the line written
// back on OK, and look-ups that follow their lists while the window is open.
#include "kvuiPluginHostForm.h"

#include "HostTestSupport.h"
#include "PersistentModel.h"
#include "PersistentXML.h"
#include "PluginHostDbTest.h"
#include "kvLists.h"
#include "kvModuleManager.h"
#include "kvPluginDefaultData.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace HostTest;

namespace {

const QString Gritcarve = QStringLiteral("GritcarvePlugin");
const QString GritcarveID = QStringLiteral("95E32A1B8D4E48B9B7F4E4EEE13BF4E5");
const QString LeafsList = QStringLiteral("AD02C3F3E6934A8D932A38675E8DDBAF");
const QString MasksList = QStringLiteral("83A0F0D33ED04A63AE0A1FBAE0D86799");
const QString FirstUse = QStringLiteral("Since this is the first time you are using the Sandblasted Signs plugin, "
                                        "some default data needs to be added to your database.");
const QString ConfigureQuestion =
    QStringLiteral("You haven't configured this plugin yet; would you like to configure it's settings now?");
const QString GoldLeaf = QStringLiteral("23k Gold Leaf - Loose - By The Book");

Currency Money(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

// The sample data, from a plug-in made the way the host makes one.
QString SampleData(bool* aOffered = nullptr)
{
    auto pricing = kvQuery<IkvPricingPlugin>(PluginModuleManager->CreateVisualPlugin(Gritcarve));
    if (!pricing)
        return QString();
    if (aOffered)
        *aOffered = pricing->HasDefaultData();
    const QString data = pricing->GetDefaultData();
    TkvIntfPtr<IHYVisualPlugin> visual = kvQuery<IHYVisualPlugin>(pricing);
    pricing = nullptr;
    PluginModuleManager->ReleaseInstance(visual);
    return data;
}

TEST(GritcarveLibrary, RegistersItsPluginItsListsAndItsClasses)
{
    const TkvVisualPluginDescriptor* visual = HydraHostDatamodule->GetDescriptor(Gritcarve);
    ASSERT_TRUE(visual);
    EXPECT_EQ(visual->Caption(), QStringLiteral("Sandblasted Signs"));
    EXPECT_EQ(visual->ID(), GritcarveID);
    EXPECT_EQ(visual->RootMenu(), kvrmQuickQuote);
    EXPECT_EQ(visual->Category(), QString());
    EXPECT_GE(visual->ImageIndex(), 0);
    const TkvPluginDescriptor* pricing = PluginModuleManager->FindPluginDescriptor(Gritcarve);
    ASSERT_TRUE(pricing);
    // The pricing window's title, as the other pricing plug-ins give theirs.
    EXPECT_EQ(pricing->Description, QStringLiteral("Sandblasted Signs"));
    EXPECT_TRUE(pricing->Supports(IkvPricingPlugin::IID));

    struct TRow
    {
        QString Name;
        const char* Singular;
        const char* Plural;
        TkvListType Type;
        qint32 Help;
    };
    const TRow rows[] = {
        {QStringLiteral("TransferTapes"), "Transfer Tape", "Transfer Tapes", ltTwoDimensionalItem, 1720},
        {QStringLiteral("Paints"), "Paint", "Paints", ltLiquidItem, 1880},
        {QStringLiteral("Substrates_AcctLink"), "Substrate", "Substrates", ltTwoDimensionalItem, 1710},
        {MasksList, "Sandblast Mask", "Sandblast Masks", ltTwoDimensionalItem, 2631},
        {LeafsList, "Leaf", "Leafs", ltTwoDimensionalItem, 2630},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name.toStdString());
        const TkvCachedList* list = kvgListRegistry->FindList(row.Name);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->DisplayNameSingular(), QLatin1String(row.Singular));
        EXPECT_EQ(list->DisplayNamePlural(), QLatin1String(row.Plural));
        EXPECT_EQ(list->ListType(), row.Type);
        EXPECT_TRUE(list->PluginIDList().contains(GritcarveID));
        EXPECT_TRUE(list->ShowInItemsMenu());
        EXPECT_EQ(list->ListMemberEditorPluginName(), QString());
        // A list another library registered first keeps that library's
        // category and help; the lists named by ID are the sign library's.
        if (row.Name == MasksList || row.Name == LeafsList) {
            EXPECT_EQ(list->Category(), QStringLiteral("Sandblasted Signs"));
        }
        if (list->Category() == QStringLiteral("Sandblasted Signs")) {
            EXPECT_EQ(list->HelpContext(), row.Help);
        }
    }
    EXPECT_TRUE(TPersistentModel::Live()->FindClass(QStringLiteral("TkvpboGritcarveLineItem")));
    EXPECT_TRUE(TPersistentModel::Live()->FindClass(QStringLiteral("TkvpboGritcarveSettings")));
}

class GritcarveHost : public PluginHostDbTest
{
protected:
    void SetUp() override
    {
        PluginHostDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Services = HydraHostDatamodule->HostServices();
        ASSERT_TRUE(Services);
    }

    // A substrate whose size goes into the line when it is chosen.
    void AddSubstrate(const QString& aName, bool aAutoEnterSize)
    {
        static int count = 0;
        ++count;
        const auto id = [](char aKind) {
            return QStringLiteral("5B57A7E%1%2").arg(QLatin1Char(aKind)).arg(count, 24, 10, QLatin1Char('0'));
        };
        const QString xml =
            QStringLiteral("<TQLboTwoDimensionalItem><Id>%1</Id><Active>true</Active><Description>%2 board"
                           "</Description><ListID>Substrates_AcctLink</ListID><UniqueListName>%2</UniqueListName>"
                           "<AutoEnterSize>%3</AutoEnterSize><Total>40.0000</Total><Cost>20.0000</Cost>"
                           "<Height><TQLboDistanceMeasure><Id>%4</Id><QLUnit>1</QLUnit><Value>36</Value>"
                           "</TQLboDistanceMeasure></Height><Width><TQLboDistanceMeasure><Id>%5</Id><QLUnit>1"
                           "</QLUnit><Value>24</Value></TQLboDistanceMeasure></Width></TQLboTwoDimensionalItem>")
                .arg(id('0'), aName, aAutoEnterSize ? QStringLiteral("true") : QStringLiteral("false"), id('1'),
                     id('2'));
        TPersistentXML::ObjectFromXML(xml)->Store();
    }

    TkvIntfPtr<IQLHostServices> Services;
};

// Replaces a spin box's text as typed, and leaves it with Tab.
void TypeNumber(QWidget* aWindow, const char* aName, const QString& aText)
{
    auto* spin = Find<QAbstractSpinBox>(aWindow, aName);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, aText);
    QTest::keyClick(spin, Qt::Key_Tab);
}

TEST_P(GritcarveHost, TheSampleDataIsOfferedAndHoldsTheShopsFirstMaterials)
{
    bool offered = false;
    const QString data = SampleData(&offered);
    EXPECT_TRUE(offered);
    EXPECT_EQ(kvImportDefaultsFromString(data), 12);

    struct TMember
    {
        QString List;
        const char* Name;
        const char* Cost;
        const char* Total;
    };
    const TMember members[] = {
        {LeafsList, "23k Gold Leaf - Loose - By The Book", "48", "96"},
        {LeafsList, "23k Gold Leaf - Patent - By The Book", "54", "108"},
        {LeafsList, "Copper Leaf - Loose - By The Book", "7.5", "15"},
        {LeafsList, "Copper Leaf - Patent - By The Book", "16", "32"},
        {LeafsList, "Silver Leaf - Loose - By The Book", "32", "64"},
        {LeafsList, "Silver Leaf - Patent - By The Book", "36", "72"},
        {QStringLiteral("Paints"), "Bullseye 1-2-3", "12", "24"},
        {QStringLiteral("Paints"), "One Shot Lettering Enamel", "15", "30"},
        {QStringLiteral("Paints"), "Rolco Quick Size", "32", "64"},
        {QStringLiteral("Paints"), "Rolco Slow Size", "34", "68"},
        {MasksList, "Anchor Sandblast Mask", "254", "508"},
    };
    const auto lists = Services->GetListManager();
    for (const TMember& member : members) {
        SCOPED_TRACE(member.Name);
        const auto found = kvQuery<IkvMaterialItem>(lists->RetrieveItemByName(member.List, QLatin1String(member.Name)));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetCost(), Money(member.Cost));
        EXPECT_EQ(found->GetTotal(), Money(member.Total));
        EXPECT_EQ(found->GetMarkupPercentage(), 100);
    }
    // A quart of enamel covers 14,400 sq in; a leaf book is 2 ft x 1 ft.
    const auto enamel =
        kvQuery<IkvLiquidItem>(lists->RetrieveItemByName(QStringLiteral("Paints"), QStringLiteral("One Shot Lettering Enamel")));
    ASSERT_TRUE(enamel);
    EXPECT_DOUBLE_EQ(enamel->GetCoverage_()->ValueAsUnit(euSqInches), 14400);
    const auto leaf = kvQuery<IkvTwoDimensionalItem>(lists->RetrieveItemByName(LeafsList, GoldLeaf));
    ASSERT_TRUE(leaf);
    EXPECT_DOUBLE_EQ(leaf->GetWidth_()->ValueAsUnit(euFeet) * leaf->GetHeight_()->ValueAsUnit(euFeet), 2);
    EXPECT_EQ(RowCount(QStringLiteral("Vendors")), 1);
    // Imported once only.
    EXPECT_EQ(kvImportDefaultsFromString(data), 0);
}

TEST_P(GritcarveHost, TheWindowShowsWhatIsChosenAndWritesTheLineBack)
{
    AddSubstrate(QStringLiteral("Redwood"), true);
    AddSubstrate(QStringLiteral("Cedar"), false);
    TkvDialogScript script;
    // The first use offers the sample data the window then chooses from.
    script.Expect(FirstUse, mrOk);
    script.Expect(ConfigureQuestion, TkvPromptAnswer{mrNo, {}, {}, true});
    WhenModal([&](QWidget* aWindow) {
        // A new line: average detail; coats, coverage and size hidden until
        // their material is chosen.
        EXPECT_EQ(Find<QComboBox>(aWindow, "cbDetailLevel")->currentText(), QStringLiteral("Average"));
        EXPECT_FALSE(Find<QWidget>(aWindow, "slCoverage")->isVisible());
        EXPECT_FALSE(Find<QWidget>(aWindow, "lookupSize")->isVisible());
        EXPECT_FALSE(Find<QWidget>(aWindow, "edPrimerCoats")->isVisible());
        EXPECT_FALSE(Find<QWidget>(aWindow, "cbDetailLevel")->isVisible());
        Choose(aWindow, "cbPrimer", QStringLiteral("Bullseye 1-2-3"));
        EXPECT_TRUE(Find<QWidget>(aWindow, "edPrimerCoats")->isVisible());
        Choose(aWindow, "cbDecorativePaint", QStringLiteral("One Shot Lettering Enamel"));
        EXPECT_TRUE(Find<QWidget>(aWindow, "cbDetailLevel")->isVisible());

        // In feet, the substrate that enters its size gives 2 ft x 3 ft;
        // the other leaves the size alone.
        auto* units = Find<QComboBox>(aWindow, "cbUnits");
        units->setFocus();
        QTest::keyClick(units, Qt::Key_Down);
        EXPECT_EQ(units->currentText(), QLGetQLUnitName(euFeet));
        Choose(aWindow, "cbSubstrate", QStringLiteral("Redwood"));
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(aWindow, "edWidth")->value(), 2);
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(aWindow, "edHeight")->value(), 3);
        TypeNumber(aWindow, "edWidth", QStringLiteral("4"));
        Choose(aWindow, "cbSubstrate", QStringLiteral("Cedar"));
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(aWindow, "edWidth")->value(), 4);
        // Sizes below the least cannot be typed.
        TypeNumber(aWindow, "edHeight", QStringLiteral("0"));
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(aWindow, "edHeight")->value(), 3);

        // The leaf shows its coverage and size; half the face is leafed from
        // the top in the preview.
        Choose(aWindow, "cbLeaf", GoldLeaf);
        auto* coverage = Find<QWidget>(aWindow, "slCoverage");
        EXPECT_TRUE(coverage->isVisible());
        EXPECT_TRUE(Find<QWidget>(aWindow, "lookupSize")->isVisible());
        auto* preview = Find<QWidget>(aWindow, "SBSignsImageFrame");
        auto* leafShape = Find<QLabel>(preview, "LeafShape");
        EXPECT_FALSE(leafShape->isVisible());
        coverage->setFocus();
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(coverage, Qt::Key_PageUp);
        EXPECT_TRUE(leafShape->isVisible());
        const QRect face = leafShape->geometry();
        EXPECT_GT(face.height(), 0);
        // 4 ft wide by 3 ft high: the face fills the frame's width.
        EXPECT_NEAR(double(face.height()) / face.width(), 0.5 * 3 / 4, 0.05);

        // A quantity of 0 prices nothing: the window says why while it is
        // typed, and the line keeps its quantity.
        auto* quantity = Find<QDoubleSpinBox>(aWindow, "edQuantity");
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("0"));
        auto* problem = Find<QLabel>(aWindow, "lblProblem");
        EXPECT_TRUE(problem->isVisible());
        EXPECT_TRUE(problem->text().contains(QStringLiteral("prices nothing")));
        QTest::keyClick(quantity, Qt::Key_Tab);
        EXPECT_FALSE(problem->isVisible());
        EXPECT_EQ(quantity->value(), 1);

        // Clearing the leaf hides its coverage and size again.
        auto* leafBox = Find<TkvLookupCombo>(aWindow, "cbLeaf");
        leafBox->setFocus();
        leafBox->lineEdit()->clear();
        leafBox->Commit();
        EXPECT_FALSE(coverage->isVisible());
        Choose(aWindow, "cbLeaf", GoldLeaf);
        Click(aWindow, "btnOK");
    });
    const TObjectRef<TQLboLineItem> line = (new TPricingPluginHostForm)->GoNew(Gritcarve, QString(), QString());
    ASSERT_TRUE(line);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(line->PluginName(), Gritcarve);
    EXPECT_EQ(line->Description(), QStringLiteral("4.00 ft x 3.00 ft Cedar board.  Painted with One Shot Lettering "
                                                  "Enamel.  Accented with 23k Gold Leaf - Loose - By The Book.  "));
    EXPECT_TRUE(line->PluginDataObject().contains(QStringLiteral("<LeafCoverage>50</LeafCoverage>")));
    EXPECT_GT(line->HardNumbers()->GetMaterialCost(), Currency());
}

TEST_P(GritcarveHost, AnOpenedLineKeepsItsOwnSize)
{
    AddSubstrate(QStringLiteral("Redwood"), true);
    TkvDialogScript script;
    script.Expect(FirstUse, mrOk);
    script.Expect(ConfigureQuestion, TkvPromptAnswer{mrNo, {}, {}, true});
    WhenModal([](QWidget* aWindow) {
        Choose(aWindow, "cbSubstrate", QStringLiteral("Redwood"));
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(aWindow, "edWidth")->value(), 24);
        TypeNumber(aWindow, "edWidth", QStringLiteral("30"));
        Click(aWindow, "btnOK");
    });
    const TObjectRef<TQLboLineItem> line = (new TPricingPluginHostForm)->GoNew(Gritcarve, QString(), QString());
    ASSERT_TRUE(line);
    // Loading the line chooses its substrate again: the size stays 30 in.
    double width = 0;
    WhenModal([&](QWidget* aWindow) {
        width = Find<QDoubleSpinBox>(aWindow, "edWidth")->value();
        Click(aWindow, "btnCancel");
    });
    (new TPricingPluginHostForm)->GoEdit(line.Get());
    EXPECT_EQ(width, 30);
    EXPECT_EQ(script.Pending(), 0);
}

// A leaf added in its list's browser ("..." beside Leaf) is in the box once
// the browser closes, and typed, it is chosen; members stored while the
// window is open show in every box of their list, one deleted leaves it,
// and the chosen leaf, renamed and made inactive meanwhile, stays chosen
// under its new name.
TEST_P(GritcarveHost, ItsLookupsFollowTheirListsWhileTheWindowIsOpen)
{
    const auto lists = Services->GetListManager();
    const auto add = [&](const QString& aList, const QString& aName) {
        const auto member = lists->CreateNewListMember(aList);
        member->SetUniqueListName(aName);
        member->StoreMe();
    };
    // The user adds a leaf in the browser and closes it.
    auto& browse = HydraHostDatamodule->HostWindows().BrowseList;
    const auto restore = qScopeGuard([&browse, before = browse] { browse = before; });
    browse = [&](const QString& aList, bool) { add(aList, QStringLiteral("Gold Leaf 24K")); };
    TkvDialogScript script;
    script.Expect(FirstUse, mrOk);
    script.Expect(ConfigureQuestion, TkvPromptAnswer{mrNo, {}, {}, true});
    QString newLeaf;
    WhenModal([&](QWidget* aWindow) {
        auto* leaf = Find<TkvLookupCombo>(aWindow, "cbLeaf");
        Choose(aWindow, "cbLeaf", GoldLeaf);
        const QString gold = leaf->Key();
        QTest::mouseClick(Find<QToolButton>(aWindow, "btnEditLeaf"), Qt::LeftButton);
        EXPECT_EQ(leaf->Key(), gold);
        // Typed, a name not in the box would ask to add it.
        const bool offered = leaf->FindName(QStringLiteral("Gold Leaf 24K")) >= 0;
        EXPECT_TRUE(offered);
        if (offered)
            Choose(aWindow, "cbLeaf", QStringLiteral("Gold Leaf 24K"));
        newLeaf = leaf->Key();
        EXPECT_NE(newLeaf, gold);

        const struct
        {
            const char* List;
            const char* Name;
            std::vector<const char*> Boxes;
        } stored[] = {
            {"Paints", "Lacquer Clear", {"cbPrimer", "cbBGPaint", "cbDecorativePaint", "cbSize"}},
            {"SalesTaxes", "County Tax", {"cbSalesTaxes"}},
            {"Upcharges", "Rush Job", {"cbUpcharges"}},
        };
        for (const auto& member : stored) {
            add(QLatin1String(member.List), QLatin1String(member.Name));
            for (const char* box : member.Boxes) {
                auto* combo = Find<TkvLookupCombo>(aWindow, box);
                EXPECT_TRUE(QTest::qWaitFor([&] { return combo->FindName(QLatin1String(member.Name)) >= 0; }))
                    << member.Name << " not in " << box;
            }
        }
        // A member deleted leaves its box.
        lists->DeleteListMemberByName(QStringLiteral("Upcharges"), QStringLiteral("Rush Job"));
        auto* upcharges = Find<TkvLookupCombo>(aWindow, "cbUpcharges");
        EXPECT_TRUE(QTest::qWaitFor([&] { return upcharges->FindName(QStringLiteral("Rush Job")) < 0; }));

        if (const auto renamed = lists->RetrieveItemByID(LeafsList, newLeaf)) {
            renamed->SetUniqueListName(QStringLiteral("Gold Leaf 24K Rolled"));
            renamed->SetActive(false);
            renamed->StoreMe();
            EXPECT_TRUE(QTest::qWaitFor([&] { return leaf->currentText() == QStringLiteral("Gold Leaf 24K Rolled"); }));
            EXPECT_EQ(leaf->Key(), newLeaf);
        }
        Click(aWindow, "btnOK");
    });
    const TObjectRef<TQLboLineItem> line = (new TPricingPluginHostForm)->GoNew(Gritcarve, QString(), QString());
    ASSERT_TRUE(line);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(line->PluginDataObject().contains(QStringLiteral("<LeafID>%1</LeafID>").arg(newLeaf)));
}

INSTANTIATE_BOTH_ENGINES(GritcarveHost);

} // namespace
