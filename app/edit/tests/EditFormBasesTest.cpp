// The edit-form factory and the editor bases on a real SQLite database,
// driven as a user drives them: keys and clicks, the dialog service scripted.
#include "EditorTestSupport.h"
#include "kvUtils.h"
#include "kvuiBasicEditListObjectForm.h"
#include "kvuiEditFormFactory.h"
#include "kvuiListObjectNotInListDialog.h"
#include "kvuiPluginHostForm.h"

#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "UiTestSupport.h"
#include "kvAssert.h"
#include "kvLists.h"
#include "kvModuleManager.h"
#include "kvRegistry.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "kvuiDisplayFormats.h"
#include "kvuiObjectBinding.h"
#include "kvuiWindowPlacement.h"
#include "qlboCustom.h"
#include "qlboDiscount.h"
#include "qlboPartItem.h"
#include "qlboSalesperson.h"
#include "qlboTerms.h"

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// A discount editor with its percentage in a text field, as the number
// fields of the editors are bound.
class TPercentEditor : public TBasicEditListObjectForm
{
    Q_OBJECT
public:
    // Adds the one field the tests need to the base editor. The subject class is set before the
    // binding, which names a property of that class.
    TPercentEditor()
    {
        Exposer()->SetSubjectClass(QStringLiteral("TQLboDiscount"));
        Percent = new QLineEdit(BaseInfoPage());
        Percent->setObjectName(QStringLiteral("edPercentage"));
        // Row 2 is the third row of the base layout, so the field sits among the base's own fields
        // rather than below all of them.
        BaseInfoLayout()->insertRow(2, tr("Percentage:"), Percent);
        // With OnApply the typed text reaches the discount when the form applies its fields, not
        // at each key. The format rules the display: a percentage of 10 shows as "10.00".
        Exposer()->Bind(Percent, QStringLiteral("Percentage"), TkvPostMode::OnApply, QStringLiteral("0.00"));
    }
    // Public so that a test can type into it directly. Its Qt parent, the base page, owns and
    // deletes it.
    QLineEdit* Percent;
};

// Adds nothing but a meta object of its own. That is enough for a test to tell by metaObject()
// which registration the factory used.
class TTermsEditor : public TBasicEditListObjectForm
{
    Q_OBJECT
};

// Gives each test a database from ModelDbTest and a factory of its own, and clears away the
// editors before that database goes.
class EditorTest : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp(), so it has to
        // be asked for here. Without this the rest would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Lists are reached through a global registry that outlives a single test, so what an
        // earlier test loaded is dropped first.
        ForgetCachedLists();
        // Registrations are made on this instance. A new one for each test keeps one test's editor
        // classes from deciding what another test opens.
        Factory = TkvIntfPtr<TEditFormFactory>(new TEditFormFactory);
    }
    void TearDown() override
    {
        // Order matters: the editors hold objects of the test's database, so they close, and the
        // events this leaves behind run, before the base takes the database down.
        CloseOpenEditors();
        kvProcessEvents();
        ModelDbTest::TearDown();
    }

    // Returns terms that are already stored, so IsNew() is false and the row can be counted at
    // once. Callers keep the reference for as long as an editor works on the raw pointer.
    TObjectRef<TQLboTerms> Terms(const QString& aName, const QString& aDescription = QString())
    {
        auto terms = NewObject<TQLboTerms>("TQLboTerms");
        terms->SetUniqueListName(aName);
        terms->SetDescription(aDescription);
        terms->Store();
        return terms;
    }

    // Counts visible editors only, so a closed or hidden one drops out even if it is not deleted
    // yet. Qt promises no order for top-level widgets: front() and back() name a particular editor
    // only while a single one is open.
    static QList<TBasicEditForm*> OpenEditors()
    {
        QList<TBasicEditForm*> open;
        // The cast gives null for message boxes and other windows, so it is tested before
        // isVisible() is called.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TBasicEditForm*>(w); form && form->isVisible())
                open << form;
        return open;
    }

    TkvIntfPtr<TEditFormFactory> Factory;
};

