#pragma once

// The base of the QuickBooks link's wizards: a maroon band naming the page,
// pages stepped through with "<< Prev" and "Next >>" (the tabs never show),
// a status line for long work, and on the last page "OK" where the others
// show "Cancel". "Next >>" on the introduction page first tests the
// connection to the accounting program; a failure keeps the wizard there.

#include "kvPlugin.h"
#include "kvQBSession.h"

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class TBaseQBWizardForm : public TkvVisualPlugin
{
    Q_OBJECT
public:
    explicit TBaseQBWizardForm(QWidget* aParent = nullptr);
    ~TBaseQBWizardForm() override;

    // Re-evaluates the step caption and the buttons (after every action).
    virtual void UpdateWizardButtons();
    // Whether "Next >>" may be pressed: on the introduction page only.
    virtual bool CanGoNext();
    // The wizard's help topic.
    virtual qint32 WizardHelpContext() const = 0;

    int ActivePageIndex() const;
    int PageCount() const;
    QString GetConnectionString() const { return TkvQBSession::ConnectionString(); }
    // The session the connection test opened; raises when there is none.
    TkvQBSession* Session() const;

    void ShowStatus(const QString& aText);
    void HideStatus();

protected:
    // Each wizard opens with its buttons set for its first page; the first
    // time it shows, it reads what it works on (FirstShown).
    void showEvent(QShowEvent* aEvent) override;
    // Called once, when the wizard first shows: the wizard reads its
    // settings and data here, under the slot guard.
    virtual void FirstShown() {}
    // Adds a page with its caption (its window title, shown in the band);
    // the first is the introduction.
    int AddPage(QWidget* aPage, const QString& aName, const QString& aCaption);
    void SetActivePageIndex(int aIndex);
    // The introduction page's layout, below the notice, for the wizard's own
    // texts.
    QVBoxLayout* IntroductionLayout() const { return fIntroductionLayout; }
    // "Disclaimer:" above the read-only disclaimer on its light-yellow
    // ground, added to the introduction page.
    void AddDisclaimer();

    // The connection test on the introduction page; descendants call it
    // first and then move to their next page.
    virtual void NextBtnClick();
    void PrevBtnClick();
    void HelpBtnClick();
    // The connection test: a session opened and asked whether it answers.
    void ConnectToQuickBooks();

    QStackedWidget* pcWizard = nullptr;
    QWidget* tsIntroduction = nullptr;
    QLabel* lblStep = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;

private:
    void CloseWith(bool aOK);

    QVBoxLayout* fIntroductionLayout = nullptr;
    std::unique_ptr<TkvQBSession> fSession;
    bool fShown = false;
};

// Bold text of a wizard page.
QLabel* kvQBWizardHeading(const QString& aText, QWidget* aParent);
