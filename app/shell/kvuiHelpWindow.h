#pragma once

// The help window: the user guide with its contents, index and full-text
// search beside the page shown. One window serves the whole program; the
// shell installs it as the help viewer of every window (F1, the Help
// buttons, Help Contents), so a help-context number opens its page here.
// It opens wholly on the screen, title bar and all, and closes by its
// Close button or Escape.

#include "kvuiBasicForm.h"

#include <QUrl>

#include <memory>

class QLineEdit;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class TkvHelpCatalog;

class THelpWindow : public TBasicForm
{
    Q_OBJECT
public:
    explicit THelpWindow(std::unique_ptr<TkvHelpCatalog> aCatalog, QWidget* aParent = nullptr);
    ~THelpWindow() override;

    // Makes the shell's window the viewer of every help request; Remove
    // closes it and takes the viewer away again.
    static void Install();
    static void Remove();
    // The shell's window, made on first use; Current without making it.
    static THelpWindow* Instance();
    static THelpWindow* Current();
    // The help file the shell's window reads: beside the program unless
    // set (test programs, which live elsewhere, name the build's).
    static void SetHelpFile(const QString& aHelpFile);

    // The front page, with the contents tab in front.
    void ShowContents();
    // The page of a help-context number (or its section's, or the front
    // page: never nothing).
    void ShowContext(qint32 aHelpContext);
    void ShowPage(const QUrl& aPage);
    // Shows the window in front; over a modal window it becomes that
    // window's own, so it stays usable while the modal window runs.
    void Present();

    QUrl CurrentPage() const;
    QString CurrentTitle() const;
    TkvHelpCatalog* Catalog() const { return fCatalog.get(); }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    bool event(QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    void BuildContents(QTabWidget* aTabs);
    void BuildIndex(QTabWidget* aTabs);
    void BuildSearch(QTabWidget* aTabs);
    // Chooses aPage in the contents and names it in the caption.
    void SyncContents(const QUrl& aPage);
    // The whole window, frame and all, on the screen it overlaps most: by
    // the frame it has once it is on the screen, before that by a reserve
    // for a title bar (kvFrameMargins).
    void KeepOnScreen();

    std::unique_ptr<TkvHelpCatalog> fCatalog;
    QTabWidget* fTabs = nullptr;
    QTextBrowser* fBrowser = nullptr;
    QLineEdit* fIndexFilter = nullptr;
    QToolButton* fBack = nullptr;
    QToolButton* fForward = nullptr;
    QWidget* fContentsTab = nullptr;
    QPointer<QWidget> fModalOwner;
    // Placed before the window manager framed it: placed again by the
    // frame it then has.
    bool fFrameUnsure = false;
};
