#include "kvuiLinkLabel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// A command link is a control of its own: Tab reaches it, and following it
// runs its work; a link for the mouse only stays out of the tab chain. Its
// caption is shown as written, never read as markup.
TEST(LinkLabel, ACommandLinkIsReachedByTabAndRunsItsWork)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    int followed = 0;
    QLabel* link = kvNewLinkLabel(&form, "lblSelectAll", QStringLiteral("Select <All>"), [&] { ++followed; });
    QLabel* mouseOnly =
        kvNewLinkLabel(&form, "lblTotal", QStringLiteral("Total"), [&] { ++followed; }, TkvLinkKeys::MouseOnly);
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(link), static_cast<QWidget*>(mouseOnly)})
        layout->addWidget(w);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    EXPECT_EQ(link->objectName(), QStringLiteral("lblSelectAll"));
    EXPECT_TRUE(link->text().contains(QStringLiteral("Select &lt;All&gt;")));
    EXPECT_EQ(mouseOnly->focusPolicy(), Qt::NoFocus);

    // Reached by Tab, the link is followed by Enter, Return or Space, as a
    // button is pressed, once for each key; other keys do nothing.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(followed, 1);
    QTest::keyClick(link, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(followed, 2);
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(followed, 3);
    QTest::keyClick(link, Qt::Key_A);
    EXPECT_EQ(followed, 3);
    emit mouseOnly->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(followed, 4);
}

TEST(LinkLabel, AMailLinkShowsItsAddressAndNothingForNone)
{
    EXPECT_EQ(kvMailLinkMarkup(QStringLiteral("a&b@example.com")),
              QStringLiteral("<a href=\"mailto:a&amp;b@example.com\">a&amp;b@example.com</a>"));
    EXPECT_TRUE(kvMailLinkMarkup(QString()).isEmpty());
}
