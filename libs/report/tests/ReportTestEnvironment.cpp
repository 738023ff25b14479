// Amounts and dates print in the US English form in every test of the
// engine; the window layer is started by its own test support.
#include <QLocale>

#include <gtest/gtest.h>

namespace {

class ReportTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ReportTestEnvironment);

} // namespace
