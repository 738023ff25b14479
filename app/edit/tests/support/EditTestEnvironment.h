#pragma once

// The start of every editing test program, once for the whole program, as
// the program's start-up does: the editing library and what it stands on
// (Quillbase, the window layer with the dialog service, whose unexpected
// prompts fail the test, the model, the database layer, the plug-in
// business objects and the reports). Given a plug-in folder, the host
// module loads the libraries in it.

#include "QuillaryEdit.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>

class TEditTestEnvironment : public ::testing::Environment
{
public:
    explicit TEditTestEnvironment(QString aPluginFolder = QString()) : fPluginFolder(std::move(aPluginFolder)) {}

    void SetUp() override
    {
        fStartup.emplace({QuillaryEditLibrary});
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        if (!fPluginFolder.isEmpty()) {
            HydraHostDatamodule->SetPluginFolder(fPluginFolder);
            HydraHostDatamodule->LoadModules();
        }
    }
    void TearDown() override
    {
        TkvDialogScript::SetFailureHandler({});
        fStartup.reset();
    }

private:
    std::optional<TkvStartup> fStartup;
    QString fPluginFolder;
};
