// The day in the shop on the local database: the first start makes it in
// the data folder; the backup is restored into a fresh folder.
#include "DayInTheShop.h"

namespace {

TEST_F(DayInTheShop, OnTheLocalDatabase)
{
    ASSERT_NO_FATAL_FAILURE(StartForTheFirstTime());
    ASSERT_NO_FATAL_FAILURE(CheckTheFirstStart());
    ASSERT_NO_FATAL_FAILURE(AddCustomerAndVendor());
    ASSERT_NO_FATAL_FAILURE(QuoteAndSave());
    ASSERT_NO_FATAL_FAILURE(ReopenTheEstimate());
    ASSERT_NO_FATAL_FAILURE(ConvertAndInvoice());
    ASSERT_NO_FATAL_FAILURE(OrderTheSheets());
    ASSERT_NO_FATAL_FAILURE(QuoteAVehicleWrap());
    const QString archive = BackUp();
    ASSERT_NO_FATAL_FAILURE(RestoreIntoAFreshFolder(archive));
    ASSERT_NO_FATAL_FAILURE(CloseAndStartAgain());
}

} // namespace
