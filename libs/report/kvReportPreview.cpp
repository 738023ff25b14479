#include "kvReportPreview.h"

#include "kvReportExport.h"
#include "kvReportOutput.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 12;              // pixels around and between pages
constexpr int kLayoutSliceMs = 25;    // background layout per turn of the event loop
constexpr qint64 kKeptPixels = 24'000'000; // pages kept painted, at least two
constexpr double kZoomStep = 1.25;
constexpr double kLeastZoom = 0.1;
constexpr double kGreatestZoom = 4;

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
                if (auto* spin = qobject_cast<QSpinBox*>(aWatched))
                    spin->interpretText();
                emit static_cast<QSpinBox*>(aWatched)->editingFinished();
                return true;
            }
        }
        return QObject::eventFilter(aWatched, aEvent);
    }
};

} // namespace

// The pages one under the other on a grey desk, each painted when it comes
// into view.
class TkvReportPagesView : public QWidget
{
public:
    explicit TkvReportPagesView(TkvReportPreviewForm* aForm) : QWidget(nullptr), fForm(aForm)
    {
        setObjectName(QStringLiteral("PagesView"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    double PixelsPerMM() const { return fForm->fZoom * logicalDpiX() / 25.4; }
    QSize PagePixels() const
    {
        const QSizeF mm = fForm->fLayout.PageSizeMM();
        return QSize(std::max(1, int(std::lround(mm.width() * PixelsPerMM()))),
                     std::max(1, int(std::lround(mm.height() * PixelsPerMM()))));
    }
    void UpdateSize()
    {
        const QSize page = PagePixels();
        const int pages = fForm->ShownPages();
        resize(page.width() + 2 * kGap, pages * (page.height() + kGap) + kGap);
    }

protected:
    void paintEvent(QPaintEvent* aEvent) override
    {
        QPainter painter(this);
        painter.fillRect(aEvent->rect(), QColor(0x8c, 0x8c, 0x8c));
        const QSize page = PagePixels();
        const int pitch = page.height() + kGap;
        const int first = std::max(0, (aEvent->rect().top() - kGap) / pitch);
        const int last = std::min(fForm->ShownPages() - 1, aEvent->rect().bottom() / pitch);
        const int left = std::max(kGap, (width() - page.width()) / 2);
        for (int i = first; i <= last; ++i) {
            const QRect at(QPoint(left, kGap + i * pitch), page);
            painter.fillRect(at.translated(3, 3), QColor(0x55, 0x55, 0x55));
            painter.drawImage(at.topLeft(), fForm->PageImage(i));
        }
    }

private:
    TkvReportPreviewForm* fForm;
};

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
    fScroll = new QScrollArea(this);
    fScroll->setObjectName(QStringLiteral("PagesScroll"));
    fScroll->setAlignment(Qt::AlignHCenter);
    fScroll->setBackgroundRole(QPalette::Dark);
    // Always there, so that fitting the width does not change the width.
    fScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fView = new TkvReportPagesView(this);
    fScroll->setWidget(fView);
    fCloseButton = new QPushButton(tr("Close"), this);
    fCloseButton->setObjectName(QStringLiteral("btnClose"));
    fCloseButton->setDefault(true);
    connect(fCloseButton, &QPushButton::clicked, this, kvGuarded([this] { reject(); }));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fCloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(fToolBar);
    layout->addWidget(fScroll, 1);
    layout->addLayout(buttons);

    BuildCommands();
    connect(fScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, kvGuarded([this] { UpdateNavigation(); }));

    fLayoutTimer = new QTimer(this);
    fLayoutTimer->setInterval(0);
    connect(fLayoutTimer, &QTimer::timeout, this, kvGuarded([this] { LayOutInBackground(); }));
    if (!fLayout.IsComplete())
        fLayoutTimer->start();
    resize(900, 700);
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
    command("actPreviousPage", tr("Previous Page"), [this] { GoToPage(CurrentPage() - 1); })
        ->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    fPageNumber = new QSpinBox(this);
    fPageNumber->setObjectName(QStringLiteral("edPageNumber"));
    fPageNumber->setAccessibleName(tr("Page"));
    fPageNumber->setMinimum(1);
    fPageNumber->setKeyboardTracking(false);
    fPageNumber->setMinimumWidth(fPageNumber->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 32);
    fPageNumber->installEventFilter(new TEnterGoesToPage(fPageNumber));
    connect(fPageNumber, &QSpinBox::editingFinished, this,
            kvGuarded([this] { GoToPage(fPageNumber->value() - 1); }));
    fToolBar->addWidget(fPageNumber);
    fPageCount = new QLabel(this);
    fPageCount->setObjectName(QStringLiteral("lblPageCount"));
    fPageCount->setContentsMargins(4, 0, 6, 0);
    fToolBar->addWidget(fPageCount);
    command("actNextPage", tr("Next Page"), [this] { GoToPage(CurrentPage() + 1); })
        ->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    QAction* last = command("actLastPage", tr("Last Page"), [this] {
        // The rest of the report is laid out now: the user asked for its end.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const int count = fLayout.PageCount();
        PagesChanged();
        GoToPage(count - 1);
    });
    last->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    fToolBar->addSeparator();
    command("actZoomOut", tr("Zoom Out"), [this] { SetZoom(fZoom / kZoomStep); }, QKeySequence::ZoomOut);
    command("actZoomIn", tr("Zoom In"), [this] { SetZoom(fZoom * kZoomStep); }, QKeySequence::ZoomIn);
    command("actFitWidth", tr("Fit Width"), [this] { FitToWidth(); });
    fToolBar->addSeparator();

    const QString caption = fCaption;
    AddSaveCommand("actSaveAsPdf", tr("Save as PDF..."), tr("PDF files (*.pdf)"), QStringLiteral(".pdf"),
                   [this, caption](const QString& aFile) {
                       TkvPdfInfo info;
                       info.Title = caption;
                       kvWriteReportPdf(fLayout, aFile, info);
                   });
    AddSaveCommand("actSaveAsText", tr("Save as Text..."), tr("Text files (*.txt)"), QStringLiteral(".txt"),
                   [this](const QString& aFile) { kvWriteReportText(fLayout, aFile); });
    AddSaveCommand("actSaveAsSpreadsheet", tr("Save as Spreadsheet..."), tr("XML spreadsheets (*.xml)"),
                   QStringLiteral(".xml"),
                   [this, caption](const QString& aFile) { kvWriteReportSpreadsheet(fLayout, aFile, caption); });
}

void TkvReportPreviewForm::AddSaveCommand(const char* aName, const QString& aCaption, const QString& aFilter,
                                          const QString& aSuffix, std::function<void(const QString&)> aWrite)
{
    const QString start = kvSafeReportFileName(fCaption);
    QAction* action = AddCommand(QString::fromLatin1(aName), aCaption, [=, this] {
        QString file = DialogService->SaveFileName(aCaption, start + aSuffix, aFilter);
        if (file.isEmpty())
            return;
        if (QFileInfo(file).suffix().isEmpty())
            file += aSuffix;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        aWrite(file);
        // Writing laid out the whole report.
        PagesChanged();
    });
    fToolBar->addAction(action);
}

int TkvReportPreviewForm::ShownPages() const
{
    if (fLayout.IsComplete())
        return std::max(1, fLayout.PageCount());
    return std::max(1, fLayout.FinishedPages());
}

double TkvReportPreviewForm::PageTop(int aIndex) const
{
    return kGap + aIndex * (fView->PagePixels().height() + kGap);
}

int TkvReportPreviewForm::CurrentPage() const
{
    const int pitch = fView->PagePixels().height() + kGap;
    const int value = fScroll->verticalScrollBar()->value();
    return std::clamp((value + pitch / 2) / pitch, 0, ShownPages() - 1);
}

void TkvReportPreviewForm::GoToPage(int aIndex)
{
    if (aIndex >= ShownPages() && !fLayout.IsComplete()) {
        fLayout.HasPage(aIndex);
        PagesChanged();
    }
    aIndex = std::clamp(aIndex, 0, ShownPages() - 1);
    fScroll->verticalScrollBar()->setValue(int(PageTop(aIndex)) - kGap);
    UpdateNavigation();
}

void TkvReportPreviewForm::SetZoom(double aZoom)
{
    fFitWidth = false;
    const double place = double(CurrentPage());
    fZoom = std::clamp(aZoom, kLeastZoom, kGreatestZoom);
    fPageImages.clear();
    fView->UpdateSize();
    GoToPage(int(place));
    fView->update();
}

void TkvReportPreviewForm::FitToWidth()
{
    fFitWidth = true;
    ApplyFitWidth();
}

void TkvReportPreviewForm::ApplyFitWidth()
{
    const int page = CurrentPage();
    const double widthMM = fLayout.PageSizeMM().width();
    const int room = fScroll->viewport()->width() - 2 * kGap;
    if (widthMM <= 0 || room <= 0)
        return;
    const double zoom = std::clamp(room / (widthMM * fView->logicalDpiX() / 25.4), kLeastZoom, kGreatestZoom);
    if (std::abs(zoom - fZoom) > 1e-6) {
        fZoom = zoom;
        fPageImages.clear();
    }
    fView->UpdateSize();
    GoToPage(page);
    fView->update();
}

void TkvReportPreviewForm::FitToScreen()
{
    // A page one can read without zooming first, on the screen the window
    // opens on.
    const QWidget* parent = parentWidget();
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        const QSize size(available.width() * 9 / 10, available.height() * 9 / 10);
        resize(size);
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    FitToWidth();
}

void TkvReportPreviewForm::resizeEvent(QResizeEvent* aEvent)
{
    TBasicForm::resizeEvent(aEvent);
    if (fFitWidth)
        QTimer::singleShot(0, this, kvGuarded([this] {
                               if (fFitWidth)
                                   ApplyFitWidth();
                           }));
}

QImage TkvReportPreviewForm::PageImage(int aIndex)
{
    const bool total = fLayout.IsComplete();
    if (total != fImagesHaveTotal) {
        // The count of pages is known now: the footers show it.
        fPageImages.clear();
        fImagesHaveTotal = total;
    }
    const auto found = fPageImages.constFind(aIndex);
    if (found != fPageImages.constEnd())
        return *found;
    const QSize size = fView->PagePixels();
    if (fPageImages.size() >= std::max<qint64>(2, kKeptPixels / (qint64(size.width()) * size.height())))
        fPageImages.clear();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(fView->PixelsPerMM(), fView->PixelsPerMM());
        kvPaintReportPage(painter, fLayout, aIndex, total ? fLayout.PageCount() : 0);
    }
    kvReleasePageTexts(fLayout, aIndex);
    ++fPaintedPages;
    fPageImages.insert(aIndex, image);
    return image;
}

void TkvReportPreviewForm::LayOutInBackground()
{
    const bool done = fLayout.LayOutMore(kLayoutSliceMs);
    PagesChanged();
    if (done) {
        fLayoutTimer->stop();
        fView->update();
    }
}

void TkvReportPreviewForm::PagesChanged()
{
    fView->UpdateSize();
    UpdateNavigation();
}

void TkvReportPreviewForm::UpdateNavigation()
{
    const int pages = ShownPages();
    const int current = CurrentPage();
    const QSignalBlocker block(fPageNumber);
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
    const bool more = !fLayout.IsComplete() || current + 1 < pages;
    if (QAction* next = findChild<QAction*>(QStringLiteral("actNextPage")))
        next->setEnabled(more);
    if (QAction* last = findChild<QAction*>(QStringLiteral("actLastPage")))
        last->setEnabled(more);
}
