#pragma once

// What the report tests share: a click on a named
// button, and reading written PDFs back as a reader would (the text
// pdftotext lays out page by page, and what pdfinfo says of the document).

#include "NewObject.h"
#include "PersistentObject.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;
class TkvReportLayout;

// Clicks the push button of that object name in aForm; a test failure when
// there is none.
void Click(QWidget* aForm, const char* aName);

// The text of every page, in order (pdftotext -layout, split at the page
// breaks it writes).
QStringList PdfPages(const QString& aFileName);
// All pages' text in one.
QString PdfText(const QString& aFileName);
// pdfinfo's value of a field ("Pages", "Title", "Page size"); with aMeta the
// document's XMP metadata instead (pdfinfo -meta).
QString PdfInfoField(const QString& aFileName, const QString& aField);
QString PdfMetadata(const QString& aFileName);
// How often aNeedle occurs in aText.
int Occurrences(const QString& aText, const QString& aNeedle);
// A text with runs of blanks made one blank, for lines laid out in columns.
QString Squeezed(const QString& aText);

// Test failures, naming the texts, for two lines of text on a laid-out
// page that overlap or stand closer than aApart (millimetres) side by
// side, so close that they read as one.
void ExpectTextLinesApart(const TkvReportLayout& aLayout, int aPageIndex, double aApart);

// A folder with a fake xdg-email that writes each argument on a line of
// "args" and copies the attachment to "attached.pdf"; it is the front of
// PATH while the object lives.
class TFakeMailProgram
{
public:
    TFakeMailProgram();
    ~TFakeMailProgram();
    // The arguments of the call, once the program has finished.
    QStringList Arguments() const;
    QString Attachment() const;

private:
    QString fFolder;
    QByteArray fOldPath;
};

// Presses the progress window's Cancel, as a user would, once the window
// shows the work half done (kvReportProgress.h); notes what the window
// said then and whether it kept the other windows from input.
class TCancelHalfWay
{
public:
    TCancelHalfWay();
    bool Pressed() const { return fPressed; }
    QString Caption() const { return fCaption; }
    bool WasModal() const { return fModal; }
    bool WasBusy() const { return fBusy; }

private:
    QTimer fPoll;
    bool fPressed = false;
    QString fCaption;
    bool fModal = false;
    bool fBusy = false;
};

// A test failure unless the progress window is gone and back as it was
// for its other users (no Cancel, not modal, no busy cursor left).
void ExpectProgressWindowPutAway();
