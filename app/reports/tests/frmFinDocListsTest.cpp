// The dialog's saved cover letters and stored custom messages, read from
// and written to a real database (SQLite).
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "EngineTestSupport.h"
#include "PersistentModel.h"
#include "ReportsTestSupport.h"
#include "UiTestSupport.h"
#include "frmFinDoc.h"
#include "kvLists.h"
#include "kvRichText.h"
#include "kvWordProcessingFrame.h"
#include "kvuiDialogScript.h"
#include "kvuiMembersCombo.h"
#include "qlboCoverLetter.h"
#include "qlboCustomMessage.h"
#include "qlboEstimate.h"
#include "qlboFinDocCustomMessage.h"
#include "qlboSystemSettings.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class FinDocDialogLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, TTestEngine::SQLite, QStringLiteral("qlreports"));
        fBroker = fDatabase.NewBroker();
        TBroker::SetDefault(fBroker.get());
        TDatabaseBuilder builder(fBroker.get(), TPersistentModel::Live());
        ASSERT_EQ(builder.Build(), 0);
        fSettings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
        SetSystemSettings(fSettings.Get());
        auto letter = NewObject<TQLboCoverLetter>("TQLboCoverLetter");
        letter->SetUniqueListName(QStringLiteral("Thanks"));
        letter->SetCoverLetterText(QStringLiteral("<p>Thank you for asking us.</p>"));
        letter->StoreMe();
        auto message = NewObject<TQLboCustomMessage>("TQLboCustomMessage");
        message->SetUniqueListName(QStringLiteral("Permits"));
        message->SetDescription(QStringLiteral("City permits are extra."));
        message->StoreMe();
        fDoc = NewObject<TQLboEstimate>("TQLboEstimate");
    }
    void TearDown() override
    {
        SetSystemSettings(nullptr);
        fDoc = {};
        if (fBroker) {
            fBroker->Disconnect();
            TBroker::SetDefault(nullptr);
            fBroker.reset();
        }
        fDatabase.Drop();
    }

    TScratchDatabase fDatabase;
    std::unique_ptr<TBroker> fBroker;
    TObjectRef<TQLboSystemSettings> fSettings;
    TObjectRef<TQLboEstimate> fDoc;
};

TEST_F(FinDocDialogLists, SavedCoverLettersAndStoredMessagesComeIntoTheDocument)
{
    TEstimateReportForm form;
    QTimer::singleShot(0, [&] {
        QMenu* menu = form.SavedCoverLetters->menu();
        ASSERT_EQ(menu->actions().size(), 3);
        EXPECT_EQ(menu->actions().at(2)->text(), QStringLiteral("Thanks"));
        // An empty letter is replaced without a question.
        menu->actions().at(2)->trigger();
        EXPECT_EQ(kvRichTextToPlainText(fDoc->CoverLetter()), QStringLiteral("Thank you for asking us."));
        // A letter with text asks first; No keeps it.
        fDoc->SetCoverLetter(QStringLiteral("<p>My own words</p>"));
        TkvDialogScript script;
        script.Expect(QStringLiteral("Replace cover letter with \"Thanks\"?"), mrNo);
        menu->actions().at(2)->trigger();
        EXPECT_EQ(kvRichTextToPlainText(fDoc->CoverLetter()), QStringLiteral("My own words"));

        // Saving the frame's letter under a new name adds it to the menu,
        // which shows the name's "&" and chooses that very letter.
        form.CoverLetterFrame->SetText(QStringLiteral("<p>Season's greetings & thanks</p>"));
        script.Expect(QStringLiteral("Please name your cover letter"),
                      TkvPromptAnswer::Text(QStringLiteral("Smith & Sons")));
        menu->actions().at(0)->trigger();
        ASSERT_EQ(menu->actions().size(), 4);
        EXPECT_EQ(menu->actions().at(2)->text(), QStringLiteral("Smith && Sons"));
        script.Expect(QStringLiteral("Replace cover letter with \"Smith & Sons\"?"), mrYes);
        menu->actions().at(2)->trigger();
        EXPECT_EQ(kvRichTextToPlainText(fDoc->CoverLetter()), QStringLiteral("Season's greetings & thanks"));

        // A stored custom message joins the document's.
        EXPECT_EQ(form.cbCustomMessages->findText(QStringLiteral("Permits")), 0);
        form.cbCustomMessages->setCurrentIndex(0);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("AddMessageButton")), Qt::LeftButton);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    });
    form.GoModal(fDoc.Get());
    ASSERT_EQ(fDoc->CustomMessageCount(), 1);
    EXPECT_EQ(fDoc->GetCustomMessages(0)->Title(), QStringLiteral("Permits"));
    EXPECT_EQ(fDoc->GetCustomMessages(0)->Message(), QStringLiteral("City permits are extra."));
    auto saved = TPersistentObject::Retrieve(QStringLiteral("TQLboCoverLetter"),
                                             kvgListRegistry->FindList(QStringLiteral("CoverLetters"))
                                                 ->ListMemberIDForName(QStringLiteral("Smith & Sons")));
    auto* letter = dynamic_cast<TQLboCoverLetter*>(saved.Get());
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(kvRichTextToPlainText(letter->CoverLetterText()), QStringLiteral("Season's greetings & thanks"));
}

} // namespace
