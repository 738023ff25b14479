#pragma once

// The start of every editing test program, once for the whole program, as
// the program's start-up does: Quillbase, the window layer (for the dialog
// service, whose unexpected prompts fail the test), the model, the plug-in
// business objects and the editing library; the database layer goes at the
// end. Given a plug-in folder, the host module loads the libraries in it.

#include "QuillaryDatabase.h"
#include "QuillaryEdit.h"
#include "QuillaryModel.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"

#include <gtest/gtest.h>

#include <QString>

class TEditTestEnvironment : public ::testing::Environment
{
public:
    explicit TEditTestEnvironment(QString aPluginFolder = QString()) : fPluginFolder(std::move(aPluginFolder)) {}

    void SetUp() override
    {
        QuillbaseInitialize();
        QuillUiInitialize();
        QuillaryModelInitialize();
        QuillmodsInitialize();
        QuillaryEditInitialize();
        TkvDialogScript::SetFailureHandler([](const QString& aFailure) { ADD_FAILURE() << aFailure.toStdString(); });
        if (!fPluginFolder.isEmpty()) {
            HydraHostDatamodule->SetPluginFolder(fPluginFolder);
            HydraHostDatamodule->LoadModules();
        }
    }
    void TearDown() override
    {
        TkvDialogScript::SetFailureHandler({});
        QuillaryEditFinalize();
        QuillaryDatabaseFinalize();
        QuillmodsFinalize();
        QuillaryModelFinalize();
        QuillUiFinalize();
        QuillbaseFinalize();
    }

private:
    QString fPluginFolder;
};
