// The explaining texts broken into lines of their own.
#include "kvuiDatabaseLifeText.h"

#include <gtest/gtest.h>

namespace {

TEST(DatabaseLifeTextTest, BreaksAtWordsAndCutsAWordLongerThanALine)
{
    const struct
    {
        const char* Text;
        int Chars;
        const char* Lines;
    } cases[] = {
        {"one two three four", 9, "one two\nthree\nfour"},
        // Two spaces between sentences stay; a new paragraph stays.
        {"Done.  Next\nAgain", 20, "Done.  Next\nAgain"},
        // A fingerprint or an address longer than a line.
        {"at 0123456789abcdef end", 6, "at\n012345\n6789ab\ncdef\nend"},
        {"0123456789", 5, "01234\n56789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvBreakLines(QString::fromLatin1(c.Text), c.Chars).toStdString(), c.Lines) << c.Text;
}

} // namespace
