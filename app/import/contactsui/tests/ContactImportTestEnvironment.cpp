// Starts the model once for the whole test program, as the program's
// start-up does (the window layer is started by its own test support);
// amounts and dates read in the US English form.
#include "QuillaryModel.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace {

class ContactImportTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fStartup.emplace({QuillaryModelLibrary});
    }
    void TearDown() override { fStartup.reset(); }

private:
    std::optional<TkvStartup> fStartup;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ContactImportTestEnvironment);

} // namespace
