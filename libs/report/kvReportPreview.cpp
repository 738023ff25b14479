/*
 * Builds the preview window: a toolbar, the page view, a status line and a Close button, kept in
 * step while the report is still being laid out. A timer lays out a slice per turn of the event
 * loop, and each slice goes through PagesChanged, which updates the view and then the navigation.
 * Commands that lay out pages themselves must call PagesChanged too, or the scroll bar and page
 * box keep the old count. Scrolling comes back the other way, from the view's Moved signal to
 * UpdateNavigation. The page number shown is one-based, while page indexes in the code start at 0.
 */
#include "kvReportPreview.h"

#include "kvReportExport.h"
#include "kvReportOutput.h"
#include "kvReportPagesView.h"
#include "kvReportProgress.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The window handles no input during a slice, so this bounds how long a click or key waits for the
// layout.
constexpr int kLayoutSliceMs = 25; // background layout per turn of the event loop
// In and out undo each other (1 to 1.25 and back to 1) except at the view's limits: zooming in
// from 3.81 stops at 4, and zooming out from there gives 3.2.
constexpr double kZoomStep = 1.25;

// Enter in the page number goes to the page instead of closing the window.
class TEnterGoesToPage : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        if (aEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(aEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Takes over the text typed so far, so that the value read by the editingFinished
                // handler is the number the user sees.
                if (auto* spin = qobject_cast<QSpinBox*>(aWatched))
                    spin->interpretText();
                // The key press is swallowed below and never reaches the spin box, which would
                // otherwise have emitted this itself.
                emit static_cast<QSpinBox*>(aWatched)->editingFinished();
                return true;
            }
        }
        return QObject::eventFilter(aWatched, aEvent);
    }
};

} // namespace

TkvReportPreviewForm::TkvReportPreviewForm(const TkvReportLayout& aLayout, const QString& aCaption,
                                           QWidget* aParent)
    : TBasicForm(aParent), fLayout(aLayout), fCaption(aCaption)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(aCaption);
    // The first page now, the rest while the user reads it.
    fLayout.HasPage(0);

    fToolBar = new QToolBar(this);
    fToolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    fView = new TkvReportPagesView(fLayout, this);
    fCloseButton = new QPushButton(tr("Close"), this);
    fCloseButton->setObjectName(QStringLiteral("btnClose"));
    fCloseButton->setDefault(true);
    connect(fCloseButton, &QPushButton::clicked, this, kvGuarded([this] { reject(); }));

    fStatus = new QLabel(this);
    fStatus->setObjectName(QStringLiteral("lblStatus"));
    fStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path never widens the window.
    fStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fStatus, 1);
    buttons->addWidget(fCloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(fToolBar);
    layout->addWidget(fView, 1);
    layout->addLayout(buttons);

    // Creates fPageNumber and fPageCount, which UpdateNavigation uses without checking, so it must
    // come before the Moved connection and the first PagesChanged. It also needs fToolBar to exist
    // already.
    BuildCommands();
    connect(fView, &TkvReportPagesView::Moved, this, kvGuarded([this] { UpdateNavigation(); }));

    fLayoutTimer = new QTimer(this);
    // An interval of 0 fires once per turn of the event loop, so the layout advances as fast as
    // the window's other events allow.
    fLayoutTimer->setInterval(0);
    connect(fLayoutTimer, &QTimer::timeout, this, kvGuarded([this] { LayOutInBackground(); }));
    if (!fLayout.IsComplete())
        fLayoutTimer->start();
    resize(900, 700);
    // Fills the page box, the count and the buttons' states for the first time. fNumberedPage
    // starts at -1, which differs from page 0, so the number is set as well.
    PagesChanged();
}

TkvReportPreviewForm::~TkvReportPreviewForm()
{
    // The page box loses the focus as the window's children go, and would
    // then ask a window that is no longer whole for a page.
    fPageNumber->disconnect(this);
}

