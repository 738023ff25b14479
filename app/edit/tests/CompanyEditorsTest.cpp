// The customer and vendor editors with their notes and attachments, on a
// real SQLite database, driven through their controls.
#include "EditorTestSupport.h"
#include "QLFileAttachmentsController.h"
#include "kvuiEditCustomerForm.h"
#include "kvuiEditFileAttachmentForm.h"
#include "kvuiEditFormFactory.h"
#include "kvuiEditSalespersonForm.h"
#include "kvuiEditVendorForm.h"
#include "loFileAttachmentsFrame.h"
#include "loNotesFrame.h"

#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "kvLists.h"
#include "kvuiDialogScript.h"
#include "kvuiLookupCombo.h"
#include "qlboCustomer.h"
#include "qlboFileAttachment.h"
#include "qlboNote.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboUser.h"
#include "qlboVendor.h"

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

class CompanyEditorDb : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ForgetCachedLists();
        fUser = NewObject<TQLboUser>("TQLboUser");
        fUser->SetUniqueListName(QStringLiteral("Mia"));
        fUser->Store();
        TContactNotesFrame::SetUserSource([u = fUser] { return u.Get(); });
    }
    void TearDown() override
    {
        CloseOpenEditors();
        TContactNotesFrame::SetUserSource(nullptr);
        TBasicForm::SetPermissionLevelSource(nullptr);
        kvProcessEvents();
        fUser = {};
        ModelDbTest::TearDown();
    }

    TObjectRef<TQLboCustomer> Customer(const QString& aName, int aNotes = 0)
    {
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetUniqueListName(aName);
        for (int i = 0; i < aNotes; ++i) {
            auto note = NewObject<TQLboNote>("TQLboNote");
            note->SetNote(QStringLiteral("note %1").arg(i));
            note->SetUser(fUser.Get());
            customer->AddNote(note.Get());
        }
        customer->Store();
        return customer;
    }

    TObjectRef<TQLboUser> fUser;
};

} // namespace

TEST_P(CompanyEditorDb, EditorsAreRegisteredForTheirClasses)
{
    auto customer = Customer(QStringLiteral("Acme"));
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    auto* factory = static_cast<TEditFormFactory*>(EditFormFactory.Get());
    std::unique_ptr<TBasicEditForm> a(factory->CreateEditForm(customer.Get()));
    std::unique_ptr<TBasicEditForm> b(factory->CreateEditForm(vendor.Get()));
    EXPECT_NE(qobject_cast<TEditCustomerForm*>(a.get()), nullptr);
    EXPECT_NE(qobject_cast<TEditVendorForm*>(b.get()), nullptr);
}

TEST_P(CompanyEditorDb, NameFillsAnEmptyCompanyNameAndTabGoesToIt)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetUniqueListName(QStringLiteral("Acme Signs"));
    auto* editor = new TEditCustomerForm;
    editor->GoModeless(customer.Get());
    QApplication::setActiveWindow(editor);
    auto* company = Child<QLineEdit>(editor, "edCompany");
    EXPECT_EQ(company->text(), QStringLiteral("Acme Signs"));
    EXPECT_EQ(QApplication::focusWidget(), company);
    EXPECT_FALSE(Child<QLabel>(editor, "lblGrabContact")->isVisible());
    // Emptied, the company name is filled again when the name is left.
    TypeInto(company, QString());
    QTest::keyClick(company, Qt::Key_Backspace);
    auto* name = Child<QLineEdit>(editor, "edName");
    TypeInto(name, QStringLiteral("Acme Sign Co"));
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(company->text(), QStringLiteral("Acme Sign Co"));
    EXPECT_EQ(QApplication::focusWidget(), company);
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(RowCount(QStringLiteral("Customers"),
                       QStringLiteral("UniqueListName='Acme Sign Co' AND CompanyName='Acme Sign Co'")),
              1);
}

