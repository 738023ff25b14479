/*
 * Runs a binding between widgets and the attributes of one record, checking after each step what
 * the control shows, what the record holds and, where it matters, what a fresh read of the store
 * returns. Edits travel from control to record at once or on ApplyChanges, and on to the store
 * with PostChanges; CancelChanges takes the way back. Two date fields share one attribute and a
 * label reads through the reference a combo box sets, so a change made in one control must reach
 * the others. Later cases put a binding inside a dialog, where OK and Escape drive it, and repeat
 * dates and numbers under three locales.
 */
#include "UiTestModel.h"
#include "UiTestSupport.h"

#include "Attribute.h"
#include "kvCurrency.h"
#include "kvError.h"
#include "kvUtils.h"
#include "kvuiBasicDialog.h"
#include "kvuiDateEdit.h"
#include "kvuiDialogScript.h"
#include "kvuiDisplayFormats.h"
#include "kvuiLookupCombo.h"
#include "kvuiObjectBinding.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// An editor's controls on one record.
class BindingTest : public UiModelTest
{
protected:
    void SetUp() override
    {
        UiModelTest::SetUp();
        // A skip or a fatal failure only leaves the function it happens in, so the base's outcome
        // is asked for here. Without this the lines below would go on to build records on a set-up
        // that did not finish.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Set before the subject fills the controls, because the tests compare amounts and dates
        // as this locale writes them.
        QLocale::setDefault(Locale());
        fRecord = NewRecord();
        fOther = NewMarkup(QStringLiteral("Rush"), 50);
        fMarkups.setColumnCount(2);
        // The list needs the record's own markup as well as the second one, or the combo box would
        // have no name to show for the key the record refers to. Column 0 holds the name and
        // column 1 the id, as SetList is told below.
        for (const TPersistentObjectRef& m : {TPersistentObjectRef(fRecord->Attribute(QStringLiteral("Markup"))->ValueObject()), fOther})
            fMarkups.appendRow({new QStandardItem(m->Value(QStringLiteral("UniqueListName")).toString()),
                                new QStandardItem(m->Id())});
        fMarkupCombo.SetList(&fMarkups, 0, 1);

        fBinding.Bind(&fName, QStringLiteral("UniqueListName"));
        // Modes are mixed on purpose: AtOnce controls write to the record as they are edited,
        // while those bound without a mode, such as the name, wait for ApplyChanges or
        // PostChanges.
        fBinding.Bind(&fNotes, QStringLiteral("Notes"), TkvPostMode::AtOnce);
        fBinding.Bind(&fDays, QStringLiteral("Days"));
        fBinding.Bind(&fPrice, QStringLiteral("Price"), TkvPostMode::OnApply, QString::fromLatin1(kvMoneyDisplayFormat));
        fBinding.Bind(&fActive, QStringLiteral("Active"), TkvPostMode::AtOnce);
        fBinding.Bind(&fStarted, QStringLiteral("Started"));
        // A second control on the same attribute, so that a date changed in one field has to
        // appear in the other.
        fBinding.Bind(&fDue, QStringLiteral("Started"));
        fBinding.Bind(&fMarkupCombo, QStringLiteral("Markup"), TkvPostMode::AtOnce);
        // The path goes through the reference, so the label follows whichever markup the combo box
        // has chosen: 35 shows as 35.00%, and 50 as 50.00% after the switch.
        fBinding.Bind(&fPercentage, QStringLiteral("Markup.Percentage"), TkvPostMode::OnApply, QStringLiteral("0.00%"));
        // The subject comes after the bindings, so this one call checks every path and fills all
        // the controls.
        fBinding.SetSubject(fRecord.Get());
    }
    void TearDown() override
    {
        // The binding was given a plain pointer, so it lets go of the record before the references
        // below are dropped.
        fBinding.SetSubject(nullptr);
        fRecord = nullptr;
        fOther = nullptr;
        // The default locale belongs to the whole process; left as it is, it would leak into the
        // tests that run next.
        QLocale::setDefault(QLocale::c());
        UiModelTest::TearDown();
    }
    // Virtual, so that the locale suite can run the same set-up under each of its locales.
    virtual QLocale Locale() const { return QLocale(QLocale::English, QLocale::UnitedStates); }
    // Reads the record again, so a test sees what was stored and not the object in memory. The
    // text is unformatted: 1234.5678 where the price box shows 1,234.5678.
    QString Stored(const char* aName) { return Reread(fRecord.Get())->Attribute(QString::fromLatin1(aName))->AsText(); }

