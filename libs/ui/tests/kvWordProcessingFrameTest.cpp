// The rich-text frame driven as a user would, and the one stored format:
// HTML kept, plain and RTF texts from older data opened as plain text with
// every word.
#include "kvRichText.h"
#include "kvWordProcessingFrame.h"

#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(WordProcessingFrame, TheToolbarFollowsTheCaretAndStylesTheSelection)
{
    TWordProcessingFrame frame;
    frame.SetText(QStringLiteral("<p>plain <b>bold words</b> tail</p><ul><li>a bullet</li></ul>"));
    frame.Initialize();
    frame.show();
    const QString before = frame.Text();

    QTextCursor cursor = frame.Editor->textCursor();
    cursor.setPosition(9); // inside "bold words"
    frame.Editor->setTextCursor(cursor);
    EXPECT_TRUE(frame.BoldButton->isChecked());
    EXPECT_FALSE(frame.BulletsButton->isChecked());
    EXPECT_EQ(frame.Text(), before);

    // Select "bold" and press the button: the words lose their weight.
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    frame.Editor->setTextCursor(cursor);
    EXPECT_TRUE(frame.BoldButton->isChecked());
    QTest::mouseClick(frame.BoldButton, Qt::LeftButton);
    QTextCursor probe(frame.Editor->document());
    probe.setPosition(8);
    EXPECT_LT(probe.charFormat().fontWeight(), int(QFont::Bold));
    probe.setPosition(13); // "words" stays bold
    EXPECT_GE(probe.charFormat().fontWeight(), int(QFont::Bold));

    // Into the bulleted paragraph.
    cursor.movePosition(QTextCursor::End);
    frame.Editor->setTextCursor(cursor);
    EXPECT_TRUE(frame.BulletsButton->isChecked());
    QTest::mouseClick(frame.BulletsButton, Qt::LeftButton);
    EXPECT_EQ(frame.Editor->textCursor().currentList(), nullptr);

    // Size and alignment apply to the selection and paragraph.
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    frame.Editor->setTextCursor(cursor);
    frame.FontSize->setValue(20);
    QTest::mouseClick(frame.CenterAlign, Qt::LeftButton);
    probe.setPosition(3);
    EXPECT_EQ(qRound(probe.charFormat().fontPointSize()), 20);
    EXPECT_TRUE(probe.blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(frame.Updating());
}

TEST(RichText, OlderPlainAndRtfTextsAreShownAsPlainTextWithEveryWord)
{
    EXPECT_EQ(kvRichTextKind(QStringLiteral("<html><body><p>Hi</p></body></html>")), TkvRichTextKind::Html);
    EXPECT_EQ(kvRichTextKind(QStringLiteral("{\\rtf1\\ansi Hi}")), TkvRichTextKind::Rtf);
    EXPECT_EQ(kvRichTextKind(QStringLiteral("a < b & c > d")), TkvRichTextKind::Plain);

    const QString plain = QStringLiteral("Dear O'Brien & Sons,\n<not a tag> 5 < 6\n\nRegards");
    EXPECT_EQ(kvRichTextToPlainText(kvRichTextToHtml(plain)), plain);

    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\*\\generator Riched20;}\\viewkind4\\uc1\\pard\\f0\\fs20 Dear \\b Pat\\b0 ,\\par\r\n"
        "Braces \\{ and \\} and a backslash \\\\ stay.\\par "
        "Caf\\'e9 \\'93quoted\\'94 \\u8364? euro\\tab tab\\par}");
    EXPECT_EQ(kvRtfToPlainText(rtf),
              QStringLiteral("Dear Pat,\nBraces { and } and a backslash \\ stay.\nCaf\u00e9 \u201cquoted\u201d \u20ac euro\ttab"));
    TWordProcessingFrame frame;
    frame.SetText(rtf);
    EXPECT_TRUE(frame.PlainText().contains(QStringLiteral("Caf\u00e9 \u201cquoted\u201d")));
    EXPECT_FALSE(frame.PlainText().contains(QStringLiteral("fonttbl")));
    // What the frame gives back is the one stored format.
    EXPECT_EQ(kvRichTextKind(frame.Text()), TkvRichTextKind::Html);
}

} // namespace
