/*
 * Builds the frame the link's wizards share and steps through its pages. Descendants add their
 * pages after the introduction, and UpdateWizardButtons derives the caption and the buttons from
 * the current page, the page count and CanGoNext. Leaving the introduction first opens and tests a
 * session, which is kept here and reached through Session(). Errors raised on the way leave the
 * page where it is, because the move to another page comes after the test.
 */
#include "kvBaseQBWizardForm.h"

#include "kvError.h"
#include "kvuiBasicForm.h"
#include "kvuiGuard.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

// Changes a copy of the label's own font, so family and size stay those of the surrounding page.
QLabel* kvQBWizardHeading(const QString& aText, QWidget* aParent)
{
    auto* label = new QLabel(aText, aParent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

TBaseQBWizardForm::TBaseQBWizardForm(QWidget* aParent) : TkvVisualPlugin(aParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnlStep"));
    band->setAutoFillBackground(true);
    QPalette bandPalette = band->palette();
    bandPalette.setColor(QPalette::Window, QColor(128, 0, 0));
    band->setPalette(bandPalette);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(10, 6, 10, 6);
    lblStep = new QLabel(band);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    QFont stepFont = lblStep->font();
    stepFont.setBold(true);
    stepFont.setPixelSize(16);
    lblStep->setFont(stepFont);
    QPalette stepPalette = lblStep->palette();
    stepPalette.setColor(QPalette::WindowText, Qt::white);
    lblStep->setPalette(stepPalette);
    bandLayout->addWidget(lblStep);
    layout->addWidget(band);

    // The pages without tabs: the wizard moves between them itself.
    pcWizard = new QStackedWidget(this);
    pcWizard->setObjectName(QStringLiteral("pcWizard"));
    layout->addWidget(pcWizard, 1);

    // Made without a parent, because the stack takes ownership when AddPage adds the page.
    tsIntroduction = new QWidget;
    fIntroductionLayout = new QVBoxLayout(tsIntroduction);
    fIntroductionLayout->addWidget(kvQBWizardHeading(tr("IMPORTANT:"), tsIntroduction));
    auto* notice = new QLabel(tr("Before importing contacts from QuickBooks, you must have your company file open in "
                                 "QuickBooks and running on the same machine as this copy of Quillary."),
                              tsIntroduction);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setWordWrap(true);
    fIntroductionLayout->addWidget(notice);
    // The first widget added to a stacked widget becomes its current page, so the wizard starts at
    // index 0. The buttons do not exist yet, and UpdateWizardButtons returns early for this call.
    AddPage(tsIntroduction, QStringLiteral("tsIntroduction"), tr("Connect To QuickBooks File"));

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("pnlButtons"));
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 4, 8, 8);
    lblStatus = new QLabel(bottom);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QPalette statusPalette = lblStatus->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::blue);
    lblStatus->setPalette(statusPalette);
    lblStatus->hide();
    bottomLayout->addWidget(lblStatus);
    auto* buttons = new QHBoxLayout;
    const auto button = [this, bottom, buttons](const char* aName, const QString& aCaption) {
        auto* b = new QPushButton(aCaption, bottom);
        b->setObjectName(QLatin1String(aName));
        // In a dialog a push button is otherwise auto-default and takes the Enter key when it has
        // the focus; here only OK is meant as the default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnPrev = button("btnPrev", tr("<< Prev"));
    btnNext = button("btnNext", tr("Next >>"));
    buttons->addStretch(1);
    btnHelp = button("btnHelp", tr("Help"));
    btnCancel = button("btnCancel", tr("Cancel"));
    btnOK = button("btnOK", tr("OK"));
    btnOK->setDefault(true);
    bottomLayout->addLayout(buttons);
    layout->addWidget(bottom);

    // The scope guard refreshes the buttons even when NextBtnClick raises, for instance after a
    // failed connection.
    connect(btnNext, &QPushButton::clicked, this, kvGuarded([this] {
                const auto update = qScopeGuard([this] { UpdateWizardButtons(); });
                NextBtnClick();
            }));
    connect(btnPrev, &QPushButton::clicked, this, kvGuarded([this] { PrevBtnClick(); }));
    connect(btnHelp, &QPushButton::clicked, this, kvGuarded([this] { HelpBtnClick(); }));
    TBasicForm::DisableWithoutHelp(btnHelp);
    connect(btnOK, &QPushButton::clicked, this, kvGuarded([this] { CloseWith(true); }));
    connect(btnCancel, &QPushButton::clicked, this, kvGuarded([this] { CloseWith(false); }));
    connect(pcWizard, &QStackedWidget::currentChanged, this, kvGuarded([this] { UpdateWizardButtons(); }));
    SetDesignedClientSize(609, 397);
    setMinimumSize(609, 397);
}

TBaseQBWizardForm::~TBaseQBWizardForm() = default;

// The help context is set here and not in the constructor, because WizardHelpContext is pure
// virtual and has no implementation to call until the descendant is built.
void TBaseQBWizardForm::showEvent(QShowEvent* aEvent)
{
    SetHelpContext(WizardHelpContext());
    TkvVisualPlugin::showEvent(aEvent);
    UpdateWizardButtons();
    // The flag is set before the call, so a FirstShown that fails, or that causes another show
    // event, is not run a second time.
    if (!fShown) {
        fShown = true;
        kvRunGuarded([this] { FirstShown(); });
    }
}

