/*
 * Drives dialogs, a wizard and an MDI child window with real key presses and checks what the
 * keyboard, assistive tools and the title bar then get. A line editor whose widgets are created in
 * a different order from the one they are laid out in serves the tests for Enter, Tab and
 * accessible names, so a result that merely follows creation order fails. Tests that send keys
 * first wait for the window to become active, as focus depends on it. Menu text and the tab order
 * of a form are checked by direct calls.
 */
#include "UiTestSupport.h"

#include "kvuiBasicDialog.h"
#include "kvuiBasicWizard.h"
#include "kvuiDM_Assets.h"
#include "kvuiFormConventions.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A list editor as windows are often written: the button row is made
// first, the page of fields after it, and the layout puts the fields above.
class TLineEditor : public TBasicDialog
{
    Q_OBJECT
public:
    // Qt's own tab chain follows creation order, which here would visit the check box and the
    // buttons before the fields. Keep the widgets created in this order, or the Tab test no longer
    // proves that the layout decides.
    explicit TLineEditor(bool aDeclareDefault)
    {
        setWindowTitle(QStringLiteral("Line Editor"));
        auto* active = new QCheckBox(QStringLiteral("Active"), MainPanel());
        active->setObjectName(QStringLiteral("cbActive"));
        DeleteLine = NewButton(QStringLiteral("btnDeleteLine"), QStringLiteral("Delete Line"), MainPanel());
        Ok = NewButton(QStringLiteral("btnOK"), QStringLiteral("OK"), MainPanel());
        // With false no button is declared as default, the case in which Enter in a field must
        // press nothing.
        Ok->setDefault(aDeclareDefault);
        auto* cancel = NewButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), MainPanel());

        auto* pages = new QTabWidget(MainPanel());
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        Name = new QLineEdit(page);
        Name->setObjectName(QStringLiteral("edtName"));
        form->addRow(QStringLiteral("Name:"), Name);
        auto* category = new QLineEdit(page);
        category->setObjectName(QStringLiteral("edtCategory"));
        // Named by hand and unlike its label "Category:", so a test can tell whether the label's
        // text replaced it.
        category->setAccessibleName(QStringLiteral("Category of the line"));
        form->addRow(QStringLiteral("Category:"), category);
        // A grid filled out of reading order: the rate (row 1) before the
        // code (row 0).
        auto* grid = new QGridLayout;
        Rate = new QLineEdit(page);
        Rate->setObjectName(QStringLiteral("edtRate"));
        // A form row makes its label the field's buddy by itself; a grid does not, so the link is
        // set here. The "&" and the colon are there to be stripped from the accessible name.
        auto* rateLabel = new QLabel(QStringLiteral("&Rate:"), page);
        rateLabel->setBuddy(Rate);
        grid->addWidget(rateLabel, 1, 0);
        grid->addWidget(Rate, 1, 1);
        auto* code = new QLineEdit(page);
        code->setObjectName(QStringLiteral("edtCode"));
        grid->addWidget(new QLabel(QStringLiteral("Code:"), page), 0, 0);
        grid->addWidget(code, 0, 1);
        // The grid is one row of the form, so the tab order has to descend into a nested layout to
        // reach the code and the rate.
        form->addRow(grid);
        pages->addTab(page, QStringLiteral("Line"));

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(active);
        buttons->addStretch();
        for (QPushButton* b : {DeleteLine, Ok, cancel})
            buttons->addWidget(b);
        auto* layout = new QVBoxLayout(MainPanel());
        layout->addWidget(pages);
        layout->addLayout(buttons);
    }
    // Owned by their Qt parents; kept here so tests can reach them without a search by name.
    QPushButton* DeleteLine;
    QPushButton* Ok;
    QLineEdit* Name;
    QLineEdit* Rate;
};

// Returns void because ASSERT_TRUE needs it; a failure leaves only this helper, and the calling
// test goes on.
void ShowActive(QWidget* aWindow)
{
    aWindow->show();
    aWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(aWindow));
}

// A lost focus is reported as "(none)", so it can be read in the list of visited names.
QString FocusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
}

} // namespace

// A name from data put into a menu entry and read back as plain text is
// the same name, whatever "&" it holds; a caption's mnemonic mark goes.
TEST(FormConventions, ANameAsMenuTextComesBackAsItself)
{
    // Each "&" is doubled on its own, so "R&&D" becomes "R&&&&D", and reading back halves the
    // pairs again.
    const struct
    {
        const char* Name;
        const char* MenuText;
    } names[] = {
        {"Signs & Banners", "Signs && Banners"}, {"R&&D", "R&&&&D"}, {"&", "&&"},
        {"Tom&", "Tom&&"},                       {"&Co", "&&Co"},    {"Plain", "Plain"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.Name);
        EXPECT_EQ(kvMenuText(QString::fromUtf8(n.Name)), QString::fromUtf8(n.MenuText));
        EXPECT_EQ(kvWithoutMnemonics(kvMenuText(QString::fromUtf8(n.Name))), QString::fromUtf8(n.Name));
    }
    // A single "&" is a mnemonic mark and disappears, while a pair stands for one literal "&".
    EXPECT_EQ(kvWithoutMnemonics(QStringLiteral("&File")), QStringLiteral("File"));
    EXPECT_EQ(kvWithoutMnemonics(QStringLiteral("Lists && Purchasing")), QStringLiteral("Lists & Purchasing"));
}

