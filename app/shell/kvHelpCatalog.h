#pragma once

// The user guide as the program reads it: the compiled help file beside the
// program (help/quillary.qch), registered in a help collection of the
// user's own in the data folder, so the installed file is never written,
// and the page that answers each help-context number.

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <memory>

class QHelpEngine;

class TkvHelpCatalog
{
    Q_DECLARE_TR_FUNCTIONS(TkvHelpCatalog)
public:
    // The help file beside the program.
    static QString InstalledHelpFile();
    // The user's collection, in the data folder.
    static QString UserCollectionFile();
    // The keyword id that names the page of a help-context number.
    static QString Identifier(qint32 aHelpContext);

    explicit TkvHelpCatalog(const QString& aHelpFile = InstalledHelpFile(),
                            const QString& aCollectionFile = UserCollectionFile());
    ~TkvHelpCatalog();
    TkvHelpCatalog(const TkvHelpCatalog&) = delete;
    TkvHelpCatalog& operator=(const TkvHelpCatalog&) = delete;

    // Whether the guide could be opened; else the reason, for the user.
    bool IsAvailable() const { return fError.isEmpty(); }
    QString ErrorText() const { return fError; }
    QHelpEngine* Engine() const { return fEngine.get(); }

    // The guide's front page, with its contents.
    QUrl ContentsPage() const;
    // The page of this number; an empty URL when it has none of its own.
    QUrl ExactPage(qint32 aHelpContext) const;
    // The page F1 opens for this number: its own; else that of the nearest
    // number below it in its hundred (the windows of one section share a
    // hundred); else the front page. Never empty while the guide is open.
    QUrl PageFor(qint32 aHelpContext) const;
    // A page's or a picture's bytes; empty when the guide has no such file.
    QByteArray FileData(const QUrl& aUrl) const;

private:
    void Open(const QString& aHelpFile);

    std::unique_ptr<QHelpEngine> fEngine;
    QString fNamespace;
    QString fError;
};
