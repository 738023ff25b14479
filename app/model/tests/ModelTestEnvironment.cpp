// Starts Quillbase and the model once for the whole test program, and adds
// the small test classes the business-object tests work on.
#include "ModelTestClasses.h"
#include "PersistentModel.h"
#include "QuillaryModel.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The names must match the factories in RegisterModelTestClasses and the attribute names used by
// the test classes. Parents such as TQLboObject are not declared here, so the main model has to be
// loaded first.
const char* const kTestModel = R"(<Model>
  <Class Name="TQLboTestOrder" Parent="TQLboObject" Storage="Stored" Table="TestOrders">
    <Attribute Name="Note" Kind="String" Size="100"/>
    <Attribute Name="Quantity" Kind="Float"/>
    <Attribute Name="Price" Kind="Float"/>
    <Attribute Name="Total" Kind="Float"/>
    <Attribute Name="Line" Kind="Part" Class="TQLboTestLine"/>
    <Attribute Name="Tax" Kind="Reference" Class="TQLboSalesTax"/>
  </Class>
  <Class Name="TQLboTestLine" Parent="TQLboObject" Storage="Embedded">
    <Attribute Name="Amount" Kind="Float"/>
  </Class>
  <Class Name="TQLboTestMember" Parent="TQLboListMember" Storage="Stored" Table="TestMembers">
    <Attribute Name="Part" Kind="Part" Class="TQLboTestMember"/>
  </Class>
</Model>)";

class ModelTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Must come first: the live model that takes the test classes below is there only after
        // startup.
        fStartup.emplace({QuillaryModelLibrary});
        TPersistentModel::Live()->LoadFromXML(QByteArray(kTestModel));
        RegisterModelTestClasses();
    }
    void TearDown() override
    {
        // Ends the startup at a fixed point, before the environment object itself is destroyed.
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
};

// Initialising this variable registers the environment before main runs; GoogleTest then owns and
// deletes it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ModelTestEnvironment);

} // namespace
