// The row commands that the document's line items and the purchase
// order's lines share, over a grid of plain texts: where each leaves the
// focus, the question before a delete, and lines that may not change.
#include "kvuiDialogScript.h"
#include "kvuiModalResult.h"
#include "loLineGridCommands.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class LineGridCommandsTest : public ::testing::Test
{
protected:
    LineGridCommandsTest()
        : fCommands({[this] { return fFocus; }, [this] { return int(fLines.size()); }, [this] { return fReadOnly; },
                     [this](int aRow) { fLines.insert(aRow, fLines.at(aRow) + QStringLiteral(" copy")); },
                     [this](int aRow) { fLines.removeAt(aRow); },
                     [this](int aFrom, int aTo) { fLines.swapItemsAt(aFrom, aTo); },
                     [this](int aRow) {
                         fFocus = aRow;
                         ++fChanges;
                     }})
    {
    }

    QStringList fLines{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    int fFocus = 0;
    bool fReadOnly = false;
    int fChanges = 0;
    TLineGridCommands fCommands;
};

TEST_F(LineGridCommandsTest, EachCommandLeavesTheFocusWhereTheUserExpects)
{
    struct TCase
    {
        const char* Name;
        int Focus;
        void (TLineGridCommands::*Command)();
        QStringList Lines;
        int FocusAfter;
    };
    const TCase cases[] = {
        {"copy", 1, &TLineGridCommands::CopyFocused, {"A", "B copy", "B", "C"}, 1},
        {"up", 1, &TLineGridCommands::MoveFocusedUp, {"B", "A", "C"}, 0},
        {"up from the top", 0, &TLineGridCommands::MoveFocusedUp, {"A", "B", "C"}, 0},
        {"down", 1, &TLineGridCommands::MoveFocusedDown, {"A", "C", "B"}, 2},
        {"down from the bottom", 2, &TLineGridCommands::MoveFocusedDown, {"A", "B", "C"}, 2},
        {"delete", 1, &TLineGridCommands::DeleteFocused, {"A", "C"}, 1},
        {"delete the last", 2, &TLineGridCommands::DeleteFocused, {"A", "B"}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fLines = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        fFocus = c.Focus;
        TkvDialogScript script;
        if (c.Command == &TLineGridCommands::DeleteFocused)
            script.Expect(QStringLiteral("Are you sure you want to delete the selected item?"), mrYes);
        (fCommands.*c.Command)();
        EXPECT_EQ(fLines, c.Lines);
        EXPECT_EQ(fFocus, c.FocusAfter);
        EXPECT_EQ(script.Pending(), 0);
    }
}

TEST_F(LineGridCommandsTest, ADeleteAnsweredNoAndLinesThatMayNotChangeStayAsTheyWere)
{
    fFocus = 1;
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Are you sure you want to delete the selected item?"), mrNo);
        fCommands.DeleteFocused();
    }
    fReadOnly = true;
    fCommands.CopyFocused();
    fCommands.DeleteFocused(); // not even asked
    fCommands.MoveFocusedUp();
    fCommands.MoveFocusedDown();
    fReadOnly = false;
    fFocus = -1; // nothing focused
    fCommands.CopyFocused();
    fCommands.DeleteFocused();
    fCommands.MoveFocusedDown();
    EXPECT_EQ(fLines, QStringList({"A", "B", "C"}));
    EXPECT_EQ(fChanges, 0);
}

} // namespace
