// Starts every layer the host services stand on once for the whole test
// program, with the link's stored classes merged into the model.
#include "EditTestEnvironment.h"
#include "kvLedgerbridgeModel.h"

namespace {

class TLedgerbridgeSyncEnvironment : public TEditTestEnvironment
{
public:
    void SetUp() override
    {
        TEditTestEnvironment::SetUp();
        LedgerbridgeModelRegister();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TLedgerbridgeSyncEnvironment);

} // namespace
