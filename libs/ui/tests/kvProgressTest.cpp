#include "kvProgress.h"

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