class EditorDb : public EditorTest
{
};

// Swaps the program's plug-in module manager for one that loaded the
// fixture library, while it lives.
class TFixturePlugins
{
public:
    // The old manager is saved in the initializer, before the body replaces the global pointer.
    // The library is loaded first, so the global never points at a manager still without it.
    TFixturePlugins()
        : fSaved(PluginModuleManager)
    {
        fManager.LoadModule(QStringLiteral(QUILLARY_EDIT_FIXTURE_PLUGIN_DIR) + QStringLiteral("/editfixture_member.so"));
        PluginModuleManager = &fManager;
    }
    // The destructor body runs before fManager is destroyed, so the global pointer is back on the
    // old manager by the time this one and its plug-ins go.
    ~TFixturePlugins() { PluginModuleManager = fSaved; }
    TkvModuleManager& Manager() { return fManager; }

private:
    TkvModuleManager* fSaved;
    TkvModuleManager fManager;
};

} // namespace

TEST_P(EditorDb, SameObjectBringsItsEditorToTheFrontAndOthersOpenTheirOwn)
{
    // A registration pairs the editor's meta object with a function that makes one, and names the
    // business class it serves.
    Factory->RegisterEditFormClass({&TTermsEditor::staticMetaObject, [] { return new TTermsEditor; }},
                                   QStringLiteral("TQLboTerms"));
    auto net30 = Terms(QStringLiteral("Net 30"));
    auto net15 = Terms(QStringLiteral("Net 15"));
    // The second argument true opens the editor modeless: the call returns 0 at once and the
    // window stays. With false it blocks and returns the modal result, as the cancel test further
    // down shows.
    EXPECT_EQ(Factory->EditItem(net30.Get(), true), 0);
    ASSERT_EQ(OpenEditors().size(), 1);
    TBasicEditForm* first = OpenEditors().front();
    EXPECT_EQ(first->metaObject(), &TTermsEditor::staticMetaObject);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Net 30"));
    EXPECT_TRUE(Factory->ItemIsBeingEdited(net30.Get()));
    // Same object, same answer of 0, but the count stays at 1: the open window was used again. Net
    // 15 is another object of the same class and raises the count to 2.
    EXPECT_EQ(Factory->EditItem(net30.Get(), true), 0);
    EXPECT_EQ(OpenEditors().size(), 1);
    EXPECT_EQ(Factory->EditItem(net15.Get(), true), 0);
    EXPECT_EQ(OpenEditors().size(), 2);
    // Closed, the object opens a fresh editor again.
    QTest::mouseClick(Child<QPushButton>(first, "CancelButton"), Qt::LeftButton);
    // Closing finishes through the event loop, so the events run before the factory is asked
    // whether the object is still being edited.
    kvProcessEvents();
    EXPECT_FALSE(Factory->ItemIsBeingEdited(net30.Get()));
    EXPECT_EQ(OpenEditors().size(), 1);
}