// The stack takes ownership of the page. The buttons are refreshed because a new page can end
// another's being the last: with one page, index 0 shows OK; with a second added, it shows Cancel
// and Next.
int TBaseQBWizardForm::AddPage(QWidget* aPage, const QString& aName, const QString& aCaption)
{
    aPage->setObjectName(aName);
    aPage->setWindowTitle(aCaption);
    const int index = pcWizard->addWidget(aPage);
    UpdateWizardButtons();
    return index;
}

int TBaseQBWizardForm::ActivePageIndex() const { return pcWizard->currentIndex(); }
int TBaseQBWizardForm::PageCount() const { return pcWizard->count(); }

void TBaseQBWizardForm::SetActivePageIndex(int aIndex)
{
    pcWizard->setCurrentIndex(aIndex);
    // The stack emits currentChanged only when the index really changes; this call also refreshes
    // the buttons when the page was already current.
    UpdateWizardButtons();
}

bool TBaseQBWizardForm::CanGoNext() { return pcWizard->currentWidget() == tsIntroduction; }

// With three pages, index 0 shows Cancel, a disabled Prev, and Next as CanGoNext allows; index 2
// is the last and shows only OK beside Help, so there is no way back from it by button.
void TBaseQBWizardForm::UpdateWizardButtons()
{
    // btnOK is the last button the constructor makes, so once it is set the others used below
    // exist too.
    if (!btnOK)
        return; // still building
    const int count = PageCount();
    const int index = ActivePageIndex();
    lblStep->setText(pcWizard->currentWidget() ? pcWizard->currentWidget()->windowTitle() : QString());
    btnPrev->setEnabled(index > 0);
    btnNext->setEnabled(index + 1 != count && CanGoNext());
    const bool last = index + 1 == count;
    btnOK->setVisible(last);
    btnCancel->setVisible(!last); // OK lies over Cancel
    btnNext->setVisible(!last);
    btnPrev->setVisible(!last);
}

// Returns only if the connection test passed or another page is current; a failed test raises. A
// descendant that calls this first can therefore move on without checking a result.
void TBaseQBWizardForm::NextBtnClick()
{
    if (pcWizard->currentWidget() == tsIntroduction)
        ConnectToQuickBooks();
}

void TBaseQBWizardForm::PrevBtnClick()
{
    if (ActivePageIndex() > 0)
        SetActivePageIndex(ActivePageIndex() - 1);
}

void TBaseQBWizardForm::HelpBtnClick() { ShowHelp(); }

// The wizard keeps ownership. The pointer is good until the next connection attempt, which drops
// the old session first, or until the wizard is destroyed.
TkvQBSession* TBaseQBWizardForm::Session() const
{
    if (!fSession)
        throw EkvError(tr("There is no connection to QuickBooks."));
    return fSession.get();
}

void TBaseQBWizardForm::ShowStatus(const QString& aText)
{
    lblStatus->setText(aText);
    lblStatus->show();
    // Lets the label paint before the caller starts work that blocks the event loop. User input is
    // held back, so a click cannot start a second action in the middle of the first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBaseQBWizardForm::HideStatus()
{
    lblStatus->hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBaseQBWizardForm::AddDisclaimer()
{
    fIntroductionLayout->addWidget(kvQBWizardHeading(tr("Disclaimer:"), tsIntroduction));
    auto* disclaimer = new QPlainTextEdit(tsIntroduction);
    disclaimer->setObjectName(QStringLiteral("memDisclaimer"));
    disclaimer->setReadOnly(true);
    disclaimer->setPlainText(
        tr("QuickBooks is a product of another company and lies outside the support of this software. By using the "
           "export features you agree that the maker of this software is not liable for any change they make to "
           "your accounting data. Please review the licence agreement.\n\nBack up your accounting data before you "
           "import anything into your accounting software."));
    QPalette palette = disclaimer->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 225));
    disclaimer->setPalette(palette);
    // The stretch gives the disclaimer the height the texts above it leave over.
    fIntroductionLayout->addWidget(disclaimer, 1);
}

void TBaseQBWizardForm::ConnectToQuickBooks()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor and hides the status on success and on error alike; override cursors are
    // stacked, so each one set needs its own restore.
    const auto restore = qScopeGuard([this] {
        HideStatus();
        QApplication::restoreOverrideCursor();
    });
    ShowStatus(tr("Connecting to QuickBooks..."));
    // The old session goes before the new one opens. After a failed attempt Session() thus raises
    // instead of handing out the earlier connection.
    fSession.reset();
    auto session = TkvQBSession::Open();
    session->TestConnection();
    // The new session is kept only once it has answered the test.
    fSession = std::move(session);
}

// When a handler is set for the button, it alone decides what follows. Without one, OK and Cancel
// both close the window.
void TBaseQBWizardForm::CloseWith(bool aOK)
{
    const bool hooked = aOK ? bool(GetOnClickOK()) : bool(GetOnClickCancel());
    if (hooked) {
        if (aOK)
            FireOK();
        else
            FireCancel();
        return;
    }
    // Shown in the host's window: closing it asks CloseQuery first.
    window()->close();
}
