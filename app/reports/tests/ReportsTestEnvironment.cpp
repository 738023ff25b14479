// Starts every layer below the reports once for the whole test program, as
// the program's start-up does; amounts and dates print in the US English
// form; any prompt that no test expected fails the test that caused it.
#include "QuillaryReports.h"
#include "StrictTestEnvironment.h"

namespace {

class ReportsTestEnvironment : public TStrictTestEnvironment
{
public:
    void SetUp() override
    {
        UseUsEnglish();
        Start({QuillaryReportsLibrary});
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ReportsTestEnvironment);

} // namespace
