// Starts Quillbase, Quillmods and the packing library once for the whole
// test program, and adds the flatbed classes to the live model, as the
// host does when it loads the plug-in library.
#include "PlatenjetPacking.h"
#include "Quillmods.h"
#include "kvPlatenjetModel.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class PlatenjetTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fStartup.emplace({QuillmodsLibrary, {&PlatenjetPackingInitialize, &PlatenjetPackingFinalize}});
        PlatenjetModelRegister();
    }
    void TearDown() override
    {
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PlatenjetTestEnvironment);

} // namespace
