#include "kvError.h"
#include "kvuiDialogScript.h"
#include "kvuiGuard.h"
#include "kvuiWebGateway.h"
#include "louiMessageDlgIntf.h"
#include "uVistaFuncs.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Collects the script's failures instead of failing the test.
class CollectedFailures
{
public:
    CollectedFailures()
        : fPrevious(TkvDialogScript::SetFailureHandler([this](const QString& f) { Failures << f; }))
    {
    }
    ~CollectedFailures() { TkvDialogScript::SetFailureHandler(fPrevious); }
    QStringList Failures;

private:
    std::function<void(const QString&)> fPrevious;
};

} // namespace

TEST(DialogService, AScriptAnswersEachKindOfPromptAndKeepsItsWords)
{
    TkvDialogScript script;
    script.Expect(QStringLiteral("Delete it?"), mrYes)
        .Expect(QStringLiteral("Name:"), TkvPromptAnswer::Text(QStringLiteral("Banner")))
        .Expect(QStringLiteral("Restore From"), TkvPromptAnswer::Text(QStringLiteral("/tmp/a.zip")))
        .Expect(QStringLiteral("Backup Folder"), TkvPromptAnswer::Result(mrCancel));

    EXPECT_EQ(DialogService->MessageDlg(QStringLiteral("Delete it?"), mtConfirmation, mbYes | mbNo), mrYes);
    QString name = QStringLiteral("old");
    EXPECT_TRUE(DialogService->InputQuery(QStringLiteral("New Item"), QStringLiteral("Name:"), name));
    EXPECT_EQ(name, QStringLiteral("Banner"));
    EXPECT_EQ(DialogService->OpenFileName(QStringLiteral("Restore From"), QString(), QStringLiteral("*.zip")),
              QStringLiteral("/tmp/a.zip"));
    EXPECT_TRUE(DialogService->FolderName(QStringLiteral("Backup Folder")).isEmpty());

    ASSERT_EQ(script.Prompts().size(), 4);
    const TkvPrompt& question = script.Prompts().at(0);
    EXPECT_EQ(question.Type, mtConfirmation);
    EXPECT_EQ(question.Buttons, mbYes | mbNo);
    EXPECT_EQ(script.Prompts().at(1).Value, QStringLiteral("old"));
    EXPECT_EQ(script.Prompts().at(2).Filter, QStringLiteral("*.zip"));
    EXPECT_EQ(script.Pending(), 0);
}

TEST(DialogService, UnexpectedOrDifferentPromptsAndUnmetExpectationsAreFailures)
{
    CollectedFailures collected;
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Save changes?"), mrYes).Expect(QStringLiteral("Never asked"), mrOk);
        EXPECT_EQ(DialogService->MessageDlg(QStringLiteral("Discard?"), mtConfirmation, mbYes | mbNo), mrYes);
    }
    {
        TkvDialogScript empty;
        EXPECT_EQ(DialogService->MessageDlg(QStringLiteral("Surprise"), mtWarning, mbOK), mrCancel);
    }
    EXPECT_EQ(collected.Failures,
              (QStringList{QStringLiteral("expected prompt \"Save changes?\" but got \"Discard?\""),
                           QStringLiteral("expected prompt \"Never asked\" never came"),
                           QStringLiteral("unexpected prompt \"Surprise\"")}));
}

TEST(Guard, ShowsErrorsAndLetsASilentAbortPassQuietly)
{
    TkvDialogScript script;
    script.Expect(QStringLiteral("Cannot save Terms: Name is required."), mrOk)
        .Expect(QStringLiteral("disk full"), mrOk);

    EXPECT_FALSE(kvRunGuarded([] { throw EkvError(QStringLiteral("Cannot save Terms: Name is required.")); }));
    EXPECT_FALSE(kvRunGuarded([] { throw EkvSilentAbort(); }));
    EXPECT_FALSE(kvRunGuarded([] { throw std::runtime_error("disk full"); }));
    int runs = 0;
    EXPECT_TRUE(kvRunGuarded([&] { ++runs; }));
    kvGuarded([&](int aStep) { runs += aStep; })(5);
    EXPECT_EQ(runs, 6);

    ASSERT_EQ(script.Prompts().size(), 2);
    EXPECT_EQ(script.Prompts().at(0).Type, mtError);
    EXPECT_EQ(script.Prompts().at(0).Buttons, mbOK);
}