TEST_P(EditorDb, LastFittingRegistrationWinsAndUnknownClassesAreRefused)
{
    auto terms = Terms(QStringLiteral("Net 30"));
    // No registration: a list member opens in the generic editor.
    std::unique_ptr<TBasicEditForm> generic(Factory->CreateEditForm(terms.Get()));
    // Compares the exact class, since a cast to the base would also accept any editor derived from
    // it.
    EXPECT_EQ(generic->metaObject(), &TBasicEditListObjectForm::staticMetaObject);
    Factory->RegisterEditFormClass({&TPercentEditor::staticMetaObject, [] { return new TPercentEditor; }},
                                   QStringLiteral("TQLboListMember"));
    Factory->RegisterEditFormClass({&TTermsEditor::staticMetaObject, [] { return new TTermsEditor; }},
                                   QStringLiteral("TQLboTerms"));
    // Both registrations fit TQLboTerms, the first through its base class TQLboListMember. The one
    // made last supplies the editor.
    std::unique_ptr<TBasicEditForm> own(Factory->CreateEditForm(terms.Get()));
    EXPECT_EQ(own->metaObject(), &TTermsEditor::staticMetaObject);
    // A registration for a class above it only: not "registered" for it.
    auto discount = NewObject<TQLboDiscount>("TQLboDiscount");
    EXPECT_EQ(Factory->GetEditFormClass(discount.Get()), nullptr);

    // A note is no list member, so neither the registration for TQLboListMember nor the generic
    // editor serves it, and the factory throws an assertion that names the class.
    auto settings = TPersistentObject::Create(QStringLiteral("TQLboNote"));
    try {
        Factory->CreateEditForm(dynamic_cast<TQLboObject*>(settings.Get()));
        // Reached only if no exception came, which would otherwise let the test pass unnoticed.
        ADD_FAILURE() << "no assertion";
    } catch (const EkvAssertionFailed& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Attempted to get Edit Form for TQLboNote; Edit form not registered!"));
    }
    // CreateEditForm() only makes a form and does not show it, so nothing is open although two
    // editors exist here.
    EXPECT_TRUE(OpenEditors().isEmpty());
}

TEST_P(EditorDb, CaptionsPageAndLastEditedFollowTheMember)
{
    // The singular name given here comes back in the caption "New Hardware Part" and the page
    // title "Hardware Part Properties", and 4242 comes back as the help context.
    kvgListRegistry->RegisterList(QStringLiteral("FixtureParts"), QStringLiteral("Hardware Part"),
                                  QStringLiteral("Hardware Parts"), ltPartItem, QString(), {}, QString(), QImage(),
                                  false, QString(), 4242);
    auto part = NewObject<TQLboPartItem>("TQLboPartItem");
    part->SetListID(QStringLiteral("FixtureParts"));
    // No list ID is set here, so the caption of the new object falls back to "New Entry", while
    // the page is still named after the terms.
    auto terms = NewObject<TQLboTerms>("TQLboTerms");
    auto stored = Terms(QStringLiteral("Net 30"));
    // The table holds raw pointers; the references above keep the objects alive until the loop is
    // done.
    const struct
    {
        TQLboObject* Object;
        QString Caption;
        QString Page;
        int Help;
    } cases[] = {
        {part.Get(), QStringLiteral("New Hardware Part"), QStringLiteral("Hardware Part Properties"), 4242},
        {terms.Get(), QStringLiteral("New Entry"), QStringLiteral("Terms Properties"), 1620},
        {stored.Get(), QStringLiteral("Net 30"), QStringLiteral("Terms Properties"), 1620},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Factory->EditItem(c.Object, true), 0);
        // Safe to take back() because each turn deletes its editor, leaving just the one opened
        // above.
        TBasicEditForm* form = OpenEditors().back();
        EXPECT_EQ(form->windowTitle(), c.Caption);
        auto* pages = Child<QTabWidget>(form, "BasePageControl");
        EXPECT_EQ(pages->tabText(0), c.Page);
        EXPECT_FALSE(pages->isTabVisible(1)); // no plug-in page
        EXPECT_EQ(form->HelpContext(), c.Help);
        const QString lastEdited = Child<QLabel>(form, "memoLastEdited")->text();
        // An object that was never stored has no last edit to show, so the label must be empty
        // rather than carry a date.
        if (c.Object->IsNew())
            EXPECT_TRUE(lastEdited.isEmpty());
        else
            EXPECT_EQ(lastEdited, QStringLiteral("Last Edited:\n") + kvFormatDate(QDate::currentDate()));
        // Hidden first, then the pending events run, then the form is deleted, so the next turn
        // starts with no editor open.
        form->hide();
        kvProcessEvents();
        delete form;
    }
}