TEST_P(CompanyEditorDb, VendorCopiesItsBillingAddressAndKeepsItsAccountNumber)
{
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    vendor->SetUniqueListName(QStringLiteral("Sign Supply"));
    auto* editor = new TEditVendorForm;
    editor->GoModeless(vendor.Get());
    QApplication::setActiveWindow(editor);
    TypeInto(Child<QLineEdit>(editor, "edAccountNumber"), QStringLiteral("C-1044"));
    TypeInto(Child<QLineEdit>(editor, "edBAddress1"), QStringLiteral("12 Main St"));
    TypeInto(Child<QLineEdit>(editor, "edBCity"), QStringLiteral("Riverton"));
    QTest::mouseClick(Child<QPushButton>(editor, "btnCopyAddress"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(editor, "edSAddress1")->text(), QStringLiteral("12 Main St"));
    EXPECT_EQ(Child<QLineEdit>(editor, "edSCity")->text(), QStringLiteral("Riverton"));
    EXPECT_EQ(editor->HelpContext(), 1530);
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_EQ(RowCount(QStringLiteral("Vendors"),
                       QStringLiteral("AccountNumber='C-1044' AND SAddress1='12 Main St' AND SCity='Riverton'")),
              1);
}

// A long street address and a long e-mail address show whole in the
// editors that hold them, at the editor's own size.
TEST_P(CompanyEditorDb, LongAddressesShowWholeAtTheEditorsOwnSize)
{
    const QString street = QStringLiteral("1420 Harborview Industrial Parkway");
    const QString email = QStringLiteral("accounts.receivable@harborviewsigns.example.com");
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    auto salesperson = NewObject<TQLboSalesperson>("TQLboSalesperson");
    struct TCase
    {
        const char* Editor;
        std::function<TBasicEditForm*()> Make;
        TQLboObject* Object;
        QStringList Streets;
        QStringList Emails;
    };
    const std::vector<TCase> cases = {
        {"customer", [] { return new TEditCustomerForm; }, customer.Get(),
         {"edBAddress1", "edBAddress2", "edSAddress1", "edSAddress2"}, {"edEmail"}},
        {"vendor", [] { return new TEditVendorForm; }, vendor.Get(), {"edBAddress1", "edSAddress1"}, {"edEmail"}},
        {"salesperson", [] { return new TEditSalespersonForm; }, salesperson.Get(), {"edAddress1", "edAddress2"},
         {"edEmail"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Editor);
        TBasicEditForm* editor = c.Make();
        editor->GoModeless(c.Object);
        kvProcessEvents();
        for (const QString& name : c.Streets)
            EXPECT_TRUE(ShowsWhole(Child<QLineEdit>(editor, name.toLatin1().constData()), street));
        for (const QString& name : c.Emails)
            EXPECT_TRUE(ShowsWhole(Child<QLineEdit>(editor, name.toLatin1().constData()), email));
        CloseOpenEditors();
    }
}

TEST_P(CompanyEditorDb, TaxExemptionAndPermissionGovernTheAdditionalSettings)
{
    auto customer = Customer(QStringLiteral("Acme"));
    for (const auto level : {plGeneralUser, plManager}) {
        TBasicForm::SetPermissionLevelSource([level] { return std::optional<TkvUserPermissionLevel>(level); });
        auto* editor = new TEditCustomerForm;
        editor->GoModeless(customer.Get());
        QApplication::setActiveWindow(editor);
        EXPECT_EQ(Child<QGroupBox>(editor, "gbAdditionalSettings")->isEnabled(), level != plGeneralUser);
        auto* exempt = Child<QCheckBox>(editor, "cbTaxExempt");
        auto* tax = Child<TkvLookupCombo>(editor, "cbSalesTax");
        EXPECT_TRUE(tax->isEnabled() || level == plGeneralUser);
        if (level == plManager) {
            QTest::mouseClick(exempt, Qt::LeftButton, {}, QPoint(4, exempt->height() / 2));
            EXPECT_TRUE(exempt->isChecked());
            EXPECT_FALSE(tax->isEnabled());
        }
        editor->CancelButtonClick();
    }
    EXPECT_FALSE(customer->TaxExempt());
}

TEST_P(CompanyEditorDb, UnknownSalespersonIsQuickAddedAndChosen)
{
    auto customer = Customer(QStringLiteral("Acme"));
    TBasicForm::SetPermissionLevelSource([] { return std::optional<TkvUserPermissionLevel>(plAdmin); });
    auto* editor = new TEditCustomerForm;
    editor->GoModeless(customer.Get());
    QApplication::setActiveWindow(editor);
    auto* pages = Child<QTabWidget>(editor, "PageControl");
    pages->setCurrentIndex(3);
    EXPECT_EQ(editor->HelpContext(), 1520);
    auto* salesperson = Child<TkvLookupCombo>(editor, "cbSalesperson");
    salesperson->setFocus();
    QTest::keyClicks(salesperson, QStringLiteral("Dana"));
    kvWhenModal([] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Child<QLabel>(dialog, "lblNotInList")->text(),
                  QStringLiteral("Dana is not in the Salesperson list."));
        QTest::mouseClick(Child<QPushButton>(dialog, "QuickAddButton"), Qt::LeftButton);
    });
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    ASSERT_NE(customer->DefaultSalesperson(), nullptr);
    EXPECT_EQ(customer->DefaultSalesperson()->UniqueListName(), QStringLiteral("Dana"));
    EXPECT_EQ(RowCount(QStringLiteral("Salespeople"), QStringLiteral("UniqueListName='Dana'")), 1);
}

