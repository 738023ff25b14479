#include "UiTestModel.h"
#include "UiTestSupport.h"

#include "Attribute.h"
#include "kvCurrency.h"
#include "kvError.h"
#include "kvuiDisplayFormats.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An editor's controls on one record.
class BindingTest : public UiModelTest
{
protected:
    void SetUp() override
    {
        UiModelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fRecord = NewRecord();
        fOther = NewMarkup(QStringLiteral("Rush"), 50);
        fMarkups.setColumnCount(2);
        for (const TPersistentObjectRef& m : {TPersistentObjectRef(fRecord->Attribute(QStringLiteral("Markup"))->ValueObject()), fOther})
            fMarkups.appendRow({new QStandardItem(m->Value(QStringLiteral("UniqueListName")).toString()),
                                new QStandardItem(m->Id())});
        fMarkupCombo.SetList(&fMarkups, 0, 1);

        fBinding.Bind(&fName, QStringLiteral("UniqueListName"));
        fBinding.Bind(&fNotes, QStringLiteral("Notes"), TkvPostMode::AtOnce);
        fBinding.Bind(&fDays, QStringLiteral("Days"));
        fBinding.Bind(&fPrice, QStringLiteral("Price"), TkvPostMode::OnApply, QString::fromLatin1(kvMoneyDisplayFormat));
        fBinding.Bind(&fActive, QStringLiteral("Active"), TkvPostMode::AtOnce);
        fBinding.Bind(&fStarted, QStringLiteral("Started"));
        fBinding.Bind(&fMarkupCombo, QStringLiteral("Markup"), TkvPostMode::AtOnce);
        fBinding.Bind(&fPercentage, QStringLiteral("Markup.Percentage"), TkvPostMode::OnApply, QStringLiteral("0.00%"));
        fBinding.SetSubject(fRecord.Get());
    }
    void TearDown() override
    {
        fBinding.SetSubject(nullptr);
        fRecord = nullptr;
        fOther = nullptr;
        QLocale::setDefault(QLocale::c());
        UiModelTest::TearDown();
    }
    QString Stored(const char* aName) { return Reread(fRecord.Get())->Attribute(QString::fromLatin1(aName))->AsText(); }

    TPersistentObjectRef fRecord, fOther;
    QStandardItemModel fMarkups;
    QLineEdit fName, fPrice;
    QPlainTextEdit fNotes;
    QSpinBox fDays;
    QCheckBox fActive;
    QDateEdit fStarted;
    TkvLookupCombo fMarkupCombo;
    QLabel fPercentage;
    TkvObjectBinding fBinding;
};

} // namespace

TEST_F(BindingTest, ControlsShowTheObjectAndPostAtOnceOrOnApply)
{
    EXPECT_EQ(fName.text(), QStringLiteral("Net 30"));
    EXPECT_EQ(fPrice.text(), QStringLiteral("12.50"));
    EXPECT_EQ(fDays.value(), 30);
    EXPECT_TRUE(fActive.isChecked());
    EXPECT_EQ(fStarted.date(), QDate(2024, 5, 15));
    EXPECT_EQ(fMarkupCombo.currentText(), QStringLiteral("Standard"));
    EXPECT_EQ(fPercentage.text(), QStringLiteral("35.00%"));

    QSignalSpy changed(&fBinding, &TkvObjectBinding::Changed);
    fName.selectAll();
    QTest::keyClicks(&fName, QStringLiteral("Net 45"));
    fPrice.setText(QStringLiteral("1,234.5678"));
    emit fPrice.editingFinished();
    fActive.setChecked(false);
    fMarkupCombo.SetKey(fOther->Id());
    EXPECT_GE(changed.count(), 3);
    // Posted at once: the check box and the reference (and a label through it).
    EXPECT_FALSE(fRecord->Value(QStringLiteral("Active")).toBool());
    EXPECT_EQ(fRecord->Attribute(QStringLiteral("Markup"))->ReferenceId(), fOther->Id());
    EXPECT_EQ(fPercentage.text(), QStringLiteral("50.00%"));
    // On apply: the name and the price wait.
    EXPECT_EQ(fRecord->Value(QStringLiteral("UniqueListName")).toString(), QStringLiteral("Net 30"));
    EXPECT_TRUE(fBinding.HasPendingEdits());

    fBinding.PostChanges();
    EXPECT_FALSE(fBinding.HasPendingEdits());
    EXPECT_EQ(Stored("UniqueListName"), QStringLiteral("Net 45"));
    EXPECT_EQ(Stored("Price"), QStringLiteral("1234.5678"));
    EXPECT_EQ(Stored("Active"), QStringLiteral("false"));
    EXPECT_EQ(Reread(fRecord.Get())->Attribute(QStringLiteral("Markup"))->ReferenceId(), fOther->Id());
    EXPECT_EQ(fPrice.text(), QStringLiteral("1,234.5678"));
}