TEST_P(EditorDb, TakenNameIsRefusedAndOwnNameKept)
{
    auto net30 = Terms(QStringLiteral("Net 30"));
    auto net15 = Terms(QStringLiteral("Net 15"), QStringLiteral("old"));
    Factory->EditItem(net15.Get(), true);
    TBasicEditForm* form = OpenEditors().front();
    auto* name = Child<QLineEdit>(form, "edUNL");
    // Selecting everything makes the typed keys replace the old name; otherwise they would be
    // added to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Net 30"));
    {
        // The script answers only while this block runs. Pending() at 0 proves that the message
        // really came up, not merely that nothing else did.
        TkvDialogScript script;
        script.Expect(QStringLiteral("Net 30 is already in the list.\n\nEach item must be unique."), mrOk);
        QTest::mouseClick(Child<QPushButton>(form, "OKButton"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Net 30"));
    // The refusal must come before anything is written: the row still carries the old name.
    EXPECT_EQ(RowCount(QStringLiteral("Terms"), QStringLiteral("UniqueListName='Net 15'")), 1);
    // Back to its own name, with a new description: stored.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Net 15"));
    auto* description = Child<QPlainTextEdit>(form, "memoDescription");
    description->selectAll();
    QTest::keyClicks(description, QStringLiteral("new"));
    // The name "Net 15" is in the table already, but in this object's own row, so it does not
    // count as taken.
    QTest::mouseClick(Child<QPushButton>(form, "OKButton"), Qt::LeftButton);
    kvProcessEvents();
    EXPECT_TRUE(OpenEditors().isEmpty());
    // Both conditions in one query: the new description has to be in the row that kept its name,
    // not in a second one.
    EXPECT_EQ(RowCount(QStringLiteral("Terms"), QStringLiteral("UniqueListName='Net 15' AND Description='new'")),
              1);
}

TEST_P(EditorDb, InvalidObjectKeepsModalEditorOpenUntilCancelWhichRestores)
{
    auto terms = Terms(QStringLiteral("Net 30"), QStringLiteral("thirty days"));
    // A value that EditItem() is not expected to return. While it is still -1 inside the lambda,
    // the modal call has not come back.
    int result = -1;
    // Has to be set up before EditItem(), which blocks until the editor closes; the lambda runs
    // inside that modal loop.
    kvWhenModal([&] {
        auto* form = qobject_cast<TBasicEditForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        auto* name = Child<QLineEdit>(form, "edUNL");
        name->selectAll();
        // Delete on the full selection leaves the name empty, which the object refuses on OK.
        QTest::keyClick(name, Qt::Key_Delete);
        auto* description = Child<QPlainTextEdit>(form, "memoDescription");
        description->setFocus();
        description->selectAll();
        QTest::keyClicks(description, QStringLiteral("changed"));
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("Name cannot be blank"), mrOk);
            QTest::keyClick(form, Qt::Key_Return); // Enter is OK
            EXPECT_EQ(script.Pending(), 0);
        }
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(result, -1);
        // A new script for the second question. The first one ended with its block, after its only
        // answer was used.
        TkvDialogScript script;
        script.Expect(QStringLiteral("Discard Changes?"), mrYes);
        QTest::keyClick(form, Qt::Key_Escape); // Escape is Cancel, once the changes may go
    });
    result = Factory->EditItem(terms.Get(), false);
    EXPECT_EQ(result, mrCancel);
    // The changes went through a refused OK before the Cancel, so the object must be back at its
    // stored values and count as unchanged, not just the window be gone.
    EXPECT_EQ(terms->UniqueListName(), QStringLiteral("Net 30"));
    EXPECT_EQ(terms->Description(), QStringLiteral("thirty days"));
    EXPECT_FALSE(terms->IsChanged());
}

TEST_P(EditorDb, EscapeAsksBeforeDiscardingChanges)
{
    auto terms = Terms(QStringLiteral("Net 30"), QStringLiteral("thirty days"));
    Factory->EditItem(terms.Get(), true);
    TBasicEditForm* form = OpenEditors().front();
    // Qt gives keyboard focus only within the active window, so the editor is made active before
    // setFocus().
    QApplication::setActiveWindow(form);
    auto* description = Child<QPlainTextEdit>(form, "memoDescription");
    description->setFocus();
    description->selectAll();
    QTest::keyClicks(description, QStringLiteral("changed"));
    {
        // No, and Return in the question as the user sees it is No too: the
        // window stays with what was typed.
        TkvDialogScript script;
        // The answers are used in order: the first Escape gets a plain No, the second runs the
        // function below, which puts up the real message box.
        script.Expect(QStringLiteral("Discard Changes?"), mrNo)
            .Expect(QStringLiteral("Discard Changes?"), [](const TkvPrompt& aPrompt) {
                // Queued before Present(), which blocks while the box is open. Return presses the
                // default button, so the editor stays only if that button is No.
                kvWhenModal([] {
                    QWidget* box = QApplication::activeModalWidget();
                    ASSERT_TRUE(qobject_cast<QMessageBox*>(box));
                    QTest::keyClick(box, Qt::Key_Return);
                });
                return DialogService->Present(aPrompt);
            });
        QTest::keyClick(description, Qt::Key_Escape);
        QTest::keyClick(description, Qt::Key_Escape);
        EXPECT_EQ(script.Pending(), 0);
    }
    kvProcessEvents();
    ASSERT_EQ(OpenEditors().size(), 1);
    EXPECT_EQ(description->toPlainText(), QStringLiteral("changed"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Discard Changes?"), mrYes);
        QTest::keyClick(description, Qt::Key_Escape);
        EXPECT_EQ(script.Pending(), 0);
    }
    kvProcessEvents();
    EXPECT_TRUE(OpenEditors().isEmpty());
    EXPECT_EQ(terms->Description(), QStringLiteral("thirty days"));
    // Yes throws the typed text away in the row as well as in the object.
    EXPECT_EQ(RowCount(QStringLiteral("Terms"), QStringLiteral("Description='thirty days'")), 1);

    // Without changes Escape closes at once (the script expects no question).
    Factory->EditItem(terms.Get(), true);
    ASSERT_EQ(OpenEditors().size(), 1);
    TkvDialogScript none;
    QTest::keyClick(OpenEditors().front(), Qt::Key_Escape);
    kvProcessEvents();
    EXPECT_TRUE(OpenEditors().isEmpty());
}

TEST_P(EditorDb, StoreConflictKeepsTheEditsOnScreen)
{
    // The editor opens on this object before the row changes underneath it. The direct UPDATE
    // raises UpdateCount by one, so the count the object was loaded with no longer matches when OK
    // tries to store.
    auto terms = Terms(QStringLiteral("Net 30"), QStringLiteral("thirty days"));
    Factory->EditItem(terms.Get(), true);
    TBasicEditForm* form = OpenEditors().front();
    // Another station stores the same terms meanwhile.
    Broker()->Execute(QStringLiteral("UPDATE Terms SET UpdateCount=UpdateCount+1, Description='theirs'"));
    auto* description = Child<QPlainTextEdit>(form, "memoDescription");
    description->selectAll();
    QTest::keyClicks(description, QStringLiteral("mine"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("This Term was changed or deleted at another station since you opened it, so "
                                     "your changes were not saved.\n\nYour changes are still in this window. "
                                     "Cancel and open it again to see the other station's changes."),
                      mrOk);
        QTest::mouseClick(Child<QPushButton>(form, "OKButton"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(description->toPlainText(), QStringLiteral("mine"));
    // OK had put the text into the object before the store was refused, so object and window both
    // say "mine" while the row keeps "theirs".
    EXPECT_EQ(terms->Description(), QStringLiteral("mine"));
    EXPECT_EQ(RowCount(QStringLiteral("Terms"), QStringLiteral("Description='theirs'")), 1);
}

TEST_P(EditorDb, NumberFieldThatIsNoNumberIsMarkedAndNamedOnOK)
{
    auto discount = NewObject<TQLboDiscount>("TQLboDiscount");
    discount->SetUniqueListName(QStringLiteral("Trade"));
    discount->SetPercentage(10);
    discount->Store();
    auto* editor = new TPercentEditor;
    // Opened without the factory, so the test keeps a typed pointer and can reach Percent.
    editor->GoModeless(discount.Get());
    QApplication::setActiveWindow(editor);
    QLineEdit* percent = editor->Percent;
    EXPECT_EQ(percent->text(), QStringLiteral("10.00"));
    // The accessible name is the row's label without its colon.
    EXPECT_EQ(percent->accessibleName(), QStringLiteral("Percentage"));
    percent->setFocus();
    percent->selectAll();
    QTest::keyClicks(percent, QStringLiteral("1,2"));
    // The mark appears while typing, before OK is pressed.
    EXPECT_TRUE(TBasicEditForm::IsMarkedInvalid(percent));
    {
        TkvDialogScript script;
        // The function checks only how the message begins, with the field's name, and leaves the
        // rest of the wording open.
        script.Expect(QString(), [](const TkvPrompt& aPrompt) {
            EXPECT_TRUE(aPrompt.Text.startsWith(QStringLiteral("Percentage: "))) << aPrompt.Text.toStdString();
            return TkvPromptAnswer::Result(mrOk);
        });
        QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(percent->text(), QStringLiteral("1,2"));
    // After the message the focus is on the faulty field, its text is untouched, and the discount
    // still has 10.
    EXPECT_EQ(QApplication::focusWidget(), percent);
    EXPECT_DOUBLE_EQ(discount->Percentage(), 10);
    // Put right, the mark goes and OK stores.
    percent->selectAll();
    QTest::keyClicks(percent, QStringLiteral("12.5"));
    EXPECT_FALSE(TBasicEditForm::IsMarkedInvalid(percent));
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    // No events are processed between the click and this line, so a deletion left to the event
    // loop cannot have happened yet and the pointer can still be read.
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(RowCount(QStringLiteral("Discounts"), QStringLiteral("Percentage=12.5")), 1);
}

TEST_P(EditorDb, TabFollowsTheLayoutAndControlsCarryTheirLabels)
{
    auto terms = Terms(QStringLiteral("Net 30"));
    Factory->EditItem(terms.Get(), true);
    TBasicEditForm* form = OpenEditors().front();
    QApplication::setActiveWindow(form);
    auto* name = Child<QLineEdit>(form, "edUNL");
    EXPECT_EQ(name->accessibleName(), QStringLiteral("Name"));
    EXPECT_EQ(Child<QLineEdit>(form, "edCategory")->accessibleName(), QStringLiteral("Category"));
    EXPECT_EQ(Child<QPlainTextEdit>(form, "memoDescription")->accessibleName(), QStringLiteral("Description"));
    name->setFocus();
    QStringList visited;
    // Five steps lead from the name through the remaining fields to Cancel. Each Tab goes to
    // whatever has the focus by then, and the description field has to pass it on instead of
    // inserting a tab character.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{QStringLiteral("edCategory"), QStringLiteral("memoDescription"),
                                    QStringLiteral("cbActive"), QStringLiteral("OKButton"),
                                    QStringLiteral("CancelButton")}));
    // Help that does not exist yet is no stop: disabled, and it says so.
    EXPECT_FALSE(Child<QPushButton>(form, "HelpButton")->isEnabled());
    EXPECT_EQ(Child<QPushButton>(form, "HelpButton")->toolTip(), TBasicForm::NoHelpHint());
}

TEST_P(EditorDb, PluginPageEditsTheMembersExtraDataAndCanRefuse)
{
    // Declared first and so destroyed last: the editors further down carry pages from the plug-in
    // library and must go before its manager does.
    TFixturePlugins plugins;
    // Stops here if the library did not load, as every later check would then fail for the same
    // reason.
    ASSERT_TRUE(PluginModuleManager->PluginIsRegistered(QStringLiteral("FixtureMemberEditorLarge")));
    // The plug-in's name in the registration is what ties the list to its extra page; a member
    // gets there through its list ID.
    kvgListRegistry->RegisterList(QStringLiteral("FixtureBanners"), QStringLiteral("Banner"),
                                  QStringLiteral("Banners"), ltCustom, QString(), {}, QString(), QImage(), false,
                                  QStringLiteral("FixtureMemberEditorLarge"), 0);
    kvgListRegistry->RegisterList(QStringLiteral("FixtureFlags"), QStringLiteral("Flag"), QStringLiteral("Flags"),
                                  ltCustom, QString(), {}, QString(), QImage(), false,
                                  QStringLiteral("FixtureMemberEditorSmall"), 0);
    auto banner = NewObject<TQLboCustom>("TQLboCustom");
    banner->SetListID(QStringLiteral("FixtureBanners"));
    banner->SetUniqueListName(QStringLiteral("Vinyl"));
    banner->SetPluginDataObject(QStringLiteral("<Width>54</Width>"));
    banner->Store();

    // The generic editor each time: no editor of its own to bring forward.
    Factory->EditItem(banner.Get(), true);
    Factory->EditItem(banner.Get(), true);
    ASSERT_EQ(OpenEditors().size(), 2);
    // Both windows edit the same banner, so it does not matter which of the two is removed.
    TBasicEditForm* second = OpenEditors().back();
    second->hide();
    kvProcessEvents();
    delete second;
    TBasicEditForm* form = OpenEditors().front();
    auto* pages = Child<QTabWidget>(form, "BasePageControl");
    ASSERT_TRUE(pages->isTabVisible(1));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Additional Details"));
    // The list was registered with 0 as its help number, so 4711 is not taken from there.
    EXPECT_EQ(form->HelpContext(), 4711);
    QWidget* page = Child<QWidget>(form, "tsAdditionalDetails");
    // The page is brought to the front and the events run before it is measured, since a tab page
    // gets its real size when it is shown.
    pages->setCurrentIndex(1);
    kvProcessEvents();
    // With 20 taken off each way, a page of 720 by 540 just passes.
    EXPECT_GE(page->width() - 20, 700);
    EXPECT_GE(page->height() - 20, 520);
    auto* extra = Child<QLineEdit>(form, "edExtra");
    EXPECT_EQ(extra->text(), QStringLiteral("<Width>54</Width>"));

    // Back to the first page, so that finding page 1 in front after OK shows that the refusal
    // turned to the page at fault.
    pages->setCurrentIndex(0);
    extra->setText(QStringLiteral("bad"));
    QTest::mouseClick(Child<QPushButton>(form, "OKButton"), Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(pages->currentIndex(), 1);
    extra->setText(QStringLiteral("<Width>60</Width>"));
    QTest::mouseClick(Child<QPushButton>(form, "OKButton"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(RowCount(QStringLiteral("Custom"), QStringLiteral("PluginDataObject='<Width>60</Width>'")), 1);
    kvProcessEvents();

    // A small plug-in leaves the editor as designed (neither remembers a
    // size of its own from earlier editors).
    RegGate->RegCU()->EraseSection(QStringLiteral("Form States"));
    auto plainMember = NewObject<TQLboCustom>("TQLboCustom");
    plainMember->SetListID(QStringLiteral("FixtureNothing"));
    kvgListRegistry->RegisterList(QStringLiteral("FixtureNothing"), QStringLiteral("Thing"), QStringLiteral("Things"),
                                  ltCustom, QString(), {}, QString(), QImage(), false, QString(), 0);
    auto flag = NewObject<TQLboCustom>("TQLboCustom");
    flag->SetListID(QStringLiteral("FixtureFlags"));
    // The measure for the comparison: an editor for a list without a plug-in. Both editors are
    // declared after their members and so are destroyed before the objects they edit.
    std::unique_ptr<TBasicEditForm> plain(Factory->CreateEditForm(plainMember.Get()));
    plain->GoModeless(plainMember.Get());
    std::unique_ptr<TBasicEditForm> small(Factory->CreateEditForm(flag.Get()));
    small->GoModeless(flag.Get());
    EXPECT_TRUE(Child<QTabWidget>(small.get(), "BasePageControl")->isTabVisible(1));
    EXPECT_EQ(small->size(), plain->size());
}

// A plug-in's window opens within the screen, frame and all, however large
// the plug-in wishes to be: the window manager's frame is added to it after
// it shows.
TEST_P(EditorDb, APluginsWindowFitsTheScreenWithItsFrame)
{
    TFixturePlugins plugins;
    // Filled in by the lambda, because the window can only be measured while Go() has it open.
    QSize opened;
    QRect frame;
    QRect available;
    kvWhenModal([&] {
        auto* host = qobject_cast<TPluginHostForm*>(QApplication::activeModalWidget());
        ASSERT_NE(host, nullptr);
        opened = host->size();
        frame = host->frameGeometry();
        available = host->screen()->availableGeometry();
        // Ends the modal loop, so that Go() returns and the checks below can run.
        host->reject();
    });
    std::unique_ptr<TPluginHostForm> host(kvNewForm<TPluginHostForm>());
    host->Go(QStringLiteral("FixtureMemberEditorHuge"));
    // A default QSize is invalid, so this also catches a window that never opened or a lambda that
    // stopped early.
    ASSERT_TRUE(opened.isValid());
    EXPECT_TRUE(available.contains(frame));
    // Where no window manager adds a frame, frameGeometry() is just the window itself. The reserve
    // is therefore added by hand, and the sum must fit as well.
    const QSize framed = opened.grownBy(kvFrameReserve());
    EXPECT_LE(framed.width(), available.width());
    EXPECT_LE(framed.height(), available.height());
}

TEST_P(EditorDb, NotInListOffersSetUpAndQuickAdd)
{
    // Set by each lambda to the dialog then open, and used only inside it, as the dialog is gone
    // when its block ends.
    TListObjectNotInListDialog* dialog = nullptr;
    // A name and a list: only "Set Up" and "Cancel" without quick add.
    kvWhenModal([&] {
        dialog = qobject_cast<TListObjectNotInListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Child<QLabel>(dialog, "lblNotInList")->text(),
                  QStringLiteral("Acme Signs is not in the Customer list."));
        EXPECT_FALSE(Child<QPushButton>(dialog, "QuickAddButton")->isVisible());
        EXPECT_TRUE(Child<QPushButton>(dialog, "SetUpButton")->isDefault());
        QTest::mouseClick(Child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
    });
    {
        TListObjectNotInListDialog ask;
        EXPECT_EQ(ask.GoModal(QStringLiteral("Acme Signs"), QStringLiteral("Customers"), false), mrCancel);
    }
    // Quick add stores a salesperson of that name at once.
    kvWhenModal([&] {
        dialog = qobject_cast<TListObjectNotInListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Child<QLabel>(dialog, "lblNotInList")->text(),
                  QStringLiteral("Dana is not in the Salesperson list."));
        // With quick add allowed, Return goes to that button rather than to "Set Up", which is the
        // default in the case above.
        EXPECT_TRUE(Child<QPushButton>(dialog, "QuickAddButton")->isDefault());
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    {
        TListObjectNotInListDialog ask;
        EXPECT_EQ(ask.GoModal(QStringLiteral("Dana"), QStringLiteral("Salespeople"), true), mrOk);
    }
    auto* salespeople = kvgListRegistry->FindList(QStringLiteral("Salespeople"));
    // The registry's list may have been loaded before Dana was stored, so it is read again before
    // the name is looked up.
    salespeople->Refresh(false);
    EXPECT_FALSE(salespeople->ListMemberIDForName(QStringLiteral("Dana")).isEmpty());
}

// The TEST_P bodies above have no parameter values until this line supplies them; it runs each of
// them once for either database engine.
INSTANTIATE_BOTH_ENGINES(EditorDb);

#include "EditFormBasesTest.moc"
