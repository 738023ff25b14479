#include "kvuiLookupCombo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LookupComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fList.setColumnCount(2);
        for (const auto& [name, id] : {std::pair{"Banner 13oz", "B1"}, {"Zinc sheet", "Z1"}, {"Alu 040", "A1"}})
            fList.appendRow({new QStandardItem(QString::fromLatin1(name)), new QStandardItem(QString::fromLatin1(id))});
        fCombo.SetList(&fList, 0, 1);
        fCombo.show();
        fCombo.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fCombo));
        fCombo.setFocus();
    }
    // Types the text into an empty box and presses Return where the
    // keyboard is: in the completion pop-up when it is open.
    void Type(const QString& aText)
    {
        fCombo.lineEdit()->clear();
        QTest::keyClicks(fCombo.lineEdit(), aText);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    }

    QStandardItemModel fList;
    TkvLookupCombo fCombo;
};

} // namespace

TEST_F(LookupComboTest, ANameInAnyLetterCaseChoosesItsMember)
{
    QSignalSpy keys(&fCombo, &TkvLookupCombo::KeyChanged);
    QSignalSpy notInList(&fCombo, &TkvLookupCombo::NotInList);
    Type(QStringLiteral("zINC SHEET"));
    EXPECT_EQ(fCombo.Key(), QStringLiteral("Z1"));
    EXPECT_EQ(fCombo.currentText(), QStringLiteral("Zinc sheet"));
    Type(QStringLiteral("alu")); // completed from the list
    EXPECT_EQ(fCombo.Key(), QStringLiteral("A1"));
    Type(QStringLiteral("SHEET")); // any part of the name
    EXPECT_EQ(fCombo.Key(), QStringLiteral("Z1"));
    Type(QString());
    EXPECT_TRUE(fCombo.Key().isEmpty());
    EXPECT_EQ(keys.count(), 4);
    EXPECT_EQ(notInList.count(), 0); // an empty text is no unknown name
}

TEST_F(LookupComboTest, ThePopUpShowsTheNamesThatContainTheTypedText)
{
    fList.appendRow({new QStandardItem(QStringLiteral("Sheet vinyl")), new QStandardItem(QStringLiteral("S1"))});
    fCombo.lineEdit()->clear();
    QTest::keyClicks(fCombo.lineEdit(), QStringLiteral("shee"));
    QAbstractItemView* popup = fCombo.completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    QStringList shown;
    for (int r = 0; r < popup->model()->rowCount(); ++r)
        shown << popup->model()->index(r, 0).data().toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Zinc sheet"), QStringLiteral("Sheet vinyl")}));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Down);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Down);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return); // the second one, chosen
    EXPECT_EQ(fCombo.Key(), QStringLiteral("S1"));
}

TEST_F(LookupComboTest, OnlyANonEmptyUnknownNameIsReportedAndRevertGoesBack)
{
    QSignalSpy notInList(&fCombo, &TkvLookupCombo::NotInList);
    fCombo.SetKey(QStringLiteral("B1"));
    Type(QStringLiteral("Mesh banner"));
    ASSERT_EQ(notInList.count(), 1);
    EXPECT_EQ(notInList.at(0).at(0).toString(), QStringLiteral("Mesh banner"));
    EXPECT_EQ(fCombo.Key(), QStringLiteral("B1")); // nothing chosen yet
    fCombo.Commit(); // the same text again, unedited: not reported twice
    EXPECT_EQ(notInList.count(), 1);
    Type(QStringLiteral("   "));
    EXPECT_EQ(notInList.count(), 1);

    fCombo.SetKey(QStringLiteral("B1"));
    fCombo.setEditText(QStringLiteral("Typo"));
    fCombo.Revert();
    EXPECT_EQ(fCombo.currentText(), QStringLiteral("Banner 13oz"));
    EXPECT_FALSE(fCombo.SetKey(QStringLiteral("nope")));
    EXPECT_TRUE(fCombo.Key().isEmpty());
}

