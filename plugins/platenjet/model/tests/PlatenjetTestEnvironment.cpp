// Starts Quillbase, Quillmods and the packing library once for the whole
// test program, and adds the flatbed classes to the live model, as the
// host does when it loads the plug-in library.
#include "PlatenjetPacking.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "kvPlatenjetModel.h"

#include <gtest/gtest.h>

namespace {

class PlatenjetTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QuillbaseInitialize();
        QuillmodsInitialize();
        PlatenjetPackingInitialize();
        PlatenjetModelRegister();
    }
    void TearDown() override
    {
        PlatenjetPackingFinalize();
        QuillmodsFinalize();
        QuillbaseFinalize();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PlatenjetTestEnvironment);

} // namespace
