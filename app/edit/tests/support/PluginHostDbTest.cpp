/*
 * Empties the cached lists once the base set-up has succeeded.
 */
#include "PluginHostDbTest.h"

#include "EditorTestSupport.h"

void PluginHostDbTest::SetUp()
{
    ModelDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    ForgetCachedLists();
}
