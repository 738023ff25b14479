/*
 * Tests the message dialog in layers: splitting the message text, filling in the widgets, the
 * result of each way of closing it, and the "don't show again" tick kept in the settings. Modal
 * calls block until the dialog closes, so the tests queue their clicks with kvWhenModal
 * beforehand. The last test goes through loMessageDlg with a dialog script, which either answers a
 * prompt itself or passes it on to the real dialog.
 */
#include "UiTestSupport.h"

#include "kvError.h"
#include "kvuiDialogScript.h"
#include "louiMessageDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Leading brackets hold the caption and each | ends a line, so || leaves a blank line in the body.
const QString cFiveLines =
    QStringLiteral("[This is a caption]And this should|be a message||split over five lines|with a double space|between "
                   "lines 2 and 3.");

// Looks a widget up by type and object name. The result is null when nothing matches and the
// callers use it unchecked, so the names here must stay in step with the dialog's.
template <class T>
T* Child(QWidget& aDialog, const char* aName)
{
    return aDialog.findChild<T*>(QString::fromLatin1(aName));
}

} // namespace

TEST(MessageDlg, SplitsTheBracketedCaptionFromTheLinesOfTheBody)
{
    // Each body line ends in a line break, the last one too. Empty brackets are no caption and
    // stay in the body. The caption reaches to the last closing bracket, so "[A]greedy[B]rest"
    // gives "A]greedy[B" and leaves "rest".
    struct Case
    {
        QString Message, Caption, Body;
    } cases[] = {
        {cFiveLines, QStringLiteral("This is a caption"),
         QStringLiteral("And this should\nbe a message\n\nsplit over five lines\nwith a double space\nbetween lines 2 and 3.\n")},
        {QStringLiteral("No caption|two lines"), QString(), QStringLiteral("No caption\ntwo lines\n")},
        {QStringLiteral("[]not a caption"), QString(), QStringLiteral("[]not a caption\n")},
        {QStringLiteral("[A]greedy[B]rest"), QStringLiteral("A]greedy[B"), QStringLiteral("rest\n")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TDontShowThisMessageAgainDlg::CaptionOf(c.Message), c.Caption) << c.Message.toStdString();
        EXPECT_EQ(TDontShowThisMessageAgainDlg::BodyOf(c.Message), c.Body) << c.Message.toStdString();
    }
}

