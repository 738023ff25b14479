#include "Broker.h"
#include "QuillaryTest.h"
#include "kvDBDefaults.h"
#include "kvDM_DB.h"
#include "UiTestSupport.h"
#include "kvuiDialogScript.h"
#include "kvuiSalesTaxDlg.h"
#include "kvuiWelcomeWizard.h"
#include "qlboSalesTax.h"
#include "qlboSystemSettings.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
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
        // One small dialog takes the name and the percentage: a blank, out
        // of range or misread number is refused with a message naming the
        // field, the name typed is kept, and "6.5%" is a percentage.
        bool added = false;
        kvWhenModal([&added] {
            auto* dialog = qobject_cast<TSalesTaxDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QApplication::setActiveWindow(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sales Tax"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("edtName"));
            auto* percentage = dialog->findChild<QLineEdit*>(QStringLiteral("edtPercentage"));
            EXPECT_EQ(dialog->focusWidget(), name);
            QTest::keyClicks(name, QStringLiteral("State Tax"));
            QTest::keyClick(name, Qt::Key_Tab);
            EXPECT_EQ(dialog->focusWidget(), percentage);
            const std::pair<const char*, const char*> refused[] = {
                {"650", "Percentage: 650 is not a percentage from 0 to 100."},
                {"", "Percentage: type the tax's percentage, for example 6.5%."},
                {"6,5", "Percentage: '6,5' is not a valid number: \",\" only separates groups of three digits "
                        "before the decimal mark \".\"."},
            };
            for (const auto& [typed, message] : refused) {
                percentage->selectAll();
                QTest::keyClick(percentage, Qt::Key_Delete);
                QTest::keyClicks(percentage, QLatin1String(typed));
                TkvDialogScript script;
                script.Expect(QLatin1String(message), mrOk);
                QTest::keyClick(percentage, Qt::Key_Return);
                EXPECT_EQ(script.Pending(), 0) << typed;
                EXPECT_TRUE(dialog->isVisible()) << typed;
                EXPECT_EQ(name->text(), QStringLiteral("State Tax"));
                EXPECT_EQ(dialog->focusWidget(), percentage) << typed;
            }
            percentage->selectAll();
            QTest::keyClicks(percentage, QStringLiteral("6.5%"));
            QTest::keyClick(percentage, Qt::Key_Return);
            added = !dialog->isVisible();
            if (!added)
                dialog->reject();
        });
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_TRUE(added);
        EXPECT_EQ(wizard.SalesTaxCount(), 1);
        EXPECT_DOUBLE_EQ(Scalar(db->Broker(), QStringLiteral("SELECT Percentage FROM SalesTaxes")).toDouble(), 6.5);
        // The first tax becomes the one documents charge; a second does not.
        // It is the built-in default record, which new pricing plug-in
        // settings also name as the tax of new lines.
        const QString first = Scalar(db->Broker(), QStringLiteral("SELECT Id FROM SalesTaxes")).toString();
        EXPECT_EQ(first, kvDefaultSalesTaxID);
        kvWhenModal([] {
            auto* dialog = qobject_cast<TSalesTaxDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edtName")), QStringLiteral("City Tax"));
            auto* percentage = dialog->findChild<QLineEdit*>(QStringLiteral("edtPercentage"));
            percentage->selectAll();
            QTest::keyClicks(percentage, QStringLiteral("1"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::mouseClick(add, Qt::LeftButton);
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