void TkvReportPreviewForm::BuildCommands()
{
    // Adds an action to the form and to the toolbar. The names given here are the ones
    // UpdateNavigation looks up to enable and disable the page commands, so both places must
    // change together.
    auto command = [this](const char* aName, const QString& aText, std::function<void()> aHandler,
                          const QKeySequence& aKey = QKeySequence()) {
        QAction* action = AddCommand(QString::fromLatin1(aName), aText, std::move(aHandler), aKey);
        fToolBar->addAction(action);
        return action;
    };
    command("actPrint", tr("Print..."), [this] { kvPrintReportWithDialog(fLayout, this); }, QKeySequence::Print);
    fToolBar->addSeparator();
    // The page commands show as arrows, their names as tips.
    command("actFirstPage", tr("First Page"), [this] { GoToPage(0); })
        ->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    // On page 0 this would ask for -1, which the view clamps to 0.
    command("actPreviousPage", tr("Previous Page"), [this] { GoToPage(CurrentPage() - 1); })
        ->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    fPageNumber = new QSpinBox(this);
    fPageNumber->setObjectName(QStringLiteral("edPageNumber"));
    fPageNumber->setAccessibleName(tr("Page"));
    fPageNumber->setMinimum(1);
    fPageNumber->setKeyboardTracking(false);
    fPageNumber->setMinimumWidth(fPageNumber->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 32);
    // The filter is a child of the spin box and goes with it.
    fPageNumber->installEventFilter(new TEnterGoesToPage(fPageNumber));
    // The box counts from 1 and the view from 0: a typed 12 goes to index 11. Leaving the box ends
    // the edit just as Enter does.
    connect(fPageNumber, &QSpinBox::editingFinished, this,
            kvGuarded([this] { GoToPage(fPageNumber->value() - 1); }));
    fToolBar->addWidget(fPageNumber);
    fPageCount = new QLabel(this);
    fPageCount->setObjectName(QStringLiteral("lblPageCount"));
    fPageCount->setContentsMargins(4, 0, 6, 0);
    fToolBar->addWidget(fPageCount);
    // On the last page laid out so far this asks for one that does not exist yet, and GoToPage
    // lays it out.
    command("actNextPage", tr("Next Page"), [this] { GoToPage(CurrentPage() + 1); })
        ->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    QAction* last = command("actLastPage", tr("Last Page"), [this] {
        // The rest of the report is laid out now: the user asked for its end.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // PagesChanged has to follow before the jump: the scroll bar's range still fits the old
        // count, and GoToPage refreshes nothing itself once the layout is complete.
        const int count = fLayout.PageCount();
        PagesChanged();
        GoToPage(count - 1);
    });
    last->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    fToolBar->addSeparator();
    command("actZoomOut", tr("Zoom Out"), [this] { SetZoom(Zoom() / kZoomStep); }, QKeySequence::ZoomOut);
    command("actZoomIn", tr("Zoom In"), [this] { SetZoom(Zoom() * kZoomStep); }, QKeySequence::ZoomIn);
    command("actFitWidth", tr("Fit Width"), [this] { FitToWidth(); });
    fToolBar->addSeparator();

    const QString caption = fCaption;
    AddSaveCommand("actSaveAsPdf", tr("Save as PDF..."), tr("PDF files (*.pdf)"), QStringLiteral(".pdf"),
                   [this, caption](const QString& aFile, const TkvPageProgress& aProgress) {
                       TkvPdfInfo info;
                       info.Title = caption;
                       kvWriteReportPdf(fLayout, aFile, info, aProgress);
                   });
    AddSaveCommand("actSaveAsText", tr("Save as Text..."), tr("Text files (*.txt)"), QStringLiteral(".txt"),
                   [this](const QString& aFile, const TkvPageProgress& aProgress) {
                       kvWriteReportText(fLayout, aFile, aProgress);
                   });
    AddSaveCommand("actSaveAsSpreadsheet", tr("Save as Spreadsheet..."), tr("XML spreadsheets (*.xml)"),
                   QStringLiteral(".xml"), [this, caption](const QString& aFile, const TkvPageProgress& aProgress) {
                       kvWriteReportSpreadsheet(fLayout, aFile, caption, aProgress);
                   });
}

// The steps common to the save commands: ask for a file, complete its name, write it under the
// progress window and report the outcome in the status line. What differs is aWrite, which gets
// the file name and the progress callback and signals a failure or a stop by throwing.
void TkvReportPreviewForm::AddSaveCommand(const char* aName, const QString& aCaption, const QString& aFilter,
                                          const QString& aSuffix,
                                          std::function<void(const QString&, const TkvPageProgress&)> aWrite)
{
    const QString start = kvSafeReportFileName(fCaption);
    // The parameters are references that may end with this call, while the handler runs much
    // later; capturing by value gives it copies of its own.
    QAction* action = AddCommand(QString::fromLatin1(aName), aCaption, [=, this] {
        QString file = DialogService->SaveFileName(aCaption, start + aSuffix, aFilter);
        if (file.isEmpty())
            return;
        // A name without a suffix gets the format's own: "sales" becomes "sales.pdf". A name that
        // has one is left as typed.
        if (QFileInfo(file).suffix().isEmpty())
            file += aSuffix;
        // Clears the last outcome first, so that a write that fails with an error does not leave
        // an earlier "was saved" standing.
        fStatus->clear();
        fStatus->setToolTip(QString());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Runs on success, stop and error alike, so the cursor comes back and the pages laid out
        // for writing show up in each case.
        const auto restore = qScopeGuard([this] {
            QApplication::restoreOverrideCursor();
            // Writing laid out the whole report, or some of it.
            PagesChanged();
        });
        try {
            TkvReportProgress progress(TkvReportProgress::Writing);
            aWrite(file, progress.Callback());
        } catch (const EkvSilentAbort&) {
            // The stop is noted in the status line and then passed on, so the caller of the
            // handler still sees it as an abort.
            fStatus->setText(tr("Saving was cancelled: \"%1\" was not written.").arg(QDir::toNativeSeparators(file)));
            throw;
        }
        fStatus->setText(tr("The report was saved as \"%1\".").arg(QDir::toNativeSeparators(file)));
        // The label may be narrower than its text, because its size policy ignores the text's
        // width; the tip shows the whole path.
        fStatus->setToolTip(fStatus->text());
    });
    fToolBar->addAction(action);
}

