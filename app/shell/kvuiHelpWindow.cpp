/*
 * Shows the help guide in one shared window: contents, index and search tabs on the left, the
 * chosen page on the right. Install registers the viewer; a help request then gets the window from
 * Instance, creating it if needed, picks the page with ShowContext and brings the window up with
 * Present. Links from the tabs meet in ShowPage, and the browser's sourceChanged signal leads back
 * to SyncContents, which marks the page in the contents and sets the title. While another window
 * is modal, the help window is made its child so that it can still be used, and it is released
 * when that window hides.
 */
#include "kvuiHelpWindow.h"

#include "kvHelpCatalog.h"
#include "kvHelpContextIDs.h"
#include "kvuiGuard.h"
#include "kvuiWindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A guarded pointer: it turns null when the window is destroyed by whatever owner, and Instance
// then builds a new one.
QPointer<THelpWindow> gHelpWindow;
// Empty means the installed help file.
QString gHelpFile;

// The page pane: reads the guide's pages and pictures from the help file.
class THelpBrowser : public QTextBrowser
{
public:
    THelpBrowser(const TkvHelpCatalog* aCatalog, QWidget* aParent)
        : QTextBrowser(aParent)
        , fCatalog(aCatalog)
    {
    }

    QVariant loadResource(int aType, const QUrl& aName) override
    {
        // Addresses with the qthelp scheme are read from the catalog, pictures and style sheets of
        // a page included; other schemes are left to the base class.
        if (aName.scheme() == QLatin1String("qthelp"))
            return fCatalog->FileData(aName);
        return QTextBrowser::loadResource(aType, aName);
    }

private:
    // Borrowed from THelpWindow, which has to delete this browser before the catalog.
    const TkvHelpCatalog* fCatalog;
};

} // namespace

THelpWindow::THelpWindow(std::unique_ptr<TkvHelpCatalog> aCatalog, QWidget* aParent)
    : TBasicForm(aParent)
    , fCatalog(std::move(aCatalog))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Quillary Help"));
    // The Qt::Window flag keeps this a window of its own even when it has a parent.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(false);
    SetHelpContext(kvHelpContextIDs::HC_CONTENTS);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const auto button = [this, bar](const char* aName, const QString& aText, QStyle::StandardPixmap aIcon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(aName));
        b->setText(aText);
        b->setToolTip(aText);
        b->setIcon(style()->standardIcon(aIcon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
        return b;
    };
    fBack = button("btnBack", tr("Back"), QStyle::SP_ArrowBack);
    fForward = button("btnForward", tr("Forward"), QStyle::SP_ArrowForward);
    QToolButton* home = button("btnContents", tr("Contents"), QStyle::SP_DirHomeIcon);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("HelpSplitter"));
    fTabs = new QTabWidget(splitter);
    fTabs->setObjectName(QStringLiteral("HelpTabs"));
    // Every tab stays in sight, however long its caption: the pane is never
    // narrower than its tab bar.
    fTabs->setUsesScrollButtons(false);
    fBrowser = new THelpBrowser(fCatalog.get(), splitter);
    fBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    fBrowser->setOpenExternalLinks(false);
    fBrowser->setOpenLinks(true);
    splitter->addWidget(fTabs);
    splitter->addWidget(fBrowser);
    // Extra width goes to the page, and the tabs keep theirs when the window is widened.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    layout->addWidget(splitter, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    // Without a readable guide the engine is not asked for its views; both panes show the reason
    // instead.
    if (fCatalog->IsAvailable()) {
        BuildContents(fTabs);
        BuildIndex(fTabs);
        BuildSearch(fTabs);
    } else {
        auto* missing = new QLabel(fCatalog->ErrorText(), fTabs);
        missing->setObjectName(QStringLiteral("lblNoGuide"));
        missing->setWordWrap(true);
        fTabs->addTab(missing, tr("Contents"));
        fBrowser->setPlainText(fCatalog->ErrorText());
    }

    connect(fBack, &QToolButton::clicked, fBrowser, &QTextBrowser::backward);
    connect(fForward, &QToolButton::clicked, fBrowser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, kvGuarded([this] { ShowContents(); }));
    connect(btnClose, &QPushButton::clicked, this, kvGuarded([this] { close(); }));
    connect(fBrowser, &QTextBrowser::backwardAvailable, fBack, &QWidget::setEnabled);
    connect(fBrowser, &QTextBrowser::forwardAvailable, fForward, &QWidget::setEnabled);
    // The browser tells the new page before source() returns it.
    connect(fBrowser, &QTextBrowser::sourceChanged, this,
            kvGuarded([this](const QUrl& aPage) { SyncContents(aPage); }));
    // There is no history yet, and the browser's availability signals switch the buttons only when
    // that changes.
    fBack->setEnabled(false);
    fForward->setEnabled(false);
    resize(920, 640);
}

