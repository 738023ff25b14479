#include "loContactPages.h"

#include "kvuiGuard.h"
#include "kvuiPanes.h"
#include "loFileAttachmentsFrame.h"
#include "loNotesFrame.h"
#include "qlboListMember.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TContactPages::TContactPages(QWidget* aParent)
    : QTabWidget(aParent)
{
    setObjectName(QStringLiteral("Pages"));
}

void TContactPages::AddCountedPage(QWidget* aPage, const QString& aCaption, std::function<int()> aCount)
{
    addTab(aPage, aCaption);
    fPages.push_back({aCaption, std::move(aCount)});
}

TContactPages::TDocumentPage TContactPages::AddDocumentPage(const QString& aPaneName, const QString& aCaption,
                                                            const QString& aButtonText,
                                                            const TDocumentPageNames& aNames,
                                                            std::function<void(const QString&)> aNewDocument)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QToolBar(page);
    bar->setObjectName(QString::fromLatin1(aNames.ToolBar));
    TDocumentPage documents{kvCreatePane(aPaneName, page), nullptr, nullptr};
    documents.List = dynamic_cast<IkvDocumentListPane*>(documents.Frame);
    if (!documents.Frame)
        documents.Frame = new QWidget(page);
    documents.Frame->setObjectName(QString::fromLatin1(aNames.Frame));
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(aNames.Button));
    button->setText(aButtonText);
    button->setPopupMode(QToolButton::InstantPopup);
    IkvDocumentListPane* list = documents.List;
    fDocuments = list;
    if (list) {
        button->setMenu(list->TasksMenu());
        list->EmbedIn(std::move(aNewDocument));
        list->SetOnItemsChanged([this] { UpdateCaptions(); });
    }
    button->setEnabled(list != nullptr);
    bar->addWidget(button);
    documents.ShowArchives = new QAction(tr("Show Archives"), this);
    documents.ShowArchives->setObjectName(QStringLiteral("actShowArchives"));
    documents.ShowArchives->setCheckable(true);
    documents.ShowArchives->setEnabled(list != nullptr);
    connect(documents.ShowArchives, &QAction::toggled, this, kvGuarded([list](bool aShow) {
                if (list)
                    list->SetShowArchives(aShow);
            }));
    bar->addAction(documents.ShowArchives);
    layout->addWidget(bar);
    layout->addWidget(documents.Frame, 1);
    AddCountedPage(page, aCaption, [list] { return list ? list->ItemCount() : 0; });
    return documents;
}

void TContactPages::AddNotesAndAttachments(const QString& aNotesCaption)
{
    NotesFrame = new TContactNotesFrame(this);
    NotesFrame->setObjectName(QStringLiteral("NotesFrame"));
    AddCountedPage(NotesFrame, aNotesCaption, [this] { return NotesFrame->NoteCount(); });
    FileAttachmentsFrame1 = new TFileAttachmentsFrame(this);
    FileAttachmentsFrame1->setObjectName(QStringLiteral("FileAttachmentsFrame1"));
    AddCountedPage(FileAttachmentsFrame1, QStringLiteral("File Attachments"),
                   [this] { return FileAttachmentsFrame1->AttachmentCount(); });
    connect(NotesFrame, &TContactNotesFrame::NotesChanged, this, kvGuarded([this] { UpdateCaptions(); }));
    connect(FileAttachmentsFrame1, &TFileAttachmentsFrame::AttachmentsChanged, this,
            kvGuarded([this] { UpdateCaptions(); }));
}

void TContactPages::InitializeDocuments()
{
    if (!fDocuments)
        return;
    fDocuments->FilterOwner(QString());
    fDocuments->InitializeList();
}

void TContactPages::SetOwner(TQLboListMember* aOwner)
{
    NotesFrame->SetOwner(aOwner);
    NotesFrame->Initialize(aOwner ? aOwner->UniqueListName() : QString());
    FileAttachmentsFrame1->SetOwner(aOwner);
    if (fDocuments) {
        fDocuments->FilterOwner(aOwner ? aOwner->Id() : QString());
        fDocuments->SelectTopRow();
    }
}

void TContactPages::UpdateCaptions()
{
    for (int i = 0; i < int(fPages.size()); ++i) {
        const int count = fPages.at(size_t(i)).Count();
        const QString& name = fPages.at(size_t(i)).Caption;
        setTabText(i, count > 0 ? QStringLiteral("%1 (%2)").arg(name).arg(count) : name);
    }
}