TEST_P(CompanyEditorDb, NotesAreCountedAddedAndDeleted)
{
    auto three = Customer(QStringLiteral("Acme"), 3);
    auto none = Customer(QStringLiteral("Bolt"));
    auto* withNotes = new TEditCustomerForm;
    withNotes->GoModeless(three.Get());
    QApplication::setActiveWindow(withNotes);
    auto* pages = Child<QTabWidget>(withNotes, "PageControl");
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Notes (3)"));
    withNotes->CancelButtonClick();

    auto* editor = new TEditCustomerForm;
    editor->GoModeless(none.Get());
    QApplication::setActiveWindow(editor);
    pages = Child<QTabWidget>(editor, "PageControl");
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Notes"));
    pages->setCurrentIndex(1);
    EXPECT_EQ(editor->HelpContext(), 1510);
    EXPECT_FALSE(Child<QPushButton>(editor, "btnEditNote")->isEnabled());
    kvWhenModal([] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Note"));
        auto* memo = Child<QPlainTextEdit>(dialog, "memoNote");
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("Prefers matte vinyl"));
        QTest::mouseClick(Child<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(editor, "btnAddNote"), Qt::LeftButton);
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Notes (1)"));
    EXPECT_EQ(Child<QPlainTextEdit>(editor, "memoSelectedNote")->toPlainText(), QStringLiteral("Prefers matte vinyl"));
    // Stored at once with its company, written by the user.
    EXPECT_EQ(RowCount(QStringLiteral("Notes"), QStringLiteral("Note='Prefers matte vinyl'")), 1);
    ASSERT_EQ(none->NoteCount(), 1);
    EXPECT_EQ(none->GetNotes(0)->User(), fUser.Get());
    // A note cancelled in its editor is not kept.
    kvWhenModal([] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    QTest::mouseClick(Child<QPushButton>(editor, "btnAddNote"), Qt::LeftButton);
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Notes (1)"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Are you sure you want to delete the selected note?"), mrCancel);
        script.Expect(QStringLiteral("Are you sure you want to delete the selected note?"), mrOk);
        QTest::mouseClick(Child<QPushButton>(editor, "btnDeleteNote"), Qt::LeftButton);
        EXPECT_EQ(pages->tabText(1), QStringLiteral("Notes (1)"));
        QTest::mouseClick(Child<QPushButton>(editor, "btnDeleteNote"), Qt::LeftButton);
        EXPECT_EQ(pages->tabText(1), QStringLiteral("Notes"));
    }
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_EQ(RowCount(QStringLiteral("Notes")), 3);
}

TEST_P(CompanyEditorDb, TwoStationsOnOneCustomerKeepTheSecondOnesEdits)
{
    auto customer = Customer(QStringLiteral("Acme"));
    auto* editor = new TEditCustomerForm;
    editor->GoModeless(customer.Get());
    QApplication::setActiveWindow(editor);
    Broker()->Execute(QStringLiteral("UPDATE Customers SET UpdateCount=UpdateCount+1, Phone1='555-0100'"));
    TypeInto(Child<QLineEdit>(editor, "edPhone1"), QStringLiteral("555-0199"));
    {
        TkvDialogScript script;
        script.Expect(QString(), mrOk);
        QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
        ASSERT_EQ(script.Prompts().size(), 1);
        EXPECT_TRUE(script.Prompts().front().Text.startsWith(QStringLiteral("This Customer was changed")));
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Child<QLineEdit>(editor, "edPhone1")->text(), QStringLiteral("555-0199"));
    EXPECT_EQ(RowCount(QStringLiteral("Customers"), QStringLiteral("Phone1='555-0100'")), 1);
}

