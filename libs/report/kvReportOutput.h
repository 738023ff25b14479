#pragma once

// The targets of a laid-out report, all painted by kvPaintReportPage: a PDF
// file, a printer (with or without its dialog), the preview window, and a
// mail whose attachment is the PDF.

#include "kvReportEngine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

// What a PDF says about itself.
struct TkvPdfInfo
{
    QString Title;
    QString Author = QStringLiteral("Quillary");
    QString Subject = QStringLiteral("Quillary PDF export");
};

// What a target tells as it goes: while the rest of the report is laid
// out, the pages finished so far with a count of 0; then each page done (1
// for the first) with the count of pages it writes. Returning false stops
// the target, which then leaves nothing behind (the file that was there
// before stays as it was) and raises EkvSilentAbort.
using TkvPageProgress = std::function<bool(int aPage, int aPageCount)>;

// Lays out the rest of the report a slice at a time, telling aProgress
// between slices; false when it said stop.
bool kvLayOutReportWithProgress(const TkvReportLayout& aLayout, const TkvPageProgress& aProgress);

// Writes the pages into a PDF of that name. The file appears under its name
// only when it is complete: a failure or a stop leaves whatever was there
// before. Raises EkvReportError when the file cannot be written.
void kvWriteReportPdf(const TkvReportLayout& aLayout, const QString& aFileName, const TkvPdfInfo& aInfo,
                      const TkvPageProgress& aProgress = {});

// Paints the pages (those of the printer's page range) on a printer. A
// printer that writes to a file writes beside it and puts the file in
// place once every page is there. A stop aborts the print job.
void kvPrintReport(const TkvReportLayout& aLayout, QPrinter& aPrinter, const TkvPageProgress& aProgress = {});

// Prints on a printer already chosen, with the progress window
// (kvReportProgress.h).
void kvPrintReportShowingProgress(const TkvReportLayout& aLayout, QPrinter& aPrinter);

// Asks for a printer with the print dialog and prints, showing progress;
// false when the user cancelled the dialog.
bool kvPrintReportWithDialog(const TkvReportLayout& aLayout, QWidget* aParent);

// Shows the pages in the modal preview window (kvReportPreview.h), at nine
// tenths of the screen with the page's width fitted.
void kvPreviewReport(const TkvReportLayout& aLayout, QWidget* aParent, const QString& aCaption);

// A mail that carries a report.
struct TkvReportMail
{
    QString To;        // an e-mail address, or empty for the user to fill in
    QString Subject;
    QString Body;
    QString FileName;  // the attachment's name, without folder
};

// The folder that mailed reports are written into: readable by this user
// only, created when missing.
QString kvReportMailFolder();

// Removes the mailings' folders in the mail folder that are older than a
// day at aNow: each mailing, and the program's start, sweeps what earlier
// mailings left for their mail programs.
void kvRemoveStaleMailings(const QDateTime& aNow);

// A name that is safe as one file name inside a folder and as an
// attachment's name in a mail client's compose string: letters, digits,
// blanks and " -_.#()+" only (anything else becomes "_"), no leading dots;
// "Report" when nothing is left.
QString kvSafeReportFileName(const QString& aName);

// Writes the PDF into a new folder of its own inside the mail folder and
// starts the desktop's mail program, xdg-email, with the mail's
// address, subject, body and the PDF attached, through an argument list.
// Returns the PDF's path. Raises EkvReportError when the address is not a
// plain one (before anything is written), the PDF cannot be written or the
// mail program is missing or does not start. A stop while the PDF is
// written leaves no folder and starts no mail program.
QString kvMailReport(const TkvReportLayout& aLayout, const TkvPdfInfo& aInfo, const TkvReportMail& aMail,
                     const TkvPageProgress& aProgress = {});

// The argument list handed to xdg-email for a mail with that attachment.
QStringList kvMailProgramArguments(const TkvReportMail& aMail, const QString& aAttachment);
// An address of the plain mailbox form (name@example.com), which the mail
// client cannot read as more than one recipient.
bool kvIsPlainMailAddress(const QString& aAddress);
