#include "Broker.h"
#include "QuillaryTest.h"
#include "kvDBDefaults.h"
#include "kvDM_DB.h"
#include "kvuiDialogScript.h"
#include "kvuiWelcomeWizard.h"
#include "qlboSalesTax.h"
#include "qlboSystemSettings.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QVariant Scalar(TBroker* aBroker, const QString& aSql)
{
    QSqlQuery q = aBroker->Execute(aSql);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

TEST(WelcomeWizard, RatesPostAtOnceTaxesAreListedAndFinishMarksItDone)
{
    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    auto* db = static_cast<TDM_DB*>(holder.Get());
    DM_DB = db;
    ASSERT_TRUE(db->Connect(QuillaryTest::NewTempFolder(), true));
    TDefaults().Execute();
    {
        TObjectRef<TPersistentObject> settings = TPersistentObject::Create(QStringLiteral("TQLboSystemSettings"));
        settings->SetId(kvSystemSettingsObjectID);
        settings->Store();
    }
    {
        TWelcomeWizard wizard;
        wizard.show();
        EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Welcome To Quillary"));
        EXPECT_EQ(wizard.HelpContext(), 1080);
        auto* design = wizard.findChild<QDoubleSpinBox*>(QStringLiteral("edtDesignRate"));
        auto* add = wizard.findChild<QPushButton*>(QStringLiteral("btnAdd"));
        auto* edit = wizard.findChild<QPushButton*>(QStringLiteral("btnEdit"));
        auto* remove = wizard.findChild<QPushButton*>(QStringLiteral("btnDelete"));
        ASSERT_TRUE(design && add && edit && remove);
        EXPECT_DOUBLE_EQ(design->value(), 65);
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_FALSE(remove->isEnabled());

        design->setValue(80);
        EXPECT_EQ(TBroker::ReadMoney(Scalar(db->Broker(), QStringLiteral("SELECT BaseRate FROM LaborRates WHERE "
                                                                         "Id='qSystem - Design Labor Rate'"))),
                  Currency::FromUnits(80));
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("Name of the sales tax:"), TkvPromptAnswer::Text(QStringLiteral("State Tax")));
            // A number refused is asked again, the name kept; "6.5%" is one.
            script.Expect(QStringLiteral("Percentage:"), TkvPromptAnswer::Text(QStringLiteral("six")));
            script.Expect(QStringLiteral("\"six\" is not a percentage."), mrOk);
            script.Expect(QStringLiteral("Percentage:"), TkvPromptAnswer::Text(QStringLiteral("6.5%")));
            QTest::mouseClick(add, Qt::LeftButton);
            EXPECT_EQ(script.Pending(), 0);
        }
        EXPECT_EQ(wizard.SalesTaxCount(), 1);
        EXPECT_DOUBLE_EQ(Scalar(db->Broker(), QStringLiteral("SELECT Percentage FROM SalesTaxes")).toDouble(), 6.5);
        // The first tax becomes the one documents charge; a second does not.
        // It is the built-in default record, which new pricing plug-in
        // settings also name as the tax of new lines.
        const QString first = Scalar(db->Broker(), QStringLiteral("SELECT Id FROM SalesTaxes")).toString();
        EXPECT_EQ(first, kvDefaultSalesTaxID);
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("Name of the sales tax:"), TkvPromptAnswer::Text(QStringLiteral("City Tax")));
            script.Expect(QStringLiteral("Percentage:"), TkvPromptAnswer::Text(QStringLiteral("1")));
            QTest::mouseClick(add, Qt::LeftButton);
        }
        EXPECT_EQ(wizard.SalesTaxCount(), 2);
        TObjectRef<TPersistentObject> stored =
            TPersistentObject::Retrieve(QStringLiteral("TQLboSystemSettings"), kvSystemSettingsObjectID);
        ASSERT_TRUE(stored);
        auto* defaultTax = static_cast<TQLboSystemSettings*>(stored.Get())->DefaultSalesTax();
        ASSERT_NE(defaultTax, nullptr);
        EXPECT_EQ(defaultTax->Id(), first);
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_TRUE(remove->isEnabled());
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("Are you sure you want to delete the selected sales tax?"), mrNo);
            QTest::mouseClick(remove, Qt::LeftButton);
        }
        EXPECT_EQ(wizard.SalesTaxCount(), 2);

        // A rate still being typed is posted by Finish.
        auto* production = wizard.findChild<QDoubleSpinBox*>(QStringLiteral("edtProductionRate"));
        production->blockSignals(true);
        production->setValue(70);
        production->blockSignals(false);
        wizard.Next();
        wizard.Next();
        ASSERT_TRUE(wizard.OKButton->isVisible());
        QTest::mouseClick(wizard.OKButton, Qt::LeftButton);
        EXPECT_EQ(wizard.result(), mrOk);
    }
    TObjectRef<TPersistentObject> settings =
        TPersistentObject::Retrieve(QStringLiteral("TQLboSystemSettings"), kvSystemSettingsObjectID);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(static_cast<TQLboSystemSettings*>(settings.Get())->WelcomeWizardCompleted());
    EXPECT_EQ(TBroker::ReadMoney(Scalar(db->Broker(), QStringLiteral("SELECT BaseRate FROM LaborRates WHERE "
                                                                     "Id='qSystem - Production Labor Rate'"))),
              Currency::FromUnits(70));
    db->Disconnect(false);
    DM_DB = nullptr;
}
