// Spelling checked as the user types in a window of the form bases, with
// the system's American English dictionary.
#include "UiTestSupport.h"

#include "kvSpellChecker.h"
#include "kvuiBasicDialog.h"
#include "kvuiLineSpellMarks.h"
#include "kvuiLiveSpelling.h"
#include "kvuiValidators.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A window with the kinds of fields a shop's windows have.
class TSignDialog : public TBasicDialog
{
    Q_OBJECT
public:
    TSignDialog()
    {
        setWindowTitle(QStringLiteral("Sign"));
        Description = new QPlainTextEdit(MainPanel());
        Notes = new QTextEdit(MainPanel());
        Name = new QLineEdit(MainPanel());
        Password = new QLineEdit(MainPanel());
        Password->setEchoMode(QLineEdit::Password);
        Quantity = new QLineEdit(MainPanel());
        Quantity->setValidator(new TkvNumberValidator(true, Quantity));
        auto* form = new QFormLayout(MainPanel());
        form->addRow(QStringLiteral("Description:"), Description);
        form->addRow(QStringLiteral("Notes:"), Notes);
        form->addRow(QStringLiteral("Name:"), Name);
        form->addRow(QStringLiteral("Password:"), Password);
        form->addRow(QStringLiteral("Quantity:"), Quantity);
    }
    QPlainTextEdit* Description;
    QTextEdit* Notes;
    QLineEdit* Name;
    QLineEdit* Password;
    QLineEdit* Quantity;
};

// The stretches of aBlock drawn with the misspelling underline.
QList<QPair<int, int>> Underlined(const QTextBlock& aBlock)
{
    QList<QPair<int, int>> result;
    for (const QTextLayout::FormatRange& r : aBlock.layout()->formats())
        if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            result.append({r.start, r.length});
    return result;
}

class LiveSpelling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kvSpellChecker().Available())
            GTEST_SKIP() << "no American English dictionary";
    }
};

TEST_F(LiveSpelling, TypingUnderlinesOnlyTheUnknownWords)
{
    TSignDialog dialog;
    dialog.show();
    QTest::keyClicks(dialog.Description, QStringLiteral("Teh banner"));
    EXPECT_EQ(Underlined(dialog.Description->document()->firstBlock()), (QList<QPair<int, int>>{{0, 3}}));
    // Only the paragraph typed in is checked again: a second one keeps
    // its own marks.
    QTest::keyClick(dialog.Description, Qt::Key_Return);
    QTest::keyClicks(dialog.Description, QStringLiteral("Coroplst 4mm"));
    const QTextBlock second = dialog.Description->document()->firstBlock().next();
    EXPECT_EQ(Underlined(second), (QList<QPair<int, int>>{{0, 8}}));
    EXPECT_EQ(Underlined(dialog.Description->document()->firstBlock()), (QList<QPair<int, int>>{{0, 3}}));

    QTest::keyClicks(dialog.Notes, QStringLiteral("Instal at dusk"));
    EXPECT_EQ(Underlined(dialog.Notes->document()->firstBlock()), (QList<QPair<int, int>>{{0, 6}}));
}

// A text loaded before the window opens is marked without the field
// reporting a change: the window must not think the user edited it.
TEST_F(LiveSpelling, MarkingIsNoEdit)
{
    TSignDialog dialog;
    dialog.Description->setPlainText(QStringLiteral("Qwzzle banner"));
    QSignalSpy changed(dialog.Description, &QPlainTextEdit::textChanged);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Underlined(dialog.Description->document()->firstBlock()), (QList<QPair<int, int>>{{0, 6}}));
    kvSpellChecker().IgnoreAll(QStringLiteral("Qwzzle"));
    emit TkvLiveSpelling::Instance().WordsChanged();
    EXPECT_TRUE(Underlined(dialog.Description->document()->firstBlock()).isEmpty());
    EXPECT_EQ(changed.size(), 0);
}

// Opens the context menu at the middle of the text position aAt of aField
// as a right-click would, and hands the open menu to aUse.
QPoint PointAt(QPlainTextEdit* aField, int aAt)
{
    QTextCursor at(aField->document());
    at.setPosition(aAt);
    return aField->cursorRect(at).center();
}

