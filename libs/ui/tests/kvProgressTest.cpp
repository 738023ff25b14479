#include "kvProgress.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(ProgressDialog, StepsCaptionsAndTheBarStayWithinItsRange)
{
    ASSERT_NE(ProgressDialog, nullptr);
    EXPECT_FALSE(ProgressDialog->isVisible()); // the caller shows it
    EXPECT_EQ(ProgressDialog->windowTitle(), QStringLiteral("Progress"));
    ProgressDialog->show();
    ProgressDialog->Reset(QStringLiteral("Backing up..."));
    EXPECT_EQ(ProgressDialog->Position(), 0);
    ProgressDialog->UpdateProgress(QString(), 40);
    EXPECT_EQ(ProgressDialog->Caption(), QStringLiteral("Backing up..."));
    EXPECT_EQ(ProgressDialog->Position(), 40);
    ProgressDialog->Callback(QStringLiteral("Customers"), 55);
    EXPECT_EQ(ProgressDialog->Caption(), QStringLiteral("Customers"));

    ProgressDialog->Reset(QStringLiteral("Restoring"));
    for (int i = 0; i < 10; ++i)
        ProgressDialog->Move(QString(), 10);
    EXPECT_EQ(ProgressDialog->Position(), 100);
    ProgressDialog->Move(QStringLiteral("Done"), 10);
    EXPECT_EQ(ProgressDialog->Position(), 100);
    EXPECT_EQ(ProgressDialog->Caption(), QStringLiteral("Done"));
    ProgressDialog->hide();
}

// Work the user may stop offers Cancel: the button or Escape asks the work
// to stop and leaves the window up for its caller to hide; a new run starts
// uncancelled, and a window without Cancel ignores Escape.
TEST(ProgressDialog, CancelAsksTheWorkToStopAndLeavesTheWindowToItsCaller)
{
    ASSERT_NE(ProgressDialog, nullptr);
    EXPECT_FALSE(ProgressDialog->Cancellable());
    ProgressDialog->show();
    const int plainHeight = ProgressDialog->height();
    QTest::keyClick(ProgressDialog, Qt::Key_Escape);
    EXPECT_TRUE(ProgressDialog->isVisible());
    EXPECT_FALSE(ProgressDialog->Cancelled());

    ProgressDialog->SetCancellable(true);
    ProgressDialog->Reset(QStringLiteral("Writing page 1 of 9"));
    ASSERT_TRUE(ProgressDialog->CancelButton->isVisible());
    EXPECT_GT(ProgressDialog->height(), plainHeight) << "room for the button";
    EXPECT_EQ(ProgressDialog->CancelButton->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(ProgressDialog->CancelButton, Qt::LeftButton);
    EXPECT_TRUE(ProgressDialog->Cancelled());
    EXPECT_TRUE(ProgressDialog->isVisible());

    ProgressDialog->Reset(QStringLiteral("Writing page 1 of 9"));
    EXPECT_FALSE(ProgressDialog->Cancelled());
    QTest::keyClick(ProgressDialog, Qt::Key_Escape);
    EXPECT_TRUE(ProgressDialog->Cancelled());

    ProgressDialog->SetCancellable(false);
    EXPECT_FALSE(ProgressDialog->CancelButton->isVisible());
    EXPECT_EQ(ProgressDialog->height(), plainHeight);
    ProgressDialog->hide();
}