    TPersistentObjectRef fRecord, fOther;
    QStandardItemModel fMarkups;
    QLineEdit fName, fPrice;
    QPlainTextEdit fNotes;
    QSpinBox fDays;
    QCheckBox fActive;
    QDateEdit fStarted;
    TkvDateEdit fDue;
    TkvLookupCombo fMarkupCombo;
    QLabel fPercentage;
    // Declared after the controls and so destroyed before them, since members go in reverse order;
    // the binding never outlives a widget it is bound to.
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
    // setText from code does not make a line edit report that editing is finished, so the signal a
    // user would cause by leaving the field is sent by hand.
    fPrice.setText(QStringLiteral("1,234.5678"));
    emit fPrice.editingFinished();
    fActive.setChecked(false);
    fMarkupCombo.SetKey(fOther->Id());
    // Only a lower bound: four controls were changed, but how many signals one edit sends is not
    // part of what is checked.
    EXPECT_GE(changed.count(), 3);
    // Posted at once: the check box and the reference (and a label through it).
    EXPECT_FALSE(fRecord->Value(QStringLiteral("Active")).toBool());
    EXPECT_EQ(fRecord->Attribute(QStringLiteral("Markup"))->ReferenceId(), fOther->Id());
    EXPECT_EQ(fPercentage.text(), QStringLiteral("50.00%"));
    // On apply: the name and the price wait.
    EXPECT_EQ(fRecord->Value(QStringLiteral("UniqueListName")).toString(), QStringLiteral("Net 30"));
    EXPECT_TRUE(fBinding.HasPendingEdits());

    // Posting first applies the edits that wait and then stores the record, so one call carries
    // both the name and the price all the way.
    fBinding.PostChanges();
    EXPECT_FALSE(fBinding.HasPendingEdits());
    EXPECT_EQ(Stored("UniqueListName"), QStringLiteral("Net 45"));
    EXPECT_EQ(Stored("Price"), QStringLiteral("1234.5678"));
    EXPECT_EQ(Stored("Active"), QStringLiteral("false"));
    EXPECT_EQ(Reread(fRecord.Get())->Attribute(QStringLiteral("Markup"))->ReferenceId(), fOther->Id());
    // The money format shows at least two decimals but drops none that are there: 12.5 became
    // 12.50 above, while 1234.5678 keeps all four.
    EXPECT_EQ(fPrice.text(), QStringLiteral("1,234.5678"));
}

// Leaving a field that still shows the object's value (Tab, a click
// elsewhere, a menu dropped down) is no edit; leaving it typed in is.
TEST_F(BindingTest, LeavingAnUntouchedFieldIsNoEdit)
{
    QSignalSpy changed(&fBinding, &TkvObjectBinding::Changed);
    // TkvDateEdit is a line edit too; the cast gives the three pointers one type, which the braced
    // list needs.
    for (QLineEdit* edit : {&fName, &fPrice, static_cast<QLineEdit*>(&fDue)})
        emit edit->editingFinished();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(fBinding.IsModified());

    fPrice.selectAll();
    // Typing replaces the selected 12.50, so the field no longer shows the record's value and
    // leaving it counts as an edit.
    QTest::keyClicks(&fPrice, QStringLiteral("13"));
    emit fPrice.editingFinished();
    EXPECT_TRUE(fBinding.IsModified());
}