void RightClick(QPlainTextEdit* aField, int aAt, const std::function<void(QMenu*)>& aUse)
{
    const QPoint pos = PointAt(aField, aAt);
    bool opened = false;
    QTimer::singleShot(0, aField, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        opened = menu != nullptr;
        if (menu) {
            aUse(menu);
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, aField->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(aField->viewport(), &event);
    EXPECT_TRUE(opened);
}

QStringList Captions(QMenu* aMenu)
{
    QStringList result;
    for (QAction* a : aMenu->actions())
        result << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return result;
}

TEST_F(LiveSpelling, RightClickOnAWordOffersItsCorrections)
{
    TSignDialog dialog;
    dialog.show();
    QTest::keyClicks(dialog.Description, QStringLiteral("Teh banner"));
    QStringList captions;
    RightClick(dialog.Description, 1, [&](QMenu* aMenu) {
        captions = Captions(aMenu);
        for (QAction* a : aMenu->actions())
            if (a->text() == QLatin1String("The"))
                a->trigger();
    });
    ASSERT_TRUE(captions.contains(QStringLiteral("The"))) << captions.join(QLatin1Char('|')).toStdString();
    // The corrections come first, then the dictionary's commands, then the
    // usual editing commands.
    const qsizetype add = captions.indexOf(QStringLiteral("Add to Dictionary"));
    ASSERT_GT(add, 0);
    EXPECT_EQ(captions.value(add + 1), QStringLiteral("Ignore All"));
    EXPECT_LT(captions.indexOf(QStringLiteral("The")), add);
    EXPECT_GT(captions.indexOf(QRegularExpression(QStringLiteral("&Undo.*"))), add);
    EXPECT_EQ(dialog.Description->toPlainText(), QStringLiteral("The banner"));
    EXPECT_TRUE(Underlined(dialog.Description->document()->firstBlock()).isEmpty());

    // A known word gets the usual menu alone.
    EXPECT_EQ(kvSpellingMenu(dialog.Description, PointAt(dialog.Description, 6)), nullptr);
}

TEST_F(LiveSpelling, IgnoreAllClearsTheWordInEveryWindow)
{
    TSignDialog first, second;
    first.show();
    second.show();
    QTest::keyClicks(first.Description, QStringLiteral("Zorblux sign"));
    QTest::keyClicks(second.Description, QStringLiteral("more Zorblux"));
    ASSERT_EQ(Underlined(second.Description->document()->firstBlock()), (QList<QPair<int, int>>{{5, 7}}));
    RightClick(first.Description, 2, [](QMenu* aMenu) {
        for (QAction* a : aMenu->actions())
            if (a->text() == QLatin1String("Ignore All"))
                a->trigger();
    });
    EXPECT_TRUE(Underlined(first.Description->document()->firstBlock()).isEmpty());
    EXPECT_TRUE(Underlined(second.Description->document()->firstBlock()).isEmpty());
    EXPECT_EQ(first.Description->toPlainText(), QStringLiteral("Zorblux sign"));
}

// One-line fields of words are marked; passwords and numbers are not
// checked at all.
TEST_F(LiveSpelling, OneLineFieldsOfWordsAreMarked)
{
    TSignDialog dialog;
    dialog.show();
    QTest::keyClicks(dialog.Name, QStringLiteral("Teh banner"));
    ASSERT_NE(TkvLineSpellMarks::Of(dialog.Name), nullptr);
    const QList<TkvMisspelling> marked = TkvLineSpellMarks::Of(dialog.Name)->Marked();
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].Start, 0);
    EXPECT_EQ(marked[0].Length, 3);
    QTest::keyClicks(dialog.Password, QStringLiteral("Teh"));
    EXPECT_EQ(TkvLineSpellMarks::Of(dialog.Password), nullptr);
    EXPECT_EQ(TkvLineSpellMarks::Of(dialog.Quantity), nullptr);

    // The correction reaches the field as the user's own edit.
    QSignalSpy edited(dialog.Name, &QLineEdit::textEdited);
    std::unique_ptr<QMenu> menu(kvSpellingMenu(dialog.Name, QPoint(8, dialog.Name->height() / 2)));
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String("The"))
            a->trigger();
    EXPECT_EQ(dialog.Name->text(), QStringLiteral("The banner"));
    EXPECT_EQ(edited.size(), 1);
    EXPECT_TRUE(TkvLineSpellMarks::Of(dialog.Name)->Marked().isEmpty());
}

TEST_F(LiveSpelling, FieldsAndWindowsCanBeLeftOut)
{
    TSignDialog window, field;
    window.setProperty(kvSpellCheckProperty, false);
    field.Description->setProperty(kvSpellCheckProperty, false);
    for (TSignDialog* d : {&window, &field}) {
        d->show();
        QTest::keyClicks(d->Description, QStringLiteral("Teh banner"));
        EXPECT_TRUE(Underlined(d->Description->document()->firstBlock()).isEmpty());
    }
    EXPECT_FALSE(kvWantsLiveSpelling(window.Notes));
    EXPECT_FALSE(kvWantsLiveSpelling(window.Name));
    EXPECT_TRUE(kvWantsLiveSpelling(field.Notes));
    auto* readOnly = new QPlainTextEdit(field.MainPanel());
    readOnly->setReadOnly(true);
    EXPECT_FALSE(kvWantsLiveSpelling(readOnly));
}

TEST_F(LiveSpelling, SwappedLettersAreSuggestedFirst)
{
    for (const auto& [typed, meant] : {std::pair{"Teh", "The"}, {"bannre", "banner"}, {"vinly", "vinyl"}})
        EXPECT_EQ(kvSpellChecker().Suggest(QString::fromLatin1(typed)).value(0), QString::fromLatin1(meant)) << typed;
}

TEST(SpellCheckerWithoutDictionary, KnowsEveryWord)
{
    TkvSpellChecker checker(QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent/ShopWords.txt"));
    EXPECT_FALSE(checker.Available());
    EXPECT_TRUE(checker.Check(QStringLiteral("Teh")));
    EXPECT_TRUE(checker.Misspellings(QStringLiteral("Teh banner")).isEmpty());
    EXPECT_TRUE(checker.Suggest(QStringLiteral("Teh")).isEmpty());
}

} // namespace

#include "kvuiLiveSpellingTest.moc"
