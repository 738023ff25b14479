// Starts the layers below the importer once for the whole test program, as
// the program's start-up does.
#include "QuillaryModel.h"
#include "Quillbase.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

class Q1ImportTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QuillbaseInitialize();
        QuillaryModelInitialize();
    }
    void TearDown() override
    {
        QuillaryModelFinalize();
        QuillbaseFinalize();
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Q1ImportTestEnvironment);

} // namespace
