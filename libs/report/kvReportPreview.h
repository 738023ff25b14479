#pragma once

// The print preview of a laid-out report. It shows the first page as soon
// as it is laid out and lays out the rest while the user reads, a slice at
// a time between the window's events; it paints only the pages in view.
// Until the whole report is laid out, the page count reads "of 12+" and a
// page's "[TotalPages#]" shows an ellipsis; going to the last page lays out
// the rest at once. Commands: first, previous, next and last page, a page
// number to go to, zoom in and out, fit the page's width, Print, "Save as
// PDF...", "Save as Text...", "Save as Spreadsheet..." and Close. Printing
// and saving show the progress window (kvReportProgress.h); the line beside
// Close says where a saved file went.

#include "kvReportOutput.h"
#include "kvuiBasicForm.h"

#include <QImage>

class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolBar;
class TkvReportPagesView;

class TkvReportPreviewForm : public TBasicForm
{
    Q_OBJECT
public:
    TkvReportPreviewForm(const TkvReportLayout& aLayout, const QString& aCaption, QWidget* aParent = nullptr);
    ~TkvReportPreviewForm() override;

    const TkvReportLayout& Layout() const { return fLayout; }
    QString Caption() const { return fCaption; }

    // The page at the top of the view (0 for the first).
    int CurrentPage() const;
    void GoToPage(int aIndex);
    // The pages the view holds: those laid out so far, or all of them.
    int ShownPages() const;

    // Pixels per millimetre on the screen at 100 %, times the zoom.
    double Zoom() const;
    void SetZoom(double aZoom);
    bool FitsWidth() const { return fFitWidth; }
    void FitToWidth();

    // Nine tenths of the screen the window opens on, centred on it.
    void FitToScreen();

    // The pages painted since the window opened (each page once per zoom
    // and per known total; pages out of view are never painted).
    int PaintedPages() const;
    // The page as the view paints it.
    QImage PageImage(int aIndex);

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void BuildCommands();
    void AddSaveCommand(const char* aName, const QString& aCaption, const QString& aFilter, const QString& aSuffix,
                        std::function<void(const QString&, const TkvPageProgress&)> aWrite);
    void LayOutInBackground();
    void PagesChanged();
    void UpdateNavigation();
    void ApplyFitWidth();

    TkvReportLayout fLayout;
    QString fCaption;
    QToolBar* fToolBar = nullptr;
    TkvReportPagesView* fView = nullptr;
    QSpinBox* fPageNumber = nullptr;
    QLabel* fPageCount = nullptr;
    QPushButton* fCloseButton = nullptr;
    QLabel* fStatus = nullptr;
    QTimer* fLayoutTimer = nullptr;
    bool fFitWidth = true;
    int fNumberedPage = -1;
};