TEST_F(BindingTest, CancelPutsTheObjectBackWithItsOwnParts)
{
    TAttribute* lines = fRecord->Attribute(QStringLiteral("Lines"));
    // Kept so that the line found after the cancel can be told from a new part with the same
    // contents.
    const QString firstLineId = lines->ItemId(0);
    fNotes.setPlainText(QStringLiteral("Changed at once"));
    fActive.setChecked(false);
    QTest::keyClicks(&fName, QStringLiteral(" (old)"));
    // These two changes go to the record's parts directly, past the binding, and the cancel has to
    // undo them as well.
    lines->Item(0)->SetValue(QStringLiteral("Description"), QStringLiteral("Changed line"));
    lines->RemoveAt(1);
    EXPECT_EQ(fRecord->Value(QStringLiteral("Notes")).toString(), QStringLiteral("Changed at once"));

    // One call takes back three kinds of change: values already written to the record, changes to
    // its lines, and the name text that was still waiting in its box.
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
    // A post moves the point that cancelling returns to. Days goes from 30 to a stored 60, then to
    // 90, which is applied to the record but not stored, so the cancel gives 60 and not 30.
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
    // The spin box takes a value from code even when it is read-only; the binding puts the
    // record's 30 back.
    fDays.setValue(5);
    EXPECT_EQ(fDays.value(), 30);
    try {
        // Must throw before anything is stored. The next line is reached only when it does not,
        // and then fails the test.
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
        EXPECT_EQ(e.Message(), QStringLiteral("Price: 'twelve' is not a valid amount."));
    }
    // The refused text stays for the user to correct, while the record keeps its old 12.50.
    EXPECT_EQ(fPrice.text(), QStringLiteral("twelve"));
    EXPECT_EQ(fRecord->Attribute(QStringLiteral("Price"))->AsCurrency(), Currency::FromString(QStringLiteral("12.5")));
}

TEST_F(BindingTest, SuspendedControlsShowTheObjectOnceWhenResumed)
{
    fBinding.SuspendControls();
    // Suspending counts: two calls need two resumes. After the first resume the box still shows 30
    // although a refresh was asked for, and the second one brings the 7.
    fBinding.SuspendControls();
    fRecord->SetValue(QStringLiteral("Days"), 7);
    fBinding.RefreshControls();
    fBinding.ResumeControls();
    EXPECT_EQ(fDays.value(), 30);
    fBinding.ResumeControls();
    EXPECT_EQ(fDays.value(), 7);

    // A missing object on the path shows nothing.
    fRecord->Attribute(QStringLiteral("Markup"))->SetValueObject(nullptr);
    // With the reference emptied, Markup.Percentage has no object to read from; the label goes
    // blank instead of keeping the old percentage or failing.
    fBinding.RefreshControls();
    EXPECT_TRUE(fPercentage.text().isEmpty());
    EXPECT_TRUE(fMarkupCombo.Key().isEmpty());
}

TEST_F(BindingTest, APathTheModelLacksFailsWhenBound)
{
    QLineEdit edit;
    // Four ways for a path to be wrong: a misspelt attribute, an unknown one behind a reference, a
    // step beyond a plain number, and a step into a list.
    for (const char* path : {"Nmae", "Markup.Nope", "Days.Value", "Lines.Description"})
        EXPECT_THROW(fBinding.Bind(&edit, QString::fromLatin1(path)), EkvError) << path;
    // The subject is already there, so binding fills the control straight away.
    fBinding.Bind(&edit, QStringLiteral("Markup.UniqueListName"));
    EXPECT_EQ(edit.text(), QStringLiteral("Standard"));

    // Before any subject, from the class declared...
    TkvObjectBinding declared;
    // Naming the class lets Bind check a path while there is no object yet.
    declared.SetSubjectClass(QStringLiteral("TUiRecord"));
    QLineEdit other;
    try {
        declared.Bind(&other, QStringLiteral("Nmae"));
        ADD_FAILURE() << "a mistyped path was bound";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The class TUiRecord has no attribute Nmae."));
    }
    // ...else when the subject comes, before it is attached.
    TkvObjectBinding late;
    // With neither subject nor class there is nothing to check against, so Bind accepts the path.
    // SetSubject then throws, and the binding is left without a subject, not half attached.
    late.Bind(&other, QStringLiteral("Nmae"));
    EXPECT_THROW(late.SetSubject(fRecord.Get()), EkvError);
    EXPECT_EQ(late.Subject(), nullptr);
}