// With a declared default, Enter clicks OK once; without one it clicks neither button. Delete Line
// stays at zero clicks in both cases, even though it had the focus just before.
TEST(FormConventions, EnterInAFieldAnswersOnlyTheDeclaredDefaultButton)
{
    for (const bool declared : {true, false}) {
        TLineEditor editor(declared);
        QSignalSpy deleted(editor.DeleteLine, &QPushButton::clicked);
        QSignalSpy accepted(editor.Ok, &QPushButton::clicked);
        ShowActive(&editor);
        // The user was on "Delete Line" before going back to a field.
        editor.DeleteLine->setFocus(Qt::TabFocusReason);
        editor.Name->setFocus(Qt::TabFocusReason);
        QTest::keyClick(editor.Name, Qt::Key_Return);
        EXPECT_EQ(deleted.count(), 0) << "declared default: " << declared;
        EXPECT_EQ(accepted.count(), declared ? 1 : 0) << "declared default: " << declared;
    }
}

TEST(FormConventions, TabVisitsTheFieldsInLayoutOrderThenTheButtonRow)
{
    TLineEditor editor(true);
    ShowActive(&editor);
    QStringList visited{FocusName()};
    // Eight Tabs after the starting stop give nine names, one for each stop in the window.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << FocusName();
    }
    // Code comes before Rate by grid row although it was created later, and the button row comes
    // last although it was created first.
    EXPECT_EQ(visited, (QStringList{QStringLiteral("qt_tabwidget_tabbar"), QStringLiteral("edtName"),
                                    QStringLiteral("edtCategory"), QStringLiteral("edtCode"), QStringLiteral("edtRate"),
                                    QStringLiteral("cbActive"), QStringLiteral("btnDeleteLine"),
                                    QStringLiteral("btnOK"), QStringLiteral("btnCancel")}));
}

// The inserts leave the rows as First, Second, Third, Fourth, while the fields were created
// starting with Third.
TEST(FormConventions, TabFollowsTheRowsOfAFormWhereverTheyWereInserted)
{
    QWidget window;
    auto* form = new QFormLayout(&window);
    const auto field = [&](const char* aName) {
        auto* edit = new QLineEdit(&window);
        edit->setObjectName(QString::fromLatin1(aName));
        return edit;
    };
    form->addRow(QStringLiteral("Third:"), field("edtThird"));
    form->insertRow(0, QStringLiteral("First:"), field("edtFirst"));
    form->addRow(field("edtFourth")); // spanning both columns
    // The label column holds a field too, and both must be stops, left before right. C++ leaves
    // open which of the two arguments is created first, so creation order could not give this
    // result reliably.
    form->insertRow(1, field("edtSecondLeft"), field("edtSecondRight"));
    QStringList names;
    for (QWidget* stop : kvLayoutTabOrder(&window))
        names << stop->objectName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("edtFirst"), QStringLiteral("edtSecondLeft"),
                                  QStringLiteral("edtSecondRight"), QStringLiteral("edtThird"),
                                  QStringLiteral("edtFourth")}));
}

// "Name:" gives "Name" and "&Rate:" gives "Rate"; a name that was already set is left alone.
TEST(FormConventions, ControlsAreNamedByTheirLabelsUnlessNamedAlready)
{
    TLineEditor editor(true);
    editor.show();
    EXPECT_EQ(editor.Name->accessibleName(), QStringLiteral("Name"));
    EXPECT_EQ(editor.Rate->accessibleName(), QStringLiteral("Rate"));
    EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("edtCategory"))->accessibleName(),
              QStringLiteral("Category of the line"));
}

TEST(FormConventions, EnterMovesAWizardOnAndFinishesItOnTheLastPage)
{
    TBasicWizard wizard;
    for (int i = 0; i < 2; ++i) {
        auto* page = new QWidget;
        auto* field = new QLineEdit(page);
        field->setObjectName(QStringLiteral("field%1").arg(i));
        (new QVBoxLayout(page))->addWidget(field);
        wizard.AddPage(page, QStringLiteral("Step %1").arg(i + 1));
    }
    // Counts clicks over both key presses, so a total of one also proves that Enter on the first
    // page did not finish the wizard.
    QSignalSpy finished(wizard.OKButton, &QPushButton::clicked);
    ShowActive(&wizard);
    auto* first = wizard.findChild<QLineEdit*>(QStringLiteral("field0"));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(wizard.PageIndex(), 1);
    auto* last = wizard.findChild<QLineEdit*>(QStringLiteral("field1"));
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
}

TEST(FormConventions, AChildWindowOfTheMainWindowShowsTheProgramsIcon)
{
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    // The area is shared by the whole class, not held per form, so it must be set before the child
    // opens and cleared before this window goes.
    TBasicChildForm::SetMainMdiArea(area);
    main.show();
    auto* form = kvNewForm<TBasicChildForm>();
    form->setWindowTitle(QStringLiteral("Child"));
    form->GoModeless(poDefaultPosOnly, true);
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_TRUE(sub);
    ASSERT_TRUE(DM_Assets);
    // QIcon has no equality operator, so both icons are drawn at the same size and their pixels
    // compared.
    const QImage expected = DM_Assets->ProgramIcon().pixmap(16, 16).toImage();
    EXPECT_EQ(sub->windowIcon().pixmap(16, 16).toImage(), expected);
    // The children are closed and pending events run while the area still exists.
    area->closeAllSubWindows();
    kvProcessEvents();
    TBasicChildForm::SetMainMdiArea(nullptr);
}

#include "kvuiFormConventionsTest.moc"
