// Starts the packing library once for the whole test program, as the
// plug-in's load does.
#include "PlatenjetPacking.h"

#include <gtest/gtest.h>

namespace {

class PackingTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { PlatenjetPackingInitialize(); }
    void TearDown() override { PlatenjetPackingFinalize(); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PackingTestEnvironment);

} // namespace
