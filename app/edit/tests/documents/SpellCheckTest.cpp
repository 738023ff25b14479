// Spelling with the system's American English dictionary and a shop word
// list of the test's own: the unknown words of a text, the words added to
// the list, and the check of an estimate's texts driven in its editor.
#include "EditorTestSupport.h"
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "kvLists.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "kvSpellChecker.h"
#include "kvuiEditEstimateJobForms.h"
#include "kvuiSpellCheckDialog.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"
#include "qlboServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Checks the spell checker on its own, with a word list in a temporary folder, and then through an
// estimate's editor, where callbacks armed before the check starts answer the modal dialog. Each
// callback notes the word the dialog shows, so the order of the questions can be compared
// afterwards. The tests skip themselves where the checker finds no dictionary. The word list's
// path is returned so that two checkers can be opened on one file.
QString WordList(const QString& aContents)
{
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("ShopWords.txt"));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aContents.toUtf8());
    return file;
}

TEST(SpellChecker, FindsUnknownWordsAndLearnsTheShopsWords)
{
    const QString list = WordList(QStringLiteral("Coroplast\n"));
    TkvSpellChecker checker(QString(), list);
    if (!checker.Available())
        GTEST_SKIP() << "no American English dictionary";
    // Coroplast is known from the list and 24x36 is passed over, which leaves two words. Start
    // counts characters from 0: "Two Coroplast signs, 24x36 in, with " is 36 characters long, so
    // "grommmets" starts at 36.
    const QList<TkvMisspelling> words =
        checker.Misspellings(QStringLiteral("Two Coroplast signs, 24x36 in, with grommmets and Dibond."));
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0].Word, QStringLiteral("grommmets"));
    EXPECT_EQ(words[0].Start, 36);
    EXPECT_EQ(words[1].Word, QStringLiteral("Dibond"));
    EXPECT_TRUE(checker.Suggest(QStringLiteral("grommmets")).contains(QStringLiteral("grommets")));

    checker.AddToShopWords(QStringLiteral("Dibond"));
    EXPECT_TRUE(checker.Check(QStringLiteral("Dibond")));
    // A second checker on the same file proves that the added word was written there and is not
    // just remembered by the first, and that adding it kept the word already in the list.
    TkvSpellChecker again(QString(), list);
    EXPECT_TRUE(again.Check(QStringLiteral("Dibond")));
    EXPECT_TRUE(again.Check(QStringLiteral("Coroplast")));
}

// Change takes the suggestion, Add learns the word, and the production
// notes are checked after the description.
class SpellCheckDb : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        kvgListRegistry->MarkAllListsForRefreshment();
    }
    void TearDown() override
    {
        // Editors go first, while what the base fixture set up for them still stands.
        CloseOpenEditors();
        ModelDbTest::TearDown();
    }
};

TEST_P(SpellCheckDb, EditorChecksDescriptionThenProductionNotes)
{
    TNoDatabaseServices services;
    if (!kvSpellChecker().Available())
        GTEST_SKIP() << "no American English dictionary";
    auto doc = NewBo<TQLboEstimate>("TQLboEstimate");
    auto* editor = new TEditEstimateForm;
    editor->Created();
    editor->GoModeless(doc.Get());
    QApplication::setActiveWindow(editor);
    auto* description = Child<QPlainTextEdit>(editor, "DescriptionMemo");
    auto* notes = Child<QPlainTextEdit>(editor, "ProdNotesMemo");
    description->setPlainText(QStringLiteral("Lobby sign with stanfoffs"));
    notes->setPlainText(QStringLiteral("Use Zqxvel film"));
    QStringList asked;
    // Returns the callback instead of running it. The button name is captured by value because the
    // callback runs after this call has returned, when a reference to the parameter would dangle.
    const auto press = [&](const char* aButton) {
        return [&, aButton] {
            auto* dialog = qobject_cast<TSpellCheckDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            asked << dialog->lblNotInDictionary->text();
            if (QLatin1String(aButton) == QLatin1String("btnChange"))
                dialog->edChangeTo->setText(QStringLiteral("standoffs"));
            QTest::mouseClick(Child<QPushButton>(dialog, aButton), Qt::LeftButton);
        };
    };
    EXPECT_TRUE(Child<QLabel>(editor, "lblSpellCheck")->isVisible());
    // The check asks twice within one SpellCheck call, so the answer to the second word is armed
    // from inside the first callback, once Change has been clicked.
    kvWhenModal([&] {
        press("btnChange")();
        kvWhenModal(press("btnIgnore"));
    });
    editor->SpellCheck(); // what the "Spell Check" link runs
    EXPECT_EQ(asked, QStringList({"stanfoffs", "Zqxvel"}));
    EXPECT_EQ(description->toPlainText(), QStringLiteral("Lobby sign with standoffs"));
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("Use Zqxvel film"));
}

// After the notes, each line's description in grid order: a change is
// written into the line, and Cancel ends the check at that word.
TEST_P(SpellCheckDb, EditorChecksLineDescriptionsAfterTheNotes)
{
    TNoDatabaseServices services;
    if (!kvSpellChecker().Available())
        GTEST_SKIP() << "no American English dictionary";
    auto doc = NewBo<TQLboEstimate>("TQLboEstimate");
    std::vector<TObjectRef<TQLboLineItem>> lines;
    // The middle line has no unknown word and must pass without a question; the last has two, so
    // that Cancel at the first leaves one unasked.
    for (const char* text : {"Brushed alumnium panel", "Installation", "Vinyl with grommmets and hemms"}) {
        lines.push_back(NewBo<TQLboLineItem>("TQLboLineItem"));
        lines.back()->SetDescription(QString::fromLatin1(text));
        doc->LineItem()->AddLineItem(lines.back().Get());
    }
    auto* editor = new TEditEstimateForm;
    editor->Created();
    editor->GoModeless(doc.Get());
    QApplication::setActiveWindow(editor);
    QStringList asked;
    // Without a replacement text the dialog's own proposal is left as it is, which suits buttons
    // that change nothing.
    const auto answer = [&asked](const char* aButton, const char* aChangeTo = nullptr) {
        auto* dialog = qobject_cast<TSpellCheckDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked << dialog->lblNotInDictionary->text();
        if (aChangeTo)
            dialog->edChangeTo->setText(QString::fromLatin1(aChangeTo));
        QTest::mouseClick(Child<QPushButton>(dialog, aButton), Qt::LeftButton);
    };
    kvWhenModal([&] {
        answer("btnChange", "aluminum");
        kvWhenModal([&] { answer("btnCancel"); });
    });
    editor->SpellCheck();
    EXPECT_EQ(asked, QStringList({"alumnium", "grommmets"})) << "Cancel ends the check before \"hemms\"";
    EXPECT_EQ(lines[0]->Description(), QStringLiteral("Brushed aluminum panel"));
    // Cancel leaves this line as it was but does not take back the change already made in the
    // first line.
    EXPECT_EQ(lines[2]->Description(), QStringLiteral("Vinyl with grommmets and hemms"));
    // The memos were not touched here, so the change written into a line is what has to mark the
    // form as changed.
    EXPECT_TRUE(editor->FormDataHasChanged());
}

} // namespace

// Runs the editor tests on SQLite; the plain checker test above takes no engine and runs once.
INSTANTIATE_TEST_SUITE_P(SQLite, SpellCheckDb, ::testing::Values(TTestEngine::SQLite), EngineName);