TEST_F(BindingTest, FieldsTakeTheirLengthAndKindFromTheAttribute)
{
    EXPECT_EQ(fName.maxLength(), 50);
    QLineEdit days;
    fBinding.Bind(&days, QStringLiteral("Days"));
    days.selectAll();
    // Key by key: 1 goes in, the point is refused, 5 goes in, x is refused, and the comma is let
    // through because it can separate groups; 15,00 may still become 15,000.
    QTest::keyClicks(&days, QStringLiteral("1.5x,00"));
    EXPECT_EQ(days.text(), QStringLiteral("15,00")); // the decimal mark and the letter refused
    fPrice.selectAll();
    QTest::keyClicks(&fPrice, QStringLiteral("abc7"));
    EXPECT_EQ(fPrice.text(), QStringLiteral("7"));

    // Read-only fields look read-only: the window's colour, not the base.
    const auto looksReadOnly = [](const QWidget& aControl) {
        // Tells the two looks apart only if the palette's base and window colours differ, which
        // the first check below makes sure of.
        return aControl.palette().color(QPalette::Base) == aControl.palette().color(QPalette::Window);
    };
    EXPECT_FALSE(looksReadOnly(fName));
    fBinding.SetReadOnly(true);
    EXPECT_TRUE(looksReadOnly(fName));
    EXPECT_TRUE(looksReadOnly(fNotes));
    EXPECT_TRUE(looksReadOnly(fDays));
    fBinding.SetReadOnly(false);
    EXPECT_FALSE(looksReadOnly(fName));

    // A field the window made read-only (a total) stays so, and looks it.
    QLineEdit total;
    total.setReadOnly(true);
    // The read-only state was set before binding, so the binding has to respect it, also after its
    // own SetReadOnly(false).
    fBinding.Bind(&total, QStringLiteral("Price"), TkvPostMode::AtOnce, QString::fromLatin1(kvMoneyDisplayFormat));
    EXPECT_TRUE(looksReadOnly(total));
    EXPECT_TRUE(total.isReadOnly());
    total.setText(QStringLiteral("99"));
    emit total.editingFinished();
    // Text put in by code is replaced by the record's value once the field is left, and nothing
    // reaches the record.
    EXPECT_EQ(total.text(), QStringLiteral("12.50"));
    EXPECT_EQ(fRecord->Attribute(QStringLiteral("Price"))->AsCurrency(), Currency::FromString(QStringLiteral("12.5")));
}

TEST_F(BindingTest, TheControlsShowTheObjectsOwnChanges)
{
    // No refresh is called here: the binding listens to the record and updates the spin box
    // itself.
    fRecord->SetValue(QStringLiteral("Days"), 7); // worked out again by the object, say
    EXPECT_EQ(fDays.value(), 7);

    // What the user typed and has not applied stays on screen.
    fName.selectAll();
    QTest::keyClicks(&fName, QStringLiteral("Typed"));
    fRecord->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Recalculated"));
    EXPECT_EQ(fName.text(), QStringLiteral("Typed"));

    // Another station stores the record; it is read again here and shown.
    auto theirs = Reread(fRecord.Get());
    // A second object for the same stored record stands for the other station; fRecord learns of
    // its change only through Refresh.
    theirs->SetValue(QStringLiteral("Notes"), QStringLiteral("From the counter"));
    theirs->Store();
    fRecord->Refresh();
    EXPECT_EQ(fNotes.toPlainText(), QStringLiteral("From the counter"));
    EXPECT_EQ(fDays.value(), 30); // as stored: the 7 was never stored

    // While suspended, once on resuming.
    fBinding.SuspendControls();
    fRecord->SetValue(QStringLiteral("Days"), 9);
    EXPECT_EQ(fDays.value(), 30);
    fBinding.ResumeControls();
    EXPECT_EQ(fDays.value(), 9);

    // A detached object is heard no more.
    fBinding.SetSubject(nullptr);
    fRecord->SetValue(QStringLiteral("Days"), 11);
    // Losing its subject also empties the controls, so the spin box shows 0, neither the earlier 9
    // nor the new 11.
    EXPECT_EQ(fDays.value(), 0);
}

