#pragma once

// The targets of a laid-out report, all painted by kvPaintReportPage: a PDF
// file, a printer (with or without its dialog), the preview window, and a
// mail whose attachment is the PDF.

#include "kvReportEngine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// What a PDF says about itself.
struct TkvPdfInfo
{
    QString Title;
    QString Author = QStringLiteral("Quillary");
    QString Subject = QStringLiteral("Quillary PDF export");
};

// Writes the pages into a PDF of that name. The file appears under its name
// only when it is complete: a failure leaves whatever was there before.
// Raises EkvReportError when the file cannot be written.
void kvWriteReportPdf(const TkvReportLayout& aLayout, const QString& aFileName, const TkvPdfInfo& aInfo);

// Paints the pages (those of the printer's page range) on a printer.
void kvPrintReport(const TkvReportLayout& aLayout, QPrinter& aPrinter);

// Asks for a printer with the print dialog and prints; false when the user
// cancelled the dialog.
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
// mail program is missing or does not start.
QString kvMailReport(const TkvReportLayout& aLayout, const TkvPdfInfo& aInfo, const TkvReportMail& aMail);

// The argument list handed to xdg-email for a mail with that attachment.
QStringList kvMailProgramArguments(const TkvReportMail& aMail, const QString& aAttachment);
// An address of the plain mailbox form (name@example.com), which the mail
// client cannot read as more than one recipient.
bool kvIsPlainMailAddress(const QString& aAddress);
