#pragma once

// The environment of a test program that shows prompts: the libraries it
// names (and what they stand on) started once for the whole program, as
// the program's start does, and from then on any prompt that no test
// expected fails the test that caused it. A program's environment derives
// from it, calls Start in its SetUp and adds its own steps; a TearDown of
// its own ends those first and then calls this one.

#include "kvStartup.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <initializer_list>
#include <memory>
#include <optional>

class TStrictTestEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        fStrict.reset();
        TkvDialogScript::SetFailureHandler({});
        fStartup.reset();
    }

protected:
    // Starts aLibraries in this order; then unexpected prompts fail.
    void Start(std::initializer_list<TkvLibrary> aLibraries)
    {
        fStartup.emplace(aLibraries);
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        fStrict = std::make_unique<TkvDialogScript>();
    }
    // Amounts and dates read and print in the US English form.
    static void UseUsEnglish() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

private:
    std::optional<TkvStartup> fStartup;
    std::unique_ptr<TkvDialogScript> fStrict;
};