int TkvReportPreviewForm::ShownPages() const
{
    return fView->ShownPages();
}

int TkvReportPreviewForm::CurrentPage() const
{
    return fView->CurrentPage();
}

void TkvReportPreviewForm::GoToPage(int aIndex)
{
    // Lays out only as far as the page asked for. With 12 pages shown, index 12 lays out a
    // thirteenth; if the report turns out to end at 12, the view clamps the request to index 11.
    if (aIndex >= ShownPages() && !fLayout.IsComplete()) {
        fLayout.HasPage(aIndex);
        PagesChanged();
    }
    fView->GoToPage(aIndex);
    UpdateNavigation();
}

double TkvReportPreviewForm::Zoom() const
{
    return fView->Zoom();
}

void TkvReportPreviewForm::SetZoom(double aZoom)
{
    // A zoom chosen by hand ends the fitting, otherwise the next resize would undo it.
    fFitWidth = false;
    fView->SetZoom(aZoom);
}

void TkvReportPreviewForm::FitToWidth()
{
    fFitWidth = true;
    ApplyFitWidth();
}

void TkvReportPreviewForm::ApplyFitWidth()
{
    // Goes straight to the view, because the form's own SetZoom would switch the fitting off.
    fView->SetZoom(fView->WidthZoom());
}

void TkvReportPreviewForm::FitToScreen()
{
    // A page one can read without zooming first, on the screen the window
    // opens on.
    const QWidget* parent = parentWidget();
    // Without a parent, or when the parent has no screen, the primary screen is used; with none at
    // all the window keeps its size and only the fitting is done.
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        // An available area of 1920 x 1040 gives a window of 1728 x 936. Using the available area
        // rather than the full screen keeps the window clear of panels and task bars.
        const QSize size(available.width() * 9 / 10, available.height() * 9 / 10);
        resize(size);
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    FitToWidth();
}

void TkvReportPreviewForm::resizeEvent(QResizeEvent* aEvent)
{
    TBasicForm::resizeEvent(aEvent);
    // Fitting waits for the next turn of the event loop, so the zoom is worked out after the
    // resize has been handled. The timer is bound to this window, so nothing runs if the window is
    // gone by then.
    if (fFitWidth)
        QTimer::singleShot(0, this, kvGuarded([this] {
                               // Asked again because a zoom command may have ended the fitting
                               // since the resize.
                               if (fFitWidth)
                                   ApplyFitWidth();
                           }));
}

int TkvReportPreviewForm::PaintedPages() const
{
    return fView->PaintedPages();
}

QImage TkvReportPreviewForm::PageImage(int aIndex)
{
    return fView->PageImage(aIndex);
}

void TkvReportPreviewForm::LayOutInBackground()
{
    // The result is kept until PagesChanged has run, so that the last slice's pages and the final
    // count are shown before the timer stops.
    const bool done = fLayout.LayOutMore(kLayoutSliceMs);
    PagesChanged();
    if (done)
        fLayoutTimer->stop();
}

void TkvReportPreviewForm::PagesChanged()
{
    // The view goes first, since it may correct its position and UpdateNavigation reads the
    // current page from it.
    fView->PagesChanged();
    UpdateNavigation();
}

void TkvReportPreviewForm::UpdateNavigation()
{
    const int pages = ShownPages();
    const int current = CurrentPage();
    // The changes below follow the view and are not edits by the user, so the box emits no signals
    // for them.
    const QSignalBlocker block(fPageNumber);
    // The maximum must grow before the value is set: with a maximum of 12 still in place, page 40
    // would be cut to 12.
    fPageNumber->setMaximum(pages);
    // The number follows the view when the view moves, not while the user
    // types a number and the rest of the report is laid out.
    if (current != fNumberedPage) {
        fPageNumber->setValue(current + 1);
        fNumberedPage = current;
    }
    fPageCount->setText(fLayout.IsComplete() ? tr("of %1").arg(pages) : tr("of %1+").arg(pages));
    if (QAction* previous = findChild<QAction*>(QStringLiteral("actPreviousPage")))
        previous->setEnabled(current > 0);
    if (QAction* first = findChild<QAction*>(QStringLiteral("actFirstPage")))
        first->setEnabled(current > 0);
    // While the layout goes on there may be more pages than shown. On index 11 of 12 the commands
    // stay enabled until the layout is complete, and then 11 + 1 < 12 is false and they go off.
    const bool more = !fLayout.IsComplete() || current + 1 < pages;
    if (QAction* next = findChild<QAction*>(QStringLiteral("actNextPage")))
        next->setEnabled(more);
    if (QAction* last = findChild<QAction*>(QStringLiteral("actLastPage")))
        last->setEnabled(more);
}
