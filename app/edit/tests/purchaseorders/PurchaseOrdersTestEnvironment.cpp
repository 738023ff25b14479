// Starts every layer the purchase-order editor stands on once for the whole
// test program, as the program's start-up does.
#include "QuillaryDatabase.h"
#include "QuillaryEdit.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

namespace {

// The layers start from the bottom up, and TearDown finalizes them in reverse, with the database
// layer going down between the editing library and Quillmods.
class PurchaseOrdersTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillUiInitialize();
        QuillaryModelInitialize();
        QuillmodsInitialize();
        QuillaryEditInitialize();
        // ADD_FAILURE is non-fatal: the running test is marked failed but carries on, so one test
        // can report several dialog failures.
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
    }
    void TearDown() override
    {
        TkvDialogScript::SetFailureHandler({});
        QuillaryEditFinalize();
        QuillaryDatabaseFinalize();
        QuillmodsFinalize();
        QuillaryModelFinalize();
        QuillUiFinalize();
        QuillbaseFinalize();
    }
};

// Registered during static initialization, before any test runs; googletest owns the environment
// and deletes it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PurchaseOrdersTestEnvironment);

} // namespace