TEST(MessageDlg, ShowsTextsIconAndButtonsOfTheMessage)
{
    TDontShowThisMessageAgainDlg dialog;
    dialog.Prepare(cFiveLines, mtConfirmation, mbYes | mbNo, 77, QStringLiteral("KEY"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirm"));
    // A message with a caption uses both labels: lblCaption shows the caption in bold and
    // lblMessage the body.
    EXPECT_EQ(Child<QLabel>(dialog, "lblCaption")->text(), QStringLiteral("This is a caption"));
    EXPECT_TRUE(Child<QLabel>(dialog, "lblCaption")->font().bold());
    EXPECT_TRUE(Child<QLabel>(dialog, "lblMessage")->isVisible());
    EXPECT_EQ(Child<QLabel>(dialog, "Image1")->property("ImageIndex").toInt(), 3);
    EXPECT_EQ(Child<QPushButton>(dialog, "btnOk")->text(), QStringLiteral("Yes"));
    EXPECT_EQ(Child<QPushButton>(dialog, "btnCancel")->text(), QStringLiteral("No"));
    EXPECT_TRUE(Child<QCheckBox>(dialog, "cbDontShow")->isVisible());
    EXPECT_EQ(Child<QCheckBox>(dialog, "cbDontShow")->text(), QStringLiteral("Don't show this message again"));
    EXPECT_EQ(dialog.HelpContext(), 77);
    EXPECT_EQ(dialog.width(), 389);
    dialog.hide();

    TDontShowThisMessageAgainDlg plain;
    // Without a caption the body moves up into lblCaption and lblMessage is hidden. A single
    // button hides btnCancel, and an empty key hides the check box, since there is nothing to keep
    // the tick under.
    plain.Prepare(QStringLiteral("Just this|and that"), mtWarning, mbOK, 0, QString());
    plain.show();
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Warning"));
    EXPECT_EQ(Child<QLabel>(plain, "Image1")->property("ImageIndex").toInt(), 1);
    EXPECT_EQ(Child<QLabel>(plain, "lblCaption")->text(), QStringLiteral("Just this\nand that\n"));
    EXPECT_FALSE(Child<QLabel>(plain, "lblMessage")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(plain, "btnCancel")->isVisible());
    EXPECT_FALSE(Child<QCheckBox>(plain, "cbDontShow")->isVisible());
    const QPushButton* ok = Child<QPushButton>(plain, "btnOk");
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    // The middle of the button is mapped into the dialog's coordinates; the tolerance of 1 takes
    // up the rounding of the integer halves.
    EXPECT_NEAR(ok->mapTo(&plain, QPoint(ok->width() / 2, 0)).x(), plain.width() / 2, 1); // centred
    plain.hide();

    TDontShowThisMessageAgainDlg error, information, custom;
    error.Prepare(QStringLiteral("x"), mtError, mbOK | mbCancel, 0, QString());
    EXPECT_EQ(error.windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(Child<QPushButton>(error, "btnCancel")->text(), QStringLiteral("Cancel"));
    information.Prepare(QStringLiteral("x"), mtInformation, mbOK, 0, QString());
    EXPECT_EQ(information.windowTitle(), QStringLiteral("Information"));
    // The custom type is refused as early as Prepare, before anything is shown.
    EXPECT_THROW(custom.Prepare(QStringLiteral("x"), mtCustom, mbOK, 0, QString()), EkvError);
}

TEST(MessageDlg, ReturnsTheButtonsResultsAndCancelForTheCloseButton)
{
    struct Case
    {
        TMsgDlgButtons Buttons;
        // Also "escape", which presses the key. Like the close button, it gives the result of the
        // second button: mrNo for Yes and No, mrCancel for OK and Cancel.
        const char* Press; // a button's name, or "close"
        int Result;
    } cases[] = {
        {mbYes | mbNo, "btnOk", mrYes},       {mbYes | mbNo, "btnCancel", mrNo},
        {mbOK | mbCancel, "btnOk", mrOk},     {mbOK | mbCancel, "btnCancel", mrCancel},
        {mbOK, "btnOk", mrOk},                {mbOK | mbCancel, "close", mrCancel},
        {mbYes | mbNo, "escape", mrNo},
    };
    for (const Case& c : cases) {
        TDontShowThisMessageAgainDlg dialog;
        // Queued before GoModal, which returns only once the dialog has closed; the action runs
        // inside its event loop. Capturing by reference works because dialog and c outlive that
        // call.
        kvWhenModal([&] {
            if (qstrcmp(c.Press, "close") == 0)
                dialog.close();
            else if (qstrcmp(c.Press, "escape") == 0)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                Child<QPushButton>(dialog, c.Press)->click();
        });
        EXPECT_EQ(dialog.GoModal(QStringLiteral("Go on?"), mtConfirmation, c.Buttons, 0, QString()), c.Result)
            << c.Buttons << " " << c.Press;
    }
}

// The tick counts even when the answer is No. From then on the call returns 0 without a prompt, so
// callers must be ready for a value that is none of the buttons' results.
TEST(MessageDlg, ATickedBoxSuppressesTheMessageForGoodWhateverTheAnswer)
{
    // Puts settings held in memory in place of the global ones, so the ticks do not outlast the
    // test.
    TScopedMemorySettings settings;
    const QString key = QStringLiteral("DB_BACKUP_NOTICE");
    TkvDialogScript script;
    // This answer does not make up a result but presents the prompt through DialogService, so the
    // real dialog opens. The inner action is queued first and finds that dialog as the active
    // modal widget, as the test has no pointer to it.
    script.Expect(QStringLiteral("[Backup]Back up now?"), [](const TkvPrompt& aPrompt) {
        kvWhenModal([] {
            auto* dialog = qobject_cast<TDontShowThisMessageAgainDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            Child<QCheckBox>(*dialog, "cbDontShow")->setChecked(true);
            Child<QPushButton>(*dialog, "btnCancel")->click();
        });
        return DialogService->Present(aPrompt);
    });
    EXPECT_EQ(loMessageDlg(QStringLiteral("[Backup]Back up now?"), mtConfirmation, mbYes | mbNo, 0, key), mrNo);
    EXPECT_EQ(settings->Values().value(QStringLiteral("DontShowMessage_DB_BACKUP_NOTICE")), QStringLiteral("True"));
    // Suppressed: no prompt at all (the script would report one).
    EXPECT_EQ(loMessageDlg(QStringLiteral("[Backup]Back up now?"), mtConfirmation, mbYes | mbNo, 0, key), 0);

    // A scripted tick is kept the same way; without a key nothing is kept.
    script.Expect(QStringLiteral("Copy it?"), [](const TkvPrompt&) {
        TkvPromptAnswer a = TkvPromptAnswer::Result(mrOk);
        a.DontShowAgain = true;
        return a;
    });
    EXPECT_EQ(loMessageDlg(QStringLiteral("Copy it?"), mtInformation, mbOK, 0, QStringLiteral("COPY")), mrOk);
    EXPECT_TRUE(loMessageSuppressed(QStringLiteral("COPY")));
    script.Expect(QStringLiteral("No key"), mrOk);
    EXPECT_EQ(loMessageDlg(QStringLiteral("No key"), mtInformation, mbOK, 0, QString()), mrOk);
    // One entry each for the backup notice and COPY; the message without a key added none.
    EXPECT_EQ(settings->Values().size(), 2);

    // Caught by hand rather than with EXPECT_THROW, because the text of the error is checked too.
    try {
        loMessageDlg(QStringLiteral("x"), mtCustom, mbOK, 0, QString());
        ADD_FAILURE() << "a custom message was shown";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Custom dialogs not supported (yet?)"));
    }
}