TEST_F(BindingTest, CancelPutsTheObjectBackWithItsOwnParts)
{
    TAttribute* lines = fRecord->Attribute(QStringLiteral("Lines"));
    const QString firstLineId = lines->ItemId(0);
    fNotes.setPlainText(QStringLiteral("Changed at once"));
    fActive.setChecked(false);
    QTest::keyClicks(&fName, QStringLiteral(" (old)"));
    lines->Item(0)->SetValue(QStringLiteral("Description"), QStringLiteral("Changed line"));
    lines->RemoveAt(1);
    EXPECT_EQ(fRecord->Value(QStringLiteral("Notes")).toString(), QStringLiteral("Changed at once"));

    fBinding.CancelChanges();
    EXPECT_EQ(fRecord->Value(QStringLiteral("Notes")).toString(), QStringLiteral("Pay within thirty days."));
    EXPECT_TRUE(fRecord->Value(QStringLiteral("Active")).toBool());
    EXPECT_FALSE(fRecord->IsChanged());
    ASSERT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->ItemId(0), firstLineId); // the same part, not a copy
    EXPECT_EQ(lines->Item(0)->Value(QStringLiteral("Description")).toString(), QStringLiteral("Vinyl"));
    EXPECT_EQ(fNotes.toPlainText(), QStringLiteral("Pay within thirty days."));
    EXPECT_EQ(fName.text(), QStringLiteral("Net 30"));
    EXPECT_FALSE(fBinding.IsModified());

    // After a post, cancelling goes back to what was posted.
    fDays.setValue(60);
    fBinding.PostChanges();
    fDays.setValue(90);
    fBinding.ApplyChanges();
    fBinding.CancelChanges();
    EXPECT_EQ(fRecord->Value(QStringLiteral("Days")).toInt(), 60);
    EXPECT_EQ(Stored("Days"), QStringLiteral("60"));
}

TEST_F(BindingTest, AReadOnlyBindingRefusesEveryEdit)
{
    fBinding.SetReadOnly(true);
    QTest::keyClicks(&fName, QStringLiteral("X"));
    EXPECT_EQ(fName.text(), QStringLiteral("Net 30"));
    EXPECT_FALSE(fActive.isEnabled());
    fActive.setChecked(false); // even code cannot change it through the control
    EXPECT_TRUE(fActive.isChecked());
    EXPECT_TRUE(fRecord->Value(QStringLiteral("Active")).toBool());
    fDays.setValue(5);
    EXPECT_EQ(fDays.value(), 30);
    try {
        fBinding.PostChanges();
        ADD_FAILURE() << "a read-only record was stored";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("This record is read-only and cannot be saved."));
    }
    EXPECT_FALSE(fRecord->IsChanged());
    EXPECT_EQ(Stored("Days"), QStringLiteral("30"));

    fBinding.SetReadOnly(false);
    fDays.setValue(5);
    fBinding.ApplyChanges();
    EXPECT_EQ(fRecord->Value(QStringLiteral("Days")).toInt(), 5);
}

TEST_F(BindingTest, AnUnreadableNumberIsRefusedAndStaysInItsControl)
{
    fPrice.setText(QStringLiteral("twelve"));
    emit fPrice.editingFinished();
    try {
        fBinding.ApplyChanges();
        ADD_FAILURE() << "a text was taken for an amount";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'twelve' is not a valid amount."));
    }
    EXPECT_EQ(fPrice.text(), QStringLiteral("twelve"));
    EXPECT_EQ(fRecord->Attribute(QStringLiteral("Price"))->AsCurrency(), Currency::FromString(QStringLiteral("12.5")));
}

TEST_F(BindingTest, SuspendedControlsShowTheObjectOnceWhenResumed)
{
    fBinding.SuspendControls();
    fBinding.SuspendControls();
    fRecord->SetValue(QStringLiteral("Days"), 7);
    fBinding.RefreshControls();
    fBinding.ResumeControls();
    EXPECT_EQ(fDays.value(), 30);
    fBinding.ResumeControls();
    EXPECT_EQ(fDays.value(), 7);

    // A missing object on the path shows nothing.
    fRecord->Attribute(QStringLiteral("Markup"))->SetValueObject(nullptr);
    fBinding.RefreshControls();
    EXPECT_TRUE(fPercentage.text().isEmpty());
    EXPECT_TRUE(fMarkupCombo.Key().isEmpty());
}