TEST_F(LookupComboTest, AListThatFillsUnderTheBoxChoosesNothingForTheUser)
{
    // A list read again (emptied, then filled) makes a plain combo box show
    // its first name; leaving the box must not take that name as chosen.
    QSignalSpy keys(&fCombo, &TkvLookupCombo::KeyChanged);
    fList.removeRows(0, fList.rowCount());
    fList.appendRow({new QStandardItem(QStringLiteral("Acme Signs")), new QStandardItem(QStringLiteral("C1"))});
    EXPECT_TRUE(fCombo.currentText().isEmpty());
    fCombo.Commit(); // as leaving the box does
    EXPECT_TRUE(fCombo.Key().isEmpty());
    EXPECT_EQ(keys.count(), 0);

    // A member chosen before stays chosen and shown.
    fList.appendRow({new QStandardItem(QStringLiteral("Bright Co")), new QStandardItem(QStringLiteral("C2"))});
    fCombo.SetKey(QStringLiteral("C2"));
    fList.removeRows(0, fList.rowCount());
    fList.appendRow({new QStandardItem(QStringLiteral("Acme Signs")), new QStandardItem(QStringLiteral("C1"))});
    fList.appendRow({new QStandardItem(QStringLiteral("Bright Co")), new QStandardItem(QStringLiteral("C2"))});
    EXPECT_EQ(fCombo.currentText(), QStringLiteral("Bright Co"));
    EXPECT_EQ(fCombo.Key(), QStringLiteral("C2"));
}

TEST_F(LookupComboTest, WhatIsTypedSurvivesAListThatChangesUnderTheBox)
{
    // Another station stores a member while the user types a name in the
    // box: the list is read again, emptied and filled, and the typing stays.
    fCombo.SetKey(QStringLiteral("B1"));
    fCombo.lineEdit()->clear();
    QTest::keyClicks(fCombo.lineEdit(), QStringLiteral("Gold Le"));
    fCombo.completer()->popup()->hide();
    fList.removeRows(0, fList.rowCount());
    for (const auto& [name, id] : {std::pair{"Banner 13oz", "B1"}, {"Gold Leaf 24K", "G1"}})
        fList.appendRow({new QStandardItem(QString::fromLatin1(name)), new QStandardItem(QString::fromLatin1(id))});
    fCombo.SetList(&fList, 0, 1);
    EXPECT_EQ(fCombo.currentText(), QStringLiteral("Gold Le"));
    EXPECT_EQ(fCombo.lineEdit()->cursorPosition(), 7);
    QTest::keyClicks(fCombo.lineEdit(), QStringLiteral("af 24K"));
    fCombo.Commit();
    EXPECT_EQ(fCombo.Key(), QStringLiteral("G1"));

    // Once settled, the box shows the chosen member again as the list changes.
    fList.setItem(1, 0, new QStandardItem(QStringLiteral("Gold Leaf 23K")));
    fList.removeRows(0, 1);
    fCombo.SetList(&fList, 0, 1);
    EXPECT_EQ(fCombo.currentText(), QStringLiteral("Gold Leaf 23K"));
    EXPECT_EQ(fCombo.Key(), QStringLiteral("G1"));
}

// A name wider than its box, shown while the user is elsewhere, shows its
// beginning: the line edit's cursor goes before it, not after it (where the
// box scrolled to the name's end, its first letter cut).
TEST_F(LookupComboTest, ANameWiderThanTheBoxShowsItsBeginning)
{
    fList.appendRow({new QStandardItem(QStringLiteral("Default Quantity Discount")), new QStandardItem(QStringLiteral("D1"))});
    fCombo.resize(fCombo.fontMetrics().horizontalAdvance(QStringLiteral("Default Quantity")), fCombo.height());
    fCombo.clearFocus();
    ASSERT_TRUE(fCombo.SetKey(QStringLiteral("D1")));
    EXPECT_EQ(fCombo.lineEdit()->cursorPosition(), 0);
    // While the user types, the cursor stays where the typing is.
    fCombo.setFocus();
    Type(QStringLiteral("Zinc"));
    EXPECT_EQ(fCombo.Key(), QStringLiteral("Z1"));
    EXPECT_EQ(fCombo.lineEdit()->cursorPosition(), fCombo.currentText().size());
}
