#pragma once

// The program's main window as app/main.cpp wires it, shown and logged in
// quietly to the test's database (either engine), no start-up questions:
// the base of the tests that drive the program from its own wiring.
#include "DatabaseTestSupport.h"

#include "QuillaryProgram.h"
#include "UiTestSupport.h"
#include "kvSessions.h"
#include "kvShellSessionHost.h"
#include "kvuiMainForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSize>

#include <memory>

class ProgramWindowTest : public DatabaseTest
{
protected:
    explicit ProgramWindowTest(QSize aWindowSize = QSize(1280, 800)) : fWindowSize(aWindowSize) {}

    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fForm = std::make_unique<TMainForm>();
        kvWireMainForm(fForm.get());
        fForm->SetDiscovery([](int) { return QStringList(); });
        // The wizard of a new database has tests of its own.
        fForm->SetWelcomeWizard([] { return true; });
        fForm->SetStartUpEnabled(false);
        fForm->resize(fWindowSize);
        fForm->show();
        ASSERT_TRUE(StartQuietSession(Path(), std::make_unique<TkvShellSessionHost>()));
        kvProcessEvents();
    }
    void TearDown() override
    {
        if (fForm)
            CloseChildren();
        if (SessionManager()->IsLoggedIn())
            SessionManager()->Logout();
        fForm.reset();
        TSessionManager::ReleaseInstance();
        DatabaseTest::TearDown();
    }

    // Every child window of the workspace closed, unasked.
    void CloseChildren()
    {
        for (QMdiSubWindow* child : fForm->MdiArea()->subWindowList()) {
            child->setAttribute(Qt::WA_DeleteOnClose);
            child->close();
        }
        kvProcessEvents();
    }
    QWidget* ActiveChild() const
    {
        QMdiSubWindow* sub = fForm->MdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    std::unique_ptr<TMainForm> fForm;

private:
    QSize fWindowSize;
};
