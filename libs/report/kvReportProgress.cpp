#include "kvReportProgress.h"

#include "kvProgress.h"

#include <QApplication>
#include <QLocale>

namespace {

// Work this short passes without a window flashing up.
constexpr qint64 kShowAfterMs = 300;
// The caption follows the pages this often; the bar at every percent.
constexpr qint64 kCaptionMs = 100;

} // namespace

TkvReportProgress::TkvReportProgress(TKind aKind) : fKind(aKind)
{
    fClock.start();
}

TkvReportProgress::~TkvReportProgress()
{
    if (!fShown || !ProgressDialog)
        return;
    QApplication::restoreOverrideCursor();
    ProgressDialog->hide();
    ProgressDialog->SetCancellable(false);
    ProgressDialog->setWindowModality(fModality);
}

TkvPageProgress TkvReportProgress::Callback()
{
    return [this](int aPage, int aPageCount) { return Step(aPage, aPageCount); };
}

QString TkvReportProgress::Caption(TKind aKind, int aPage, int aPageCount)
{
    const QLocale locale;
    if (aPageCount <= 0)
        return QApplication::translate("TkvReportProgress", "Laying out page %1").arg(locale.toString(aPage + 1));
    const char* text = aKind == Printing ? "Printing page %1 of %2" : "Writing page %1 of %2";
    return QApplication::translate("TkvReportProgress", text).arg(locale.toString(aPage), locale.toString(aPageCount));
}

void TkvReportProgress::Show(const QString& aCaption)
{
    fShown = true;
    fModality = ProgressDialog->windowModality();
    // Shown before anything else is processed, so that no click meant for
    // another window starts something while the pages are written.
    ProgressDialog->setWindowModality(Qt::ApplicationModal);
    ProgressDialog->SetCancellable(true);
    ProgressDialog->show();
    ProgressDialog->raise();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    ProgressDialog->Reset(aCaption);
    fShownCaption.start();
}

bool TkvReportProgress::Step(int aPage, int aPageCount)
{
    if (!ProgressDialog)
        return true;
    if (!fShown) {
        if (!fClock.hasExpired(kShowAfterMs))
            return true;
        Show(Caption(fKind, aPage, aPageCount));
    }
    const int percent = aPageCount > 0 ? int(qint64(aPage) * 100 / aPageCount) : 0;
    if (percent != fPercent || fShownCaption.hasExpired(kCaptionMs)) {
        fPercent = percent;
        fShownCaption.restart();
        ProgressDialog->UpdateProgress(Caption(fKind, aPage, aPageCount), percent);
    } else {
        QCoreApplication::processEvents();
    }
    return !ProgressDialog->Cancelled();
}
