#pragma once

// A day in the shop with the whole program, driven through its main window
// as a user drives it: commands triggered through their actions, editors
// filled through their controls, every question answered by a script. The
// database is only read afterwards, to check what the day left there.
//
// The steps are the fixture's; each test program runs the day on one kind
// of database (a local folder, a throwaway server), in a process of its own
// since the program's start (plug-ins, model) happens once per process.
//
// With QUILLARY_DEMO_DIR set, the day runs in that folder and leaves there
// its database, the invoice, the backup and a picture of each window it
// passed through.

#include "kvuiMainForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QAbstractButton;
class QWidget;
class TEditEstimateForm;
class TkvLookupCombo;

namespace QuillaryDay {

// Generous: the day runs on busy machines under the sanitizers.
constexpr int cPatience = 120000;

QString DemoFolder();
// A new file name in the demo folder, or in a new temporary folder.
QString OutputFile(const QString& aName);
// Runs aAction inside the next modal window of class aClass once it runs
// (it may open only after later events); aDone is set when aAction ends.
void WhenModal(const char* aClass, std::function<void(QWidget*)> aAction, bool* aDone);
void TypeInto(QWidget* aEditor, const QString& aText);
// Chooses aText in a look-up combo as a user types it.
void Choose(TkvLookupCombo* aCombo, const QString& aText);
// The control of that class and name inside aParent (a failure if none).
template <class T>
T* Control(QWidget* aParent, const char* aName)
{
    T* control = aParent->findChild<T*>(QString::fromLatin1(aName));
    if (!control)
        ADD_FAILURE() << "no " << aName << " in " << aParent->metaObject()->className();
    return control;
}
// The entry with that caption in aMenu or its sub-menus.
QAction* MenuEntry(QMenu* aMenu, const QString& aCaption);
// Saves the next print preview as aPdf from its Save as PDF command and
// closes it; aSnap (if any) sees the preview first.
void SaveThePreviewAsPdf(const QString& aPdf, std::function<void(QWidget*)> aSnap, bool* aDone);
// A PDF's text as a reader sees it, its white space squeezed.
QString PdfText(const QString& aPdf);
// The first value the open database's query gives.
QVariant Scalar(const QString& aSql);

} // namespace QuillaryDay

class DayInTheShop : public ::testing::Test
{
protected:
    // The first start on a fresh machine with no server: the default
    // database is made, the administrator logged in without a question,
    // and the welcome wizard asks for the labour rates and a sales tax.
    void StartForTheFirstTime();
    // The first start on a machine whose shop has a server: no database
    // on this computer; the server chosen in the ribbon, its first
    // database built there, the administrator logged in, the wizard.
    void StartOnTheServer(const QString& aServerPath);
    // The ribbon's command that makes this station the server database's
    // only user.
    void TakeSingleUserMode();
    // What the first start left: the administrator logged in, the rates.
    void CheckTheFirstStart();
    void AddCustomerAndVendor();
    // A quick quote for the customer with a group and a discount line,
    // saved (fEstimateID, fTotal) and left open.
    void QuoteAndSave();
    // The estimate closed and opened again from the recent items.
    void ReopenTheEstimate();
    // The open estimate converted into a job with a deposit, the invoice
    // printed to a PDF and read back, the job closed.
    void ConvertAndInvoice();
    // A purchase order from the vendor for the job's sheets.
    void OrderTheSheets();
    // A quick quote of a vehicle wrap (the wrap plug-in's first use), saved
    // for the customer and closed.
    void QuoteAVehicleWrap();
    // A backup taken with the backup window; its file.
    QString BackUp();
    // The backup restored into a fresh folder, where the estimate opens
    // with its total. aQuestions: what logging in there asks first.
    void RestoreIntoAFreshFolder(const QString& aArchive, const QStringList& aQuestions = {});
    // The window closed, and the program started again as a process of its
    // own on the same database: it logs in quietly and draws its window.
    void CloseAndStartAgain();

    // A picture of a window at its step, for the demo.
    void Snap(QWidget* aWindow, const QString& aName);
    // The main window's child window of that class (and name).
    template <class T>
    T* Child(const char* aName = nullptr)
    {
        for (QMdiSubWindow* child : fForm->MdiArea()->subWindowList())
            if (auto* widget = qobject_cast<T*>(child->widget()))
                if (!aName || widget->objectName() == QLatin1String(aName))
                    return widget;
        return nullptr;
    }
    QAction* Command(const char* aName) const;
    // A new main window, wired as the program wires it (not shown yet).
    void NewMainForm();
    TEditEstimateForm* OpenEstimate();
    // Presses F1 in aControl and expects the help window at aPage.
    void ExpectHelpOnF1(QWidget* aControl, const QString& aPage);
    void ExpectHelpOnClick(QAbstractButton* aButton, const QString& aPage);
    void ExpectHelpShown(const QString& aPage);
    QAction* QuickQuoteEntry(const QString& aCaption) const;
    // Answers the welcome wizard once it opens; aDone when it is done.
    void AnswerTheWelcomeWizard(bool* aDone);
    // Runs the report dialog of class aDialogClass that aOpen opens, its
    // Preview saved as aPdf from the preview; the PDF's text.
    QString PrintThroughPreview(const char* aDialogClass, const std::function<void()>& aOpen, const QString& aPdf,
                                const QString& aPicture);

    std::unique_ptr<TMainForm> fForm;
    QString fEstimateID;
    QString fTotal;
    int fPictures = 0;

private:
    void AddCompany(const char* aCommand, const char* aEditorClass, const QString& aName);
    void OpenRecentItem(int aRow = 0);
};