// Attachments ---------------------------------------------------------------

TEST_P(CompanyEditorDb, AttachmentSizeLimitIsTwentyMegabytes)
{
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("attach"));
    const auto file = [&](const QString& aName, qint64 aSize) {
        QFile f(folder + QLatin1Char('/') + aName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(aSize);
        return f.fileName();
    };
    const QString exact = file(QStringLiteral("exact.bin"), TEditFileAttachmentForm::MaxFileSize);
    const QString over = file(QStringLiteral("over.bin"), TEditFileAttachmentForm::MaxFileSize + 1);
    auto attachment = NewObject<TQLboFileAttachment>("TQLboFileAttachment");
    auto* editor = new TEditFileAttachmentForm;
    editor->GoModeless(attachment.Get());
    QApplication::setActiveWindow(editor);
    try {
        editor->ChooseFile(over);
        ADD_FAILURE() << "accepted";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File attachments must be smaller than 20mb in size."));
    }
    EXPECT_TRUE(editor->FullFilePath().isEmpty());
    editor->ChooseFile(exact);
    EXPECT_EQ(Child<QLineEdit>(editor, "edFileName")->text(), QStringLiteral("exact.bin"));
    TypeInto(Child<QLineEdit>(editor, "edDescription"), QStringLiteral("big"));
    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(attachment->FileSize(), TEditFileAttachmentForm::MaxFileSize);
    EXPECT_EQ(attachment->Description(), QStringLiteral("big"));
    EXPECT_FALSE(attachment->IsPersistent()); // stored with its owner
}