TEST(DialogService, StandardQuestionsOfTheWindowLayer)
{
    TkvDialogScript script;
    script.Expect(QStringLiteral("Discard Changes?"), mrYes)
        .Expect(QStringLiteral("Copying keeps today's date."), [](const TkvPrompt&) {
            TkvPromptAnswer a = TkvPromptAnswer::Result(mrOk);
            a.DontShowAgain = true;
            return a;
        })
        .Expect(QStringLiteral("Retry the upload?"), mrRetry)
        .Expect(TWebGateway::WarningText, mrCancel);

    EXPECT_TRUE(kvAskDiscardChanges());
    bool dontShow = false;
    EXPECT_EQ(kvMessageDialog(QStringLiteral("Copying keeps today's date."), mtInformation, mbOK, mbOK, dontShow), mrOk);
    EXPECT_TRUE(dontShow);
    EXPECT_EQ(TaskDialog(nullptr, QStringLiteral("Upload"), QString(), QStringLiteral("Retry the upload?"),
                         TD_BUTTON_RETRY | TD_BUTTON_CLOSE, TD_ICON_WARNING),
              mrRetry);
    // The web gateway asks through the window layer's question.
    bool opened = false;
    TWebGateway::SetOpenFunction([&](const QUrl&) { return opened = true; });
    const TkvIntfPtr<IWebGateway> gate(new TWebGateway);
    gate->SetWarnBeforeSurfing(true);
    EXPECT_FALSE(gate->SurfTo(QStringLiteral("https://example.com/")));
    EXPECT_FALSE(opened);
    TWebGateway::SetOpenFunction({});

    ASSERT_EQ(script.Prompts().size(), 4);
    const TkvPrompt& discard = script.Prompts().at(0);
    EXPECT_EQ(discard.Type, mtConfirmation);
    EXPECT_EQ(discard.Buttons, mbYes | mbNo);
    EXPECT_EQ(discard.DefaultButton, mbNo);
    const TkvPrompt& checked = script.Prompts().at(1);
    EXPECT_EQ(checked.Window, TkvMessageWindow::DontShowCheck);
    EXPECT_EQ(checked.Title, QStringLiteral("Dialog Title"));
    const TkvPrompt& task = script.Prompts().at(2);
    EXPECT_EQ(task.Title, QStringLiteral("Upload"));
    EXPECT_EQ(task.Type, mtWarning);
    EXPECT_EQ(task.Buttons, mbRetry | mbAbort);
    const TkvPrompt& web = script.Prompts().at(3);
    EXPECT_EQ(web.Type, mtConfirmation);
    EXPECT_EQ(web.Buttons, mbOK | mbCancel);
}

// Return presses the button the caller declared the default: on the discard
// question that is No, so the edits stay.
TEST(DialogService, ReturnPressesTheDeclaredDefaultButton)
{
    const auto pressReturn = [](const TkvPrompt& aPrompt) {
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(qobject_cast<QMessageBox*>(box));
            QTest::keyClick(box, Qt::Key_Return);
        });
        return DialogService->Present(aPrompt);
    };
    TkvDialogScript script;
    script.Expect(QStringLiteral("Discard Changes?"), pressReturn)
        .Expect(QStringLiteral("Stop now?"), pressReturn);
    EXPECT_FALSE(kvAskDiscardChanges());
    EXPECT_EQ(DialogService->MessageDlg(QStringLiteral("Stop now?"), mtConfirmation, mbOK | mbCancel, 0, mbCancel),
              mrCancel);
    EXPECT_EQ(script.Pending(), 0);
}

// A question whose buttons and check box answer in words of their own, as
// the user sees and answers it.
TEST(DialogService, AQuestionShowsItsOwnButtonWordsAndCheckBox)
{
    TkvPrompt prompt;
    prompt.Text = QStringLiteral("Configure it now?");
    prompt.Type = mtConfirmation;
    prompt.Buttons = mbYes | mbNo;
    prompt.Window = TkvMessageWindow::DontShowCheck;
    prompt.ButtonCaptions = {{mbYes, QStringLiteral("Yes, configure now")}};
    prompt.CheckCaption = QStringLiteral("Please don't ask again");
    QStringList buttons;
    QString check;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        check = box->checkBox()->text();
        box->checkBox()->setChecked(true);
        box->button(QMessageBox::Yes)->click();
    });
    const TkvPromptAnswer answer = DialogService->Present(prompt);
    EXPECT_EQ(answer.ModalResult, mrYes);
    EXPECT_TRUE(answer.DontShowAgain);
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("Yes, configure now")}));
    EXPECT_EQ(check, QStringLiteral("Please don't ask again"));
}

TEST(DialogService, ACarriageReturnBecomesOneLineBreakAsTheUserSeesIt)
{
    TkvDialogScript script;
    // Scripts may name the words either way; they see what the user sees.
    script.Expect(QStringLiteral("Someone holds the lock.\n\nAsk them to log out."), mrOk)
        .Expect(QStringLiteral("Located at:\r\n\r\n/data.\r\nProceed?"), mrOk);
    DialogService->ShowMessage(QStringLiteral("Someone holds the lock.\r\rAsk them to log out."));
    DialogService->MessageDlg(QStringLiteral("Located at:\r\n\r\n/data.\r\nProceed?"), mtConfirmation,
                              mbOK | mbCancel);
    ASSERT_EQ(script.Prompts().size(), 2);
    EXPECT_EQ(script.Prompts().at(0).Text, QStringLiteral("Someone holds the lock.\n\nAsk them to log out."));
    EXPECT_EQ(script.Prompts().at(1).Text, QStringLiteral("Located at:\n\n/data.\nProceed?"));
}
