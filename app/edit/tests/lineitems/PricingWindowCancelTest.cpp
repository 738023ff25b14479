// Cancel in a line's pricing window, on every way the document editors open
// one (a new line from the Add menu, a line of the document, a line inside
// a group), and closing the window by its close box, leave the document as
// it was: no line added, every value and
// the document's XML the same, the editor not marked changed, and closing
// it asks nothing. The real flatbed plug-in prices the lines; the editors
// are the ones the program registers, opened in a main window's work area.
#include "EditorTestSupport.h"
#include "LineItemsTestSupport.h"

#include "QLEditFormFactoryIntf.h"
#include "kvObjectXML.h"
#include "kvPluginObject.h"
#include "kvuiDialogScript.h"
#include "kvuiEditFinDocForm.h"
#include "kvuiPluginHostForm.h"
#include "qlboJob.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

using namespace LineItemsTest;
using namespace HostTest;

namespace {

const QString Platenjet = QStringLiteral("PlatenjetPlugin");

enum class TRoute { NewLine, DocumentLine, LineInGroup, DocumentLineClosed };

// Double-clicks a row's item-type cell, which opens the line.
void OpenRow(TLineItemsFrame* aFrame, int aRow)
{
    QTableView* grid = aFrame->Grid();
    const QPoint cell = grid->visualRect(aFrame->Model()->index(aRow, TLineItemsModel::ItemTypeColumn)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
}

// Once the pricing window is up: a quantity typed (the plug-in prices it
// at once), then Cancel, or the window's close box.
void CancelInThePricingWindow(bool aCloseBox = false)
{
    WhenModal([aCloseBox](QWidget* aWindow) {
        Type(aWindow, "edQuantity", QStringLiteral("75"));
        if (aCloseBox)
            aWindow->close();
        else
            Click(aWindow, "btnCancel");
    });
}

class PricingWindowCancel : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ForgetCachedLists();
        // The plug-in used once before: its sample data is in, its settings
        // question answered for good, and a line priced with it.
        TkvDialogScript script;
        script.Expect(QStringLiteral("Since this is the first time you are using the Flatbed Digital Printing plugin, "
                                     "some default data needs to be added to your database."),
                      mrOk);
        script.Expect(QStringLiteral("You haven't configured this plugin yet; would you like to configure it's "
                                     "settings now?"),
                      TkvPromptAnswer{mrNo, {}, {}, true});
        WhenModal([](QWidget* aWindow) {
            Choose(aWindow, "cbFlatbedMedia", QStringLiteral("Corrugated Plastic 10 mm - 4x8 ft"));
            Type(aWindow, "edQuantity", QStringLiteral("20"));
            Type(aWindow, "edWidth", QStringLiteral("36"));
            Type(aWindow, "edLength", QStringLiteral("48"));
            Click(aWindow, "btnOK");
        });
        Priced = (new TPricingPluginHostForm)->GoNew(Platenjet, QString(), QString());
        ASSERT_TRUE(Priced);
        ASSERT_EQ(script.Pending(), 0);
        Customer = NewObject<TQLboCustomer>("TQLboCustomer");
        Customer->SetUniqueListName(QStringLiteral("Acme Signs"));
        Customer->StoreMe();
    }
    void TearDown() override
    {
        CloseOpenEditors();
        Priced = {};
        Customer = {};
        ModelDbTest::TearDown();
    }

    // A stored document of aClass holding a copy of the priced line, inside
    // a group when asked, and a plain line.
    TObjectRef<TQLboFinDoc> StoredDocument(const char* aClass, bool aInGroup)
    {
        auto doc = NewObject<TQLboFinDoc>(aClass);
        doc->SetCustomer(Customer.Get());
        const auto copy = kvObjectAs<TQLboLineItem>(Priced->Clone(), "line item");
        if (aInGroup)
            doc->LineItem()->AddLineItem(Group(QStringLiteral("Lobby"), {copy.Get()}).Get());
        else
            doc->LineItem()->AddLineItem(copy.Get());
        doc->LineItem()->AddLineItem(Line(QStringLiteral("Install"), 40).Get());
        doc->RecalculateAll();
        doc->StoreMe();
        return doc;
    }

    TObjectRef<TQLboLineItem> Priced;
    TObjectRef<TQLboCustomer> Customer;
};

TEST_P(PricingWindowCancel, LeavesTheDocumentAsItWas)
{
    struct TCase
    {
        const char* Document;
        TRoute Route;
    };
    const TCase cases[] = {
        {"TQLboEstimate", TRoute::NewLine},      {"TQLboEstimate", TRoute::DocumentLine},
        {"TQLboEstimate", TRoute::LineInGroup},  {"TQLboJob", TRoute::NewLine},
        {"TQLboJob", TRoute::DocumentLine},      {"TQLboJob", TRoute::LineInGroup},
        {"TQLboEstimate", TRoute::DocumentLineClosed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Document) + " route " + std::to_string(int(c.Route)));
        const TObjectRef<TQLboFinDoc> doc = StoredDocument(c.Document, c.Route == TRoute::LineInGroup);
        TEditorArea area(1200, 900);
        EditFormFactory->EditItem(doc.Get(), true);
        ASSERT_EQ(area.Area()->subWindowList().size(), 1);
        QPointer<TEditFinDocForm> editor = qobject_cast<TEditFinDocForm*>(area.Area()->subWindowList().front()->widget());
        ASSERT_TRUE(editor);
        auto* frame = Child<TLineItemsFrame>(editor, "LineItemsFrame1");
        ASSERT_FALSE(editor->FormDataHasChanged());
        // The document as the editor shows it (a job has its deposit by now).
        const QString before = kvInstantObjectToXML(doc.Get());

        switch (c.Route) {
        case TRoute::NewLine:
            CancelInThePricingWindow();
            Child<QAction>(frame, "miPlugin_PlatenjetPlugin")->trigger();
            break;
        case TRoute::DocumentLine:
        case TRoute::DocumentLineClosed:
            CancelInThePricingWindow(c.Route == TRoute::DocumentLineClosed);
            OpenRow(frame, 0);
            break;
        case TRoute::LineInGroup:
            // In the group's editor its line is opened and cancelled, then
            // the group's editor is left with Cancel.
            WhenModal([](QWidget* aGroupEditor) {
                CancelInThePricingWindow();
                OpenRow(aGroupEditor->findChild<TLineItemsFrame*>(), 0);
                QTest::mouseClick(Find<QPushButton>(aGroupEditor, "CancelButton"), Qt::LeftButton);
            });
            OpenRow(frame, 0);
            break;
        }

        EXPECT_EQ(kvInstantObjectToXML(doc.Get()).toStdString(), before.toStdString());
        EXPECT_FALSE(doc->IsChanged());
        EXPECT_FALSE(editor->FormDataHasChanged());
        EXPECT_FALSE(Child<QPushButton>(editor, "SaveButton")->isEnabled());
        {
            // Any question here fails the test.
            TkvDialogScript script;
            QTest::mouseClick(Child<QPushButton>(editor, "CloseButton"), Qt::LeftButton);
            EXPECT_TRUE(script.Prompts().isEmpty());
        }
        EXPECT_FALSE(editor && editor->isVisible());
        CloseOpenEditors();
    }
}

INSTANTIATE_TEST_SUITE_P(SQLite, PricingWindowCancel, ::testing::Values(TTestEngine::SQLite));

} // namespace
