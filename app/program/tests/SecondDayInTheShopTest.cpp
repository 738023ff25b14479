// The second day in the shop on the local database: a fresh shop that
// takes over the first generation's data.
#include "SecondDayInTheShop.h"

namespace {

TEST_F(SecondDayInTheShop, OnTheLocalDatabase)
{
    ASSERT_NO_FATAL_FAILURE(StartForTheFirstTime());
    ASSERT_NO_FATAL_FAILURE(ImportTheFirstGeneration());
    ASSERT_NO_FATAL_FAILURE(ImportContacts());
    ASSERT_NO_FATAL_FAILURE(WorkOutTheHourlyRate());
    ASSERT_NO_FATAL_FAILURE(EstimateWithEveryPlugin());
    ASSERT_NO_FATAL_FAILURE(ConvertAndPrintTheJobPapers());
    ASSERT_NO_FATAL_FAILURE(PrintTheReports());
    ASSERT_NO_FATAL_FAILURE(BringTheAccountsUpToDate());
    ASSERT_NO_FATAL_FAILURE(QuoteForAnImportedContact());
}

} // namespace