// fCatalog is a member and would be destroyed after this body but before QWidget deletes its
// children, leaving the views and the browser with a dead engine for a moment. Deleting the direct
// children here turns that order round.
THelpWindow::~THelpWindow()
{
    // The engine's views go before the engine that owns their models.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
}

void THelpWindow::BuildContents(QTabWidget* aTabs)
{
    QHelpContentWidget* contents = fCatalog->Engine()->contentWidget();
    contents->setObjectName(QStringLiteral("HelpContents"));
    fContentsTab = contents;
    // Adding the engine's widget to the tabs makes it a child of this window, which therefore
    // deletes it.
    aTabs->addTab(contents, tr("Contents"));
    connect(contents, &QHelpContentWidget::linkActivated, this, kvGuarded([this](const QUrl& aLink) {
        ShowPage(aLink);
    }));
    // The contents are read in the background after the guide opens: once
    // they are, they open on their first level with the page shown chosen.
    connect(fCatalog->Engine()->contentModel(), &QHelpContentModel::contentsCreated, this,
            kvGuarded([this, contents] {
                contents->expandToDepth(0);
                SyncContents(fBrowser->source());
            }));
}

void THelpWindow::BuildIndex(QTabWidget* aTabs)
{
    auto* page = new QWidget(aTabs);
    page->setObjectName(QStringLiteral("IndexPage"));
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(tr("&Look for:"), page);
    fIndexFilter = new QLineEdit(page);
    fIndexFilter->setObjectName(QStringLiteral("edtIndexFilter"));
    label->setBuddy(fIndexFilter);
    QHelpIndexWidget* index = fCatalog->Engine()->indexWidget();
    index->setObjectName(QStringLiteral("HelpIndex"));
    layout->addWidget(label);
    layout->addWidget(fIndexFilter);
    layout->addWidget(index, 1);
    aTabs->addTab(page, tr("Index"));
    // Each keystroke narrows the list, and Enter opens the entry that is then current, so the
    // keyboard need not leave the field.
    connect(fIndexFilter, &QLineEdit::textChanged, index,
            [index](const QString& aText) { index->filterIndices(aText); });
    connect(fIndexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            kvGuarded([this](const QHelpLink& aDocument, const QString&) { ShowPage(aDocument.url); }));
    // A keyword that leads to several pages opens the first of them, without asking which one.
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            kvGuarded([this](const QList<QHelpLink>& aDocuments, const QString&) {
                if (!aDocuments.isEmpty())
                    ShowPage(aDocuments.first().url);
            }));
}

void THelpWindow::BuildSearch(QTabWidget* aTabs)
{
    QHelpSearchEngine* search = fCatalog->Engine()->searchEngine();
    auto* page = new QWidget(aTabs);
    page->setObjectName(QStringLiteral("SearchPage"));
    auto* layout = new QVBoxLayout(page);
    QHelpSearchQueryWidget* query = search->queryWidget();
    query->setObjectName(QStringLiteral("HelpSearchQuery"));
    QHelpSearchResultWidget* results = search->resultWidget();
    results->setObjectName(QStringLiteral("HelpSearchResults"));
    layout->addWidget(query);
    layout->addWidget(results, 1);
    aTabs->addTab(page, tr("Search"));
    // The search runs in the background, and the engine fills the result widget itself, so only
    // the query is passed on here.
    connect(query, &QHelpSearchQueryWidget::search, search,
            [search, query] { search->search(query->searchInput()); });
    connect(results, &QHelpSearchResultWidget::requestShowLink, this,
            kvGuarded([this](const QUrl& aLink) { ShowPage(aLink); }));
    // The index of the words is built once per guide and kept with the
    // user's collection; a new guide brings it up to date.
    search->scheduleIndexDocumentation();
}

void THelpWindow::ShowContents()
{
    // Brings the contents tab to the front first, so the user sees where the page sits in the
    // guide.
    if (fContentsTab)
        fTabs->setCurrentWidget(fContentsTab);
    ShowPage(fCatalog->ContentsPage());
}

void THelpWindow::ShowContext(qint32 aHelpContext)
{
    // Zero and negative numbers name no topic and lead to the contents page.
    if (aHelpContext <= 0) {
        ShowContents();
        return;
    }
    ShowPage(fCatalog->PageFor(aHelpContext));
}

void THelpWindow::ShowPage(const QUrl& aPage)
{
    // An invalid address leaves the present page, or the error text shown in place of a guide, as
    // it is.
    if (aPage.isValid())
        fBrowser->setSource(aPage);
}