namespace {

// A record's editor as the program's editors are built: labelled fields in a
// form layout, the binding followed by the window.
class TRecordEditor : public TBasicDialog
{
    Q_OBJECT
public:
    TRecordEditor()
    {
        setWindowTitle(QStringLiteral("Record"));
        SetHelpContext(1);
        // The two fields sit on different pages, so that a test can see whether the page of the
        // field at fault is brought to the front.
        auto* pages = new QTabWidget(MainPanel());
        auto* general = new QWidget;
        auto* form = new QFormLayout(general);
        // The row's label is also what messages call the field: the attribute is UniqueListName,
        // but the user reads "Name:", without the ampersand.
        form->addRow(QStringLiteral("&Name:"), Name = new QLineEdit);
        pages->addTab(general, QStringLiteral("General"));
        auto* money = new QWidget;
        auto* moneyForm = new QFormLayout(money);
        moneyForm->addRow(QStringLiteral("Price:"), Price = new QLineEdit);
        pages->addTab(money, QStringLiteral("Money"));
        Pages = pages;
        (new QVBoxLayout(MainPanel()))->addWidget(pages);
        // Bound with no subject yet; the paths are checked when SetSubject is called on the
        // finished editor.
        Binding.Bind(Name, QStringLiteral("UniqueListName"));
        Binding.Bind(Price, QStringLiteral("Price"), TkvPostMode::OnApply, QString::fromLatin1(kvMoneyDisplayFormat));
        // Ties the window to the binding: its changed flag follows the edits, accept posts them,
        // and reject cancels them.
        FollowBinding(&Binding);
    }
    QTabWidget* Pages;
    QLineEdit* Name;
    QLineEdit* Price;
    // Held by value, so it is destroyed before the base class deletes the widgets it is bound to.
    TkvObjectBinding Binding;
};

} // namespace

TEST_F(BindingTest, OkNamesTheFieldAtFaultAndTakesTheUserThere)
{
    // The fixture's own binding lets go first, so that only the editor's binding works on the
    // record.
    fBinding.SetSubject(nullptr);
    TRecordEditor editor;
    editor.Binding.SetSubject(fRecord.Get());
    editor.show();
    EXPECT_FALSE(editor.FormDataHasChanged());
    editor.Pages->setCurrentIndex(1);
    editor.Price->selectAll();
    // Under the US locale the comma only groups thousands, so this is neither 12.50 nor 1250 and
    // has to be refused.
    QTest::keyClicks(editor.Price, QStringLiteral("12,50"));
    EXPECT_TRUE(editor.FormDataHasChanged()); // the changed flag follows the binding
    // Moves away from the price, so that finding its page and focus again afterwards proves that
    // accept went there.
    editor.Pages->setCurrentIndex(0);
    editor.Name->setFocus();
    {
        // The expected message and its answer are set up before accept, which does not return
        // until the message box is closed.
        TkvDialogScript script;
        script.Expect(QStringLiteral("Price: '12,50' is not a valid amount: \",\" only separates groups of three "
                                     "digits before the decimal mark \".\"."),
                      mrOk);
        editor.accept();
    }
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.Pages->currentIndex(), 1);
    EXPECT_EQ(editor.focusWidget(), editor.Price);

    // A text too long for its column is refused before the store, by caption.
    editor.Price->selectAll();
    QTest::keyClicks(editor.Price, QStringLiteral("13.25"));
    // Written to the record directly, because the box itself takes no more than 50 characters. The
    // length therefore has to be checked again on the way to the store.
    fRecord->SetValue(QStringLiteral("UniqueListName"), QString(60, QLatin1Char('x')));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Name: The text is longer than 50 characters."), mrOk);
        editor.accept();
    }
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.Pages->currentIndex(), 0);
    EXPECT_EQ(editor.focusWidget(), editor.Name);
    EXPECT_EQ(Stored("UniqueListName"), QStringLiteral("Net 30"));

    editor.Name->selectAll();
    QTest::keyClicks(editor.Name, QStringLiteral("Net 45"));
    // The third try succeeds and also stores the price typed before the second one, with the four
    // decimals of its column.
    editor.accept();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(Stored("UniqueListName"), QStringLiteral("Net 45"));
    EXPECT_EQ(Stored("Price"), QStringLiteral("13.2500"));
    EXPECT_FALSE(editor.FormDataHasChanged());

    // Closing any other way puts the object back.
    TRecordEditor again;
    again.Binding.SetSubject(fRecord.Get());
    again.show();
    again.Name->selectAll();
    QTest::keyClicks(again.Name, QStringLiteral("Abandoned"));
    // Changed on the record and not through a control; reject has to undo this too. Days returns
    // to 30, and the name to the Net 45 posted above, not to the first Net 30.
    fRecord->SetValue(QStringLiteral("Days"), 3);
    again.reject();
    EXPECT_EQ(fRecord->Value(QStringLiteral("UniqueListName")).toString(), QStringLiteral("Net 45"));
    EXPECT_EQ(fRecord->Value(QStringLiteral("Days")).toInt(), 30);
    EXPECT_FALSE(again.FormDataHasChanged());
}

