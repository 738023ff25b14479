// Starts the layers below the importer once for the whole test program, as
// the program's start-up does.
#include "QuillaryModel.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace {

class Q1ImportTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fStartup.emplace({QuillaryModelLibrary});
    }
    void TearDown() override
    {
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Q1ImportTestEnvironment);

} // namespace
