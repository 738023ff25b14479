// Starts every layer below the importer once for the whole test program and
// loads the Fundamod library, whose machines plug-in the importer reads
// through; any prompt that no test expected fails the test that caused it.
#include "Q1ImportTestSupport.h"

#include "QuillaryDatabase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "kvuiDialogScript.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

TkvModuleManager* Q1Plugins = nullptr;

namespace {

class Q1ImportTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fStartup.emplace({QuillmodsLibrary, QuillaryDatabaseLibrary, QuillUiLibrary});
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        fStrict = std::make_unique<TkvDialogScript>();
        Q1Plugins = new TkvModuleManager;
        ASSERT_TRUE(Q1Plugins->LoadModule(QStringLiteral(FUNDAMOD_LIBRARY)));
    }
    void TearDown() override
    {
        delete Q1Plugins;
        Q1Plugins = nullptr;
        fStrict.reset();
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
    std::unique_ptr<TkvDialogScript> fStrict;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Q1ImportTestEnvironment);

} // namespace