void THelpWindow::SyncContents(const QUrl& aPage)
{
    if (auto* contents = qobject_cast<QHelpContentWidget*>(fContentsTab)) {
        QUrl page = aPage;
        // The contents are looked up by page, so a link such as page.html#part is searched for as
        // page.html.
        page.setFragment(QString());
        const QModelIndex at = contents->indexOf(page);
        // A page that is not in the contents leaves the earlier choice standing. Setting the
        // current entry does not emit linkActivated, so this does not load the page again.
        if (at.isValid()) {
            contents->setCurrentIndex(at);
            contents->scrollTo(at);
        }
    }
    setWindowTitle(CurrentTitle().isEmpty() ? tr("Quillary Help") : tr("Quillary Help - %1").arg(CurrentTitle()));
}

QUrl THelpWindow::CurrentPage() const
{
    return fBrowser->source();
}

QString THelpWindow::CurrentTitle() const
{
    return fBrowser->documentTitle();
}

void THelpWindow::Present()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A modal window blocks input to windows that are not its children. Nothing needs moving when
    // the modal window is this one or already its parent.
    if (modal && modal != this && modal != parentWidget()) {
        // setParent hides a widget, so its visibility is noted beforehand and restored afterwards.
        const bool shown = isVisible();
        // The filter on an earlier owner goes first, so that its hiding later cannot pull this
        // window away from the new one.
        if (fModalOwner)
            fModalOwner->removeEventFilter(this);
        // The flags are passed again because setParent without them would turn the window into a
        // plain child inside the modal one.
        setParent(modal, windowFlags());
        modal->installEventFilter(this);
        fModalOwner = modal;
        if (shown)
            show();
    }
    show();
    // Comes after show, since the window handle and its frame exist only for a shown window.
    KeepOnScreen();
    raise();
    activateWindow();
}

void THelpWindow::KeepOnScreen()
{
    // The frame counts: the title bar is where the user takes hold of the
    // window. Centred over a small modal window (the welcome wizard) the
    // help window would reach beyond the screen.
    const QWindow* handle = windowHandle();
    // Until the window is exposed its frame margins may not be known; the flag makes event() place
    // it again later.
    fFrameUnsure = !(isVisible() && handle && handle->isExposed());
    const QRect client = geometry();
    const QRect placed = kvPlaceFramedOnScreens(client, kvFrameMargins(this), kvAvailableScreens());
    // Set only when the place differs, so a window that already fits is not moved.
    if (placed != client)
        setGeometry(placed);
}

// Repeats the placing only while fFrameUnsure is set. KeepOnScreen clears it once the window is
// exposed, so later moves by the user are left alone.
bool THelpWindow::event(QEvent* aEvent)
{
    const bool handled = TBasicForm::event(aEvent);
    // Framed now (it moved into its frame, or the window manager made it
    // the active window): placed by that frame.
    if (fFrameUnsure && (aEvent->type() == QEvent::Move || aEvent->type() == QEvent::WindowActivate))
        if (const QWindow* handle = windowHandle(); handle && handle->isExposed())
            KeepOnScreen();
    return handled;
}

void THelpWindow::keyPressEvent(QKeyEvent* aEvent)
{
    // A window of its own beside the others, modal or not: Escape closes
    // it as its Close button does.
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    TBasicForm::keyPressEvent(aEvent);
}

bool THelpWindow::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // The modal window it was lent to is going: it becomes a window of its
    // own again, still open.
    if (aWatched == fModalOwner && aEvent->type() == QEvent::Hide) {
        // The owner is forgotten before the window is reparented. Without a parent it is no longer
        // deleted along with the modal window.
        aWatched->removeEventFilter(this);
        fModalOwner = nullptr;
        const bool shown = isVisible();
        setParent(nullptr, windowFlags());
        if (shown)
            show();
    }
    return TBasicForm::eventFilter(aWatched, aEvent);
}

void THelpWindow::Install()
{
    // The window is looked up on each request and not captured, so it is built on the first one
    // and again if it has been destroyed since. The page is chosen before the window is brought
    // up.
    SetHelpViewer([](qint32 aHelpContext) {
        THelpWindow* window = Instance();
        window->ShowContext(aHelpContext);
        window->Present();
    });
}

void THelpWindow::Remove()
{
    // The viewer is taken away first, so that no later help request builds the window anew.
    // Deleting a null pointer is harmless if it was never opened.
    SetHelpViewer({});
    delete gHelpWindow.data();
}

THelpWindow* THelpWindow::Instance()
{
    if (!gHelpWindow)
        gHelpWindow = new THelpWindow(
            std::make_unique<TkvHelpCatalog>(gHelpFile.isEmpty() ? TkvHelpCatalog::InstalledHelpFile() : gHelpFile));
    return gHelpWindow;
}

void THelpWindow::SetHelpFile(const QString& aHelpFile)
{
    // Read only when Instance builds a window: one that is already open keeps the guide it has.
    gHelpFile = aHelpFile;
}

THelpWindow* THelpWindow::Current()
{
    // Unlike Instance this creates nothing, and it gives null while there is no window.
    return gHelpWindow;
}
