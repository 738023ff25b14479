/*
 * Builds the anonymiser's window and guards the way to it. Run asks Refusal first, then the user,
 * and creates the window after both have let it through. The constructor loads the word lists into
 * fFaker, or keeps the error's text in fLoadError. A button's click passes through the handler
 * made in Button to a TFaker method, whose reports come back to Progress. RunAll chains the six
 * runs on the same TFaker.
 */
#include "loFakerForm.h"

#include "kvDBIntf.h"
#include "kvError.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiMainForm.h"
#include "kvuiRibbon.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TFakerForm::TFakerForm(QWidget* aParent, const QString& aFolder)
    : TBasicDialog(aParent)
{
    setObjectName(QStringLiteral("FakerForm"));
    auto* column = new QVBoxLayout(MainPanel());
    Label = new QLabel(MainPanel());
    Label->setObjectName(QStringLiteral("Label1"));
    ProgressBar = new QProgressBar(MainPanel());
    ProgressBar->setObjectName(QStringLiteral("ProgressBar1"));
    column->addWidget(Label);
    column->addWidget(ProgressBar);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    // Turns a TFaker method into the kind of function Button takes: given
    // &TFaker::ReplaceDescriptions, it yields one that calls that method on the faker it is
    // handed, with Progress as the callback.
    const auto runner = [this](void (TFaker::*aRun)(const TFakerProgressEvent&)) {
        return [this, aRun](TFaker& aFaker) {
            (aFaker.*aRun)([this](int p, int m, const QString& s) { Progress(p, m, s); });
        };
    };
    QPushButton* buttons[] = {
        Button("btnCustomers", tr("Customers"), runner(&TFaker::ReplaceAllCompaniesInDBWithFakes)),
        Button("btnUsers", tr("Users"), runner(&TFaker::ReplaceAllUsersInDBWithFakes)),
        Button("btnSalespeople", tr("Salespeople"), runner(&TFaker::ReplaceAllSalespeopleInDBWithFakes)),
        Button("btnCopyrightText", tr("Copyright Text"), runner(&TFaker::ReplaceProofCopyrightText)),
        Button("btnTransactionNumbers", tr("Transaction Numbers"), runner(&TFaker::ModifyTransactionNumbers)),
        Button("btnDescriptions", tr("Descriptions"), runner(&TFaker::ReplaceDescriptions)),
        Button("btnAll", tr("All"), [this](TFaker&) { RunAll(); }),
    };
    // Four buttons to a row: index 5 (Descriptions) lands in row 1, column 1. "All" must stay at
    // index 6, which is made the default below.
    for (int i = 0; i < 7; ++i)
        grid->addWidget(buttons[i], i / 4, i % 4);
    buttons[6]->setDefault(true);
    // A failed load is caught here so that the window still opens, with fFaker left null and the
    // error in the label.
    try {
        fFaker = std::make_unique<TFaker>(aFolder);
    } catch (const EkvError& e) {
        fLoadError = e.Message();
        Label->setText(fLoadError);
    }
}

TFakerForm::~TFakerForm() = default;

QString TFakerForm::GetFormCaption()
{
    return QStringLiteral("FakerForm");
}

// The faker is looked up at the click, not when the button is made, because the constructor
// creates the buttons before it loads the lists. Throwing inside the guarded handler leaves the
// report to kvGuarded.
QPushButton* TFakerForm::Button(const char* aName, const QString& aText, std::function<void(TFaker&)> aRun)
{
    auto* button = new QPushButton(aText, MainPanel());
    button->setObjectName(QString::fromLatin1(aName));
    connect(button, &QPushButton::clicked, this, kvGuarded([this, run = std::move(aRun)] {
                if (!fFaker)
                    throw EkvError(fLoadError);
                ProgressBar->setValue(0);
                run(*fFaker);
            }));
    return button;
}

void TFakerForm::Progress(int aPosition, int aMax, const QString& aMsg)
{
    Label->setText(aMsg);
    // The maximum goes first, since QProgressBar ignores a value beyond its range.
    ProgressBar->setMaximum(aMax);
    ProgressBar->setValue(aPosition);
    // Lets the window repaint during a run, which holds the GUI thread. User input stays queued,
    // so a click cannot start a second run inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Relies on the null check in Button's handler. An exception from one run skips those after it,
// and the scope guard still restores the cursor.
void TFakerForm::RunAll()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const auto progress = [this](int p, int m, const QString& s) { Progress(p, m, s); };
    const std::pair<QString, void (TFaker::*)(const TFakerProgressEvent&)> runs[] = {
        {tr("Customers..."), &TFaker::ReplaceAllCompaniesInDBWithFakes},
        {tr("Users..."), &TFaker::ReplaceAllUsersInDBWithFakes},
        {tr("Salespeople..."), &TFaker::ReplaceAllSalespeopleInDBWithFakes},
        {tr("Copyright Text..."), &TFaker::ReplaceProofCopyrightText},
        {tr("Descriptions..."), &TFaker::ReplaceDescriptions},
        {tr("Transaction Numbers..."), &TFaker::ModifyTransactionNumbers},
    };
    for (const auto& [label, run] : runs) {
        Label->setText(label);
        (fFaker.get()->*run)(progress);
    }
}

// An empty text means go on. The missing database is tested first because the later lines
// dereference kvgDatabase.
QString TFakerForm::Refusal()
{
    if (!kvgDatabase || !kvgDatabase->Broker())
        return QStringLiteral("There is no database open.");
    if (!kvgDatabase->IsLocalDatabaseSession())
        return QStringLiteral("The anonymiser rewrites the data it finds. It runs on a copy in a local data folder, "
                              "never on the shop's server database (%1).")
            .arg(kvgDatabase->DatabaseLocation());
    return QString();
}

void TFakerForm::Run()
{
    const QString refusal = Refusal();
    if (!refusal.isEmpty()) {
        DialogService->ShowError(refusal);
        return;
    }
    const QString question =
        QStringLiteral("Replace the customers, users, salespeople, proof copyright text, transaction numbers and "
                       "descriptions of the database in %1 with invented data? This cannot be undone.")
            .arg(kvgDatabase->DatabaseLocation());
    if (DialogService->MessageDlg(question, mtWarning, mbOK | mbCancel) != mrOk)
        return;
    auto form = std::unique_ptr<TFakerForm>(kvNewForm<TFakerForm>());
    form->GoModal(poScreenCenter, false);
}

void TFakerForm::AddCommand(TMainForm* aMainForm)
{
    auto* action = new QAction(QStringLiteral("FAKER"), aMainForm);
    action->setObjectName(QStringLiteral("acFaker"));
    // Permission is asked at each trigger, not when the command is added. The main window is the
    // connection's context, so the handler goes when it does.
    QObject::connect(action, &QAction::triggered, aMainForm, kvGuarded([aMainForm] {
                         if (!aMainForm->CommandAllowed(QStringLiteral("acSystemSettings")))
                             throw EkvError(TMainForm::NoPermissionMessage());
                         Run();
                     }));
    aMainForm->addAction(action);
    // Without a ribbon the action still belongs to the window.
    if (TkvRibbon* ribbon = aMainForm->Ribbon())
        ribbon->AddGroup(2, QStringLiteral("grpDeveloper"), QStringLiteral("Developer"))->AddAction(action);
}