// Escape in a modal window is Cancel once the changes it holds may go: a
// window with nothing changed closes at once, one holding an edit asks
// "Discard Changes?" first (No keeps the window and the edit), and a
// read-only one has nothing to lose.
TEST_F(BindingTest, EscapeAsksBeforeAWindowDropsItsChanges)
{
    fBinding.SetSubject(nullptr);
    const struct
    {
        // Null means that nothing is typed in this row.
        const char* Typed;
        bool ReadOnly;
        int Answer; // 0: no question expected
        bool StaysOpen;
    } rows[] = {
        {nullptr, false, 0, false},
        {"Net 45", false, mrNo, true},
        {"Net 45", false, mrYes, false},
        {nullptr, true, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(row.Typed)).arg(row.ReadOnly).arg(row.Answer).toStdString());
        TRecordEditor editor;
        editor.Binding.SetSubject(fRecord.Get());
        editor.Binding.SetReadOnly(row.ReadOnly);
        // Handed over before GoModal, which returns only when the window closes; the function runs
        // while the window is open. Capturing by reference works because GoModal is called in the
        // same scope.
        kvWhenModal([&] {
            // Focus is given only within the active window, so the window is activated before
            // setFocus.
            QApplication::setActiveWindow(&editor);
            if (row.Typed) {
                editor.Name->setFocus();
                editor.Name->selectAll();
                QTest::keyClicks(editor.Name, QLatin1String(row.Typed));
            }
            {
                TkvDialogScript script;
                if (row.Answer)
                    script.Expect(QStringLiteral("Discard Changes?"), row.Answer);
                QTest::keyClick(editor.Name, Qt::Key_Escape);
                // Nothing left over means that the question really came, and not just that the
                // window closed.
                EXPECT_EQ(script.Pending(), 0);
            }
            EXPECT_EQ(editor.isVisible(), row.StaysOpen);
            if (row.StaysOpen) {
                EXPECT_EQ(editor.Name->text(), QLatin1String(row.Typed));
                // After the answer No the window is still modal and GoModal would not return.
                // Cancelling the changes first lets the second Escape close it without another
                // question.
                editor.Binding.CancelChanges();
                QTest::keyClick(editor.Name, Qt::Key_Escape);
            }
        });
        // Each row ends in a cancel, so the record is back at Net 30 when the next one starts.
        EXPECT_EQ(editor.GoModal(poScreenCenter, false), mrCancel);
        EXPECT_EQ(fRecord->Value(QStringLiteral("UniqueListName")).toString(), QStringLiteral("Net 30"));
    }

    // A window that keeps its own changed flag asks too.
    TBasicDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Flag"));
    kvWhenModal([&] {
        // This dialog follows no binding; the flag set by hand is enough to bring up the question.
        dialog.SetFormDataHasChanged(true);
        TkvDialogScript script;
        script.Expect(QStringLiteral("Discard Changes?"), mrYes);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(script.Pending(), 0);
    });
    EXPECT_EQ(dialog.GoModal(poScreenCenter, false), mrCancel);
}

// The locale cases: every locale the program is tried under.
class BindingLocaleTest : public BindingTest, public ::testing::WithParamInterface<QLocale>
{
protected:
    // Called from the base SetUp, so the whole fixture is filled under the suite's current locale.
    QLocale Locale() const override { return GetParam(); }
    // The separators swap between conventions: a comma and a point in English, a point and a comma
    // in German. The tests build their input from these two instead of fixed characters.
    const QString Group = GetParam().groupSeparator();
    const QString Mark = GetParam().decimalPoint();
};

INSTANTIATE_TEST_SUITE_P(Locales, BindingLocaleTest,
                         ::testing::Values(QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                           QLocale(QLocale::German, QLocale::Germany)),
                         [](const auto& aInfo) { return aInfo.param.name().toStdString(); });

