#pragma once

// A test of plug-in libraries on the program's own host, on a fresh
// database of either engine: the host's lists start empty, so that nothing
// of the other engine's database stays in them.

#include "ModelTestSupport.h"

class PluginHostDbTest : public ModelDbTest
{
protected:
    void SetUp() override;
};
