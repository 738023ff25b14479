#pragma once

// The base of the program's page-by-page wizards: "<< Prev" and "Next >>"
// step through the pages, each page decides whether the user may move on
// (CanAdvance), and on the last page "Finish" (modal result OK) takes the
// place of "Cancel".

#include "kvuiBasicDialog.h"

class QColor;
class QFrame;
class QLabel;
class QPixmap;
class QPushButton;
class QTabWidget;

class TBasicWizard : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TBasicWizard(QWidget* aParent = nullptr);

    // Appends a step; its caption shows in the step label.
    int AddPage(QWidget* aPage, const QString& aCaption);
    int PageCount() const;
    int PageIndex() const;

    // Whether the current page allows moving on (true in the base).
    virtual bool CanAdvance();
    // On the last page, when it allows moving on.
    bool GetFinished();
    bool Finished() { return GetFinished(); }

    void Next();
    void Prev();

    // The band above the pages in a colour of its own, the step's caption
    // white on it.
    void ShowStepOnBand(const QColor& aBand);
    // A picture in a column left of the pages.
    void ShowSidePicture(const QPixmap& aPicture);

    QTabWidget* PageControl;
    QLabel* lblStep;
    QPushButton* BackBtn;
    QPushButton* NextBtn;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    QFrame* TitlePanel;
    QLabel* imgSide;

protected:
    void FormShow() override;
    void UpdateFormState() override;
};
