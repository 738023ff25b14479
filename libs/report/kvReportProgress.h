#pragma once

// The progress window (kvProgress.h) over a report on its way to a file, a
// printer or a mail. Once the work has gone on for a moment it shows the
// page it is on and Cancel, and every window stays painted while the pages
// are written; while it shows it is the one window that takes input, so
// nothing else starts meanwhile. It goes when the object goes. Without
// windows (no application with a screen) it only counts.

#include "kvReportOutput.h"

#include <QElapsedTimer>
#include <QString>

class TkvReportProgress
{
public:
    enum TKind { Writing, Printing };

    explicit TkvReportProgress(TKind aKind);
    ~TkvReportProgress();
    TkvReportProgress(const TkvReportProgress&) = delete;
    TkvReportProgress& operator=(const TkvReportProgress&) = delete;

    // The callback the targets take: false once the user pressed Cancel.
    TkvPageProgress Callback();

    // What the window says: "Writing page 12 of 340", or while the pages
    // are still laid out, "Laying out page 12".
    static QString Caption(TKind aKind, int aPage, int aPageCount);

private:
    bool Step(int aPage, int aPageCount);
    void Show(const QString& aCaption);

    TKind fKind;
    QElapsedTimer fClock;
    QElapsedTimer fShownCaption;
    bool fShown = false;
    int fPercent = -1;
    Qt::WindowModality fModality = Qt::NonModal;
};
