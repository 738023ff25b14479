#pragma once

// The base of the settings editors: a title, a bar of links on the left,
// one page per link, and OK, Cancel and Help. A link shows its page and
// puts the page's caption in the title.

#include "kvuiBasicEditForm.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

class TBasicEditSettingsForm : public TBasicEditForm
{
    Q_OBJECT
public:
    explicit TBasicEditSettingsForm(QWidget* aParent = nullptr);

    QPushButton* OKButton() const { return fOKButton; }
    QPushButton* CancelButton() const { return fCancelButton; }
    QStackedWidget* PageControl() const { return fPages; }
    QListWidget* NavBar() const { return fNavBar; }
    QLabel* TitleLabel() const { return fTitle; }

    virtual void OKButtonClick();
    virtual void CancelButtonClick();
    // Shows the page of that link.
    void NavBarLinkPress(int aIndex);

protected:
    // A page with its link; the page's caption is the link's text. The
    // caption is written as for a control's mnemonic ("Name && Address").
    void AddPage(QWidget* aPage, const QString& aCaption);
    // Runs when a page is shown.
    virtual void PageShown(int aIndex) {}
    void FormShow() override;
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    QLabel* fTitle;
    QListWidget* fNavBar;
    QStackedWidget* fPages;
    QPushButton* fOKButton;
    QPushButton* fCancelButton;
    QPushButton* fHelpButton;
};
