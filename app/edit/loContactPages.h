#pragma once

// The pages of a dashboard's customer or vendor ("Pages"): the dashboard's
// own pages, a page of its documents (the open list of the documents'
// pane, narrowed to the owner, under a tool bar with the list's commands
// and "Show Archives"), and its notes and file attachments. Each tab's
// caption counts what its page holds.

#include <QTabWidget>

#include <functional>
#include <vector>

class QAction;
class IkvDocumentListPane;
class TContactNotesFrame;
class TFileAttachmentsFrame;
class TQLboListMember;

class TContactPages : public QTabWidget
{
    Q_OBJECT
public:
    explicit TContactPages(QWidget* aParent);

    // A page whose tab caption counts aCount() (when above nought).
    void AddCountedPage(QWidget* aPage, const QString& aCaption, std::function<int()> aCount);

    struct TDocumentPage
    {
        // The documents' pane, or a plain widget when the program has none.
        QWidget* Frame;
        IkvDocumentListPane* List;
        QAction* ShowArchives;
    };
    struct TDocumentPageNames
    {
        const char* ToolBar;
        const char* Button;
        const char* Frame;
    };
    // The page of the documents of the pane aPaneName; the list's "New ..."
    // commands run aNewDocument.
    TDocumentPage AddDocumentPage(const QString& aPaneName, const QString& aCaption, const QString& aButtonText,
                                  const TDocumentPageNames& aNames,
                                  std::function<void(const QString& aClassName)> aNewDocument);
    // The notes (tab aNotesCaption) and the file attachments pages.
    void AddNotesAndAttachments(const QString& aNotesCaption);
    TContactNotesFrame* Notes() const { return NotesFrame; }
    TFileAttachmentsFrame* Attachments() const { return FileAttachmentsFrame1; }
    // Reads the documents' list, showing none until an owner is set.
    void InitializeDocuments();
    // The owner of the documents, notes and attachments shown (null: none);
    // the documents are found by the owner's Id, as its name may be
    // another's too.
    void SetOwner(TQLboListMember* aOwner);

    void UpdateCaptions();

private:
    struct TCountedPage
    {
        QString Caption;
        std::function<int()> Count;
    };
    std::vector<TCountedPage> fPages;
    IkvDocumentListPane* fDocuments = nullptr;
    TContactNotesFrame* NotesFrame = nullptr;
    TFileAttachmentsFrame* FileAttachmentsFrame1 = nullptr;
};
