#include "kvReportOutput.h"

#include "kvReportPreview.h"
#include "kvReportProgress.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

// Millimetres on the device: the painter's unit becomes one millimetre from
// the paper's corner.
void ScaleToMillimetres(QPainter& aPainter, const QPaintDevice& aDevice)
{
    aPainter.scale(aDevice.logicalDpiX() / 25.4, aDevice.logicalDpiY() / 25.4);
}

QString XmlText(const QString& aText)
{
    return aText.toHtmlEscaped();
}

QByteArray XmpMetadata(const TkvPdfInfo& aInfo)
{
    const QString xmp = QStringLiteral(
        "<?xpacket begin='\xFEFF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
        " xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
        "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%3</rdf:li></rdf:Alt></dc:description>\n"
        "<pdf:Producer>Quillary</pdf:Producer>\n"
        "<xmp:CreatorTool>Quillary</xmp:CreatorTool>\n"
        "</rdf:Description>\n"
        "</rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end='w'?>")
                            .arg(XmlText(aInfo.Title), XmlText(aInfo.Author), XmlText(aInfo.Subject));
    return xmp.toUtf8();
}

QPageLayout FullPageLayout(const TkvReportLayout& aLayout)
{
    return QPageLayout(aLayout.PageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Paints the pages from aFrom to aTo (laid out already); false when
// aProgress said stop.
bool PaintPages(const TkvReportLayout& aLayout, QPainter& aPainter, QPagedPaintDevice& aDevice, int aFrom, int aTo,
                const TkvPageProgress& aProgress)
{
    // Every page shows the whole report's count.
    const int total = aLayout.PageCount();
    for (int page = aFrom; page <= aTo; ++page) {
        if (page > aFrom)
            aDevice.newPage();
        aPainter.save();
        ScaleToMillimetres(aPainter, aDevice);
        kvPaintReportPage(aPainter, aLayout, page, total);
        aPainter.restore();
        kvReleasePageTexts(aLayout, page);
        if (aProgress && !aProgress(page - aFrom + 1, aTo - aFrom + 1))
            return false;
    }
    return true;
}

// A printer's output file while it is printed: the printer writes into a
// new file beside it, which takes the file's name once every page is there;
// otherwise it is removed and the file that was there stays as it was.
class TPrintedFile
{
public:
    explicit TPrintedFile(QPrinter& aPrinter) : fPrinter(aPrinter), fTarget(aPrinter.outputFileName())
    {
        if (fTarget.isEmpty())
            return;
        const QFileInfo target(fTarget);
        fPart.setFileTemplate(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        if (!fPart.open())
            throw EkvReportError(QStringLiteral("The file \"%1\" cannot be written: %2.")
                                     .arg(QDir::toNativeSeparators(fTarget), fPart.errorString()));
        fPart.close();
        fPrinter.setOutputFileName(fPart.fileName());
    }
    ~TPrintedFile()
    {
        if (!fTarget.isEmpty())
            fPrinter.setOutputFileName(fTarget);
    }
    TPrintedFile(const TPrintedFile&) = delete;
    TPrintedFile& operator=(const TPrintedFile&) = delete;

    void Commit()
    {
        if (fTarget.isEmpty())
            return;
        // The file keeps its permissions; a new one gets a file's usual ones
        // rather than the private ones of a file in the making.
        const QFileDevice::Permissions usual = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        fPart.setPermissions(QFile::exists(fTarget) ? QFile::permissions(fTarget) : usual);
        // rename() puts the new file in the old one's place in one step.
        if (std::rename(QFile::encodeName(fPart.fileName()).constData(), QFile::encodeName(fTarget).constData()) != 0)
            throw EkvReportError(QStringLiteral("The file \"%1\" cannot be written.")
                                     .arg(QDir::toNativeSeparators(fTarget)));
        fPart.setAutoRemove(false);
    }

private:
    QPrinter& fPrinter;
    QString fTarget;
    QTemporaryFile fPart;
};

} // namespace

bool kvLayOutReportWithProgress(const TkvReportLayout& aLayout, const TkvPageProgress& aProgress)
{
    // Long enough for the layout to get on, short enough for the windows
    // to stay painted.
    constexpr int kSliceMs = 50;
    if (!aProgress) {
        aLayout.PageCount();
        return true;
    }
    while (!aLayout.LayOutMore(kSliceMs))
        if (!aProgress(aLayout.FinishedPages(), 0))
            return false;
    return true;
}

void kvWriteReportPdf(const TkvReportLayout& aLayout, const QString& aFileName, const TkvPdfInfo& aInfo,
                      const TkvPageProgress& aProgress)
{
    if (!kvLayOutReportWithProgress(aLayout, aProgress))
        throw EkvSilentAbort();
    QSaveFile file(aFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EkvReportError(QStringLiteral("The PDF file \"%1\" cannot be written: %2.")
                                 .arg(QDir::toNativeSeparators(aFileName), file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(FullPageLayout(aLayout));
        writer.setResolution(600);
        writer.setTitle(aInfo.Title);
        writer.setCreator(QStringLiteral("Quillary"));
        writer.setDocumentXmpMetadata(XmpMetadata(aInfo));
        QPainter painter;
        if (!painter.begin(&writer))
            throw EkvReportError(QStringLiteral("The PDF file \"%1\" cannot be written.")
                                     .arg(QDir::toNativeSeparators(aFileName)));
        // A stop leaves the new file unsaved: the one there stays.
        if (!PaintPages(aLayout, painter, writer, 0, std::max(0, aLayout.PageCount() - 1), aProgress))
            throw EkvSilentAbort();
        painter.end();
    }
    if (!file.commit())
        throw EkvReportError(QStringLiteral("The PDF file \"%1\" cannot be written: %2.")
                                 .arg(QDir::toNativeSeparators(aFileName), file.errorString()));
}

void kvPrintReport(const TkvReportLayout& aLayout, QPrinter& aPrinter, const TkvPageProgress& aProgress)
{
    aPrinter.setFullPage(true);
    aPrinter.setPageLayout(FullPageLayout(aLayout));
    if (!kvLayOutReportWithProgress(aLayout, aProgress))
        throw EkvSilentAbort();
    int from = 0;
    int to = aLayout.PageCount() - 1;
    if (aPrinter.printRange() == QPrinter::PageRange && aPrinter.fromPage() > 0) {
        from = std::max(0, aPrinter.fromPage() - 1);
        to = std::min(to, aPrinter.toPage() - 1);
    }
    if (to < from)
        return;
    TPrintedFile file(aPrinter);
    QPainter painter;
    if (!painter.begin(&aPrinter))
        throw EkvReportError(QStringLiteral("The printer \"%1\" cannot print.").arg(aPrinter.printerName()));
    if (!PaintPages(aLayout, painter, aPrinter, from, to, aProgress)) {
        aPrinter.abort();
        painter.end();
        throw EkvSilentAbort();
    }
    painter.end();
    file.Commit();
}

void kvPrintReportShowingProgress(const TkvReportLayout& aLayout, QPrinter& aPrinter)
{
    TkvReportProgress progress(TkvReportProgress::Printing);
    kvPrintReport(aLayout, aPrinter, progress.Callback());
}

bool kvPrintReportWithDialog(const TkvReportLayout& aLayout, QWidget* aParent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(FullPageLayout(aLayout));
    {
        TkvReportProgress progress(TkvReportProgress::Printing);
        if (!kvLayOutReportWithProgress(aLayout, progress.Callback()))
            throw EkvSilentAbort();
    }
    QPrintDialog dialog(&printer, aParent);
    dialog.setMinMax(1, std::max(1, aLayout.PageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    kvPrintReportShowingProgress(aLayout, printer);
    return true;
}

void kvPreviewReport(const TkvReportLayout& aLayout, QWidget* aParent, const QString& aCaption)
{
    TkvReportPreviewForm preview(aLayout, aCaption, aParent);
    preview.setWindowModality(Qt::ApplicationModal);
    preview.FitToScreen();
    preview.exec();
}

// ---------------------------------------------------------------------------
// Mail

namespace {

QString MailFolderPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("quillary-mail"));
}

// How long a mailing's folder outlives its mailing. The mail program may
// read the attachment at any time until the mail is sent and never says
// when it is done with it; a day covers a mail left open over a working day.
constexpr qint64 cMailingKeptSeconds = 24 * 60 * 60;

} // namespace

QString kvReportMailFolder()
{
    const QString folder = MailFolderPath();
    if (!QDir().mkpath(folder))
        throw EkvReportError(QStringLiteral("The folder \"%1\" for mailed reports cannot be created.")
                                 .arg(QDir::toNativeSeparators(folder)));
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != uint(::geteuid())
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw EkvReportError(QStringLiteral("The folder \"%1\" for mailed reports cannot be made private.")
                                 .arg(QDir::toNativeSeparators(folder)));
    return folder;
}

void kvRemoveStaleMailings(const QDateTime& aNow)
{
    // Only this user's own private folder is swept, and a link inside it is
    // never followed.
    const QFileInfo folder(MailFolderPath());
    if (!folder.isDir() || folder.isSymLink() || folder.ownerId() != uint(::geteuid()))
        return;
    const QDateTime before = aNow.addSecs(-cMailingKeptSeconds);
    const QFileInfoList mailings = QDir(folder.filePath()).entryInfoList(
        {QStringLiteral("mailing-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& mailing : mailings)
        if (mailing.lastModified() < before)
            QDir(mailing.filePath()).removeRecursively();
}

QString kvSafeReportFileName(const QString& aName)
{
    // Letters, digits, blanks and a few marks only: the name travels on into
    // the mail client's compose string, where a quote, a comma or a percent
    // sign would start a field or an escape of its own.
    static const QString marks = QStringLiteral(" -_.#()+");
    QString name;
    for (QChar c : aName) {
        if (c.isLetterOrNumber() || marks.contains(c))
            name += c;
        else
            name += QLatin1Char('_');
    }
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    name = name.trimmed();
    return name.isEmpty() || name == QLatin1String(".pdf") ? QStringLiteral("Report.pdf") : name;
}

QStringList kvMailProgramArguments(const TkvReportMail& aMail, const QString& aAttachment)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!aMail.Subject.isEmpty())
        args << QStringLiteral("--subject") << aMail.Subject;
    if (!aMail.Body.isEmpty())
        args << QStringLiteral("--body") << aMail.Body;
    args << QStringLiteral("--attach") << aAttachment;
    // Only a plain address goes on the command line: nothing that the mail
    // program could read as an option, a field or a parameter of its own.
    const QString to = aMail.To.trimmed();
    if (kvIsPlainMailAddress(to))
        args << to;
    return args;
}

bool kvIsPlainMailAddress(const QString& aAddress)
{
    // Letters, digits and "._+-" before the "@", a host name after it: no
    // quotes, commas, brackets, blanks, "%", "?" or "&", which the mail
    // client's compose string would read as fields or escapes.
    static const QRegularExpression plain(QStringLiteral(
        "^[A-Za-z0-9_+][A-Za-z0-9._+-]*@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*\\z"));
    return aAddress.size() <= 254 && plain.match(aAddress).hasMatch();
}

QString kvMailReport(const TkvReportLayout& aLayout, const TkvPdfInfo& aInfo, const TkvReportMail& aMail,
                     const TkvPageProgress& aProgress)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        throw EkvReportError(QStringLiteral("No mail program was found (xdg-email is missing), so the report "
                                            "cannot be mailed. Save it as a PDF and attach it by hand."));
    const QString to = aMail.To.trimmed();
    if (!to.isEmpty() && !kvIsPlainMailAddress(to))
        throw EkvReportError(QStringLiteral("The customer's e-mail \"%1\" is not a plain address such as "
                                            "name@example.com, so the report is not mailed. Correct the customer's "
                                            "e-mail and mail it again.")
                                 .arg(to));
    // A folder of its own for each mailing: two documents whose names come
    // out alike, or one mailed twice, never share a file, so a mail still
    // being written keeps the PDF it was given. The attachment keeps its name.
    kvRemoveStaleMailings(QDateTime::currentDateTime());
    QTemporaryDir mailing(QDir(kvReportMailFolder()).filePath(QStringLiteral("mailing-XXXXXX")));
    if (!mailing.isValid())
        throw EkvReportError(QStringLiteral("The folder for the mailed report cannot be created: %1")
                                 .arg(mailing.errorString()));
    const QString path = mailing.filePath(kvSafeReportFileName(aMail.FileName));
    // A stop takes the mailing's folder with it.
    kvWriteReportPdf(aLayout, path, aInfo, aProgress);
    mailing.setAutoRemove(false);
    if (!QProcess::startDetached(program, kvMailProgramArguments(aMail, path)))
        throw EkvReportError(QStringLiteral("The mail program \"%1\" could not be started. The report is "
                                            "saved as \"%2\".")
                                 .arg(program, QDir::toNativeSeparators(path)));
    return path;
}