TEST_P(BindingLocaleTest, DatesKeepTheirCenturyAndMayBeCleared)
{
    const QString shown = kvFormatDate(QDate(2024, 5, 15));
    // Short date formats often have two-digit years, and typing such a date back could land in
    // another century.
    EXPECT_TRUE(shown.contains(QStringLiteral("2024")));
    EXPECT_EQ(fDue.text(), shown);
    EXPECT_TRUE(fStarted.text().contains(QStringLiteral("2024"))) << fStarted.text().toStdString();

    // Typed back as shown, a date keeps its century and the time of day.
    fDue.selectAll();
    QTest::keyClicks(&fDue, kvFormatDate(QDate(2024, 4, 1)));
    fBinding.ApplyChanges();
    // The field shows only a date, so applying it replaces the day and keeps the 9:00 the record
    // already had.
    EXPECT_EQ(fRecord->Attribute(QStringLiteral("Started"))->AsDateTime(), QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
    EXPECT_EQ(fStarted.date(), QDate(2024, 4, 1));

    // Emptied, the field writes back no date; every control shows none.
    fDue.selectAll();
    QTest::keyClick(&fDue, Qt::Key_Delete);
    fBinding.ApplyChanges();
    EXPECT_FALSE(fRecord->Attribute(QStringLiteral("Started"))->AsDateTime().isValid());
    EXPECT_TRUE(fDue.text().isEmpty());
    EXPECT_TRUE(fStarted.text().trimmed().isEmpty()) << fStarted.text().toStdString();
    // A QDateEdit always holds some date internally. Applying again with nothing edited checks
    // that this hidden date is not written back over the empty one.
    fBinding.ApplyChanges();
    EXPECT_FALSE(fRecord->Attribute(QStringLiteral("Started"))->AsDateTime().isValid());

    // A step from no date starts at today, never in 1752.
    QTest::keyClick(&fStarted, Qt::Key_Up);
    fBinding.ApplyChanges();
    EXPECT_EQ(fRecord->Attribute(QStringLiteral("Started"))->AsDateTime().date(), QDate::currentDate());
    // The other field shows the same attribute, now today, so its step up gives tomorrow.
    QTest::keyClick(&fDue, Qt::Key_Up);
    fBinding.ApplyChanges();
    EXPECT_EQ(fRecord->Attribute(QStringLiteral("Started"))->AsDateTime().date(), QDate::currentDate().addDays(1));

    // The date edit is cleared by deleting its whole text.
    fStarted.findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(&fStarted, Qt::Key_Delete);
    fBinding.ApplyChanges();
    EXPECT_FALSE(fRecord->Attribute(QStringLiteral("Started"))->AsDateTime().isValid());
}

TEST_P(BindingLocaleTest, NumbersNeverDropTheOtherConventionsDecimalMark)
{
    // Kept to show further down that the refused text left the amount alone.
    const Currency price = fRecord->Attribute(QStringLiteral("Price"))->AsCurrency();
    // Gives 12,50 in English and 12.50 in German: a decimal number by the other convention, but a
    // broken group by this one.
    const QString misgrouped = QStringLiteral("12") + Group + QStringLiteral("50");
    fPrice.selectAll();
    QTest::keyClicks(&fPrice, misgrouped); // may still become 12,500: let through
    EXPECT_EQ(fPrice.text(), misgrouped);
    try {
        fBinding.ApplyChanges();
        ADD_FAILURE() << "took " << misgrouped.toStdString() << " for an amount";
    } catch (const TkvBindingError& e) {
        // The error carries the control it came from, which is what lets a window take the user to
        // that field.
        EXPECT_EQ(e.Control(), &fPrice);
        // The wording depends on the locale's separators, so the expected text comes from the same
        // helper.
        EXPECT_EQ(e.Message(), QStringLiteral("Price: ") + kvTypedNumberFault(misgrouped, "amount"));
    }
    EXPECT_EQ(fRecord->Attribute(QStringLiteral("Price"))->AsCurrency(), price);

    // A separator that cannot start a whole group stops the typing.
    fPrice.selectAll();
    // The percent sign is refused, but the separator and the 5 stay, since 12,5 may still grow
    // into 12,500.
    QTest::keyClicks(&fPrice, QStringLiteral("12") + Group + QStringLiteral("5%"));
    EXPECT_EQ(fPrice.text(), QStringLiteral("12") + Group + QStringLiteral("5"));

    fPrice.selectAll();
    // Typed as 1,234.5 in English and 1.234,5 in German; both must give the same amount, while
    // FromString is handed the point form each time.
    QTest::keyClicks(&fPrice, QStringLiteral("1") + Group + QStringLiteral("234") + Mark + QStringLiteral("5"));
    fBinding.ApplyChanges();
    EXPECT_EQ(fRecord->Attribute(QStringLiteral("Price"))->AsCurrency(), Currency::FromString(QStringLiteral("1234.5")));
}

#include "kvuiObjectBindingTest.moc"