TEST_P(CompanyEditorDb, AttachmentsAreAddedExportedAndOpenedFromAPrivateFolder)
{
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("attach"));
    QFile source(folder + QStringLiteral("/drawing.dxf"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("0\nSECTION\n");
    source.close();
    auto customer = Customer(QStringLiteral("Acme"));
    auto* editor = new TEditCustomerForm;
    editor->GoModeless(customer.Get());
    QApplication::setActiveWindow(editor);
    auto* pages = Child<QTabWidget>(editor, "PageControl");
    pages->setCurrentIndex(2);
    // Cancelled: nothing added.
    kvWhenModal([] { QTest::mouseClick(Child<QPushButton>(QApplication::activeModalWidget(), "CancelButton"), Qt::LeftButton); });
    QTest::mouseClick(Child<QPushButton>(editor, "btnAddAttachment"), Qt::LeftButton);
    EXPECT_EQ(pages->tabText(2), QStringLiteral("File Attachments"));
    kvWhenModal([&] {
        auto* dialog = QApplication::activeModalWidget();
        TkvDialogScript script;
        script.Expect(QStringLiteral("Attach a File"), TkvPromptAnswer::Text(source.fileName()));
        QTest::mouseClick(Child<QToolButton>(dialog, "btnChooseFile"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(editor, "btnAddAttachment"), Qt::LeftButton);
    EXPECT_EQ(pages->tabText(2), QStringLiteral("File Attachments (1)"));
    EXPECT_EQ(TFileAttachmentsFrame::ExportFilter(QStringLiteral("drawing.dxf")), QStringLiteral("DXF Files (*.dxf)"));
    EXPECT_EQ(TFileAttachmentsFrame::ExportFilter(QStringLiteral("report.PDF")), QStringLiteral("PDF Files (*.pdf)"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Export Attachment"), [&](const TkvPrompt& aPrompt) {
            EXPECT_EQ(aPrompt.Value, QStringLiteral("drawing.dxf"));
            EXPECT_EQ(aPrompt.Filter, QStringLiteral("DXF Files (*.dxf)"));
            return TkvPromptAnswer::Text(folder + QStringLiteral("/exported.dxf"));
        });
        QTest::mouseClick(Child<QPushButton>(editor, "btnExportAttachment"), Qt::LeftButton);
    }
    QFile exported(folder + QStringLiteral("/exported.dxf"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), QByteArray("0\nSECTION\n"));

    QStringList opened;
    TFileAttachmentsController::SetOpener([&](const QString& aFile) {
        opened << aFile;
        return true;
    });
    auto* frame = Child<TFileAttachmentsFrame>(editor, "FileAttachmentsFrame");
    frame->SelectedAttachment()->SetAttachment(QByteArray("first"));
    QTest::mouseClick(Child<QPushButton>(editor, "btnOpenAttachment"), Qt::LeftButton);
    frame->SelectedAttachment()->SetAttachment(QByteArray("second"));
    QTest::mouseClick(Child<QPushButton>(editor, "btnOpenAttachment"), Qt::LeftButton);
    TFileAttachmentsController::SetOpener(nullptr);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0), opened.at(1));
    EXPECT_EQ(QFileInfo(opened.at(0)).fileName(), QStringLiteral("drawing.dxf"));
    const QFileInfo privateFolder(QFileInfo(opened.at(0)).path());
    EXPECT_NE(privateFolder.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(privateFolder.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    QFile copy(opened.at(0));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("second"));
    copy.close();

    QTest::mouseClick(editor->OKButton(), Qt::LeftButton);
    EXPECT_EQ(RowCount(QStringLiteral("FileAttachments"), QStringLiteral("FileName='drawing.dxf'")), 1);
}

TEST_P(CompanyEditorDb, PrivateFolderGoesWithItsController)
{
    auto attachment = NewObject<TQLboFileAttachment>("TQLboFileAttachment");
    attachment->SetFileName(QStringLiteral("../../proof.png"));
    attachment->SetAttachment(QByteArray("png"));
    QString opened;
    TFileAttachmentsController::SetOpener([&](const QString& aFile) {
        opened = aFile;
        return true;
    });
    {
        TkvIntfPtr<TFileAttachmentsController> controller(new TFileAttachmentsController);
        controller->OpenAttachment(attachment.Get());
        EXPECT_EQ(QFileInfo(opened).path(), controller->TemporaryFolder());
        EXPECT_EQ(QFileInfo(opened).fileName(), QStringLiteral("proof.png"));
        EXPECT_TRUE(QFileInfo::exists(opened));
    }
    TFileAttachmentsController::SetOpener(nullptr);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(opened).path()));
}

INSTANTIATE_BOTH_ENGINES(CompanyEditorDb);

TEST_P(CompanyEditorDb, PrintNotesHandsTheNotesOnNewestFirstUnderTheContactsName)
{
    auto customer = Customer(QStringLiteral("O'Brien & Sons"), 3);
    const QDateTime day(QDate(2026, 3, 2), QTime(9, 0));
    customer->GetNotes(0)->SetCreatedDateTime(day.addDays(1));
    customer->GetNotes(1)->SetCreatedDateTime(day.addDays(3));
    customer->GetNotes(2)->SetCreatedDateTime(day);
    customer->Store();

    // Without a report to print with, the command stays off.
    auto* plain = new TEditCustomerForm;
    plain->GoModeless(customer.Get());
    EXPECT_FALSE(Child<QPushButton>(plain, "btnPrintNotes")->isEnabled());
    plain->CancelButtonClick();

    QString printedName;
    QStringList printedNotes;
    TContactNotesFrame::SetNotesReport([&](const QString& aName, const std::vector<TQLboNote*>& aNotes) {
        printedName = aName;
        for (const TQLboNote* note : aNotes)
            printedNotes << note->Note();
    });
    const auto restore = qScopeGuard([] { TContactNotesFrame::SetNotesReport(nullptr); });
    auto* editor = new TEditCustomerForm;
    editor->GoModeless(customer.Get());
    QApplication::setActiveWindow(editor);
    Child<QTabWidget>(editor, "PageControl")->setCurrentIndex(1);
    auto* print = Child<QPushButton>(editor, "btnPrintNotes");
    ASSERT_TRUE(print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(printedName, QStringLiteral("O'Brien & Sons"));
    EXPECT_EQ(printedNotes, (QStringList{QStringLiteral("note 1"), QStringLiteral("note 0"), QStringLiteral("note 2")}));
    editor->CancelButtonClick();
}
