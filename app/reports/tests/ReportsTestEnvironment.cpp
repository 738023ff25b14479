// Starts every layer below the reports once for the whole test program, as
// the program's start-up does; amounts and dates print in the US English
// form; any prompt that no test expected fails the test that caused it.
#include "QuillaryReports.h"
#include "kvuiDialogScript.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class ReportsTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fStartup.emplace({QuillaryReportsLibrary});
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        fStrict = std::make_unique<TkvDialogScript>();
    }
    void TearDown() override
    {
        fStrict.reset();
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
    std::unique_ptr<TkvDialogScript> fStrict;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ReportsTestEnvironment);

} // namespace
